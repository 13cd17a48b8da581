// While it lives, the test's own network namespace ignores echo requests to every address, as a host
// does that never answers them (the setting belongs to the namespace).
#pragma once

#include <fstream>

class EchoRequestsIgnored {
public:
    EchoRequestsIgnored() : m_bApplied(Set('1')) {}
    ~EchoRequestsIgnored() { Set('0'); }
    EchoRequestsIgnored(const EchoRequestsIgnored&) = delete;
    EchoRequestsIgnored& operator=(const EchoRequestsIgnored&) = delete;

    bool Applied() const { return m_bApplied; }

private:
    static bool Set(char value)
    {
        std::ofstream setting("/proc/sys/net/ipv4/icmp_echo_ignore_all");
        setting << value;
        setting.flush();
        return setting.good();
    }

    bool m_bApplied;
};
