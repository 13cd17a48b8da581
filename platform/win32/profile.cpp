#include "win32/profile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "win32/path.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string_view DropEnclosingQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool ReadWholeFile(LPCSTR lpFileName, std::string& text)
{
    std::ifstream file(win32::ToPosixPath(lpFileName), std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The value of the first matching key in the first matching section, or nothing.
std::optional<std::string> FindProfileValue(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpFileName)
{
    std::string text;
    if (!lpAppName || !lpKeyName || !lpFileName || !ReadWholeFile(lpFileName, text))
        return std::nullopt;

    const std::string_view section = TrimBlanks(lpAppName);
    const std::string_view key = TrimBlanks(lpKeyName);
    bool inSection = false;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            if (inSection)
                return std::nullopt;  // only the first section of that name counts
            inSection = NamesEqual(TrimBlanks(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !NamesEqual(TrimBlanks(line.substr(0, equals)), key))
            continue;
        return std::string(DropEnclosingQuotes(TrimBlanks(line.substr(equals + 1))));
    }
    return std::nullopt;
}

DWORD CopyCut(std::string_view value, LPSTR lpReturnedString, DWORD nSize)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    const std::size_t n = value.size() < nSize - 1 ? value.size() : nSize - 1;
    std::memcpy(lpReturnedString, value.data(), n);
    lpReturnedString[n] = '\0';
    return static_cast<DWORD>(n);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName)
{
    try {
        if (const std::optional<std::string> value = FindProfileValue(lpAppName, lpKeyName, lpFileName))
            return CopyCut(*value, lpReturnedString, nSize);
    } catch (...) {
        // Out of memory reading the file: fall back to the default like a missing file.
    }
    std::string_view fallback(lpDefault ? lpDefault : "");
    while (!fallback.empty() && IsBlank(fallback.back()))
        fallback.remove_suffix(1);
    return CopyCut(fallback, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    std::optional<std::string> value;
    try {
        value = FindProfileValue(lpAppName, lpKeyName, lpFileName);
    } catch (...) {
    }
    if (!value || value->empty())
        return static_cast<UINT>(nDefault);

    std::string_view digits(*value);
    const bool negative = digits.front() == '-';
    if (negative || digits.front() == '+')
        digits.remove_prefix(1);
    unsigned long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + static_cast<unsigned>(c - '0');
        if (number > std::numeric_limits<UINT>::max())
            return negative ? 0 : std::numeric_limits<UINT>::max();
    }
    return negative ? 0 : static_cast<UINT>(number);
}
