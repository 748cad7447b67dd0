/*
 * Starts the unit with posix_spawn, feeds it lines through a pipe and collects its exit status.
 * Start sets m_pid and m_input, and -1 in either means there is no child to wait for or no pipe to
 * write to. Wait resets m_pid once the child is collected, so the destructor's own shutdown then
 * has nothing to signal.
 */
#include "InterfaceUnitProcess.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

InterfaceUnitProcess::~InterfaceUnitProcess() {
    CloseInput();
    if (m_pid > 0) {
        Wait(std::chrono::milliseconds(5000));
    }
}

bool InterfaceUnitProcess::Start(const std::vector<std::string>& args, std::string& message,
                                 const std::string& outputPath) {
    int fds[2];
    // O_CLOEXEC keeps the pipe's write end out of the child, which would otherwise hold its own
    // input open and never read its end. The dup2 copy on standard input doesn't carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        message = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(INTERFACE_UNIT_PATH));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc =
        ::posix_spawn(&pid, INTERFACE_UNIT_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawn returns the error number itself, so the message uses rc, not errno.
    if (rc != 0) {
        ::close(fds[1]);
        message = std::string("posix_spawn: ") + std::strerror(rc);
        return false;
    }
    m_pid = pid;
    m_input = fds[1];
    return true;
}

bool InterfaceUnitProcess::Send(const std::string& line) {
    if (m_input < 0) {
        return false;
    }
    const std::string text = line + "\n";
    size_t done = 0;
    // A write may take only part of the line or be interrupted by a signal, so it goes on from the
    // bytes already taken.
    while (done < text.size()) {
        const ssize_t n = ::write(m_input, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void InterfaceUnitProcess::EndInput() {
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
}

void InterfaceUnitProcess::CloseInput() {
    EndInput();
    // The check matters: kill with -1 would signal every process this one may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
    }
}

int InterfaceUnitProcess::Wait(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        // WNOHANG returns at once, so the loop can keep its deadline by polling every 10 ms. A
        // child ended by a signal gives -1, like a failed wait.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            m_pid = -1;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool WaitForPath(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::error_code ec;
    // With ec, a failed lookup counts as not there yet and doesn't throw. exists follows symbolic
    // links, so a link whose target is missing doesn't count either.
    while (!std::filesystem::exists(path, ec)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
