// Runs in a private network namespace (tests/in-lossy-netns): 127.0.0.1 answers, 127.0.0.2 sends no
// echo reply, and ICMP to 127.0.0.3 is refused. GetTickCount and Sleep are the scripted clock.
#include "echo_requests_ignored.h"
#include "echorequest.h"
#include "hostping.h"
#include "scripted_clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

const char kAnswering[] = "127.0.0.1";
const char kSilent[] = "127.0.0.2";
const char kRefused[] = "127.0.0.3";
// The reply line printed when the scripted clock shows no time passing between send and answer.
const std::string kReplyAt0 = "Local: 127.0.0.1: Reply from: 127.0.0.1: bytes=32 time=0ms TTL=64\n";
const std::string kTimedOut = "request timed out\n";

std::string Header(const char* pszAddress)
{
    // The destination appears twice, first as given and then as the address it resolved to. For an
    // empty destination the first is blank.
    return std::string("\nPinging ") + pszAddress + " [" + pszAddress + "] with 32 bytes of data:\n\n";
}

std::string Repeat(const std::string& line, int nTimes)
{
    std::string text;
    for (int i = 0; i < nTimes; ++i)
        text += line;
    return text;
}

// The values the save flow uses.
PingSetting Setting(const char* pszDestination)
{
    // Zero-initialised, so the interface is empty, nIgnoreFirst is 0 and bQuitOnTimeout is false
    // unless a test sets them.
    PingSetting setting{};
    setting.nCount = 2;
    setting.nInterval = 500;
    setting.nTOption = 32;
    setting.nTimeout = 1000;
    std::strcpy(setting.szDestination, pszDestination);
    return setting;
}

struct PingRun {
    bool bResult;
    PingCounts counts;
    std::string out;
    std::string err;
};

// dwStep: the milliseconds that pass on the clock between two readings.
PingRun Ping(const PingSetting& setting, DWORD dwStep = 0, DWORD dwStart = 1000)
{
    // Every clock reading after the reset advances the scripted tick count by dwStep.
    scripted_clock::Reset(dwStart, dwStep);
    PingRun run{};
    // Counts start at -1 so each check shows that RunPing wrote them.
    run.counts = {-1, -1};
    // Both streams are captured: result lines go to standard output and the unknown-host line to
    // standard error.
    CaptureStdout();
    CaptureStderr();
    run.bResult = RunPing(&setting, &run.counts);
    run.out = GetCapturedStdout();
    run.err = GetCapturedStderr();
    return run;
}

// A raw socket of the test that sees every ICMP datagram of the namespace.
class IcmpSocket {
public:
    // Opened before the run, so it receives each ICMP datagram sent afterwards, the run's own
    // requests included.
    IcmpSocket() : m_socket(socket(AF_INET, SOCK_RAW, IPPROTO_ICMP)) {}
    ~IcmpSocket() { closesocket(m_socket); }
    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket;
};

}  // namespace

TEST(RunPing, CountsTheAnswersOfAnAnsweringHost)
{
    const PingRun run = Ping(Setting(kAnswering));
    EXPECT_TRUE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 2);
    EXPECT_EQ(run.counts.nReplies, 2);
    EXPECT_EQ(run.out, Header(kAnswering) + kReplyAt0 + kReplyAt0);
    EXPECT_EQ(run.err, "");
    // Answered at once: five steps of 100 ms after each answer, the last one's too.
    EXPECT_EQ(scripted_clock::Sleeps(), std::vector<DWORD>(10, 100));
}

TEST(RunPing, RunsTheSameWithoutCounts)
{
    const PingSetting setting = Setting(kAnswering);
    CaptureStdout();
    // counts may be null; the printed output is the same as with counts.
    EXPECT_TRUE(RunPing(&setting, nullptr));
    EXPECT_EQ(GetCapturedStdout(), Header(kAnswering) + kReplyAt0 + kReplyAt0);
}

TEST(RunPing, PrintsNothingForTheIgnoredFirstCyclesButCountsTheirAnswers)
{
    PingSetting setting = Setting(kAnswering);
    // The first cycle's reply line is not printed, yet its answer is still counted in nReplies.
    setting.nIgnoreFirst = 1;
    const PingRun run = Ping(setting);
    EXPECT_TRUE(run.bResult);
    EXPECT_EQ(run.counts.nReplies, 2);
    EXPECT_EQ(run.out, Header(kAnswering) + kReplyAt0);
}

