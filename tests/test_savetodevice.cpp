// SaveConfigToDevice through the built library, called from a program in a fixture CD folder, against
// the simulated gateway. Every test runs in a network namespace of its own (the test command wraps the
// binary), where the gateway listens on 127.0.0.1 port 80 and 127.0.0.2 never answers echo requests.
#include <curl/curl.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "scratch_dir.h"
#include "simulated_gateway.h"
#include "win32/path.h"

namespace fs = std::filesystem;

namespace {

const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<cfg>\r\n"
    "  <wan><user>old</user><pass>secret</pass></wan>\r\n"
    "  <wlan><enable>1</enable><ssid>Old</ssid><channel>6</channel></wlan>\r\n"
    "</cfg>\r\n";

struct Paths {
    std::string username = "cfg/wan/user";
    std::string password = "cfg/wan/pass";
    std::string enable = "cfg/wlan/enable";
    std::string ssid = "cfg/wlan/ssid";
    std::string channel = "cfg/wlan/channel";
};

struct SaveRun {
    std::vector<std::string> texts;  // callback texts, \r and \n spelled out
    int result = -100;
    std::vector<std::string> leftovers;  // files in the temporary folder afterwards
    std::string stored;                  // the document the gateway stored, if any
    std::vector<std::string> requests;   // that the gateway handled, by the first word of its lines
    long maxrss = 0;                     // the save's peak resident size, kB
};

class SaveToDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_cd / "English" / "item");
        fs::create_directories(m_temp);
        fs::permissions(m_temp, fs::perms::owner_all);  // whatever the umask: others may not write in it
        fs::create_directories(m_store);
        fs::copy_file(SAVE_DRIVER, m_cd / "setup");
        fs::copy_file(PLUGIN_LIBRARY, m_dir.path() / "Plugin.dll");
        std::ofstream(m_dir.path() / "password", std::ios::binary) << "admin";
        WriteConfig(kConfig);
        WriteIndex(Paths());
    }

    void WriteConfig(const std::string& text)
    {
        std::ofstream(m_cd / "English" / "item" / "config.xml", std::ios::binary) << text;
    }

    void WriteIndex(const Paths& paths, const std::string& address = "127.0.0.1",
                    const std::string& restartTimeOut = "5")
    {
        std::ofstream(m_cd / "English" / "index.ini", std::ios::binary)
            << "[index]\r\nItemCount=1\r\nTitle1=Item\r\nDir1=item\r\n"
            << "[UpdatePath]\r\nUsernamePath1=" << paths.username << "\r\nPasswordPath1=" << paths.password
            << "\r\nWirelessEnablePath1=" << paths.enable << "\r\nWirelessSSIDPath1=" << paths.ssid
            << "\r\nWirelessChannelPath1=" << paths.channel << "\r\n"
            << "[Modem]\r\nIpAddress=" << address << "\r\nUsername=admin\r\nPassword=admin\r\nRestartTimeOut="
            << restartTimeOut << "\r\n"
            << "[Message]\r\nPING_DEVICE=Ping\r\nPING_OK=Ping ok\r\nPING_FAILED=Ping failed\r\n"
            << "DETECT_DEVICE=Detect\r\nDETECT_OK=Detect ok\r\nDETECT_FAILED=Detect failed\r\n"
            << "UPDATE_DEVICE=Update\r\nUPDATE_OK=Update ok\r\nUPDATE_FAILED=Update failed\r\nREBOOT=Reboot\r\n";
    }

    SaveRun Save(const std::vector<std::string>& gatewaySwitches, const std::string& username,
             const std::string& password, const std::string& wirelessSlot, const std::string& ssid,
             const std::string& channel)
    {
        std::vector<std::string> options = {"--store", m_store.string(), "--username", "admin", "--password-file",
                                            (m_dir.path() / "password").string()};
        options.insert(options.end(), gatewaySwitches.begin(), gatewaySwitches.end());
        SimulatedGateway gateway(options);

        const std::string command = "cd / && " + m_shellPrefix + "TMPDIR='" + m_tmpdir.string() + "' '" +
                                    (m_cd / "setup").string() + "' '" + (m_dir.path() / "Plugin.dll").string() +
                                    "' 0 0 '" + username + "' '" + password + "' " + wirelessSlot + " '" + ssid +
                                    "' '" + channel + "'";
        SaveRun run;
        std::istringstream lines(CommandOutput(command));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("result=", 0) == 0)
                run.result = std::stoi(line.substr(7));
            else if (line.rfind("maxrss=", 0) == 0)
                run.maxrss = std::stol(line.substr(7));
            else if (line.size() >= 3 && line.compare(0, 2, "7[") == 0 && line.back() == ']')
                run.texts.push_back(line.substr(2, line.size() - 3));
            // Other lines are the echo check's console output.
        }
        for (const std::string& line : gateway.Stop())
            run.requests.push_back(line.substr(0, line.find(':')));
        for (const auto& entry : fs::directory_iterator(m_temp))
            run.leftovers.push_back(entry.path().filename().string());
        std::ifstream stored(m_store / "config.xml", std::ios::binary);
        run.stored.assign(std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>());
        return run;
    }

    // The copy's path is reported whole, in Windows form, without a line end.
    void ExpectCopyPath(const std::string& text)
    {
        const std::string folder = win32::ToWindowsPath(m_temp.string()) + "\\qz";
        EXPECT_EQ(text.rfind(folder, 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - 4), ".tmp") << text;
    }

    std::string m_shellPrefix;  // shell commands before the save's own, in the same shell
    ScratchDir m_dir;
    const fs::path m_cd = m_dir.path() / "cd";
    const fs::path m_temp = m_dir.path() / "temp";
    fs::path m_tmpdir = m_temp;  // the save's TMPDIR: m_temp, or a link to it
    const fs::path m_store = m_dir.path() / "store";
};

