// The web exchange against the simulated gateway. Every test runs in a network namespace of its own
// (the test command wraps the binary), where the gateway listens on 127.0.0.1 port 80.
#include "webexchange.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cksum.h"
#include "configimage.h"
#include "mainupdate.h"
#include "scratch_dir.h"
#include "simulated_gateway.h"
#include "win32/file.h"
#include "win32/path.h"
#include "win32/tempfile.h"

namespace fs = std::filesystem;

namespace {

// Read by the nothrow array new below; NoMemory sets it for its lifetime and clears it when
// destroyed.
bool g_bFailAllocation = false;

// While it lives, the exchange's reply blocks cannot be had.
struct NoMemory {
    NoMemory() { g_bFailAllocation = true; }
    ~NoMemory() { g_bFailAllocation = false; }
};

}  // namespace

// Replaces the global nothrow operator new[] for the whole test binary: while the flag is set it
// returns null without allocating; otherwise it forwards to the throwing form and turns any
// exception into null, as the nothrow form must. The AppendResponse tests rely on the reply blocks
// being allocated through it.
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept
{
    if (g_bFailAllocation)
        return nullptr;
    try {
        return ::operator new[](nSize);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// The fixed part of the login body up to the username; the expected body appends the username and
// then the password field.
const char kLoginFormHead[] =
    "var:main=menu&var:style=style5&getpage=../html/defs/style5/menus/menu.html&errorpage=var:pagename=home"
    "&var:menu=home&var:menutitle=Home&var:pagetitle=Home&var:pagemaster=home&login:command/username=";

TEST(AppendResponse, ChunksOf16384FillTheFirstBlockThenDoubleIt)
{
    constexpr std::uint32_t kChunk = 16384;
    // Chunks 1 to 6 fit the first block; the 7th (98304 bytes held) and the 15th grow it.
    const std::uint32_t kFirst = 100001;
    // A grown block is twice the length after the append plus one: the 7th chunk needs 7 * 16384 =
    // 114688 bytes, giving 229377, which holds 14 chunks (229376 bytes) and the terminator
    // exactly; the 15th gives 2 * 245760 + 1 = 491521.
    const std::uint32_t kSecond = 2 * (98304 + kChunk) + 1;
    const std::uint32_t kThird = 2 * (14 * kChunk + kChunk) + 1;
    const std::uint32_t wantCapacity[15] = {kFirst,  kFirst,  kFirst,  kFirst,  kFirst,  kFirst,  kSecond, kSecond,
                                            kSecond, kSecond, kSecond, kSecond, kSecond, kSecond, kThird};
    ResponseBuffer buffer;
    for (int k = 0; k < 15; ++k) {
        const std::string chunk(kChunk, static_cast<char>('a' + k));
        // AppendResponse has the libcurl write-callback shape and returns the bytes it took, size
        // times count.
        ASSERT_EQ(AppendResponse(chunk.data(), 1, chunk.size(), &buffer), kChunk) << "chunk " << k + 1;
        EXPECT_EQ(buffer.nCapacity, wantCapacity[k]) << "chunk " << k + 1;
        EXPECT_EQ(buffer.nLength, (k + 1) * kChunk);
    }
    for (int k = 0; k < 15; ++k)
        ASSERT_EQ(std::string(buffer.pData + k * kChunk, kChunk), std::string(kChunk, static_cast<char>('a' + k)));
    // The byte after the data is a terminating zero, which the spare byte of each capacity makes
    // room for.
    EXPECT_EQ(buffer.pData[buffer.nLength], '\0');
}

TEST(AppendResponse, WithoutMemoryTakesNothingAndKeepsWhatItHolds)
{
    ResponseBuffer buffer;
    {
        NoMemory noMemory;
        // Returning 0, less than offered, makes libcurl end the transfer with a write error.
        EXPECT_EQ(AppendResponse("abc", 1, 3, &buffer), 0u);
    }
    // A failed first append leaves the buffer without a block.
    EXPECT_EQ(buffer.pData, nullptr);
    EXPECT_EQ(buffer.nCapacity, 0u);
    EXPECT_EQ(buffer.nLength, 0u);

    const std::string held(50000, 'x');
    // Size 4 times count 12500 is 50000 bytes, within the first block of 100001.
    ASSERT_EQ(AppendResponse(held.data(), 4, held.size() / 4, &buffer), held.size());
    const char* const block = buffer.pData;
    const std::string more(50001, 'y');  // 100002 bytes needed
    {
        NoMemory noMemory;
        // 50000 held plus 50001 plus the terminator need 100002 bytes, one past the block, so it
        // has to grow and cannot.
        EXPECT_EQ(AppendResponse(more.data(), 1, more.size(), &buffer), 0u);
    }
    // The block, its capacity, the held text and its terminator all stay unchanged.
    EXPECT_EQ(buffer.pData, block);
    EXPECT_EQ(buffer.nCapacity, 100001u);
    EXPECT_EQ(buffer.nLength, held.size());
    EXPECT_EQ(std::string(buffer.pData), held);
}

TEST(AppendResponse, RefusesToGrowPastOneMebibyte)
{
    constexpr std::uint32_t kLimit = 1024 * 1024;
    ResponseBuffer buffer;
    const std::string whole(kLimit + 1, 'x');
    // More than the limit in one call is refused before any block is made.
    EXPECT_EQ(AppendResponse(whole.data(), 1, whole.size(), &buffer), 0u);
    EXPECT_EQ(buffer.pData, nullptr);
    EXPECT_EQ(buffer.nCapacity, 0u);

    // Up to the limit a reply is taken whole; one byte more takes nothing and keeps what is held.
    ASSERT_EQ(AppendResponse(whole.data(), 1, kLimit - 1, &buffer), kLimit - 1);
    ASSERT_EQ(AppendResponse("y", 1, 1, &buffer), 1u);
    const std::uint32_t nCapacity = buffer.nCapacity;
    // One byte past the limit takes nothing and leaves the block as it was.
    EXPECT_EQ(AppendResponse("z", 1, 1, &buffer), 0u);
    EXPECT_EQ(buffer.nLength, kLimit);
    EXPECT_EQ(buffer.nCapacity, nCapacity);
    EXPECT_EQ(buffer.pData[kLimit - 1], 'y');
    EXPECT_EQ(buffer.pData[kLimit], '\0');
}

void WriteFile(const fs::path& path, const std::string& text)
{
    // The temporary stream writes the bytes unchanged and closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // Reads the whole file through its stream buffer, with no line-end translation.
    text << file.rdbuf();
    return text.str();
}

TEST(ModemSettings, WithoutTheSectionTheRequestsGoToTheDefaultAddressWithTheDefaultLogin)
{
    ScratchDir dir;
    WriteFile(dir.path() / "index.ini", "[Message]\r\nDETECT_DEVICE=Looking for the gateway\r\n");
    ModemSettings modem;
    // ReadModemSettings takes the path in Windows form, made from the POSIX scratch path.
    ReadModemSettings(win32::ToWindowsPath((dir.path() / "index.ini").string()).c_str(), &modem);
    // With no [Modem] section the fail marker, the restart time-out of 5, the address and both
    // login values all come from defaults.
    EXPECT_STREQ(modem.szLoginFailMessage, "login:command/username");
    EXPECT_EQ(modem.nRestartTimeOut, 5);

    char szUrl[kGatewayUrlSize];
    ASSERT_TRUE(FormLoginUrl(modem.szIpAddress, szUrl));
    EXPECT_STREQ(szUrl, "http://192.168.1.1/cgi-bin/webcm");
    ASSERT_TRUE(FormFirmwareUrl(modem.szIpAddress, szUrl));
    EXPECT_STREQ(szUrl, "http://192.168.1.1/cgi-bin/firmwarecfg");
    char szBody[kLoginBodySize];
    ASSERT_TRUE(FormLoginBody(modem.szUsername, modem.szPassword, szBody));
    EXPECT_EQ(std::string(szBody), std::string(kLoginFormHead) + PLUGIN_DEFAULT_WEB_LOGIN +
                                       "&login:command/password=" + PLUGIN_DEFAULT_WEB_LOGIN);
}

TEST(RequestTexts, ValuesUpToTheBufferLimitsFitAndLongerOnesAreRefused)
{
    char szUrl[kGatewayUrlSize];
    for (const auto& [nAddress, bFits] : {std::pair{227u, true}, std::pair{228u, false}}) {
        const std::string address(nAddress, 'a');
        EXPECT_EQ(FormFirmwareUrl(address.c_str(), szUrl), bFits) << nAddress;
        if (bFits) {
            EXPECT_EQ(std::string(szUrl), "http://" + address + "/cgi-bin/firmwarecfg");
        }
    }
    char szBody[kLoginBodySize];
    // A 400-character username with 401 or 402 password characters: a total of 801 fills the body
    // to kLoginBodySize - 1 characters, and 802 is refused.
    for (const auto& [nLogin, bFits] : {std::pair{801u, true}, std::pair{802u, false}}) {
        const std::string username(400, 'u');
        const std::string password(nLogin - 400, 'p');
        EXPECT_EQ(FormLoginBody(username.c_str(), password.c_str(), szBody), bFits) << nLogin;
        if (bFits) {
            EXPECT_EQ(std::string(szBody).size(), kLoginBodySize - 1);
        }
    }
}

// The web login of the fixture; neither value may show in what the exchange or the gateway prints.
const char kUsername[] = "webadmin";
const char kPassword[] = "Pw-7f3k";
// Handed to the exchange in Upload and checked in each call of Record.
const int kContext = 42;

// Packed into the image; a gateway that takes the upload stores it unpacked as config.xml,
// compared byte for byte.
const char kDocument[] =
    "<?xml version=\"1.0\"?>\r\n<cfg><wan><user>alice</user><pass>secret</pass></wan>"
    "<wlan><enable>1</enable><ssid>home</ssid><channel>6</channel></wlan></cfg>\r\n";

// Each Message key's text is its own name, so a mixed-up key shows.
std::string Line(const char* key)
{
    // The texts as the callback gets them: the key's name with a CRLF line end.
    return std::string(key) + "\r\n";
}

const std::string kDetectDevice = Line("DETECT_DEVICE");
const std::string kDetectOk = Line("DETECT_OK");
const std::string kDetectFailed = Line("DETECT_FAILED");
const std::string kUpdateDevice = Line("UPDATE_DEVICE");
const std::string kUpdateOk = Line("UPDATE_OK");
const std::string kUpdateFailed = Line("UPDATE_FAILED");
const std::string kReboot = Line("REBOOT");

// Every text the exchange reported during the last Upload, in order.
std::vector<std::string> g_texts;
std::function<void()> g_atUpdateDevice;  // run when the upload stage is reported

void Record(int nContext, const char* pszMessage)
{
    // Fails the test if the exchange passes back a context other than the one Upload set.
    EXPECT_EQ(nContext, kContext);
    g_texts.push_back(pszMessage);
    // Runs the hook at the upload stage, after the login succeeded and before the image is sent.
    if (g_texts.back() == kUpdateDevice && g_atUpdateDevice)
        g_atUpdateDevice();
}

std::vector<std::string> TransferError(std::vector<std::string> texts, CURLcode code)
{
    // A failed transfer adds three texts: a fixed prefix, libcurl's text for the code, and a line
    // end.
    texts.insert(texts.end(), {"ERROR:Return:", curl_easy_strerror(code), "\n"});
    return texts;
}

// The texts of a run in which login, upload and restart all succeed; the refused sequences end at
// the stage that failed, with its own text before the form error.
const std::vector<std::string> kAllSucceed = {kDetectDevice, kDetectOk, kUpdateDevice, kUpdateOk, kReboot};
const std::vector<std::string> kLoginRefused = {kDetectDevice, kDetectFailed, "ERROR:Form Return:"};
const std::vector<std::string> kUploadRefused = {kDetectDevice, kDetectOk,      kUpdateDevice,
                                                 kUpdateFailed, "no found update\n", "ERROR:Form Return:"};
const std::vector<std::string> kRestartRefused = {kDetectDevice, kDetectOk, kUpdateDevice,
                                                  kUpdateOk,     kReboot,   "no found restart\n",
                                                  "ERROR:Form Return:"};

class Exchange : public ::testing::Test {
protected:
    // modemLines go first in the section, so they win over the fixture's own lines.
    void WriteIndexIni(const std::vector<std::string>& modemLines, bool bDefaultLogin)
    {
        std::string ini = "[Modem]\r\n";
        for (const std::string& line : modemLines)
            ini += line + "\r\n";
        // The address where the gateway listens.
        ini += "IpAddress=127.0.0.1\r\n";
        // With bDefaultLogin no login lines are written, so the exchange uses its default login.
        if (!bDefaultLogin)
            ini += std::string("Username=") + kUsername + "\r\nPassword=" + kPassword + "\r\n";
        ini += "[Message]\r\n";
        // Each Message key gets its own name as text, which the expected sequences use.
        for (const char* key : {"DETECT_DEVICE", "DETECT_OK", "DETECT_FAILED", "UPDATE_DEVICE", "UPDATE_OK",
                                "UPDATE_FAILED", "REBOOT"})
            ini += std::string(key) + "=" + key + "\r\n";
        WriteFile(m_dir.path() / "index.ini", ini);
    }

    std::vector<std::string> GatewayOptions(const std::vector<std::string>& switches, bool bDefaultLogin)
    {
        // The gateway stores what it takes in the scratch folder, where the test looks for
        // config.xml.
        std::vector<std::string> options = {"--store", m_dir.path().string()};
        if (!bDefaultLogin) {
            // The gateway gets the password from a file and the username from its option.
            WriteFile(m_dir.path() / "password", kPassword);
            options.insert(options.end(),
                           {"--username", kUsername, "--password-file", (m_dir.path() / "password").string()});
        }
        // The case's own switches go last.
        options.insert(options.end(), switches.begin(), switches.end());
        return options;
    }

    // The packed document, under the name the save flow gives it, as a Windows-form path.
    std::string PackImage()
    {
        WriteFile(m_dir.path() / "qz1.tmp", kDocument);
        const std::string image = win32::ToWindowsPath((m_dir.path() / "cfgpak1.tmp").string());
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(PackConfigImage(win32::ToWindowsPath((m_dir.path() / "qz1.tmp").string()).c_str(), image.c_str()),
                  0);
        return image;
    }

    int Upload(const std::string& image)
    {
        // Each call starts with no texts and sets the callback and context globals before the
        // exchange runs.
        g_texts.clear();
        g_pfnMessageCallback = Record;
        g_nMessageContext = kContext;
        return UploadConfigToGateway(image.c_str(),
                                     win32::ToWindowsPath((m_dir.path() / "index.ini").string()).c_str());
    }

    ScratchDir m_dir;
};

// The first word of each line the gateway printed names the request it handled.
std::vector<std::string> Requests(const std::vector<std::string>& lines)
{
    std::vector<std::string> requests;
    for (const std::string& line : lines)
        requests.push_back(line.substr(0, line.find(':')));
    return requests;
}

void ExpectNoWebLogin(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find(kUsername), std::string::npos) << text;
        EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    }
}

