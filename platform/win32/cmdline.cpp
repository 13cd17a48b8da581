/*
 * Splits a Windows command line into the program name and its arguments, and quotes one argument
 * so that the splitter reads it back as that same argument. The name and the arguments follow
 * different rules, so the first word is read separately.
 */
#include "win32/cmdline.h"

namespace win32 {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
    std::vector<std::string> words;
    // A null line reads as empty and yields one empty name.
    const char* p = commandLine != nullptr ? commandLine : "";
    while (IsBlank(*p)) ++p;

    std::string name;
    bool quoted = false;
    // In the name, quotes only keep blanks inside it, and backslashes are copied as they are.
    for (; *p != '\0' && (quoted || !IsBlank(*p)); ++p) {
        if (*p == '"')
            quoted = !quoted;
        else
            name += *p;
    }
    // The name is pushed even when empty, so the result always has at least one word.
    words.push_back(std::move(name));

    for (;;) {
        while (IsBlank(*p)) ++p;
        if (*p == '\0') break;
        std::string word;
        quoted = false;
        while (*p != '\0' && (quoted || !IsBlank(*p))) {
            if (*p == '\\') {
                std::size_t backslashes = 0;
                while (*p == '\\') ++backslashes, ++p;
                if (*p == '"') {
                    // Three backslashes and a quote give one backslash and a literal quote; two
                    // backslashes and a quote give one backslash, and the quote toggles.
                    word.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        word += '"';
                        ++p;
                    }
                } else {
                    word.append(backslashes, '\\');
                }
            } else if (*p == '"') {
                // Inside quotes, two quotes give one literal quote and the part stays quoted.
                if (quoted && p[1] == '"') {
                    word += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                word += *p++;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // So is a run of backslashes before the closing quote.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace win32