const std::vector<std::string> kPathTexts = {"Username Path=", "cfg/wan/user", "\\r\\n",
                                             "Password Path=", "cfg/wan/pass", "\\r\\n"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SaveToDevice, CarriesTheTypedValuesToTheGateway)
{
    const SaveRun run = Save({}, "new.user", "pass word", "1", "Home & <Net>", "11");

    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.texts.size(), 19u);
    ExpectCopyPath(run.texts[13]);
    std::vector<std::string> texts = run.texts;
    texts.erase(texts.begin() + 13);
    EXPECT_EQ(texts, Concat(kPathTexts, {"Ping\\r\\n", "Ping ok\\r\\n", "Update username successed\\r\\n",
                                         "Update password successed\\r\\n", "Update Wireless Enable successed\\r\\n",
                                         "Update Wireless SSID successed\\r\\n",
                                         "Update Wireless Channel successed\\r\\n", "Detect\\r\\n",
                                         "Detect ok\\r\\n", "Update\\r\\n", "Update ok\\r\\n", "Reboot\\r\\n"}));
    EXPECT_EQ(run.stored,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<cfg>\r\n"
              "  <wan><user>new.user</user><pass>pass word</pass></wan>\r\n"
              "  <wlan><enable>1</enable><ssid>Home &amp; &lt;Net&gt;</ssid><channel>11</channel></wlan>\r\n"
              "</cfg>\r\n");
    EXPECT_TRUE(run.leftovers.empty());
}

