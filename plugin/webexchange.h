// The HTTP stage of a save: web login to the gateway, upload of the configuration image, restart request.
#pragma once

#include <cstddef>
#include <cstdint>

// Reply body of the current request.
struct ResponseBuffer {
    char* pData = nullptr;  // the bytes received, then a NUL; null until the first byte arrives
    std::uint32_t nCapacity = 0;
    std::uint32_t nLength = 0;  // without the NUL

    ResponseBuffer() = default;
    ResponseBuffer(const ResponseBuffer&) = delete;
    ResponseBuffer& operator=(const ResponseBuffer&) = delete;
    ~ResponseBuffer();
};

// Write callback of the transfers: appends the bytes; 0 when no memory can be had or the reply
// would grow past 1 MiB.
std::size_t AppendResponse(const char* pData, std::size_t nSize, std::size_t nCount, ResponseBuffer* pBuffer);

// The section Modem of index.ini.
struct ModemSettings {
    char szIpAddress[1024];
    char szUsername[1024];
    char szPassword[1024];
    char szLoginFailMessage[1024];
    int nRestartTimeOut;  // seconds
};

void ReadModemSettings(const char* pszIniPath, ModemSettings* pModem);

constexpr std::size_t kGatewayUrlSize = 255;
constexpr std::size_t kLoginBodySize = 1024;

// The request texts, each false when it would not fit its buffer.
bool FormLoginUrl(const char* pszIpAddress, char (&szUrl)[kGatewayUrlSize]);
bool FormFirmwareUrl(const char* pszIpAddress, char (&szUrl)[kGatewayUrlSize]);
bool FormLoginBody(const char* pszUsername, const char* pszPassword, char (&szBody)[kLoginBodySize]);

// 0 when all three requests succeeded; -1 login refused, transfer or form error; -2 upload refused;
// -3 restart refused. The image path may be in Windows form.
int UploadConfigToGateway(const char* pszImagePath, const char* pszIniPath);
