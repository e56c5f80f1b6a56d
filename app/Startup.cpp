#include "app/Startup.h"

#include "app/App.h"
#include "document/MaskWindow.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/WindowList.h"
#include "shell/AuxDialogs.h"

#include <exception>

namespace {

bool anyDocumentWindow()
{
    for (QWidget* window : gui::WindowList::instance().windows())
        if (dynamic_cast<MaskWindow*>(window))
            return true;
    return false;
}

} // namespace

void queueStartupEvents(App& app, const QStringList& files)
{
    QMetaObject::invokeMethod(
        &app,
        [&app, files] {
            gui::guard([&] {
                app.Event_Open();
                if (app.isQuitting())
                    return;
                for (const QString& file : files)
                    app.Event_OpenDocument(file);
                // Files that could not be opened leave the user an untitled window.
                if (!anyDocumentWindow())
                    app.Event_NewDocument();
            });
        },
        Qt::QueuedConnection);
}

int runQuillary(App& app, const QStringList& files, const std::filesystem::path& pluginFolder)
{
    try {
        app._Startup(pluginFolder);
    } catch (const std::exception& error) {
        AuxDialogs::showError(QStringLiteral("Quillary cannot start."),
                              QString::fromUtf8(error.what()));
        return 1;
    }
    queueStartupEvents(app, files);
    const int status = app.exec();
    return status != 0 ? status : app.exitStatus();
}