TEST_F(SaveToDevice, WirelessOffWritesOnlyTheFlagWhateverTheUpperBytesHold)
{
    // Only the low byte of the 32-bit slot counts.
    const SaveRun run = Save({}, "u", "p", "0xABCDEF00", "Ignored", "3");

    EXPECT_EQ(run.result, 0);
    ASSERT_GE(run.texts.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(run.texts.begin() + 10, run.texts.begin() + 13),
              (std::vector<std::string>{"Update Wireless Enable successed\\r\\n", "Update Wireless SSID failed\\r\\n",
                                        "Update Wireless Channel failed\\r\\n"}));
    EXPECT_EQ(run.stored,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<cfg>\r\n"
              "  <wan><user>u</user><pass>p</pass></wan>\r\n"
              "  <wlan><enable>0</enable><ssid>Old</ssid><channel>6</channel></wlan>\r\n"
              "</cfg>\r\n");
    EXPECT_TRUE(run.leftovers.empty());
}

// Which elements a path reaches, and what its update line says.
TEST_F(SaveToDevice, PathsReachEveryMatchingElement)
{
    struct Case {
        const char* config;
        const char* path;
        const char* value;
        const char* line;
        const char* stored;
    } cases[] = {
        {"<cfg><wan><user>a</user></wan><wan><user>b</user></wan></cfg>", "cfg/wan/user", "X",
         "Update username successed\\r\\n", "<cfg><wan><user>X</user></wan><wan><user>X</user></wan></cfg>"},
        // The last "wan" matched decides the line.
        {"<cfg><wan><user>a</user></wan><wan><other/></wan></cfg>", "cfg/wan/user", "X",
         "Update username failed\\r\\n", "<cfg><wan><user>X</user></wan><wan><other/></wan></cfg>"},
        {"<cfg><user>a</user><user>b</user></cfg>", "cfg/user[2]", "X", "Update username successed\\r\\n",
         "<cfg><user>X</user><user>X</user></cfg>"},
        {"<cfg><user>a</user></cfg>", "cfg/nobody", "X", "Update username failed\\r\\n",
         "<cfg><user>a</user></cfg>"},
        // A missing path key reaches the root, whose child elements keep it whole.
        {"<cfg><user>a</user></cfg>", "", "X", "Update username successed\\r\\n", "<cfg><user>a</user></cfg>"},
        {"<cfg><user>a</user></cfg>", "cfg/user", "", "Update username successed\\r\\n",
         "<cfg><user></user></cfg>"},
    };
    // Documents this small pack into more bytes than they hold; a trailing comment makes them packable.
    const std::string pad = "<!--" + std::string(200, ' ') + "-->";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteConfig(c.config + pad);
        Paths paths;
        paths.username = c.path;
        WriteIndex(paths);
        const SaveRun run = Save({}, c.value, "p", "0", "", "");
        EXPECT_EQ(run.result, 0);
        ASSERT_GE(run.texts.size(), 9u);
        EXPECT_EQ(run.texts[8], c.line);
        EXPECT_EQ(run.stored, c.stored + pad);
        fs::remove(m_store / "config.xml");
    }
}

TEST_F(SaveToDevice, GatewayThatDoesNotAnswerEchoRequests)
{
    WriteIndex(Paths(), "127.0.0.2");
    const SaveRun run = Save({}, "u", "p", "1", "s", "1");

    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(run.texts, Concat(kPathTexts, {"Ping\\r\\n", "Ping failed\\r\\n"}));
    EXPECT_TRUE(run.stored.empty());
    EXPECT_TRUE(run.leftovers.empty());
}

// With every name of a prefix taken, the save stops before the document is read, and the files
// that hold those names are someone else's: they stay.
TEST_F(SaveToDevice, NoTemporaryNameLeft)
{
    char szName[16];
    for (unsigned number = 1; number <= 0xFFFF; ++number) {
        std::snprintf(szName, sizeof szName, "qz%X.tmp", number);
        std::ofstream(m_temp / szName);
    }
    const SaveRun run = Save({}, "u", "p", "1", "s", "1");

    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.texts,
              Concat(kPathTexts, {"Ping\\r\\n", "Ping ok\\r\\n", "ERROR:Can't create temporary file\\r\\n"}));
    EXPECT_TRUE(run.stored.empty());
    EXPECT_EQ(run.leftovers.size(), 0xFFFFu);
    for (const std::string& name : run.leftovers)
        EXPECT_EQ(name.rfind("qz", 0), 0u) << name;
}