// The fields after requests keep their defaults unless a case lists them, in this order.
struct ExchangeCase {
    const char* name;
    std::vector<std::string> switches;    // of the gateway
    std::vector<std::string> modemLines;  // of index.ini
    std::vector<std::string> texts;
    int result;
    std::vector<std::string> requests;  // that the gateway handled
    // When false no gateway is started, so the connection is refused.
    bool bGateway = true;
    // When true neither index.ini nor the gateway carries an explicit login.
    bool bDefaultLogin = false;
    // When true the upload runs inside NoMemory.
    bool bNoMemory = false;
};

// An address too long for the firmware URL that would still reach the gateway if it were used.
const std::string kLongAddress = "127.0.0.1:80" + std::string(216, '/');

// kLongAddress is 12 + 216 = 228 characters, one past the 227 the firmware URL holds;
// AddressTooLong expects no request at all, though the login URL is shorter. WebLoginTooLong gives
// 400 + 402 = 802 login characters, one past 801. RestartTimeOut=2147484 is one past libcurl's
// limit and 4294967295 past the range of a 32-bit int; those time-outs still give a full run. In
// NoMemoryForTheReply the login reaches the gateway, but its reply cannot be held.
const ExchangeCase kExchangeCases[] = {
    {"AllSucceed", {}, {}, kAllSucceed, 0, {"login", "upload", "restart"}},
    {"DefaultWebLogin", {}, {}, kAllSucceed, 0, {"login", "upload", "restart"}, true, true},
    {"LoginRefusedByPage", {"--refuse-login"}, {}, kLoginRefused, -1, {"login"}},
    {"WrongWebLogin", {}, {"Password=wrong"}, kLoginRefused, -1, {"login"}},
    {"LoginAnswered302", {"--login-status", "302"}, {}, kLoginRefused, -1, {"login"}},
    {"EmptyLoginFailMessage", {}, {"LoginFailMessage="}, kLoginRefused, -1, {"login"}},
    {"UploadAnswered500", {"--upload-status", "500"}, {}, kUploadRefused, -2, {"login", "upload"}},
    {"RestartAnswered500", {"--restart-status", "500"}, {}, kRestartRefused, -3, {"login", "upload", "restart"}},
    {"RestartNeverAnswered",
     {"--restart-silent"},
     {"RestartTimeOut=2"},
     kRestartRefused,
     -3,
     {"login", "upload", "restart"}},
    // libcurl takes no longer time limit than 2,147,483 s; a longer one is cut to it.
    {"RestartTimeOutPastLibcurlsLimit",
     {},
     {"RestartTimeOut=4000000"},
     kAllSucceed,
     0,
     {"login", "upload", "restart"}},
    {"RestartTimeOutJustPastLibcurlsLimit",
     {},
     {"RestartTimeOut=2147484"},
     kAllSucceed,
     0,
     {"login", "upload", "restart"}},
    {"RestartTimeOutPastTheIntegers",
     {},
     {"RestartTimeOut=4294967295"},
     kAllSucceed,
     0,
     {"login", "upload", "restart"}},
    // libcurl sends the request once more on a fresh connection when a reused one ends unanswered.
    {"RestartClosedWithoutAnswer",
     {"--close", "restart"},
     {},
     TransferError(kAllSucceed, CURLE_GOT_NOTHING),
     -1,
     {"login", "upload", "restart", "restart"}},
    // The image is sent whole the second time too.
    {"UploadClosedWithoutAnswer",
     {"--close", "upload"},
     {},
     TransferError({kDetectDevice, kDetectOk, kUpdateDevice}, CURLE_GOT_NOTHING),
     -1,
     {"login", "upload", "upload"}},
    // The connection closes inside the final reply's header lines, after an interim reply whose own
    // header section was complete.
    {"LoginCutInsideItsHeader",
     {"--cut-header", "login"},
     {},
     TransferError({kDetectDevice}, CURLE_PARTIAL_FILE),
     -1,
     {"login"}},
    {"UploadCutInsideItsHeader",
     {"--cut-header", "upload"},
     {},
     TransferError({kDetectDevice, kDetectOk, kUpdateDevice}, CURLE_PARTIAL_FILE),
     -1,
     {"login", "upload"}},
    {"RestartCutInsideItsHeader",
     {"--cut-header", "restart"},
     {},
     TransferError(kAllSucceed, CURLE_PARTIAL_FILE),
     -1,
     {"login", "upload", "restart"}},
    {"NoGateway", {}, {}, TransferError({kDetectDevice}, CURLE_COULDNT_CONNECT), -1, {}, false},
    {"NoMemoryForTheReply",
     {},
     {},
     TransferError({kDetectDevice}, CURLE_WRITE_ERROR),
     -1,
     {"login"},
     true,
     false,
     true},
    {"AddressTooLong", {}, {"IpAddress=" + kLongAddress}, kLoginRefused, -1, {}},
    {"WebLoginTooLong",
     {},
     {"Username=" + std::string(400, 'u'), "Password=" + std::string(402, 'p')},
     kLoginRefused,
     -1,
     {}},
};