TEST(RunPing, TimeOutsEndTheRunOnlyWhenAskedAndReported)
{
    struct Case {
        bool bQuitOnTimeout;
        int nIgnoreFirst;
        bool bResult;
        int nSent;
        int nTimeOutLines;
    } cases[] = {
        {false, 0, true, 3, 3},
        {true, 0, false, 1, 1},
        {true, 1, false, 2, 1},
        {false, 2, true, 3, 1},
        {true, 3, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quit " << c.bQuitOnTimeout << ", ignore " << c.nIgnoreFirst);
        PingSetting setting = Setting(kSilent);
        setting.nCount = 3;
        setting.nTimeout = 100;
        setting.bQuitOnTimeout = c.bQuitOnTimeout;
        setting.nIgnoreFirst = c.nIgnoreFirst;
        const PingRun run = Ping(setting);
        EXPECT_EQ(run.bResult, c.bResult);
        EXPECT_EQ(run.counts.nSent, c.nSent);
        EXPECT_EQ(run.counts.nReplies, 0);
        EXPECT_EQ(run.out, Header(kSilent) + Repeat(kTimedOut, c.nTimeOutLines));
        EXPECT_TRUE(scripted_clock::Sleeps().empty()) << "no pause after a time-out";
    }
}

TEST(RunPing, NoCyclesSendNothing)
{
    // Zero and negative counts both print only the header, send nothing and succeed.
    for (int nCount : {0, -3}) {
        PingSetting setting = Setting(kAnswering);
        setting.nCount = nCount;
        const PingRun run = Ping(setting);
        EXPECT_TRUE(run.bResult) << nCount;
        EXPECT_EQ(run.counts.nSent, 0) << nCount;
        EXPECT_EQ(run.counts.nReplies, 0) << nCount;
        EXPECT_EQ(run.out, Header(kAnswering)) << nCount;
    }
}

// The clock is read twice after the start: when the run's own request comes back through loopback
// and at the answer, so the answer's elapsed time is two steps.
TEST(RunPing, PausesInWholeStepsOfAHundredMilliseconds)
{
    struct Case {
        DWORD dwStart;
        DWORD dwElapsed;
        int nInterval;
        size_t nSleeps;
    } cases[] = {
        {1000, 0, 500, 5},
        {1000, 2, 500, 4},
        {1000, 30, 500, 4},  // 400 ms, not 470
        {1000, 98, 500, 4},
        {1000, 402, 500, 0},
        {1000, 500, 500, 0},
        {1000, 700, 500, 0},
        {0xFFFFFFF0, 30, 500, 4},  // the tick counter wraps during the cycle
        {1000, 30, 0, 0},
        {1000, 30, -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "elapsed " << c.dwElapsed << ", interval " << c.nInterval);
        PingSetting setting = Setting(kAnswering);
        setting.nCount = 1;
        setting.nInterval = c.nInterval;
        const PingRun run = Ping(setting, c.dwElapsed / 2, c.dwStart);
        EXPECT_EQ(run.counts.nReplies, 1);
        EXPECT_NE(run.out.find(" time=" + std::to_string(c.dwElapsed) + "ms "), std::string::npos) << run.out;
        EXPECT_EQ(scripted_clock::Sleeps(), std::vector<DWORD>(c.nSleeps, 100));
    }
}

// With the clock past the time-out at its own request, cycle 0 ends as timed out while its answer
// is still queued; in cycle 1 that answer must not count.
TEST(RunPing, SkipsALateAnswerOfTheCycleBefore)
{
    PingSetting setting = Setting(kAnswering);
    const PingRun run = Ping(setting, 2000);
    EXPECT_TRUE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 2);
    EXPECT_EQ(run.counts.nReplies, 0);
    EXPECT_EQ(run.out, Header(kAnswering) + kTimedOut + kTimedOut);
}

TEST(RunPing, SendsTheRequestWithDrawnIdentifierAndNextSequence)
{
    // The expected values assume the run draws from rand twice after seeding, first for the
    // sequence and then for the identifier. The second srand(7) rewinds the generator, so the run
    // draws these same numbers.
    std::srand(7);
    const int nSequence = (std::rand() & 0x7FFF) + 1;
    const int nIdentifier = std::rand() & 0x7FFF;
    std::srand(7);

    IcmpSocket sniffer;
    ASSERT_NE(sniffer.Get(), INVALID_SOCKET);
    PingSetting setting = Setting(kAnswering);
    setting.nCount = 1;
    ASSERT_EQ(Ping(setting).counts.nReplies, 1);

    BYTE datagram[100];
    // MSG_DONTWAIT requires the request to be queued already. The raw datagram begins with a
    // 20-byte IP header, so the ICMP message starts at byte 20.
    const ssize_t nLength = recv(sniffer.Get(), datagram, sizeof datagram, MSG_DONTWAIT);
    ASSERT_EQ(nLength, 20 + kEchoRequestSize);
    const BYTE* request = datagram + 20;
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    EXPECT_EQ(request[4] | request[5] << 8, nIdentifier) << "identifier low byte first";
    EXPECT_EQ(request[6] << 8 | request[7], nSequence) << "sequence in network order";
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(request[8 + k], 0x20 + k) << "payload byte " << k;
    EXPECT_EQ(InternetChecksum(request, kEchoRequestSize), 0);
}

