/*
 * Holds the callback globals and the exports that read the language folder's index.ini: the item
 * count and titles, plus the message texts the save reports through ReportMessage and ReportText.
 * Paths are built as program folder, then language folder, then index.ini. The readers fall back
 * to an empty path when that chain fails.
 */
#include <cstdio>
#include <cstring>

#include "mainupdate.h"

MessageCallback g_pfnMessageCallback = nullptr;
int g_nMessageContext = 0;
const char* const g_szLanguagDir[2] = {"English", "Turkish"};

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

namespace {

// ELF libraries have no DllMain; the loader's constructor and destructor stand in for it.
__attribute__((constructor)) void ProcessAttach()
{
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ProcessDetach()
{
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace

bool GetLanguageDir(int nLanguage, char* pszDir, unsigned nDirLen)
{
    const DWORD nLength = GetModuleFileNameA(nullptr, pszDir, nDirLen);
    // GetModuleFileNameA returns the full buffer length when it had to cut the path.
    if (nLength == 0 || nLength >= nDirLen)
        return false;  // a cut path would name the wrong folder
    char* pszBackSlash = std::strrchr(pszDir, '\\');
    if (pszBackSlash == nullptr || (nLanguage != 0 && nLanguage != 1))
        return false;
    // Keeps the folder with its backslash, so "C:\App\tool.exe" becomes "C:\App\English" for
    // language 0.
    const std::size_t nFolderLen = static_cast<std::size_t>(pszBackSlash - pszDir) + 1;
    const char* pszName = g_szLanguagDir[nLanguage];
    if (nFolderLen + std::strlen(pszName) + 1 > nDirLen)
        return false;
    std::strcpy(pszBackSlash + 1, pszName);
    return true;
}

bool GetIndexIniPath(int nLanguage, char* pszIniPath, unsigned nPathLen)
{
    char szLanguageDir[MAX_PATH] = {};
    if (nPathLen == 0)
        return false;
    if (GetLanguageDir(nLanguage, szLanguageDir, sizeof szLanguageDir)) {
        const int n = std::snprintf(pszIniPath, nPathLen, "%s\\index.ini", szLanguageDir);
        if (n > 0 && static_cast<unsigned>(n) < nPathLen)
            return true;
    }
    pszIniPath[0] = '\0';
    return false;
}

int GetItemCount(int nLanguage)
{
    char szIniPath[MAX_PATH] = {};
    // On failure the path is empty and names no file, so the count falls back to the default 0.
    GetIndexIniPath(nLanguage, szIniPath, sizeof szIniPath);
    return static_cast<int>(GetPrivateProfileIntA("index", "ItemCount", 0, szIniPath));
}

int GetItemTitle(int nLanguage, int nIndex, char* pszTitle, int nTitleLen)
{
    if (pszTitle == nullptr || nTitleLen < 1)
        return 1;
    char szIniPath[MAX_PATH] = {};
    GetIndexIniPath(nLanguage, szIniPath, sizeof szIniPath);
    char szKey[1024] = {};
    // Keys are one-based, so index 0 reads Title1; widening first keeps INT_MAX from overflowing.
    std::snprintf(szKey, sizeof szKey, "Title%lld", static_cast<long long>(nIndex) + 1);
    GetPrivateProfileStringA("index", szKey, "", pszTitle, static_cast<DWORD>(nTitleLen), szIniPath);
    // Returns 1 whether or not the title was found; an unknown key leaves the empty default in
    // pszTitle.
    return 1;
}

void ReportMessage(const char* pszKey, const char* pszIniPath)
{
    char szDefault[1024] = {};
    std::snprintf(szDefault, sizeof szDefault, "ERROR:Can't get message:%s\r\n", pszKey);
    // 1023 bytes of value, the appended line end and the NUL.
    char szLine[1026] = {};
    GetPrivateProfileStringA("Message", pszKey, szDefault, szLine, 1024, pszIniPath);
    std::strcat(szLine, "\r\n");
    ReportText(szLine);
}

void ReportText(const char* pszText)
{
    // Goes to the callback and context that SaveConfigToDevice stores at its start.
    g_pfnMessageCallback(g_nMessageContext, pszText);
}
