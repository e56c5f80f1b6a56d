#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/instance/InstanceSocket.h"

class InstanceServer;

namespace Gui {

// One running program per user and display, as desktop platforms keep it for their
// applications. A start first offers its files to the program that runs already, over a
// local socket in a folder of the user's own (the program's in $XDG_RUNTIME_DIR, or in the user's
// cache folder when that is unset). When nobody takes them (no program runs, the socket was
// left behind by a program that was killed, or the running one does not answer within
// AnswerTimeoutMs because it is stopped), the start takes the socket over and from then on
// receives the files of later starts itself.
//
// The running program answers on a thread of its own (InstanceServer), so a busy window
// thread never loses it that role; the files it takes wait for the receiver, which opens them
// on this object's thread. Only the same user can connect: the folder and the socket are
// closed to others, and a connection from another user's process is refused. Anything refused
// is logged on stderr. A start that gave up waiting keeps its files: the running program
// opens them only once the start has confirmed that it leaves them to it.
//
// None of the start needs a Qt application object: a start offers its files before the
// program makes its widget application.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int AnswerTimeoutMs = 2000;

    enum class Start {
        HandedOver,    // the running program took the files: this start ends
        NothingToOpen, // every file named has a name too long to be a file (logged): this start ends
        Listening,     // this start is the running program now
        Alone,         // the socket cannot be had (logged, and told by problem()): the program runs on its own
    };

    // The running program's side: whether it takes files now (false while it quits: the
    // later start then runs as a program of its own; asked on the answering thread), and how
    // it opens the files of a later start (on this object's thread): absolute paths, in the
    // order that start named them, none when it asks for a new window.
    struct Receiver {
        std::function<bool()> takesFiles;
        std::function<void(const QStringList& files)> open;
    };

    // The socket of this user for the display that the environment names; Qt's -platform and
    // -display options among args (the program's arguments without its name) count as well.
    explicit SingleInstance(int argc = 0, const char* const* args = nullptr);
    // The socket called name in folder, a folder of the user's own.
    SingleInstance(const QString& folder, const QString& name);
    ~SingleInstance() override;

    // Offers files (relative ones taken from workingFolder) to the running program, or,
    // when none takes them, listens at the socket; the files of later starts wait from then on
    // until a receiver is set. On return files holds what this start is left to open itself:
    // all of them unless a running program took part of them before it stopped answering.
    Start start(QStringList& files, const QString& workingFolder);
    // The same for files and a working folder named by their bytes, as the system names them.
    Start start(std::vector<std::string>& files, const std::string& workingFolder);
    bool started() const { return m_started; }
    Start result() const { return m_result; }
    // Why later starts cannot reach this program (Alone): sentences for the user; empty
    // otherwise.
    QString problem() const { return m_problem; }

    // From now on the files of later starts go to receiver, those that came before first.
    // Call it on this object's thread once the application object exists.
    void setReceiver(Receiver receiver);
    // From now on no files are taken: later starts run as programs of their own. The receiver
    // is forgotten, and so are files it has not been handed yet.
    void refuseFiles();
    // The same, for a program that is about to quit, unless files are waiting: files that came
    // and have not been handed to the receiver yet, or files of a start that has been answered
    // and may still confirm (it is waited for, for as long as the answering thread waits for
    // its word at most). True when the program takes no files from now on; false when files
    // are waiting (they are handed to the receiver as usual) and the program should stay to
    // open them. Call it on this object's thread.
    bool refuseFilesUnlessWaiting();

    QString socketPath() const;
    // The user's folder of the sockets and of the documents' locks, reached through the
    // descriptor with which it was checked; empty when it cannot be used.
    InstanceSocket::Folder usableFolder() const
    {
        return m_privateFolder ? m_privateFolder->folder() : InstanceSocket::Folder();
    }
    // The name of this program's own socket in that folder; empty when it has none.
    std::string ownSocketName() const;

private:
    bool takesFiles();
    void take(QStringList files);
    void release();
    void deliver();
    Start alone(const std::string& reason, const std::string& problem);

    std::string m_folder;
    std::string m_name;
    std::unique_ptr<InstanceSocket::PrivateFolder> m_privateFolder; // once it has been checked
    bool m_started = false;
    Start m_result = Start::Alone;
    QString m_problem;
    std::unique_ptr<InstanceSocket::ListeningSocket> m_listening;
    std::unique_ptr<InstanceServer> m_server;

    // Shared with the answering thread.
    std::mutex m_mutex;
    Receiver m_receiver;
    bool m_hasReceiver = false;
    bool m_refusing = false;
    QList<QStringList> m_arrived;
    // Starts that were answered and have not confirmed yet, nor given up.
    int m_promised = 0;
    std::condition_variable m_settled;
};

} // namespace Gui