// On loopback the run's own requests reach its raw socket too; they are no answer.
TEST(RunPing, DoesNotFindAHostThatIgnoresEchoRequests)
{
    EchoRequestsIgnored ignored;
    ASSERT_TRUE(ignored.Applied());
    IcmpSocket sniffer;
    ASSERT_NE(sniffer.Get(), INVALID_SOCKET);
    PingSetting setting = Setting(kAnswering);
    setting.nTimeout = 100;
    const PingRun run = Ping(setting);
    EXPECT_TRUE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 2);
    EXPECT_EQ(run.counts.nReplies, 0);
    EXPECT_EQ(run.out, Header(kAnswering) + kTimedOut + kTimedOut);

    BYTE datagram[100];
    for (int i = 0; i < 2; ++i) {
        // The sniffer must see exactly the run's two echo requests, both of type 8.
        ASSERT_EQ(recv(sniffer.Get(), datagram, sizeof datagram, MSG_DONTWAIT), 20 + kEchoRequestSize) << i;
        EXPECT_EQ(datagram[20], 8) << "the run's request " << i;
    }
    EXPECT_LT(recv(sniffer.Get(), datagram, sizeof datagram, MSG_DONTWAIT), 0) << "and no reply";
}

// Copies of the run's request, with another type or from another address, reach the run while it
// waits; only an echo reply from the destination answers it, also one whose IP header carries options.
TEST(RunPing, CountsOnlyAnEchoReplyFromTheDestination)
{
    EchoRequestsIgnored ignored;
    ASSERT_TRUE(ignored.Applied());
    struct Case {
        BYTE type;
        const char* pszFrom;
        int nReplies;
        bool bIpOptions = false;  // four no-operation bytes, so the ICMP message starts at byte 24
    } cases[] = {
        {0, kAnswering, 1},  // the forged answer does reach the run
        {0, kAnswering, 1, true},
        {0, "127.0.0.5", 0},
        {8, kAnswering, 0},
        {3, kAnswering, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.type} << " from " << c.pszFrom
                                        << (c.bIpOptions ? " with IP options" : ""));
        IcmpSocket sniffer;
        IcmpSocket forger;
        ASSERT_NE(sniffer.Get(), INVALID_SOCKET);
        ASSERT_NE(forger.Get(), INVALID_SOCKET);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = inet_addr(c.pszFrom);
        // Binding the forger to the case's address makes the forged datagram arrive from that
        // address.
        ASSERT_EQ(bind(forger.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        const BYTE options[4] = {1, 1, 1, 1};
        if (c.bIpOptions) {
            ASSERT_EQ(setsockopt(forger.Get(), IPPROTO_IP, IP_OPTIONS, options, sizeof options), 0);
        }

        bool bForged = false;
        std::thread forge([&] {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(sniffer.Get(), &readable);
            timeval wait{2, 0};
            BYTE datagram[100];
            if (select(sniffer.Get() + 1, &readable, nullptr, nullptr, &wait) != 1 ||
                recv(sniffer.Get(), datagram, sizeof datagram, 0) != 20 + kEchoRequestSize)
                return;
            BYTE* message = datagram + 20;
            message[0] = c.type;
            message[2] = message[3] = 0;
            const WORD wChecksum = InternetChecksum(message, kEchoRequestSize);
            std::memcpy(message + 2, &wChecksum, 2);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = inet_addr(kAnswering);
            bForged = sendto(forger.Get(), message, kEchoRequestSize, 0, reinterpret_cast<sockaddr*>(&to),
                             sizeof to) == kEchoRequestSize;
        });
        PingSetting setting = Setting(kAnswering);
        setting.nCount = 1;
        setting.nTimeout = 200;
        const PingRun run = Ping(setting);
        forge.join();
        // bForged is read only after join, so the thread has finished writing it.
        ASSERT_TRUE(bForged);
        EXPECT_EQ(run.counts.nReplies, c.nReplies);
        EXPECT_EQ(run.out, Header(kAnswering) + (c.nReplies > 0 ? kReplyAt0 : kTimedOut));
    }
}

TEST(RunPing, ReportsAFailedSendAfterCountingNothing)
{
    const PingRun run = Ping(Setting(kRefused));
    EXPECT_FALSE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 0);
    // The send fails, so nothing is counted as sent, and the run prints the error number on
    // standard output after the header.
    EXPECT_EQ(run.out, Header(kRefused) + "sendto() failed, WSAGetLastError() = 10013\n");
}

