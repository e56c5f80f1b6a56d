#pragma once
// Stops a process as a user's kill -STOP does, and waits until it has stopped. The signal
// reaches the process through one of its threads; until that thread runs, which may take a
// while on a busy machine, the others go on (an answering thread answers). Tests that need a
// program that does not run wait for every thread to be stopped.
//
// A process to be stopped runs in a process group of its own (setpgid(0, 0) in the child;
// for a QProcess, in its child process modifier). A group whose members have no parent outside
// it in their session is orphaned, and the kernel ends its stopped processes with SIGHUP (the
// shell that started the tests has ended, say); a group of its own has the test program
// outside it for as long as the test runs.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/types.h>
#include <thread>

namespace StoppedProcess {

// Whether every thread of the process is stopped.
inline bool allThreadsStopped(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder)
        return false;
    bool stopped = true;
    int count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        ++count;
        char state = '?';
        if (std::FILE* stat = std::fopen((tasks + '/' + entry->d_name + "/stat").c_str(), "re")) {
            // "pid (name) S ...": the name may hold spaces and parentheses; the state follows the
            // last ")".
            char line[1024] = {};
            const std::size_t n = std::fread(line, 1, sizeof line - 1, stat);
            std::fclose(stat);
            const std::string text(line, n);
            const auto close = text.rfind(')');
            if (close != std::string::npos && close + 2 < text.size())
                state = text[close + 2];
        }
        stopped = stopped && (state == 'T' || state == 't');
    }
    ::closedir(folder);
    return stopped && count > 0;
}

// Sends SIGSTOP and waits up to 10 s for every thread to stop; true when they have.
inline bool stop(pid_t pid)
{
    // 0 or less would name process groups: the test's own among them.
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allThreadsStopped(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sends signal to the process pid and to nothing else: a pid of 0 (what QProcess gives once
// its program has ended) or less would name process groups, the test's own among them.
inline bool signal(pid_t pid, int signal)
{
    return pid > 0 && ::kill(pid, signal) == 0;
}

} // namespace StoppedProcess