// gtest prints a case parameter through this overload, so failures and listings name the case.
void PrintTo(const ExchangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExchangeOutcome : public Exchange, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeOutcome, TextsResultAndRequests)
{
    const ExchangeCase& c = GetParam();
    WriteIndexIni(c.modemLines, c.bDefaultLogin);
    const std::string image = PackImage();
    // Stays empty in the case where nothing listens.
    std::unique_ptr<SimulatedGateway> gateway;
    if (c.bGateway)
        gateway = std::make_unique<SimulatedGateway>(GatewayOptions(c.switches, c.bDefaultLogin));

    int result;
    // Only the upload runs without memory; the gateway and the image are set up before.
    if (c.bNoMemory) {
        NoMemory noMemory;
        result = Upload(image);
    } else {
        result = Upload(image);
    }
    // Stop ends the gateway and returns the lines it printed, one per request handled.
    const std::vector<std::string> lines = gateway ? gateway->Stop() : std::vector<std::string>();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_texts, c.texts);
    EXPECT_EQ(Requests(lines), c.requests);
    ExpectNoWebLogin(g_texts);
    ExpectNoWebLogin(lines);
    // Whatever the gateway took was stored unpacked, and is the document.
    const bool bUploadTaken = c.result != -2 && std::count(c.requests.begin(), c.requests.end(), "upload") == 1;
    EXPECT_EQ(fs::exists(m_dir.path() / "config.xml"), bUploadTaken);
    if (bUploadTaken) {
        EXPECT_EQ(ReadFile(m_dir.path() / "config.xml"), kDocument);
    }
    if (c.result == 0) {  // the parts as the gateway got them; the file part carries the image's own name
        EXPECT_NE(lines.at(1).find("image \"cfgpak1.tmp\" (application/octet-stream)"), std::string::npos)
            << lines.at(1);
        EXPECT_NE(lines.at(1).find("upgrade \"Update Gateway\""), std::string::npos) << lines.at(1);
        EXPECT_NE(lines.at(2).find("reboot \"Restart Gateway\""), std::string::npos) << lines.at(2);
    }
}

