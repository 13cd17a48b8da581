#include "mainupdate.h"

MessageCallback g_pfnMessageCallback = nullptr;
int g_nMessageContext = 0;
const char* const g_szLanguagDir[2] = {"English", "Turkish"};
