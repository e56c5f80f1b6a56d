#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace instancesocket {
struct ListeningSocket;
}

namespace gui {

// One running program per user and display, as desktop platforms keep it for their
// applications. A start first offers its files to the program that runs already, over a
// local socket in the user's runtime folder ($XDG_RUNTIME_DIR, or the user's own
// /tmp/quillary-<uid> when that is unset). When nobody takes them (no program runs, the
// socket was left behind by a program that was killed, or the running one does not answer
// within AnswerTimeoutMs), the start takes the socket over and from then on receives the
// files of later starts itself. Only the same user can connect: the folder and the socket
// are closed to others, and a connection from another user's process is refused. Anything
// refused is logged on stderr. A start that gave up waiting keeps its files: the running
// program opens them only once the start has confirmed that it leaves them to it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int AnswerTimeoutMs = 2000;

    enum class Start {
        HandedOver,    // the running program took the files: this start ends
        NothingToOpen, // every file named has a name too long to be a file (logged): this start ends
        Listening,     // this start is the running program now
        Alone,         // the socket cannot be had (logged): the program runs on its own
    };

    // The running program's side: whether it takes files now (false while it quits: the
    // later start then runs as a program of its own), and how it opens the files of a later
    // start: absolute paths, in the order that start named them, none when it asks for a new
    // window.
    struct Receiver {
        std::function<bool()> takesFiles;
        std::function<void(const QStringList& files)> open;
    };

    // The socket of this user and the display of the running QGuiApplication.
    SingleInstance();
    // The socket at socketPath, in a folder of the user's own.
    explicit SingleInstance(QString socketPath);
    ~SingleInstance() override;

    // Offers files (relative ones taken from workingFolder) to the running program, or,
    // when none takes them, listens at the socket and hands the files of later starts to
    // receiver. On return files holds what this start is left to open itself: all of them
    // unless a running program took part of them before it stopped answering.
    Start start(QStringList& files, const QString& workingFolder, Receiver receiver);

    QString socketPath() const { return m_socketPath; }

private:
    enum class Offer { Taken, NoProgram, NoAnswer };
    Offer offer(const std::string& message) const;
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<instancesocket::ListeningSocket> m_listening;
    Receiver m_receiver;
};

} // namespace gui