// Each test is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Outcomes, ExchangeOutcome, ::testing::ValuesIn(kExchangeCases),
                         [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// An image made as the save makes it, a temporary file of the process; deleted at the end, or only
// forgotten when its name holds another file by then.
class LiveImage {
public:
    explicit LiveImage(const fs::path& folder)
    {
        // GetTempFileNameA with a unique number of 0 makes a file under a new name with the given
        // prefix in folder and writes its path into m_szPath; it returns 0 on failure.
        EXPECT_NE(GetTempFileNameA(win32::ToWindowsPath(folder.string()).c_str(), "cfgpak", 0, m_szPath), 0u);
    }
    ~LiveImage()
    {
        // DeleteFileA goes by the Windows path; fs::remove then clears whatever still holds the
        // name, through the POSIX path.
        DeleteFileA(m_szPath);
        fs::remove(Posix());
    }
    // Not copyable: the destructor removes the file, which a copy would do a second time.
    LiveImage(const LiveImage&) = delete;
    LiveImage& operator=(const LiveImage&) = delete;

    const char* Windows() const { return m_szPath; }
    fs::path Posix() const { return win32::ToPosixPath(m_szPath); }

private:
    char m_szPath[MAX_PATH] = {};
};

// The upload sends the file the save made. When by then its name holds nothing, another image or a
// link to one, none of that is sent, and the upload fails as for a file that cannot be read.
TEST_F(Exchange, ImageNameThatNoLongerHoldsTheFileMadeSendsNothing)
{
    struct Case {
        const char* name;
        void (*replace)(const fs::path& image, const fs::path& other);
    } cases[] = {
        {"removed", [](const fs::path& image, const fs::path&) { fs::remove(image); }},
        {"another image in its place",
         [](const fs::path& image, const fs::path& other) {
             fs::remove(image);
             fs::copy_file(other, image);
         }},
        {"a link to another image",
         [](const fs::path& image, const fs::path& other) {
             fs::remove(image);
             fs::create_symlink(other, image);
         }},
    };
    WriteIndexIni({}, false);
    // An image that the gateway takes as well as the one made.
    std::string otherDocument = kDocument;
    // "alice" becomes "other", of the same length, so the two documents differ in content only.
    otherDocument.replace(otherDocument.find("alice"), 5, "other");
    WriteFile(m_dir.path() / "other.xml", otherDocument);
    const fs::path other = m_dir.path() / "other.tmp";
    ASSERT_EQ(PackConfigImage(win32::ToWindowsPath((m_dir.path() / "other.xml").string()).c_str(),
                              win32::ToWindowsPath(other.string()).c_str()),
              0);
    // qz1.tmp holds the document packed into each fresh LiveImage.
    const fs::path copy = m_dir.path() / "qz1.tmp";
    WriteFile(copy, kDocument);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image per case, removed at the end of each loop turn.
        LiveImage image(m_dir.path());
        ASSERT_EQ(PackConfigImage(win32::ToWindowsPath(copy.string()).c_str(), image.Windows()), 0);
        SimulatedGateway gateway(GatewayOptions({}, false));
        // The replacement happens when the upload stage is reported, after login and before the
        // image is read for sending.
        g_atUpdateDevice = [&] { c.replace(image.Posix(), other); };
        const int result = Upload(image.Windows());
        // Cleared while the captured c and image still exist, so a later Record cannot call into
        // them.
        g_atUpdateDevice = nullptr;
        const std::vector<std::string> lines = gateway.Stop();

        EXPECT_EQ(result, -1);
        // Reading the image fails, so the transfer ends with a read error and the upload never
        // reaches the gateway.
        EXPECT_EQ(g_texts, TransferError({kDetectDevice, kDetectOk, kUpdateDevice}, CURLE_READ_ERROR));
        EXPECT_EQ(Requests(lines), std::vector<std::string>{"login"});
        EXPECT_FALSE(fs::exists(m_dir.path() / "config.xml"));
    }
}

void PutLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    // Writes value low byte first at offset to offset + 3, which must lie within bytes.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

std::uint32_t GetLittleEndian(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Builds the value from the highest byte down, the inverse of PutLittleEndian: bytes 01 03 00
    // 00 give 0x301.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

void FixChecksum(std::string& image)
{
    // Recomputes the checksum over every byte after the 20-byte header and stores it at offset 12,
    // so only the defect a case makes remains.
    PutLittleEndian(image, 12, CksumBuffer(image.data() + 20, static_cast<std::uint32_t>(image.size() - 20)));
}

struct ImageDefect {
    const char* name;
    void (*spoil)(std::string& image);
    const char* reason;  // as the gateway logs it
};

// The defects touch byte 3 of the magic, the word at offset 4, the packed length at 8, the
// checksum at 12, the unpacked length at 16 and the zlib stream from 20; PackedLength adds a byte
// without changing the length at 8, and Checksum flips a stream bit while leaving the checksum as
// it was.
const ImageDefect kImageDefects[] = {
    {"Magic", [](std::string& image) { image[3] = 'X'; }, "wrong magic"},
    {"HeaderWord", [](std::string& image) { PutLittleEndian(image, 4, 0x301); }, "wrong header word"},
    {"PackedLength", [](std::string& image) { image += '\0'; }, "packed length"},
    {"Checksum", [](std::string& image) { image[25] ^= 1; }, "checksum mismatch"},
    {"ZlibStream",
     [](std::string& image) {
         image[21] ^= 0x55;  // the stream header's check fails
         // Recomputed so the checksum matches and the gateway reaches the stream itself.
         FixChecksum(image);
     },
     "zlib stream corrupt"},
    {"TruncatedStream",
     [](std::string& image) {
         image.resize(image.size() - 4);
         // The packed length drops by the same 4 and the checksum is recomputed, so the stream's
         // missing end is the only defect left.
         PutLittleEndian(image, 8, GetLittleEndian(image, 8) - 4);
         FixChecksum(image);
     },
     "zlib stream truncated"},
    {"UnpackedLength",
     [](std::string& image) { PutLittleEndian(image, 16, GetLittleEndian(image, 16) + 1); },
     "zlib stream unpacks to"},
};

void PrintTo(const ImageDefect& defect, std::ostream* os)
{
    *os << defect.name;
}

class GatewayImageCheck : public Exchange, public ::testing::WithParamInterface<ImageDefect> {};

TEST_P(GatewayImageCheck, RefusesTheUploadAndSaysWhy)
{
    WriteIndexIni({}, false);
    const std::string image = PackImage();
    // The Windows-form path from PackImage is turned back into a POSIX one to edit the bytes.
    const fs::path imageFile = win32::ToPosixPath(image.c_str());
    std::string bytes = ReadFile(imageFile);
    GetParam().spoil(bytes);
    WriteFile(imageFile, bytes);
    SimulatedGateway gateway(GatewayOptions({}, false));

    // -2 is the result for an upload the gateway refused.
    EXPECT_EQ(Upload(image), -2);
    const std::vector<std::string> lines = gateway.Stop();
    EXPECT_EQ(g_texts, kUploadRefused);
    // The gateway handled login and upload; no restart followed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(std::string("bad image: ") + GetParam().reason), std::string::npos) << lines[1];
    EXPECT_FALSE(fs::exists(m_dir.path() / "config.xml"));
}

INSTANTIATE_TEST_SUITE_P(Defects, GatewayImageCheck, ::testing::ValuesIn(kImageDefects),
                         [](const ::testing::TestParamInfo<ImageDefect>& info) { return info.param.name; });

}  // namespace
