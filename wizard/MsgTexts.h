// The message texts of .\msg.ini: section "EN" for language 0, "TU" for language 1.
#pragma once

#include <vcl.h>

#include <string>

// The key's text for the language, or its built-in default when the file, the section or the
// key is missing. Unknown keys have the empty default.
std::string ReadMsgText(const TIniFile& Ini, int Language, const char* Key);
