// Runs in a private network namespace (tests/in-lossy-netns): 127.0.0.1 answers, 127.0.0.2 sends no
// echo reply.
#include "echo_requests_ignored.h"
#include "pingmain.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <climits>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Passed to posix_spawnp so each spawned program inherits this test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Builds an argv array from strings: m_pointers points into the buffers of this object's own
// m_texts and ends with nullptr, so m_texts must not change after construction and the object must
// outlive every use of Get().
class Arguments {
public:
    explicit Arguments(const std::vector<std::string>& arguments) : m_texts(arguments)
    {
        for (std::string& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    // argc: the strings alone, without the closing null pointer.
    int Count() const { return static_cast<int>(m_texts.size()); }
    char** Get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

// Puts every field of a PingSetting on one line so a whole parse result compares as one string;
// booleans print as 0 or 1.
std::string Describe(const PingSetting& s)
{
    std::ostringstream text;
    text << "c=" << s.nCount << " i=" << s.nInterval << " t=" << s.nTOption << " I=" << s.szInterface
         << " W=" << s.nTimeout << " dest=" << s.szDestination << " o=" << s.szOutputFile
         << " qt=" << s.bQuitOnTimeout << " qe=" << s.bQuitOnError << " x=" << s.nIgnoreFirst;
    return text.str();
}

// nExitCode is -1 when the program could not start or did not exit normally; out and err hold the
// captured bytes.
struct Outcome {
    int nExitCode;
    std::string out;
    std::string err;
};

// Runs a program with its standard output and error going to files, and waits for it.
Outcome RunProgram(const std::vector<std::string>& command)
{
    // The scratch folder holds the two capture files and is only removed after both are read in
    // the return statement.
    ScratchDir dir;
    const std::string outPath = dir.path() / "stdout";
    const std::string errPath = dir.path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 are opened on the files with O_TRUNC, so each capture starts
    // empty.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Arguments arguments(command);
    pid_t pid = 0;
    // posix_spawnp looks the name up on PATH, so a bare program name such as setpriv starts as
    // well as a full path.
    const int nSpawned = posix_spawnp(&pid, arguments.Get()[0], &actions, nullptr, arguments.Get(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed start is reported through err with exit code -1, so the failing expectation shows
    // the cause.
    if (nSpawned != 0)
        return {-1, "", std::string("cannot start ") + command[0]};
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    // A death by signal counts as -1, which no test case expects, so a crash always fails the
    // case.
    return {WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, FileBytes(outPath), FileBytes(errPath)};
}

// Arguments are taken by value so the program path HOSTPING can be put in front as argv[0].
Outcome Hostping(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), HOSTPING);
    return RunProgram(arguments);
}

// Leading blanks and text are kept apart per line; Usage joins each pair and ends it with a
// newline.
const char* const kUsageLines[][2] = {
    // leading blanks, text
    {"", "Usage: "},
    {"", "hostping [-c <count>] [-i <interval (milliseconds)>]"},
    {"       ", "[-I <interface (IP address)>] [-W <timeout (milliseconds)>]"},
    {"       ", "[-o <output>] [-q <event>] [-x <number>]"},
    {"       ", "destination"},
    {"", ""},
    {"", "Options:"},
    {"    ", "-c <count>      Number of echo requests to send. default is 4."},
    {"    ", "-i <interval>   milliseconds between two sending of requests. default is 1000 milliseconds"},
    {"    ", "-I <interface>  which network card specified of IP address to send request"},
    {"    ", "-W <timeout>    maximum milliseconds to wait for echo reply. default is 5000 milliseconds"},
    {"    ", "-o <file>       Write output to <file> instead of stdout"},
    {"    ", "-q <event>      quit when <event> occured, this option can repeat any times"},
    {"       ", "<event> can be one of the following:"},
    {"            ", "timeout :  quit when timeout"},
    {"            ", "error   :  quit when error occured"},
    {"    ", "-x <number>     ignore the first <number> ping result"},
};

std::string Usage()
{
    std::string text;
    for (const auto& line : kUsageLines)
        text += std::string(line[0]) + line[1] + "\n";
    return text;
}

// Patterns of the output lines.
const char kHeader[] = R"(\nPinging 127\.0\.0\.1 \[127\.0\.0\.1\] with 32 bytes of data:\n\n)";
// time takes any count of milliseconds through \d+, as the round trip varies from run to run.
const char kReply[] = R"(Local: 127\.0\.0\.1: Reply from: 127\.0\.0\.1: bytes=32 time=\d+ms TTL=64\n)";

}  // namespace

// The expected strings show the parse rules: a later repeat of an option wins, -count and
// -interval act as -c and -i, -q events match without regard to case, numbers are read from the
// leading digits after blanks with an optional sign, text gives 0, and values out of range clamp
// to INT_MAX or INT_MIN.
TEST(ParsePingArguments, StoresEachOptionAndTheDestination)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string setting;
    } cases[] = {
        {{"127.0.0.1"}, "c=0 i=0 t=0 I= W=0 dest=127.0.0.1 o= qt=0 qe=0 x=0"},
        {{"-c", "3", "-i", "250", "-t", "64", "-I", "127.0.0.1", "-W", "700", "-o", "out.txt", "-x", "1", "-q",
          "timeout", "gw"},
         "c=3 i=250 t=64 I=127.0.0.1 W=700 dest=gw o=out.txt qt=1 qe=0 x=1"},
        {{"-count", "3", "-interval", "9", "gw"}, "c=3 i=9 t=0 I= W=0 dest=gw o= qt=0 qe=0 x=0"},
        {{"gw", "-c", "2", "-c", "5"}, "c=5 i=0 t=0 I= W=0 dest=gw o= qt=0 qe=0 x=0"},
        {{"-q", "TIMEOUT", "-q", "Error", "gw"}, "c=0 i=0 t=0 I= W=0 dest=gw o= qt=1 qe=1 x=0"},
        {{"-c", " 12abc", "-i", "-7", "-W", "+40", "-x", "abc", "gw"},
         "c=12 i=-7 t=0 I= W=40 dest=gw o= qt=0 qe=0 x=0"},
        {{"-c", "99999999999", "-i", "-99999999999", "gw"},
         "c=" + std::to_string(INT_MAX) + " i=" + std::to_string(INT_MIN) + " t=0 I= W=0 dest=gw o= qt=0 qe=0 x=0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command{"hostping"};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        Arguments arguments(command);
        // Zero-initialised so fields that no option sets print as 0 or empty in Describe.
        PingSetting setting{};
        EXPECT_TRUE(ParsePingArguments(arguments.Count(), arguments.Get(), &setting)) << c.setting;
        EXPECT_EQ(Describe(setting), c.setting);
    }
}

// Every refusal exits 1 with its message followed by the usage text on standard output and nothing
// on standard error; no arguments at all give the usage alone.
TEST(Hostping, RefusesBadArgumentsWithTheUsageText)
{
    // A destination of 256 bytes, which the program refuses as too long.
    const std::string longName(256, 'h');
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, ""},
        {{"gw", "-c"}, "error: option without value!\n"},
        {{"gw", "-Z"}, "error: option without value!\n"},  // checked before the letter
        {{"-Q", "timeout", "gw"}, "unknown option: Q\n"},
        {{"-", "1", "gw"}, "unknown option: \n"},
        {{"-q", "never", "gw"}, "unknown quit event: never\n"},
        {{"first", "second"}, "cannot set dest to second with old value first\n"},
        {{"-c", "1"}, "destination not set\n"},
        {{longName}, "value too long: " + longName + "\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Hostping(c.arguments);
        EXPECT_EQ(outcome.nExitCode, 1) << c.message;
        EXPECT_EQ(outcome.out, c.message + Usage());
        EXPECT_EQ(outcome.err, "");
    }
}

