// Runs the simulated gateway as a child process for a test, on 127.0.0.1 port 80 of the test's own
// network namespace.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class SimulatedGateway {
public:
    // Starts it with these options and the address, and returns once it listens.
    explicit SimulatedGateway(const std::vector<std::string>& options);
    ~SimulatedGateway();
    SimulatedGateway(const SimulatedGateway&) = delete;
    SimulatedGateway& operator=(const SimulatedGateway&) = delete;

    // Ends it and returns the lines it printed for the requests it handled.
    std::vector<std::string> Stop();

private:
    void AwaitListening();

    pid_t m_pid = -1;
    int m_output = -1;  // read end of its standard output
    std::string m_pending;
};
