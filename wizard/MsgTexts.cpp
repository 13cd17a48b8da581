/*
 * Looks up the wizard's message texts. A built-in table gives each key an English text and, for
 * some keys, a Turkish one. ReadMsgText picks one of them as the default and passes it to the ini
 * read, so a value in the file's section takes its place.
 */
#include "MsgTexts.h"

#include <cstring>

namespace {

// One key's built-in texts. When turkish is null, the English text serves both languages.
struct MsgDefault {
    const char* key;
    const char* english;
    const char* turkish;  // nullptr: as in English
};

// The Turkish texts are Windows-1254 bytes.
const MsgDefault kDefaults[] = {
    {"Uname_size", "Username must be less than", nullptr},
    {"Pwd_size", "Password must be less than", nullptr},
    {"Bytes", "Bytes.", nullptr},
    {"Uname_wrong", "Invalid Username:", nullptr},
    {"Pwd_wrong", "Invalid Password:", nullptr},
    {"Uname_hint", "Username may be empty or contains illegal characters.", nullptr},
    {"Pwd_hint", "Password may be empty or contains illegal characters.", nullptr},
    {"Error", "Error:", nullptr},
    {"Note", "Note:", nullptr},
    {"Comm_problem",
     "Problem with communication (device is not reachable), please check your network configuration and "
     "optionaly reset router to factory default.",
     "Ba\xF0" "lant?problemi (ayg\xFD" "ta eri\xFE" "ilemiyor),l\xFC" "tfen network ayarlar\xFD" "n\xFD" "z?kontrol "
     "edin , gerekirse router ayarlar\xFD" "n\xFD" "z?fabrika ayarlar\xFD" "na \xE7" "evirin."},
    {"Wait_reboot", "After 30 seconds you can check your connection and close Inatall Wizard.",
     "30 saniye sonra ba\xF0" "lant\xFD" "n\xFD" "z?kontrol edebilirsiniz."},
    {"Manual", "Manual-EN.pdf", "Manual-TU.pdf"},
};

}  // namespace

std::string ReadMsgText(const TIniFile& Ini, int Language, const char* Key) {
    // The scan compares keys with strcmp and stops at the first match. A key not in the table
    // keeps the empty default. Language 1 selects the Turkish text and section; any other value
    // selects English. For example, language 1 with "Manual" gives "Manual-TU.pdf", and language 1
    // with "Error" falls back to "Error:".
    const char* fallback = "";
    for (const MsgDefault& entry : kDefaults) {
        if (std::strcmp(entry.key, Key) != 0) continue;
        fallback = Language == 1 && entry.turkish != nullptr ? entry.turkish : entry.english;
        break;
    }
    return Ini.ReadString(Language == 1 ? "TU" : "EN", Key, fallback);
}
