#include "app/Startup.h"

#include "app/App.h"
#include "document/MaskWindow.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/WindowList.h"
#include "shell/AuxDialogs.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <memory>

namespace {

bool anyDocumentWindow()
{
    for (QWidget* window : Gui::WindowList::instance().windows())
        if (dynamic_cast<MaskWindow*>(window))
            return true;
    return false;
}

// True while the user is answering something: a modal dialog (a question, Preferences, a
// file dialog) or another loop of its own (a drag, a menu) is running. A window opened then
// would cover the dialog and take no input until the hidden dialog is answered.
bool userIsBusy()
{
    return QApplication::activeModalWidget() || QGuiApplication::modalWindow() ||
           QThread::currentThread()->loopLevel() > 1;
}

// The files that later starts hand over. They wait until the start-up has opened its own
// files and while the user answers a dialog, then open in the order they came, each through
// the road of a file handed over by the platform: an open document comes to the front, a
// picture opens in a new window.
class LaterStarts : public QObject {
public:
    explicit LaterStarts(App& app) : m_app(app)
    {
        m_retry.setSingleShot(true);
        m_retry.setInterval(50);
        connect(&m_retry, &QTimer::timeout, this, [this] { openWaiting(); });
    }

    Gui::SingleInstance::Receiver receiver()
    {
        // takesFiles is asked on the answering thread: isQuitting() may be read there.
        return {[this] { return !m_app.isQuitting(); }, [this](const QStringList& files) { receive(files); }};
    }

    void receive(const QStringList& files)
    {
        m_waiting.append(files);
        if (m_started)
            openSoon();
    }

    void startupEnded()
    {
        m_started = true;
        openSoon();
    }

    // Whether files have come that have not been opened yet.
    bool waiting() const { return !m_waiting.isEmpty(); }

    // Not inside the socket's handler: opening may ask with a modal dialog.
    void openSoon()
    {
        QMetaObject::invokeMethod(
            this, [this] { openWaiting(); }, Qt::QueuedConnection);
    }

private:
    void openWaiting()
    {
        // A dialog that one file asks with runs the event loop; files that come meanwhile wait
        // for this loop rather than opening in between.
        if (m_opening)
            return;
        m_opening = true;
        while (!m_waiting.isEmpty() && !m_app.isQuitting()) {
            if (userIsBusy()) {
                m_retry.start(); // no event tells when the dialog is answered
                break;
            }
            const QStringList files = m_waiting.takeFirst();
            Gui::guard([&] {
                if (files.isEmpty())
                    m_app.Event_NewDocument();
                for (const QString& file : files)
                    m_app.Event_OpenDocument(file);
            });
        }
        m_opening = false;
        // A program that stayed for files after its windows had closed (the user answered
        // Quit) quits once they are dealt with, when none of them opened.
        if (m_waiting.isEmpty() && !m_app.isQuitting())
            Gui::guard([&] { m_app.quitWhenNoDocumentLeft(); });
    }

    App& m_app;
    QList<QStringList> m_waiting;
    bool m_started = false;
    bool m_opening = false;
    QTimer m_retry;
};

} // namespace

std::optional<int> endOfStart(Gui::SingleInstance::Start start)
{
    switch (start) {
    case Gui::SingleInstance::Start::HandedOver:
        return 0;
    case Gui::SingleInstance::Start::NothingToOpen:
        return 1;
    case Gui::SingleInstance::Start::Listening:
    case Gui::SingleInstance::Start::Alone:
        break;
    }
    return std::nullopt;
}

void queueStartupEvents(App& app, const QStringList& files, std::function<void()> started)
{
    QMetaObject::invokeMethod(
        &app,
        [&app, files, started = std::move(started)] {
            Gui::guard([&] {
                app.Event_Open();
                if (app.isQuitting())
                    return;
                for (const QString& file : files)
                    app.Event_OpenDocument(file);
                // Files that could not be opened leave the user an untitled window.
                if (!anyDocumentWindow())
                    app.Event_NewDocument();
                if (started && !app.isQuitting())
                    started();
            });
        },
        Qt::QueuedConnection);
}

int runQuillary(App& app, const QStringList& files, const std::filesystem::path& pluginFolder,
                Gui::SingleInstance* instance)
{
    std::unique_ptr<Gui::SingleInstance> own;
    if (!instance) {
        own = std::make_unique<Gui::SingleInstance>();
        instance = own.get();
    }
    QStringList ownFiles = files;
    if (!instance->started())
        instance->start(ownFiles, QDir::currentPath());
    if (const std::optional<int> status = endOfStart(instance->result()))
        return *status;
    app.setDocumentLocks(instance->usableFolder(), instance->ownSocketName());
    LaterStarts laterStarts(app);
    instance->setReceiver(laterStarts.receiver());
    // A quit that finds files handed over and not opened yet (the user was asked, or a start
    // came as the windows closed) leaves the program running to open them: their starts ended
    // with status 0. Otherwise files are refused from then on, and later starts run on their
    // own.
    app.setStayForFiles([&laterStarts, instance] {
        if (!laterStarts.waiting() && instance->refuseFilesUnlessWaiting())
            return false;
        laterStarts.openSoon();
        return true;
    });
    // Files that come once the run is over find no program that takes them, and the later
    // start runs on its own.
    struct Refusal {
        App& app;
        Gui::SingleInstance& instance;
        ~Refusal()
        {
            app.setStayForFiles({});
            instance.refuseFiles();
            // The marks of documents still open go while the folder they are in is reached.
            app.setDocumentLocks({}, {});
        }
    } refusal{app, *instance};
    try {
        app._Startup(pluginFolder);
    } catch (const std::exception& error) {
        AuxDialogs::showError(QStringLiteral("Quillary cannot start."), QString::fromUtf8(error.what()));
        return 1;
    }
    const QString problem = instance->problem();
    queueStartupEvents(app, ownFiles, [&laterStarts, problem] {
        if (!problem.isEmpty())
            AuxDialogs::showError(QStringLiteral("Later starts of Quillary cannot reach this one."),
                                  problem +
                                      QStringLiteral(" Each file opened from now on starts a Quillary of its own."));
        laterStarts.startupEnded();
    });
    const int status = app.exec();
    return status != 0 ? status : app.exitStatus();
}
