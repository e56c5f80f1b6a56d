// A document window on a real display, for the tests of drags between programs: the window of
// a document file named as the first argument (it is not read: the window is titled after it),
// with a picture of many colours in its 512 pixel icon when "--picture" follows. Its messages
// and questions are Qt's own dialogs, as in the program. It prints, one line each:
//
//   ready <x> <y> <window>   the window is on the screen: the middle of its canvas on the
//                            screen, and its X window
//   status: accept|refuse    a target answered a place that a drag out of the canvas told it
//                            (XdndStatus)
//   finished: accepted|refused   a target finished the drop of such a drag (XdndFinished)
//   drag ended               a press on the canvas has ended, with the drag it started
//   dialog: <text>           a modal dialog shows: its text and informative text
//
// It quits when its standard input ends.
//
//   document_window <document> [--picture]
#include "canvas/IconCanvas.h"
#include "document/DocumentHost.h"
#include "document/MaskWindow.h"
#include "model/PictureInput.h"
#include "shell/ApplicationPreferences.h"
#include "shell/MaskMenuBar.h"
#include "support/MemoryUserDefaults.h"
#include "support/PatternPictures.h"
#include "support/XcbTest.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

class Host : public DocumentHost {
public:
    Host() { m_preferences.initPreferences(std::make_shared<MemoryUserDefaults>()); }
    std::int32_t getWindowNumber() override { return ++m_number; }
    const ApplicationPreferences& preferences() const override { return m_preferences; }
    QStringList getBackgroundPictures() const override { return {}; }
    PicturePtr loadPreviewPicture(std::int32_t) const override { throw std::out_of_range("no background pictures"); }
    bool isLoadingDocument() const override { return false; }
    bool isQuitting() const override { return false; }
    void saveDocumentReference(MaskWindow*) override {}
    void closeDocument(MaskWindow*) override {}

private:
    ApplicationPreferences m_preferences;
    std::int32_t m_number = 0;
};

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Tells each answer of a drop target to the drag (XdndStatus), which says whether it takes the
// drop where the pointer was last told, and the end of each drop (XdndFinished).
class StatusWatch : public QAbstractNativeEventFilter {
public:
    explicit StatusWatch(xcb_connection_t* c)
        : m_status(XcbTest::atom(c, "XdndStatus"))
        , m_finished(XcbTest::atom(c, "XdndFinished"))
    {
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->type == m_status)
            say(QStringLiteral("status: ") + ((m->data.data32[1] & 1) ? "accept" : "refuse"));
        if (m->type == m_finished)
            say(QStringLiteral("finished: ") + ((m->data.data32[1] & 1) ? "accepted" : "refused"));
        return false;
    }

private:
    xcb_atom_t m_status, m_finished;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool picture = argc == 3 && std::strcmp(argv[2], "--picture") == 0;
    if (argc != 2 && !picture) {
        std::fprintf(stderr, "usage: %s <document> [--picture]\n", argv[0]);
        return 1;
    }
    Host host;
    int status = 0;
    {
        QPointer<MaskWindow> window = new MaskWindow(host, QString::fromLocal8Bit(argv[1]));
        auto* canvas = window->findChild<IconCanvas*>(QStringLiteral("ImageCanvas"));
        if (picture)
            window->takePicture(PatternPictures::framedPattern(512), PictureInput::OpenDocument);
        QObject::connect(canvas, &IconCanvas::MouseDown, [] { say(QStringLiteral("drag ended")); });

        auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        std::unique_ptr<StatusWatch> answers;
        if (x11) {
            answers = std::make_unique<StatusWatch>(x11->connection());
            app.installNativeEventFilter(answers.get());
        }
        QPointer<QWidget> lastDialog;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog && dialog != lastDialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                say(QStringLiteral("dialog: ") +
                    (box ? box->text() + QStringLiteral(" ") + box->informativeText() : dialog->windowTitle()));
            }
            lastDialog = dialog;
        });
        watch.start(20);

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                app.quit();
        });

        window->move(0, 0);
        window->Show();
        if (!QTest::qWaitForWindowExposed(window, 30000)) {
            std::fprintf(stderr, "the window never showed\n");
            return 1;
        }
        const QPoint middle = canvas->mapToGlobal(canvas->rect().center());
        say(QStringLiteral("ready %1 %2 %3").arg(middle.x()).arg(middle.y()).arg(window->winId()));
        status = app.exec();
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window.data();
        }
    }
    MaskMenuBar::destroyInstance();
    return status;
}
