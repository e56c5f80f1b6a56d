#include "platform/gui/SingleInstance.h"

#include "platform/instance/DocumentLock.h"
#include "platform/instance/HandOverMessage.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/InstanceSocket.h"
#include "platform/process/ProgramName.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace Gui {

namespace {

// A start holds the lock while it offers its files, for an answer's time at most.
constexpr int LockTimeoutMs = 2 * SingleInstance::AnswerTimeoutMs + 1000;
// A later start sends its message at once; a connection that has not sent a whole one by
// then is closed.
constexpr int ReadTimeoutMs = 2 * SingleInstance::AnswerTimeoutMs;

void log(const std::string& text)
{
    std::fprintf(stderr, PROGRAM_NAME ": %s\n", text.c_str());
}

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A reason as a sentence of its own: "The folder ... belongs to another user."
std::string sentence(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = char(text.front() - 'a' + 'A');
    return text + '.';
}

} // namespace

SingleInstance::SingleInstance(int argc, const char* const* args)
    : m_folder(InstanceSocket::socketFolder())
    , m_name(InstanceSocket::socketName(InstanceSocket::displayEnvironment(argc, args)))
{
}

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : m_folder(encoded(folder))
    , m_name(encoded(name))
{
}

SingleInstance::~SingleInstance()
{
    if (!m_server)
        return;
    // Later starts find nobody listening from here on and take the socket over.
    m_server.reset();
    const InstanceSocket::Folder& folder = m_privateFolder->folder();
    const InstanceSocket::StartLock lock(folder, m_name + ".lock", LockTimeoutMs);
    InstanceSocket::removeIfOurs(folder, m_name, InstanceSocket::ownSocketName(), *m_listening);
}

QString SingleInstance::socketPath() const
{
    return decoded(m_folder + '/' + m_name);
}

std::string SingleInstance::ownSocketName() const
{
    return m_server ? InstanceSocket::ownSocketName() : std::string();
}

SingleInstance::Start SingleInstance::alone(const std::string& reason, const std::string& problem)
{
    log("the files of later starts cannot be received: " + reason + ".");
    m_problem = QString::fromStdString(problem);
    return m_result = Start::Alone;
}

SingleInstance::Start SingleInstance::start(QStringList& files, const QString& workingFolder)
{
    std::vector<std::string> names;
    for (const QString& file : files)
        names.push_back(encoded(file));
    const Start result = start(names, encoded(workingFolder));
    files.clear();
    for (const std::string& name : names)
        files.append(decoded(name));
    return result;
}

