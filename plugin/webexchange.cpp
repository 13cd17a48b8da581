#include "webexchange.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

// The restart speaks through the library's older form interface on purpose; the upload needs a
// part that can be rewound, which only the newer one has (MimeForm).
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include "imagepart.h"
#include "mainupdate.h"

namespace {

constexpr std::uint32_t kFirstBlockSize = 100001;
// No gateway reply comes near it, header lines and trailers included; a reply that goes on past it
// is refused like one that finds no memory.
constexpr std::uint32_t kMaxReplyLength = 1024 * 1024;
// A gateway that takes the connection and then falls silent or trickles must not hold the wizard
// for ever: the login and the upload end when they cannot connect within 10 s, move fewer than
// 10 bytes a second over 60 s, or take longer than 300 s in all. The restart keeps only its own
// time limit.
constexpr long kConnectTimeLimitSeconds = 10;
constexpr long kStallBytesPerSecond = 10;
constexpr long kStallSeconds = 60;
constexpr long kTransferTimeLimitSeconds = 300;
// libcurl keeps a transfer's time limit as milliseconds in an int and refuses a longer one.
constexpr long kLongestTimeLimitSeconds = INT_MAX / 1000;
constexpr char kLoginFormHead[] =
    "var:main=menu&var:style=style5&getpage=../html/defs/style5/menus/menu.html&errorpage=var:pagename=home"
    "&var:menu=home&var:menutitle=Home&var:pagetitle=Home&var:pagemaster=home&login:command/username=";
constexpr char kLoginFormPassword[] = "&login:command/password=";

void Check(CURLcode code)
{
    if (code != CURLE_OK)
        throw code;
}

// The exchange's own end after a refusal; the result is set before it is raised.
struct ExchangeEnd {};

class CurlGlobal {
public:
    CurlGlobal() { curl_global_init(CURL_GLOBAL_ALL); }
    ~CurlGlobal() { curl_global_cleanup(); }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

struct CurlHandleCleanup {
    void operator()(CURL* hCurl) const { curl_easy_cleanup(hCurl); }
};

class FormPost {
public:
    FormPost() = default;
    ~FormPost() { curl_formfree(m_pFirst); }
    FormPost(const FormPost&) = delete;
    FormPost& operator=(const FormPost&) = delete;

    void Add(const char* pszName, CURLformoption option, const char* pszValue)
    {
        const CURLFORMcode code =
            curl_formadd(&m_pFirst, &m_pLast, CURLFORM_COPYNAME, pszName, option, pszValue, CURLFORM_END);
        if (code != CURL_FORMADD_OK)
            throw code;
    }
    curl_httppost* Get() const { return m_pFirst; }

private:
    curl_httppost* m_pFirst = nullptr;
    curl_httppost* m_pLast = nullptr;
};

// The upload's form, its parts built as the older form interface builds them; a part that cannot be
// built counts as a form error.
class MimeForm {
public:
    explicit MimeForm(CURL* hCurl) : m_pForm(curl_mime_init(hCurl)) {}
    ~MimeForm() { curl_mime_free(m_pForm); }
    MimeForm(const MimeForm&) = delete;
    MimeForm& operator=(const MimeForm&) = delete;

    void AddImage(const char* pszName, ImagePart& image)
    {
        if (!m_pForm || !image.AddTo(m_pForm, pszName))
            throw CURL_FORMADD_MEMORY;
    }
    void AddText(const char* pszName, const char* pszText)
    {
        curl_mimepart* pPart = m_pForm ? curl_mime_addpart(m_pForm) : nullptr;
        if (!pPart || curl_mime_name(pPart, pszName) != CURLE_OK ||
            curl_mime_data(pPart, pszText, CURL_ZERO_TERMINATED) != CURLE_OK)
            throw CURL_FORMADD_MEMORY;
    }
    curl_mime* Get() const { return m_pForm; }

private:
    curl_mime* m_pForm;
};

// All that libcurl hands over for the current request. Header lines and trailers count against the
// limit together with the body, so that no part of a reply can grow without end.
struct Reply {
    ResponseBuffer body;
    std::uint32_t nHeaderLength = 0;
    // libcurl ends a transfer without error when the connection closes inside the header lines, and
    // the status line alone then passes for a reply. Each reply's header section, an interim one's
    // too, starts with its status line and ends with a blank line; the last one counts.
    bool bHeaderComplete = false;

