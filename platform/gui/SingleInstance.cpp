#include "platform/gui/SingleInstance.h"

#include "platform/core/HandOverMessage.h"
#include "platform/core/InstanceSocket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace gui {

namespace {

// A start holds the lock while it offers its files, for an answer's time at most.
constexpr int LockTimeoutMs = 2 * SingleInstance::AnswerTimeoutMs + 1000;
// A later start sends its message at once; a connection that has not sent a whole one by
// then is closed.
constexpr int ReadTimeoutMs = 2 * SingleInstance::AnswerTimeoutMs;

void log(const std::string& text)
{
    std::fprintf(stderr, "Quillary: %s\n", text.c_str());
}

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The display of the running platform: an X display, a Wayland display, or none (offscreen).
QString displayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return qEnvironmentVariable("DISPLAY");
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
        return display.isEmpty() ? QStringLiteral("wayland-0") : display;
    }
    return {};
}

QString defaultSocketPath()
{
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    const std::string folder = instancesocket::socketFolder(runtimeFolder.constData(), ::geteuid());
    const std::string name = instancesocket::socketName(QGuiApplication::platformName().toStdString(),
                                                        displayName().toStdString());
    return QFile::decodeName(QByteArray::fromStdString(folder + '/' + name));
}

} // namespace

SingleInstance::SingleInstance() : SingleInstance(defaultSocketPath()) {}

SingleInstance::SingleInstance(QString socketPath) : m_socketPath(std::move(socketPath)) {}

SingleInstance::~SingleInstance()
{
    if (!m_server)
        return;
    // The server forgets the socket's path (it knows only the name the socket was made at),
    // so the path is removed here, and only when no later start has put its own there.
    delete m_server;
    const instancesocket::StartLock lock(encoded(m_socketPath) + ".lock", LockTimeoutMs);
    instancesocket::removeIfOurs(encoded(m_socketPath), *m_listening);
}

SingleInstance::Start SingleInstance::start(QStringList& files, const QString& workingFolder, Receiver receiver)
{
    m_receiver = std::move(receiver);
    const std::string folder = encoded(QFileInfo(m_socketPath).path());
    if (const std::string error = instancesocket::preparePrivateFolder(folder, ::geteuid()); !error.empty()) {
        log("the files of later starts cannot be received: " + error + ".");
        return Start::Alone;
    }
    const instancesocket::StartLock lock(encoded(m_socketPath) + ".lock", LockTimeoutMs);
    if (!lock.locked())
        log(lock.error() + "; this start goes on without it.");

    std::vector<std::string> names;
    for (const QString& file : files)
        names.push_back(encoded(file));
    const handover::Encoded messages = handover::encodeFiles(names, encoded(workingFolder));
    for (const std::string& name : messages.tooLong) {
        std::string text = name.substr(0, 40);
        text.insert(0, 1, '"');
        log(text.append("...\" is no file: its name is longer than a file's name can be."));
    }
    if (messages.messages.empty())
        return Start::NothingToOpen;

    std::size_t taken = 0;
    for (; taken < messages.messages.size(); ++taken) {
        const Offer result = offer(messages.messages[taken]);
        if (result == Offer::Taken)
            continue;
        if (result == Offer::NoAnswer)
            log("the running Quillary did not take the files within " + std::to_string(AnswerTimeoutMs / 1000) +
                " s; this start runs in its place.");
        break;
    }
    if (taken == messages.messages.size())
        return Start::HandedOver;
    if (taken > 0) {
        // The running program took the first messages before it stopped answering: this
        // start opens the rest.
        files.clear();
        for (std::size_t i = taken; i < messages.messages.size(); ++i)
            for (const std::string& file : handover::readMessage(messages.messages[i]).files)
                files.append(QFile::decodeName(QByteArray::fromStdString(file)));
    }

    // Whatever is at the socket's path now was left by a program that was killed or does not
    // answer; the lock keeps other starts away while it is replaced.
    const instancesocket::ListeningSocket listening = instancesocket::listenAt(encoded(m_socketPath));
    if (listening.fd < 0) {
        log("the files of later starts cannot be received: " + listening.error + ".");
        return Start::Alone;
    }
    m_server = new QLocalServer(this);
    if (!m_server->listen(qintptr(listening.fd))) {
        log("the files of later starts cannot be received: " + m_server->errorString().toStdString() + ".");
        ::close(listening.fd);
        delete m_server;
        m_server = nullptr;
        return Start::Alone;
    }
    m_listening = std::make_unique<instancesocket::ListeningSocket>(listening);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Start::Listening;
}

