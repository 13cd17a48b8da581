/*
 * Spawns the gateway program with its standard output on a pipe, and the constructor returns only
 * after the program's first line says it listens. Everything read after that line stays in
 * m_pending. Stop, run by the destructor or earlier by a test, ends the child, reads what is left
 * in the pipe and returns all of it split into lines.
 */
#include "simulated_gateway.h"

#include "read_to_the_end.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace {

// Generous: only a gateway that never comes up runs into it.
constexpr int kStartLimitMs = 30000;

// A last piece with no newline after it is dropped: "a\nb" gives only "a".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

SimulatedGateway::SimulatedGateway(const std::vector<std::string>& options)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    std::vector<std::string> args = {SIMULATED_GATEWAY};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("127.0.0.1");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so a read meets end of file once the child's
    // copies are closed too.
    close(fds[1]);
    m_output = fds[0];
    if (rc != 0) {
        // Keeps Stop from signalling or waiting on a pid that was never set, while it still closes
        // the read end.
        m_pid = -1;
        Stop();
        throw std::runtime_error("cannot start " + args[0]);
    }

    try {
        AwaitListening();
    } catch (...) {
        Stop();  // no destructor runs for a constructor that throws
        throw;
    }
}

void SimulatedGateway::AwaitListening()
{
    char buffer[4096];
    while (m_pending.find('\n') == std::string::npos) {
        pollfd pfd = {m_output, POLLIN, 0};
        // A timeout, a read error and end of file all give n <= 0, which ends the wait with an
        // error.
        const ssize_t n = poll(&pfd, 1, kStartLimitMs) == 1 ? read(m_output, buffer, sizeof(buffer)) : 0;
        if (n <= 0)
            throw std::runtime_error("the simulated gateway did not start listening");
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = m_pending.find('\n');
    // Only the first line is checked; bytes already read past it stay in m_pending for Stop to
    // return.
    if (m_pending.compare(0, 13, "listening on ") != 0)
        throw std::runtime_error("the simulated gateway said: " + m_pending.substr(0, end));
    m_pending.erase(0, end + 1);
}

SimulatedGateway::~SimulatedGateway()
{
    Stop();
}

std::vector<std::string> SimulatedGateway::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_output >= 0) {
        // Blocks until every writer has closed the pipe, then closes the read end, so a second
        // Stop skips this step.
        m_pending += ReadToTheEnd(m_output);
        m_output = -1;
    }
    return SplitLines(m_pending);
}
