/*
 * Implements the hostping command. PingMain seeds the random generator, fills a PingSetting with
 * defaults and lets ParsePingArguments overwrite them from the command line. It then redirects
 * standard output when -o names a file, checks the Winsock version and hands the setting to
 * RunPing. Options come in pairs of a flag and the next argument; the one bare argument is the
 * destination.
 */
#include "pingmain.h"

#include "winsocksession.h"

#include <windows.h>
#include <win32/crt.h>

#include <strings.h>
#include <unistd.h>

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Read as atoi reads it; values beyond the range of int saturate instead of being undefined.
int ReadNumber(const char* pszValue)
{
    // Text with no digits gives 0, as atoi does. Text beyond long's range gives LONG_MAX or
    // LONG_MIN, which the checks below clamp, so "99999999999" becomes INT_MAX.
    const long nValue = std::strtol(pszValue, nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

// A value longer than its field is refused: cut, it would name another host, address or file.
template <size_t N>
bool CopyValue(char (&field)[N], const char* pszValue)
{
    if (std::strlen(pszValue) >= N) {
        std::printf("value too long: %s\n", pszValue);
        return false;
    }
    std::strcpy(field, pszValue);
    return true;
}

bool ReadOption(const char* pszOption, const char* pszValue, PingSetting* pSetting)
{
    // Only the letter after the first character counts, so "-count" reads as -c and a lone "-" is
    // an unknown option.
    switch (pszOption[1]) {
    case 'c': pSetting->nCount = ReadNumber(pszValue); return true;
    case 'i': pSetting->nInterval = ReadNumber(pszValue); return true;
    case 't': pSetting->nTOption = ReadNumber(pszValue); return true;
    case 'I': return CopyValue(pSetting->szInterface, pszValue);
    case 'W': pSetting->nTimeout = ReadNumber(pszValue); return true;
    case 'o': return CopyValue(pSetting->szOutputFile, pszValue);
    case 'x': pSetting->nIgnoreFirst = ReadNumber(pszValue); return true;
    // This option may repeat, each time setting one more flag.
    case 'q':
        if (strcasecmp(pszValue, "timeout") == 0)
            pSetting->bQuitOnTimeout = true;
        else if (strcasecmp(pszValue, "error") == 0)
            pSetting->bQuitOnError = true;
        else {
            std::printf("unknown quit event: %s\n", pszValue);
            return false;
        }
        return true;
    default:
        std::printf("unknown option: %s\n", pszOption + 1);
        return false;
    }
}

}  // namespace

bool ParsePingArguments(int argc, char** argv, PingSetting* pSetting)
{
    assert(argv != nullptr && pSetting != nullptr);
    for (int i = 1; i < argc; ++i) {
        const char* pszArgument = argv[i];
        if (pszArgument[0] == '-') {
            // An option in last place has no value left to take.
            if (i + 1 == argc) {
                std::printf("error: option without value!\n");
                return false;
            }
            // The value is consumed even if it starts with '-', so "-c -W" sets the count to 0.
            if (!ReadOption(pszArgument, argv[++i], pSetting))
                return false;
        } else if (pSetting->szDestination[0] != '\0') {
            std::printf("cannot set dest to %s with old value %s\n", pszArgument, pSetting->szDestination);
            return false;
        } else if (!CopyValue(pSetting->szDestination, pszArgument)) {
            return false;
        }
    }
    // Checked after the loop, so options may come before or after the destination.
    if (pSetting->szDestination[0] == '\0') {
        std::printf("destination not set\n");
        return false;
    }
    return true;
}

void PrintPingUsage()
{
    std::fputs("Usage: \n"
               "hostping [-c <count>] [-i <interval (milliseconds)>]\n"
               "       [-I <interface (IP address)>] [-W <timeout (milliseconds)>]\n"
               "       [-o <output>] [-q <event>] [-x <number>]\n"
               "       destination\n"
               "\n"
               "Options:\n"
               "    -c <count>      Number of echo requests to send. default is 4.\n"
               "    -i <interval>   milliseconds between two sending of requests. default is 1000 milliseconds\n"
               "    -I <interface>  which network card specified of IP address to send request\n"
               "    -W <timeout>    maximum milliseconds to wait for echo reply. default is 5000 milliseconds\n"
               "    -o <file>       Write output to <file> instead of stdout\n"
               "    -q <event>      quit when <event> occured, this option can repeat any times\n"
               "       <event> can be one of the following:\n"
               "            timeout :  quit when timeout\n"
               "            error   :  quit when error occured\n"
               "    -x <number>     ignore the first <number> ping result\n",
               stdout);
}

int PingMain(int argc, char** argv)
{
    // Mixing the process id into the tick count keeps two runs started in the same tick from
    // drawing the same identifiers.
    std::srand(GetTickCount() + static_cast<DWORD>(getpid()));

    PingSetting setting{};
    setting.nCount = 4;
    setting.nInterval = 1000;
    setting.nTOption = 128;
    setting.nTimeout = 5000;

    // Running with no arguments at all prints the usage and exits with code 1.
    if (argc < 2) {
        PrintPingUsage();
        return 1;
    }
    if (!ParsePingArguments(argc, argv, &setting)) {
        PrintPingUsage();
        return 1;
    }
    // Output is redirected before anything else is printed, so every later line, failures
    // included, goes to the file.
    if (setting.szOutputFile[0] != '\0' && win32::freopen(setting.szOutputFile, "w", stdout) == nullptr) {
        std::fprintf(stderr, "open %s for output failed\n", setting.szOutputFile);
        return 1;
    }

    WinsockSession winsock(MAKEWORD(1, 1));
    if (!winsock.Started()) {
        std::printf("\nError initializing WinSock\n");
        return 1;
    }
    // Anything but version 1.1 ends the command before a request is sent.
    if (winsock.Version() != MAKEWORD(1, 1)) {
        std::printf("\nWinSock version not supported\n");
        return 1;
    }
    // Counts are not wanted here, so null is passed.
    if (!RunPing(&setting, nullptr)) {
        std::printf("ping failed\n");
        return 1;
    }
    return 0;
}
