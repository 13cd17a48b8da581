// Windows command lines: how a started program's name and arguments are split from one text.
#pragma once

#include <string>
#include <vector>

namespace win32 {

// The program name, then the arguments. The name runs to the first blank or tab outside double
// quotes, the quotes dropped and backslashes taken as they are. Arguments are split at blanks
// and tabs outside double quotes; 2n backslashes before a double quote give n backslashes and
// the quote opens or closes a quoted part, 2n+1 give n backslashes and a literal quote; inside a
// quoted part two double quotes give one literal quote; other backslashes stay as they are.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// The text in double quotes, escaped so that SplitCommandLine gives it back as one argument.
// A text without double quotes and without a trailing backslash only gains the quotes.
std::string QuoteArgument(const std::string& argument);

}  // namespace win32
