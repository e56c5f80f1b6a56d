#pragma once
// An unprivileged user for the tests that need one. The tests run as root in CI, and root
// writes into read-only folders and opens any file: the cases about permissions run as the
// user "nobody" instead (or as the present user when that is not root).
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Unprivileged {

struct User {
    uid_t uid;
    gid_t gid;
};

// The user the cases run as: "nobody" for root, else the present user.
inline User user()
{
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? User{nobody->pw_uid, nobody->pw_gid} : User{65534, 65534};
}

// Makes path (a file or folder made by the test) the unprivileged user's own; nothing to do
// when that is the present user.
inline bool giveToUser(const std::string& path)
{
    const User who = user();
    return ::geteuid() != 0 || ::chown(path.c_str(), who.uid, who.gid) == 0;
}

// Runs body in a child process that has become user() and returns the text body returned (what
// the test then compares), or a text that says why the child could not run it. The child
// leaves without running the test program's exit handlers.
inline std::string inChildProcess(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe to the child)";
    const User who = user();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "(no child process)";
    }
    if (child == 0) {
        ::close(fds[0]);
        std::string out;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0)) {
            out = "(the child could not become the unprivileged user)";
        } else {
            try {
                out = body();
            } catch (...) {
                out = "(an exception in the child)";
            }
        }
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(the child ended abnormally)";
    return out;
}

// Makes the calling thread act as user() while the object lives; the process's other threads
// keep their ids. For tests that drive a window: a process with Qt's and the thread pool's
// threads cannot carry on in a forked child. Only the thread's effective ids and its
// supplementary groups change (the raw system calls, not the C library's, which would change
// every thread), so root's come back at the end.
class ThreadAsUser {
public:
    ThreadAsUser()
    {
        if (::geteuid() != 0)
            return;
        const User who = user();
        const int count = ::getgroups(0, nullptr);
        m_groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0u);
        if (count > 0 && ::getgroups(count, m_groups.data()) != count)
            return;
        m_switched = setGroups(0, nullptr) && setEffective(who.uid, who.gid);
    }
    ~ThreadAsUser()
    {
        if (!m_switched)
            return;
        setEffective(0, 0);
        setGroups(m_groups.size(), m_groups.data());
    }
    ThreadAsUser(const ThreadAsUser&) = delete;
    ThreadAsUser& operator=(const ThreadAsUser&) = delete;

    // Whether the thread is unprivileged now (always so when the tests do not run as root).
    bool active() const { return m_switched || ::geteuid() != 0; }

private:
    static bool setEffective(uid_t uid, gid_t gid)
    {
        // Dropping: the group first, while root may still change it. Restoring: the user first,
        // which gives back the right to change the group.
        if (uid != 0)
            return setGroup(gid) && setUser(uid);
        return setUser(uid) && setGroup(gid);
    }
    static bool setUser(uid_t uid)
    {
#ifdef SYS_setresuid32
        return ::syscall(SYS_setresuid32, -1, uid, -1) == 0;
#else
        return ::syscall(SYS_setresuid, -1, uid, -1) == 0;
#endif
    }
    static bool setGroups(std::size_t count, const gid_t* groups)
    {
#ifdef SYS_setgroups32
        return ::syscall(SYS_setgroups32, count, groups) == 0;
#else
        return ::syscall(SYS_setgroups, count, groups) == 0;
#endif
    }
    static bool setGroup(gid_t gid)
    {
#ifdef SYS_setresgid32
        return ::syscall(SYS_setresgid32, -1, gid, -1) == 0;
#else
        return ::syscall(SYS_setresgid, -1, gid, -1) == 0;
#endif
    }

    bool m_switched = false;
    std::vector<gid_t> m_groups; // the thread's supplementary groups before
};

} // namespace Unprivileged