    std::uint32_t Room() const { return kMaxReplyLength - nHeaderLength - body.nLength; }
    void Empty()
    {
        body.nLength = 0;
        nHeaderLength = 0;
        bHeaderComplete = false;
    }
};

bool Fits(std::size_t nSize, std::size_t nCount, std::uint32_t nRoom)
{
    return nCount == 0 || nSize <= nRoom / nCount;
}

// libcurl hands its callbacks their data as an untyped pointer; a callback that takes less than it
// was handed ends the transfer with a write error.
std::size_t WriteResponse(char* pData, std::size_t nSize, std::size_t nCount, void* pReply)
{
    Reply& reply = *static_cast<Reply*>(pReply);
    if (!Fits(nSize, nCount, reply.Room()))
        return 0;
    return AppendResponse(pData, nSize, nCount, &reply.body);
}

// libcurl hands over one whole line at a time, its line end included; trailers after the body
// come here too and leave the header section as it was.
std::size_t CountHeader(char* pLine, std::size_t nSize, std::size_t nCount, void* pReply)
{
    Reply& reply = *static_cast<Reply*>(pReply);
    if (!Fits(nSize, nCount, reply.Room()))
        return 0;
    const std::size_t n = nSize * nCount;
    reply.nHeaderLength += static_cast<std::uint32_t>(n);
    const std::string_view line(pLine, n);
    if (line == "\r\n" || line == "\n")
        reply.bHeaderComplete = true;
    else if (line.rfind("HTTP/", 0) == 0)
        reply.bHeaderComplete = false;
    return n;
}

// A transfer that ended without error but inside the header lines failed all the same.
void CheckReply(CURLcode code, const Reply& reply)
{
    Check(code);
    if (!reply.bHeaderComplete)
        throw CURLE_PARTIAL_FILE;
}

long ResponseCode(CURL* hCurl)
{
    long nStatus = 0;
    Check(curl_easy_getinfo(hCurl, CURLINFO_RESPONSE_CODE, &nStatus));
    return nStatus;
}

// The image goes from the file opened here: libcurl would open its name only while sending, and
// send whatever the name holds by then.
void PostImage(CURL* hCurl, const char* pszImagePath, const Reply& reply)
{
    ImagePart image;
    if (!image.Open(pszImagePath))
        throw CURLE_READ_ERROR;  // as libcurl ends a transfer whose file cannot be read
    MimeForm form(hCurl);
    form.AddImage("UploadFile", image);
    form.AddText("upgrade", "Update Gateway");
    Check(curl_easy_setopt(hCurl, CURLOPT_MIMEPOST, form.Get()));
    CheckReply(curl_easy_perform(hCurl), reply);
}

// The block keeps older replies behind the current length, so the NUL is set anew.
const char* BodyText(ResponseBuffer& body)
{
    if (!body.pData)
        return "";
    body.pData[body.nLength] = '\0';
    return body.pData;
}

}  // namespace

ResponseBuffer::~ResponseBuffer()
{
    delete[] pData;
}

std::size_t AppendResponse(const char* pData, std::size_t nSize, std::size_t nCount, ResponseBuffer* pBuffer)
{
    // A reply whose size would not fit the 32-bit counts is refused like one that finds no memory.
    if (nCount != 0 && nSize > UINT32_MAX / nCount)
        return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(nSize * nCount);
    const std::uint64_t nNeeded = std::uint64_t{pBuffer->nLength} + n;
    if (nNeeded > kMaxReplyLength)
        return 0;
    if (nNeeded + 1 > pBuffer->nCapacity) {
        std::uint64_t nNewCapacity = 2 * nNeeded;
        nNewCapacity = nNewCapacity <= kFirstBlockSize - 1 ? kFirstBlockSize : nNewCapacity + 1;
        char* pBlock = new (std::nothrow) char[nNewCapacity];
        if (!pBlock)
            return 0;
        if (pBuffer->nLength != 0)
            std::memcpy(pBlock, pBuffer->pData, pBuffer->nLength);
        delete[] pBuffer->pData;
        pBuffer->pData = pBlock;
        pBuffer->nCapacity = static_cast<std::uint32_t>(nNewCapacity);
    }
    if (n != 0)
        std::memcpy(pBuffer->pData + pBuffer->nLength, pData, n);
    pBuffer->nLength += n;
    pBuffer->pData[pBuffer->nLength] = '\0';
    return n;
}

void ReadModemSettings(const char* pszIniPath, ModemSettings* pModem)
{
    GetPrivateProfileStringA("Modem", "IpAddress", "192.168.1.1", pModem->szIpAddress, sizeof(pModem->szIpAddress),
                             pszIniPath);
    GetPrivateProfileStringA("Modem", "Username", PLUGIN_DEFAULT_WEB_LOGIN, pModem->szUsername,
                             sizeof(pModem->szUsername), pszIniPath);
    GetPrivateProfileStringA("Modem", "Password", PLUGIN_DEFAULT_WEB_LOGIN, pModem->szPassword,
                             sizeof(pModem->szPassword), pszIniPath);
    GetPrivateProfileStringA("Modem", "LoginFailMessage", "login:command/username", pModem->szLoginFailMessage,
                             sizeof(pModem->szLoginFailMessage), pszIniPath);
    // A value past the int range counts as the longest, not as a negative one libcurl refuses.
    const UINT nRestartTimeOut = GetPrivateProfileIntA("Modem", "RestartTimeOut", 5, pszIniPath);
    pModem->nRestartTimeOut = static_cast<int>(std::min<UINT>(nRestartTimeOut, INT_MAX));
}

bool FormLoginUrl(const char* pszIpAddress, char (&szUrl)[kGatewayUrlSize])
{
    const int n = std::snprintf(szUrl, sizeof(szUrl), "http://%s/cgi-bin/webcm", pszIpAddress);
    return n >= 0 && static_cast<std::size_t>(n) < sizeof(szUrl);
}

bool FormFirmwareUrl(const char* pszIpAddress, char (&szUrl)[kGatewayUrlSize])
{
    const int n = std::snprintf(szUrl, sizeof(szUrl), "http://%s/cgi-bin/firmwarecfg", pszIpAddress);
    return n >= 0 && static_cast<std::size_t>(n) < sizeof(szUrl);
}

// The two values go in as index.ini holds them: the gateway expects them unencoded.
bool FormLoginBody(const char* pszUsername, const char* pszPassword, char (&szBody)[kLoginBodySize])
{
    const int n =
        std::snprintf(szBody, sizeof(szBody), "%s%s%s%s", kLoginFormHead, pszUsername, kLoginFormPassword, pszPassword);
    return n >= 0 && static_cast<std::size_t>(n) < sizeof(szBody);
}

int UploadConfigToGateway(const char* pszImagePath, const char* pszIniPath)
{
    ModemSettings modem;
    ReadModemSettings(pszIniPath, &modem);
    int nResult = 0;

    // Declared in the order of set-up, so that they are torn down form, handle, reply, global state.
    CurlGlobal global;
    Reply reply;
    std::unique_ptr<CURL, CurlHandleCleanup> hCurl(curl_easy_init());
    if (!hCurl)
        return -1;
    FormPost form;
    char szLoginUrl[kGatewayUrlSize];
    char szFirmwareUrl[kGatewayUrlSize];  // upload and restart
    char szLoginBody[kLoginBodySize];

    try {
        ReportMessage("DETECT_DEVICE", pszIniPath);
        CURL* const h = hCurl.get();
        Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply));
        Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteResponse));
        Check(curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply));
        Check(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, CountHeader));
        Check(curl_easy_setopt(h, CURLOPT_VERBOSE, 1L));
        Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeLimitSeconds));
        Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond));
        Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds));
        Check(curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferTimeLimitSeconds));

        // Values too long for the request texts count as a refused login, before anything is sent.
        if (!FormLoginUrl(modem.szIpAddress, szLoginUrl) || !FormFirmwareUrl(modem.szIpAddress, szFirmwareUrl) ||
            !FormLoginBody(modem.szUsername, modem.szPassword, szLoginBody)) {
            ReportMessage("DETECT_FAILED", pszIniPath);
            nResult = -1;
            throw ExchangeEnd{};
        }
        Check(curl_easy_setopt(h, CURLOPT_URL, szLoginUrl));
        Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, szLoginBody));
        CheckReply(curl_easy_perform(h), reply);
        const long nLoginStatus = ResponseCode(h);
        if (nLoginStatus != 200 || std::strstr(BodyText(reply.body), modem.szLoginFailMessage)) {
            ReportMessage("DETECT_FAILED", pszIniPath);
            nResult = -1;
            throw ExchangeEnd{};
        }
        reply.Empty();
        ReportMessage("DETECT_OK", pszIniPath);

        ReportMessage("UPDATE_DEVICE", pszIniPath);
        Check(curl_easy_setopt(h, CURLOPT_URL, szFirmwareUrl));
        PostImage(h, pszImagePath, reply);
        if (ResponseCode(h) != 200) {
            ReportMessage("UPDATE_FAILED", pszIniPath);
            ReportText("no found update\n");
            nResult = -2;
            throw ExchangeEnd{};
        }
        reply.Empty();
        ReportMessage("UPDATE_OK", pszIniPath);

        ReportMessage("REBOOT", pszIniPath);
        Check(curl_easy_setopt(h, CURLOPT_URL, szFirmwareUrl));
        // A longer limit than libcurl takes would keep the restart request from being sent at all.
        const long nRestartTimeLimit = std::min<long>(modem.nRestartTimeOut, kLongestTimeLimitSeconds);
        Check(curl_easy_setopt(h, CURLOPT_TIMEOUT, nRestartTimeLimit));
        Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 0L));
        Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 0L));
        Check(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 0L));
        form.Add("reboot", CURLFORM_COPYCONTENTS, "Restart Gateway");
        Check(curl_easy_setopt(h, CURLOPT_HTTPPOST, form.Get()));
        // The gateway may go down before it answers; then the status decides.
        const CURLcode restartCode = curl_easy_perform(h);
        if (restartCode != CURLE_OPERATION_TIMEDOUT)
            CheckReply(restartCode, reply);
        if (ResponseCode(h) != 200) {
            ReportText("no found restart\n");
            nResult = -3;
            throw ExchangeEnd{};
        }
    } catch (CURLcode code) {
        ReportText("ERROR:Return:");
        ReportText(curl_easy_strerror(code));
        ReportText("\n");
        nResult = -1;
    } catch (CURLFORMcode) {
        ReportText("ERROR:Form Return\n");
        nResult = -1;
    } catch (...) {
        ReportText("ERROR:Form Return:");
        // Only the exchange's own ends set a result; anything else must not pass for success.
        if (nResult == 0)
            nResult = -1;
    }
    return nResult;
}
