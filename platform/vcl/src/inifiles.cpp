/*
 * Reads a string from an INI file through GetPrivateProfileStringA into a fixed buffer; the call
 * truncates the value to fit and terminates it.
 */
#include "vcl/inifiles.h"

#include <windows.h>

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    char value[2048];
    GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), value, sizeof value, fileName_.c_str());
    return value;
}
