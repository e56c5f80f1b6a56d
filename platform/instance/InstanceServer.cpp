#include "platform/instance/InstanceServer.h"

#include "platform/instance/HandOverMessage.h"
#include "platform/instance/InstanceSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Connections served at once; more wait in the socket's queue until one ends.
constexpr std::size_t MaxConnections = 32;

struct Connection {
    int fd = -1;
    Clock::time_point deadline;
    bool confirming = false; // the message has been answered; the start's word comes next
    bool taken = false;      // the start confirmed, and its files were handed on
    bool refused = false;    // the message was refused, and said so
    bool ending = false;     // the reading side is shut: what is read now is the last of it
    std::string received;
    std::vector<std::string> files;
};

enum class Next { Keep, Close };

} // namespace

InstanceServer::InstanceServer(int listeningFd, Callbacks callbacks, int readTimeoutMs)
    : m_listening(listeningFd)
    , m_callbacks(std::move(callbacks))
    , m_readTimeoutMs(readTimeoutMs)
{
    ::fcntl(m_listening, F_SETFL, ::fcntl(m_listening, F_GETFL) | O_NONBLOCK);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { run(); });
}

InstanceServer::~InstanceServer()
{
    if (m_wake[1] >= 0) {
        const char stop = 0;
        while (::write(m_wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
    }
    m_thread.join();
    for (const int fd : {m_wake[0], m_wake[1], m_listening})
        if (fd >= 0)
            ::close(fd);
}

void InstanceServer::run()
{
    std::vector<Connection> connections;
    const auto log = [this](const std::string& text) {
        if (m_callbacks.log)
            m_callbacks.log(text);
    };
    const std::string seconds = std::to_string(m_readTimeoutMs / 1000);

    // Reads what has come on the connection and answers it.
    const auto serve = [&](Connection& connection) {
        for (;;) {
            char buffer[16384];
            std::size_t room = connection.confirming ? HandOver::Confirmed.size() - connection.received.size()
                                                     : HandOver::MaxMessageBytes + 1 - connection.received.size();
            const ssize_t n = ::recv(connection.fd, buffer, std::min(room, sizeof buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EAGAIN ? Next::Keep : Next::Close;
            if (n == 0) {
                // The start closed the connection, or, once the reading side is shut, nothing
                // more came before it was.
                if (connection.confirming && !connection.ending)
                    log("a later start stopped waiting before it confirmed; it opens its files itself.");
                return Next::Close;
            }
            connection.received.append(buffer, std::size_t(n));
            if (connection.confirming) {
                if (connection.received.size() < HandOver::Confirmed.size())
                    continue;
                if (connection.received != HandOver::Confirmed) {
                    connection.refused = true;
                    log("refused a message from a later start: it did not confirm with \"go\".");
                    return Next::Close;
                }
                connection.taken = true;
                if (m_callbacks.take)
                    m_callbacks.take(std::move(connection.files));
                return Next::Close;
            }
            HandOver::ReadResult message = HandOver::readMessage(connection.received);
            if (message.state == HandOver::ReadState::Incomplete)
                continue;
            if (message.state == HandOver::ReadState::Refused) {
                connection.refused = true;
                log("refused a message from a later start: " + message.error + ".");
                return Next::Close;
            }
            // A message whose time is up gets no answer: its start, finding the connection
            // closed after its own time, asks again.
            if (connection.ending)
                return Next::Close;
            if (m_callbacks.takesFiles && !m_callbacks.takesFiles())
                return Next::Close; // without an answer: the later start runs on its own
            connection.files = std::move(message.files);
            connection.received.clear();
            connection.confirming = true;
            if (::send(connection.fd, HandOver::Accepted.data(), HandOver::Accepted.size(),
                       MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(HandOver::Accepted.size())) {
                log("a later start stopped waiting before it confirmed; it opens its files itself.");
                return Next::Close;
            }
        }
    };
    // Closes a connection; an answered one whose start did not confirm releases its answer.
    const auto close = [&](const Connection& connection) {
        ::close(connection.fd);
        if (connection.confirming && !connection.taken && m_callbacks.released)
            m_callbacks.released();
    };
    const auto serveSafely = [&](Connection& connection) {
        try {
            return serve(connection);
        } catch (...) {
            return Next::Close; // out of memory: this start runs on its own
        }
    };
    const auto at = [this](Moment moment) {
        if (m_callbacks.ending)
            m_callbacks.ending(moment);
    };
    // Ends a connection whose time is up (or the server's). A start may send its word at any
    // moment, even this one: the reading side is shut first, which makes every later send of
    // the start fail, and then what it sent before is read. So a word the start sent in time
    // for it is taken, and any other fails for the start, which then asks again or runs on its
    // own; none is taken in silence.
    const auto end = [&](Connection& connection, bool timeUp) {
        at(Moment::TimeUp);
        ::shutdown(connection.fd, SHUT_RD);
        connection.ending = true;
        serveSafely(connection);
        at(Moment::LastRead);
        if (timeUp && !connection.taken && !connection.refused)
            log(connection.confirming
                    ? "a later start did not confirm within " + seconds + " s; it opens its files itself."
                    : "a later start sent no whole message within " + seconds + " s; its connection is closed.");
        close(connection);
    };

    for (;;) {
        std::vector<pollfd> waiting;
        waiting.push_back({m_wake[0], POLLIN, 0});
        waiting.push_back({connections.size() < MaxConnections ? m_listening : -1, POLLIN, 0});
        auto nearest = Clock::time_point::max();
        for (const Connection& connection : connections) {
            waiting.push_back({connection.fd, POLLIN, 0});
            nearest = std::min(nearest, connection.deadline);
        }
        int timeout = -1;
        if (nearest != Clock::time_point::max())
            timeout = int(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count() + 1, 0, 60000));
        if (::poll(waiting.data(), waiting.size(), timeout) < 0 && errno != EINTR)
            break;
        if (waiting[0].revents != 0)
            break;

        // What came on a connection is read before its time is checked, and once more as it
        // ends: a program that was stopped takes the confirmations that came meanwhile.
        std::vector<Connection> kept;
        const auto now = Clock::now();
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection& connection = connections[i];
            const Next next = waiting[i + 2].revents != 0 ? serveSafely(connection) : Next::Keep;
            if (next == Next::Close)
                close(connection);
            else if (connection.deadline <= now)
                end(connection, true);
            else
                kept.push_back(std::move(connection));
        }
        connections = std::move(kept);

        if (waiting[1].revents == 0)
            continue;
        while (connections.size() < MaxConnections) {
            const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                break;
            const std::optional<uid_t> peer = InstanceSocket::peerUserId(fd);
            if (peer != ::geteuid()) {
                log("refused a connection from " +
                    (peer ? "user id " + std::to_string(*peer) : std::string("an unknown user")) + ".");
                ::close(fd);
                continue;
            }
            Connection connection;
            connection.fd = fd;
            connection.deadline = Clock::now() + std::chrono::milliseconds(m_readTimeoutMs);
            if (serveSafely(connection) == Next::Close)
                close(connection);
            else
                connections.push_back(std::move(connection));
        }
    }
    for (Connection& connection : connections)
        end(connection, false);
}
