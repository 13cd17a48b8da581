// The plug-in's main module: exports, callback globals and the progress reporter.
#pragma once

#include <windows.h>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

typedef void (*MessageCallback)(int nContext, const char* pszMessage);

enum enumPLUGIN_RESULT : std::int32_t {
    PLUGIN_SUCCESS = 0,
    PLUGIN_UPDATE_FAILED = 1,
    PLUGIN_PING_FAILED = 2,
    PLUGIN_DETECT_FAILED = 3,
};

extern MessageCallback g_pfnMessageCallback;
extern int g_nMessageContext;
extern const char* const g_szLanguagDir[2];

PLUGIN_EXPORT int GetItemCount(int nLanguage);
PLUGIN_EXPORT int GetItemTitle(int nLanguage, int nIndex, char* pszTitle, int nTitleLen);
// bWirelessEnable arrives as a 32-bit slot of which only the low byte counts.
PLUGIN_EXPORT enumPLUGIN_RESULT SaveConfigToDevice(int nLanguage, int nIndex, const char* pszUsername,
                                                   const char* pszPassword, std::uint32_t bWirelessEnable,
                                                   const char* pszSSID, const char* pszChannel, int nContext,
                                                   MessageCallback pfnCallback);

BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

// The language folder beside the calling program ("...\English"); false, with the program's own
// path left in pszDir, when no such folder path can be formed in nDirLen bytes.
bool GetLanguageDir(int nLanguage, char* pszDir, unsigned nDirLen);
// "<language folder>\index.ini"; false and the empty text (a path that names no file) when the
// language folder cannot be had or the path does not fit.
bool GetIndexIniPath(int nLanguage, char* pszIniPath, unsigned nPathLen);
// Sends the text of key pszKey of section Message, with "\r\n" appended, through the callback.
void ReportMessage(const char* pszKey, const char* pszIniPath);
// Sends a fixed text through the callback as it stands.
void ReportText(const char* pszText);