SingleInstance::Offer SingleInstance::offer(const std::string& message) const
{
    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] { return std::max<int>(0, AnswerTimeoutMs - int(clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(AnswerTimeoutMs))
        // No socket, or one that a killed program left: nobody listens. A connection that
        // does not come about in time is a program that does not answer.
        return socket.error() == QLocalSocket::SocketTimeoutError ? Offer::NoAnswer : Offer::NoProgram;
    socket.write(message.data(), qint64(message.size()));
    while (socket.bytesToWrite() > 0)
        if (remaining() == 0 || !socket.waitForBytesWritten(remaining()))
            return Offer::NoAnswer;
    QByteArray answer;
    while (answer.size() < qsizetype(handover::Accepted.size()) && remaining() > 0 &&
           socket.waitForReadyRead(remaining()))
        answer += socket.readAll();
    if (answer.toStdString() != handover::Accepted)
        return Offer::NoAnswer;
    // The answer came in time: the files are the running program's from here on.
    socket.write(handover::Confirmed.data(), qint64(handover::Confirmed.size()));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(AnswerTimeoutMs))
            return Offer::NoAnswer; // it has gone since it answered
    return Offer::Taken;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const std::optional<uid_t> peer = instancesocket::peerUserId(int(socket->socketDescriptor()));
        if (peer != ::geteuid()) {
            log("refused a connection from " + (peer ? "user id " + std::to_string(*peer) : std::string("an unknown user")) +
                ".");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    // Qt stops reading past the bound; what came beyond it makes the message refused.
    socket->setReadBufferSize(qint64(handover::MaxMessageBytes) + 1);

    enum class Phase { Message, Confirmation, Done };
    auto phase = std::make_shared<Phase>(Phase::Message);
    auto received = std::make_shared<QByteArray>();
    auto files = std::make_shared<QStringList>();
    const auto close = [socket, phase] {
        *phase = Phase::Done;
        socket->abort();
        socket->deleteLater();
    };
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [phase, close] {
        const std::string seconds = std::to_string(ReadTimeoutMs / 1000);
        log(*phase == Phase::Message
                ? "a later start sent no whole message within " + seconds + " s; its connection is closed."
                : "a later start did not confirm within " + seconds + " s; it opens its files itself.");
        close();
    });
    deadline->start(ReadTimeoutMs);
    const auto read = [this, socket, deadline, phase, received, files, close] {
        received->append(socket->readAll());
        if (*phase == Phase::Message) {
            const handover::ReadResult message =
                handover::readMessage(std::string_view(received->constData(), std::size_t(received->size())));
            if (message.state == handover::ReadState::Incomplete)
                return;
            if (message.state == handover::ReadState::Refused) {
                log("refused a message from a later start: " + message.error + ".");
                close();
                return;
            }
            if (!m_receiver.takesFiles || !m_receiver.takesFiles()) {
                close(); // without an answer: the later start runs on its own
                return;
            }
            for (const std::string& file : message.files)
                files->append(QFile::decodeName(QByteArray::fromStdString(file)));
            received->clear();
            *phase = Phase::Confirmation;
            socket->write(handover::Accepted.data(), qint64(handover::Accepted.size()));
            return;
        }
        if (*phase != Phase::Confirmation || received->size() < qsizetype(handover::Confirmed.size()))
            return;
        if (received->toStdString() != handover::Confirmed) {
            log("refused a message from a later start: it did not confirm with \"go\".");
            close();
            return;
        }
        deadline->stop();
        *phase = Phase::Done;
        socket->disconnectFromServer();
        if (m_receiver.open)
            m_receiver.open(*files);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, [phase] {
        if (*phase == Phase::Confirmation)
            log("a later start stopped waiting before it confirmed; it opens its files itself.");
    });
    if (socket->bytesAvailable() > 0)
        read();
}

} // namespace gui
