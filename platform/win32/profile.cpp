/*
 * Reads INI-style profile files for GetPrivateProfileStringA and GetPrivateProfileIntA. Each call
 * turns the Windows path into a POSIX one and asks Profile, which keeps up to eight parsed files.
 * A file is read again only when its device, inode, size or modification time has changed.
 * ParsedProfile keeps the file's text and maps ASCII-folded section and key names to views into
 * that text, so a found value is copied only when CopyCut writes it, cut to the caller's buffer.
 */
#include "win32/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/path.h"
#include "win32/regular_file.h"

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

std::string_view DropEnclosingQuotes(std::string_view value)
{
    // Only a matching quote at both ends is dropped: "a b" gives a b, while 'x" or a lone quote
    // stays as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// ASCII lower case, the form in which names are looked up.
std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

// A file's identity: an edited or replaced file differs in one of these.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;

    explicit FileIdentity(const struct stat& status)
        : device(status.st_dev), inode(status.st_ino), size(status.st_size), modified(status.st_mtim)
    {
    }
    // Nanoseconds count too, so a rewrite of the same size within one second is still seen where
    // the file system records them.
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// One file read and split: the first section of each name and, in it, the first value of each key.
// The values point into the text, which the object keeps and never moves.
class ParsedProfile {
public:
    ParsedProfile(std::string path, FileIdentity identity, std::string text)
        : m_path(std::move(path)), m_identity(identity), m_text(std::move(text))
    {
        Parse();
    }
    ParsedProfile(const ParsedProfile&) = delete;
    ParsedProfile& operator=(const ParsedProfile&) = delete;

    const std::string& Path() const { return m_path; }
    const FileIdentity& Identity() const { return m_identity; }

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const
    {
        const auto found = m_sections.find(FoldedName(section));
        if (found == m_sections.end())
            return std::nullopt;
        const auto value = found->second.find(FoldedName(key));
        if (value == found->second.end())
            return std::nullopt;
        return value->second;
    }

private:
    using Section = std::unordered_map<std::string, std::string_view>;

    void Parse()
    {
        Section* section = nullptr;  // null before the first section and in a repeated one
        std::string_view rest(m_text);
        while (!rest.empty()) {
            // For a last line with no newline, end is npos: substr takes the rest, and all of it
            // is dropped, which ends the loop.
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            line = TrimBlanks(line);
            if (line.empty() || line.front() == ';')
                continue;

            // A header with no ']' is skipped and leaves the current section as it was, so the
            // keys after it join the previous section. Text after ']' is ignored.
            if (line.front() == '[') {
                const std::size_t close = line.find(']');
                if (close == std::string_view::npos)
                    continue;
                const auto [entry, isNew] = m_sections.try_emplace(FoldedName(TrimBlanks(line.substr(1, close - 1))));
                section = isNew ? &entry->second : nullptr;  // only the first section of that name counts
                continue;
            }
            // Keys before any section, in a repeated section, or on lines without '=' are dropped.
            // The first '=' splits the line: a = b=c gives key a and value b=c.
            const std::size_t equals = line.find('=');
            if (section == nullptr || equals == std::string_view::npos)
                continue;
            // try_emplace keeps the first value of a repeated key and ignores the later ones.
            section->try_emplace(FoldedName(TrimBlanks(line.substr(0, equals))),
                                 DropEnclosingQuotes(TrimBlanks(line.substr(equals + 1))));
        }
    }

    const std::string m_path;
    const FileIdentity m_identity;
    const std::string m_text;
    std::unordered_map<std::string, Section> m_sections;
};

struct OpenFile {
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    const int fd;
};

bool ReadAll(int fd, std::string& text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The file parsed, read anew only when its identity changed since the last read; null when it is
// missing, not a regular file or unreadable. The system calls the profile functions from one thread
// only, so the cache takes no lock.
const ParsedProfile* Profile(LPCSTR lpFileName)
{
    constexpr std::size_t kCachedFiles = 8;
    static std::vector<std::unique_ptr<ParsedProfile>> cache;

    const std::string path = win32::ToPosixPath(lpFileName);
    struct stat status;
    // stat follows links, and entries are matched by the path's string, so two spellings of one
    // file are cached apart.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    auto cached = std::find_if(cache.begin(), cache.end(), [&](const auto& entry) { return entry->Path() == path; });
    if (cached != cache.end() && (*cached)->Identity() == FileIdentity(status))
        return cached->get();

    // OpenRegularFile refills status from the open descriptor, so the identity stored belongs to
    // the text actually read even if the file changed after the stat above.
    const OpenFile file{win32::OpenRegularFile(path.c_str(), O_RDONLY, &status)};
    if (file.fd < 0)
        return nullptr;
    std::string text;
    text.reserve(static_cast<std::size_t>(status.st_size));
    if (!ReadAll(file.fd, text))
        return nullptr;
    auto parsed = std::make_unique<ParsedProfile>(path, FileIdentity(status), std::move(text));
    // A stale entry is replaced where it stands, which frees its old text, so a value found
    // earlier must be copied before the next call. Hits never reorder the cache, so the entry
    // dropped at eight is the one added longest ago, not the least used.
    if (cached != cache.end()) {
        *cached = std::move(parsed);
        return cached->get();
    }
    if (cache.size() == kCachedFiles)
        cache.erase(cache.begin());
    cache.push_back(std::move(parsed));
    return cache.back().get();
}

// The value of the first matching key in the first matching section, or nothing.
std::optional<std::string_view> FindProfileValue(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpFileName)
{
    if (!lpAppName || !lpKeyName || !lpFileName)
        return std::nullopt;
    const ParsedProfile* profile = Profile(lpFileName);
    if (profile == nullptr)
        return std::nullopt;
    // Both names are trimmed and then folded, so section " Net " finds [net].
    return profile->Find(TrimBlanks(lpAppName), TrimBlanks(lpKeyName));
}

DWORD CopyCut(std::string_view value, LPSTR lpReturnedString, DWORD nSize)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    // The value hello into nSize 4 copies hel, adds the null and returns 3.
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
        if (const std::optional<std::string_view> value = FindProfileValue(lpAppName, lpKeyName, lpFileName))
            return CopyCut(*value, lpReturnedString, nSize);
    } catch (...) {
        // Out of memory reading the file: fall back to the default like a missing file.
    }
    // Only trailing blanks leave the default; leading ones stay, so " x " returns " x".
    std::string_view fallback(lpDefault ? lpDefault : "");
    while (!fallback.empty() && IsBlank(fallback.back()))
        fallback.remove_suffix(1);
    return CopyCut(fallback, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    std::optional<std::string_view> value;
    try {
        value = FindProfileValue(lpAppName, lpKeyName, lpFileName);
    } catch (...) {
    }
    // Only a missing or empty value gives nDefault. Otherwise digits are read up to the first
    // non-digit, so 12abc gives 12 and abc gives 0.
    if (!value || value->empty())
        return static_cast<UINT>(nDefault);

    std::string_view digits(*value);
    // Any negative value gives 0: -5 returns 0.
    const bool negative = digits.front() == '-';
    if (negative || digits.front() == '+')
        digits.remove_prefix(1);
    unsigned long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + static_cast<unsigned>(c - '0');
        // number is at most the UINT maximum before each step, so number * 10 + 9 fits in unsigned
        // long long. Past that maximum the result clamps: with a 32-bit UINT, 4294967296 returns
        // 4294967295.
        if (number > std::numeric_limits<UINT>::max())
            return negative ? 0 : std::numeric_limits<UINT>::max();
    }
    return negative ? 0 : static_cast<UINT>(number);
}