// The temporary files are made only where no one else can rename or replace them: a folder that
// others may write in without the sticky bit, directly or through a link, ends the save before
// anything is written; a sticky one serves.
TEST_F(SaveToDevice, TemporaryFolderThatOthersCanReplaceFilesIn)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool throughLink;
        bool saved;
    } cases[] = {
        {"shared without the sticky bit", 0777, false, false},
        {"the same through a link", 0777, true, false},
        {"shared and sticky", 01777, false, true},
    };
    const fs::path link = m_dir.path() / "temp-link";
    fs::create_directory_symlink(m_temp, link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod(m_temp.c_str(), c.mode), 0);
        m_tmpdir = c.throughLink ? link : m_temp;
        const SaveRun run = Save({}, "u", "p", "1", "s", "1");

        EXPECT_TRUE(run.leftovers.empty());
        if (c.saved) {
            EXPECT_EQ(run.result, 0);
            EXPECT_FALSE(run.stored.empty());
            continue;
        }
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.texts,
                  Concat(kPathTexts, {"Ping\\r\\n", "Ping ok\\r\\n", "ERROR:Can't create temporary file\\r\\n"}));
        EXPECT_TRUE(run.requests.empty());
        EXPECT_TRUE(run.stored.empty());
    }
}

// How the web exchange's outcome becomes the result.
TEST_F(SaveToDevice, GatewayRefusals)
{
    struct Case {
        std::vector<std::string> switches;
        int result;
        std::vector<std::string> tail;
    } cases[] = {
        {{"--refuse-login"}, 3, {"Detect\\r\\n", "Detect failed\\r\\n", "ERROR:Form Return:"}},
        {{"--upload-status", "500"},
         1,
         {"Update\\r\\n", "Update failed\\r\\n", "no found update\\n", "ERROR:Form Return:"}},
        {{"--restart-silent"}, 1, {"Reboot\\r\\n", "no found restart\\n", "ERROR:Form Return:"}},
    };
    WriteIndex(Paths(), "127.0.0.1", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[0]);
        const SaveRun run = Save(c.switches, "u", "p", "1", "s", "1");
        EXPECT_EQ(run.result, c.result);
        ASSERT_GE(run.texts.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(run.texts.end() - c.tail.size(), run.texts.end()), c.tail);
        EXPECT_TRUE(run.leftovers.empty());
    }
}

// The five update lines of a save with wireless off, for a document that holds the elements or not.
std::vector<std::string> UpdateLinesWirelessOff(bool bFound)
{
    const std::string found = bFound ? "successed\\r\\n" : "failed\\r\\n";
    return {"Update username " + found, "Update password " + found, "Update Wireless Enable " + found,
            "Update Wireless SSID failed\\r\\n", "Update Wireless Channel failed\\r\\n"};
}

// Printable bytes that zlib cannot pack below about three quarters of their length.
std::string Incompressible(std::size_t nLength)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+.";
    std::mt19937 random(13);
    std::string text;
    for (std::size_t i = 0; i < nLength; ++i)
        text += kAlphabet[random() % 64];
    return text;
}