// Exit code 0 means every request went out, timeouts included; 1 comes from a quit event or a
// failure before sending. Expected outputs are regex patterns.
TEST(Hostping, ExitsWithZeroWhenAllRequestsWent)
{
    struct Case {
        std::vector<std::string> arguments;
        int nExitCode;
        std::string out;  // a pattern
        std::string err;
    } cases[] = {
        {{"-c", "0", "127.0.0.1"}, 0, kHeader, ""},
        {{"-c", "2", "-i", "100", "127.0.0.1"}, 0, std::string(kHeader) + kReply + kReply, ""},
        {{"-c", "2", "-W", "100", "127.0.0.2"}, 0, R"(\n.*\n\nrequest timed out\nrequest timed out\n)", ""},
        {{"-c", "4", "-W", "100", "-x", "2", "-q", "timeout", "127.0.0.2"}, 1,
         R"(\n.*\n\nrequest timed out\nping failed\n)", ""},
        {{"-I", "abc", "127.0.0.1"}, 1, "abc is not a valid IP address\nping failed\n", ""},
        {{"no..such"}, 1, "ping failed\n", "\nHost not found: no..such\n"},
    };
    // In the -x 2 -q timeout case the first two timeouts are ignored and not printed, the third is
    // printed and its quit event ends the run with "ping failed" and exit 1 before the fourth
    // request.
    for (const Case& c : cases) {
        const Outcome outcome = Hostping(c.arguments);
        EXPECT_EQ(outcome.nExitCode, c.nExitCode) << c.out;
        // regex_match must cover the whole output, so any extra line fails the case; in the
        // timeout patterns .* stands for the header line naming 127.0.0.2.
        EXPECT_TRUE(std::regex_match(outcome.out, std::regex(c.out))) << outcome.out;
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Its own requests come back through loopback; they are no reply.
TEST(Hostping, TimesOutOnAHostThatIgnoresEchoRequests)
{
    // While this object lives the host answers no echo requests, so the program sees only its own
    // requests looped back and must not count them as replies.
    EchoRequestsIgnored ignored;
    ASSERT_TRUE(ignored.Applied());
    const Outcome outcome = Hostping({"-c", "2", "-W", "100", "127.0.0.1"});
    EXPECT_EQ(outcome.nExitCode, 0);
    EXPECT_TRUE(std::regex_match(outcome.out, std::regex(std::string(kHeader) + R"((request timed out\n){2})")))
        << outcome.out;
    EXPECT_EQ(outcome.err, "");
}

TEST(Hostping, WritesToTheOutputFileInsteadOfStandardOutput)
{
    ScratchDir dir;
    // The earlier text is longer than the coming output, so bytes left over from it would break
    // the whole-file match unless the file is truncated.
    const std::string file =
        dir.Write("ping.txt", "an earlier run's text, longer than this one's output will be\n").string();

    Outcome outcome = Hostping({"-c", "1", "-i", "0", "-o", file, "127.0.0.1"});
    EXPECT_EQ(outcome.nExitCode, 0);
    // Once -o is given nothing goes to standard output.
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(std::regex_match(FileBytes(file), std::regex(std::string(kHeader) + kReply))) << FileBytes(file);

    // The second run replaces the file's content again: the failure line goes to the file while
    // the host error stays on standard error.
    outcome = Hostping({"-o", file, "no..such"});
    EXPECT_EQ(outcome.nExitCode, 1);
    EXPECT_EQ(FileBytes(file), "ping failed\n");
    EXPECT_EQ(outcome.err, "\nHost not found: no..such\n") << "stays on standard error";
}

TEST(Hostping, FailsWhenTheOutputFileCannotBeOpened)
{
    ScratchDir dir;
    // The folder "missing" is never made, so the open fails and its complaint goes to standard
    // error with nothing on standard output.
    const std::string file = (dir.path() / "missing" / "ping.txt").string();
    const Outcome outcome = Hostping({"-o", file, "127.0.0.1"});
    EXPECT_EQ(outcome.nExitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "open " + file + " for output failed\n");
}

TEST(Hostping, FailsAtTheSocketWithoutTheRightToRawSockets)
{
    // setpriv removes CAP_NET_RAW from the bounding and inheritable sets, so opening the raw
    // socket is refused; 10013 is the Winsock access-denied code the program prints.
    const Outcome outcome =
        RunProgram({"setpriv", "--bounding-set=-net_raw", "--inh-caps=-net_raw", HOSTPING, "-c", "1", "127.0.0.1"});
    EXPECT_EQ(outcome.nExitCode, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "socket() failed, WSAGetLastError() = 10013\nping failed\n");
}