TEST(RunPing, FailsOnADatagramTooLongForItsBuffer)
{
    // Another program's 400-byte echo reply keeps arriving while the run waits on the silent host.
    std::atomic<bool> bDone{false};
    std::thread noise([&bDone] {
        IcmpSocket s;
        // The 400-byte message is longer than the buffer the run receives into. The test expects
        // recvfrom to fail with error 10040 and the run to fail with it.
        BYTE message[400] = {0};  // type 0: the kernel answers nothing
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr(kAnswering);
        for (int i = 0; i < 300 && !bDone; ++i) {
            sendto(s.Get(), message, sizeof message, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            usleep(10 * 1000);
        }
    });
    PingSetting setting = Setting(kSilent);
    setting.nCount = 1;
    // The five-second time-out lets a noise datagram arrive long before the wait ends.
    setting.nTimeout = 5000;
    const PingRun run = Ping(setting);
    // Setting bDone stops the noise thread early instead of letting it run all 300 sends.
    bDone = true;
    noise.join();
    EXPECT_FALSE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 1);
    EXPECT_EQ(run.out, Header(kSilent) + "recvfrom() failed, WSAGetLastError() = 10040\n");
}

TEST(RunPing, RefusesAnInterfaceThatIsNoLocalAddress)
{
    struct Case {
        const char* pszInterface;
        const char* pszLine;
    } cases[] = {
        {"abc", "abc is not a valid IP address\n"},
        {"255.255.255.255", "255.255.255.255 is not a valid IP address\n"},
        {"192.0.2.1", "cannot bind local IP address to 192.0.2.1\n"},
    };
    for (const Case& c : cases) {
        PingSetting setting = Setting(kAnswering);
        std::strcpy(setting.szInterface, c.pszInterface);
        const PingRun run = Ping(setting);
        EXPECT_FALSE(run.bResult) << c.pszInterface;
        EXPECT_EQ(run.counts.nSent, 0) << c.pszInterface;
        EXPECT_EQ(run.out, c.pszLine);
    }
}

TEST(RunPing, SendsFromTheInterfaceGiven)
{
    PingSetting setting = Setting(kAnswering);
    std::strcpy(setting.szInterface, "127.0.0.1");
    const PingRun run = Ping(setting);
    EXPECT_TRUE(run.bResult);
    EXPECT_EQ(run.counts.nReplies, 2);
}

// As on Windows, the lookup of an empty name gives the local computer's own address.
TEST(RunPing, EmptyDestinationIsTheLocalComputer)
{
    char szHostName[256] = {};
    ASSERT_EQ(gethostname(szHostName, sizeof szHostName - 1), 0);
    const hostent* local = ::gethostbyname(szHostName);
    // The expected address comes from looking up this computer's own name. The test is skipped
    // when that lookup gives no IPv4 address.
    if (local == nullptr || local->h_addrtype != AF_INET)
        GTEST_SKIP() << "the local computer's name " << szHostName << " has no IPv4 address here";
    in_addr address;
    std::memcpy(&address, local->h_addr_list[0], sizeof address);
    const std::string expected = inet_ntoa(address);

    PingSetting setting = Setting("");
    setting.nCount = 1;
    setting.nTimeout = 100;
    const PingRun run = Ping(setting);
    EXPECT_TRUE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 1);
    EXPECT_EQ(run.err, "");
    // Only the header is compared, up to the first blank line, since what follows depends on
    // whether that address answers. The empty name leaves two spaces before the bracket.
    EXPECT_EQ(run.out.substr(0, run.out.find("\n\n") + 2), "\nPinging  [" + expected + "] with 32 bytes of data:\n\n");
}

TEST(RunPing, ReportsAnUnknownHostOnStandardError)
{
    // The lookup fails before the header is printed, so standard output stays empty and only the
    // error line appears on standard error.
    const PingRun run = Ping(Setting("no..such..host"));
    EXPECT_FALSE(run.bResult);
    EXPECT_EQ(run.counts.nSent, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "\nHost not found: no..such..host\n");
}