SingleInstance::Start SingleInstance::start(std::vector<std::string>& files, const std::string& workingFolder)
{
    m_started = true;
    if (m_folder.empty())
        return alone("there is neither a runtime folder nor a home folder",
                     "Neither a runtime folder ($XDG_RUNTIME_DIR) nor a home folder is set.");
    // Checked once, then used through the descriptor of the check.
    auto privateFolder = std::make_unique<InstanceSocket::PrivateFolder>(m_folder, ::geteuid());
    if (const std::string error = privateFolder->error(); !error.empty())
        return alone(error, sentence(error));
    m_privateFolder = std::move(privateFolder);
    const InstanceSocket::Folder& folder = m_privateFolder->folder();
    const InstanceSocket::StartLock lock(folder, m_name + ".lock", LockTimeoutMs);
    if (!lock.locked())
        log(lock.error() + "; this start goes on without it.");

    const HandOver::Encoded messages = HandOver::encodeFiles(files, workingFolder);
    for (const std::string& name : messages.tooLong) {
        std::string text = name.substr(0, 40);
        text.insert(0, 1, '"');
        log(text.append("...\" is no file: its name is longer than a file's name can be."));
    }
    if (messages.messages.empty())
        return m_result = Start::NothingToOpen;

    std::size_t taken = 0;
    for (; taken < messages.messages.size(); ++taken) {
        const InstanceSocket::Offer result = InstanceSocket::offer(folder, m_name, messages.messages[taken],
                                                                   AnswerTimeoutMs);
        if (result == InstanceSocket::Offer::Taken)
            continue;
        if (result == InstanceSocket::Offer::NoAnswer)
            log("the running " PROGRAM_NAME " did not take the files within " + std::to_string(AnswerTimeoutMs / 1000) +
                " s; this start runs in its place.");
        break;
    }
    if (taken == messages.messages.size())
        return m_result = Start::HandedOver;
    if (taken > 0) {
        // The running program took the first messages before it stopped answering: this
        // start opens the rest.
        files.clear();
        for (std::size_t i = taken; i < messages.messages.size(); ++i)
            for (std::string& file : HandOver::readMessage(messages.messages[i]).files)
                files.push_back(std::move(file));
    }

    // Whatever is at the socket's path now was left by a program that was killed, or is one
    // that does not run; the lock keeps other starts away while it is replaced. Killed programs
    // also leave the locks of their documents, which nobody holds any more.
    InstanceSocket::removeLeftOwnNames(folder);
    DocumentLock::removeLeft(folder);
    auto listening = std::make_unique<InstanceSocket::ListeningSocket>(
        InstanceSocket::listenAt(folder, m_name, InstanceSocket::ownSocketName()));
    if (listening->fd < 0)
        return alone(listening->error, sentence(listening->error));
    m_listening = std::move(listening);
    InstanceServer::Callbacks callbacks;
    callbacks.takesFiles = [this] { return takesFiles(); };
    callbacks.take = [this](std::vector<std::string> received) {
        QStringList files;
        for (const std::string& file : received)
            files.append(decoded(file));
        take(std::move(files));
    };
    callbacks.released = [this] { release(); };
    callbacks.log = log;
    m_server = std::make_unique<InstanceServer>(m_listening->fd, std::move(callbacks), ReadTimeoutMs);
    return m_result = Start::Listening;
}

void SingleInstance::setReceiver(Receiver receiver)
{
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = std::move(receiver);
        m_hasReceiver = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

void SingleInstance::refuseFiles()
{
    const std::lock_guard lock(m_mutex);
    m_refusing = true;
    m_receiver = {};
    m_arrived.clear();
}

bool SingleInstance::refuseFilesUnlessWaiting()
{
    std::unique_lock lock(m_mutex);
    // A start confirms at once once it has its answer; only one that was stopped or killed in
    // between makes this wait, until the answering thread gives up on it.
    m_settled.wait_for(lock, std::chrono::milliseconds(ReadTimeoutMs + 1000), [this] { return m_promised == 0; });
    if (!m_arrived.isEmpty() || m_promised > 0)
        return false;
    m_refusing = true;
    m_receiver = {};
    return true;
}

bool SingleInstance::takesFiles()
{
    const std::lock_guard lock(m_mutex);
    // The answer is a promise: the files of a start that confirms it are opened.
    const bool takes = !m_refusing && (!m_receiver.takesFiles || m_receiver.takesFiles());
    if (takes)
        ++m_promised;
    return takes;
}

void SingleInstance::take(QStringList files)
{
    const std::lock_guard lock(m_mutex);
    m_promised = std::max(m_promised - 1, 0);
    m_settled.notify_all();
    if (m_refusing)
        return; // confirmed once the run was over (refuseFiles)
    m_arrived.append(std::move(files));
    if (m_hasReceiver)
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void SingleInstance::release()
{
    const std::lock_guard lock(m_mutex);
    m_promised = std::max(m_promised - 1, 0);
    m_settled.notify_all();
}

void SingleInstance::deliver()
{
    QList<QStringList> arrived;
    std::function<void(const QStringList&)> open;
    {
        const std::lock_guard lock(m_mutex);
        arrived.swap(m_arrived);
        open = m_receiver.open;
    }
    if (!open)
        return;
    for (const QStringList& files : arrived)
        open(files);
}

} // namespace Gui