// A document with nothing fit to send ends the save after its update lines; the gateway hears nothing.
TEST_F(SaveToDevice, DocumentThatCannotBeSentStopsBeforeAnyRequest)
{
    const std::string packable = std::string(kConfig) + "<!--" + std::string(2000, ' ') + "-->";
    const std::string oversize = std::string(kConfig) + "<!--" + Incompressible(100000) + "-->";
    struct Case {
        const char* name;
        const char* config;  // null: no config.xml
        std::string shellPrefix;
        bool bFound;
        const char* line;
        bool bFifo = false;  // with no config: a FIFO in its place, which must not block the save
    } cases[] = {
        {"missing", nullptr, "", false, "ERROR:Can't load config.xml\\r\\n"},
        {"a FIFO", nullptr, "", false, "ERROR:Can't load config.xml\\r\\n", true},
        {"too small to pack", "<cfg/>", "", false, "ERROR:Can't pack configuration image\\r\\n"},
        {"packs past the image's limit", oversize.c_str(), "", true, "ERROR:Can't pack configuration image\\r\\n"},
        // The save's files may not grow past one block (512 or 1024 bytes), so the copy of some 2 kB
        // cannot be written whole; the write then fails rather than ending the process.
        {"copy cannot be saved", packable.c_str(), "trap '' XFSZ; ulimit -f 1; ", true,
         "ERROR:Can't save temporary file\\r\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path config = m_cd / "English" / "item" / "config.xml";
        fs::remove(config);
        if (c.config) {
            WriteConfig(c.config);
        } else if (c.bFifo) {
            ASSERT_EQ(mkfifo(config.c_str(), 0600), 0);
        }
        m_shellPrefix = c.shellPrefix;
        const SaveRun run = Save({}, "u", "p", "0", "", "");

        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.texts, Concat(Concat(kPathTexts, {"Ping\\r\\n", "Ping ok\\r\\n"}),
                                    Concat(UpdateLinesWirelessOff(c.bFound), {c.line})));
        EXPECT_TRUE(run.requests.empty());
        EXPECT_TRUE(run.stored.empty());
        EXPECT_TRUE(run.leftovers.empty());
    }
}

// A gateway that takes a request and then stalls, or sends without end, ends the save as a failed transfer.
struct StallCase {
    const char* name;
    const char* gatewaySwitch;
    std::vector<std::string> tail;  // the last callback texts
    std::vector<std::string> requests;
};

void PrintTo(const StallCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::string> TransferError(const char* pszLast, CURLcode code)
{
    return {pszLast, "ERROR:Return:", curl_easy_strerror(code), "\\n"};
}

const StallCase kStallCases[] = {
    {"LoginNeverAnswered", "--login-silent", TransferError("Detect\\r\\n", CURLE_OPERATION_TIMEDOUT), {"login"}},
    {"UploadNeverAnswered",
     "--upload-silent",
     TransferError("Update\\r\\n", CURLE_OPERATION_TIMEDOUT),
     {"login", "upload"}},
    {"LoginPageNeverEnds", "--login-endless", TransferError("Detect\\r\\n", CURLE_WRITE_ERROR), {"login"}},
    {"LoginTrailersNeverEnd", "--login-trailers", TransferError("Detect\\r\\n", CURLE_WRITE_ERROR), {"login"}},
};

// Far below the gigabytes that an unbounded reply reaches, far above a save's own needs.
constexpr long kPeakLimitKb = 64 * 1024;

class GatewayStall : public SaveToDevice, public ::testing::WithParamInterface<StallCase> {};

TEST_P(GatewayStall, EndsAsAFailedTransfer)
{
    const StallCase& c = GetParam();
    const SaveRun run = Save({c.gatewaySwitch}, "u", "p", "1", "s", "1");

    EXPECT_EQ(run.result, 3);
    ASSERT_GE(run.texts.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(run.texts.end() - c.tail.size(), run.texts.end()), c.tail);
    EXPECT_EQ(run.requests, c.requests);
    EXPECT_TRUE(run.stored.empty());
    EXPECT_TRUE(run.leftovers.empty());
    // The reply is held to 1 MiB, header lines and trailers included, so the save stays far below
    // what an endless page would make it.
    EXPECT_GT(run.maxrss, 0);
    EXPECT_LT(run.maxrss, kPeakLimitKb);
}

INSTANTIATE_TEST_SUITE_P(Stalls, GatewayStall, ::testing::ValuesIn(kStallCases),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.name; });

}  // namespace
