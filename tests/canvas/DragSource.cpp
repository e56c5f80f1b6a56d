// The drag source of the drag-out test: a window titled as the first argument holding one
// canvas that shows an icon of the width given second, as a document window holds it. Once
// the window is on the screen it prints "ready <x> <y>", the middle of the canvas on the
// screen; a file the canvas could not write for a target prints "failed: <explanation>". It
// quits when its standard input ends, as the program quits, removing its drag copies. With
// "--unprivileged" a program started by root runs as the tests' unprivileged user, for whom a
// folder's permissions count.
//
//   drag_source [--unprivileged] <title> <width>
#include "canvas/IconCanvas.h"
#include "model/Document.h"
#include "support/DocumentPictures.h"
#include "support/PatternPictures.h"
#include "support/Unprivileged.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--unprivileged") == 0) {
        const Unprivileged::User who = Unprivileged::user();
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0)) {
            std::fprintf(stderr, "could not become the unprivileged user\n");
            return 1;
        }
        --argc;
        ++argv;
    }
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--unprivileged] <title> <width>\n", argv[0]);
        return 1;
    }
    const int side = std::atoi(argv[2]);
    const auto icon = std::find(IconSizes.begin(), IconSizes.end(), side);
    if (icon == IconSizes.end()) {
        std::fprintf(stderr, "%d is no icon's width\n", side);
        return 1;
    }
    Document document;
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.setGeometry(0, 0, 560, 600);
    auto* canvas = new IconCanvas(&window);
    canvas->setGeometry(20, 50, 514, 514);
    canvas->Event_Open();
    // A picture of many colours framed in white, so that its mask has an edge.
    const PicturePtr picture = PatternPictures::framedPattern(side);
    const auto index = static_cast<std::size_t>(icon - IconSizes.begin());
    canvas->setDocument(&document);
    DocumentPictures::put(document, index, picture);
    canvas->setImageType(ImageItem::ImageType::preview);
    document.selectIcon(index);
    QObject::connect(canvas, &IconCanvas::DragOutFailed, [](const QString& explanation) {
        std::printf("failed: %s\n", explanation.toUtf8().constData());
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });

    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000)) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }
    const QPoint middle = canvas->mapToGlobal(canvas->rect().center());
    std::printf("ready %d %d\n", middle.x(), middle.y());
    std::fflush(stdout);
    return app.exec();
}
