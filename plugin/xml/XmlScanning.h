// The scanner's byte classes and its reading of the common tags, inline so that the parser's
// loop holds them; XmlTokenizer.cpp holds the other rules.
#pragma once

#include "XmlDocument.h"

#include <cstdint>
#include <cstring>

namespace scanning {

// Byte classes, so that each byte of a long run costs one table look-up.
enum : unsigned short {
    Space = 1,             // space, tab, LF, CR
    EndsName = 2,          // NUL, whitespace, "/", ">": the end of an element, end-tag or target name
    StopsInTag = 4,        // NUL, "<", ">", quotes: the bytes a node with a closing sequence looks at
    DelimitsToken = 8,     // NUL, whitespace and the one-byte tokens of ReadName
    EndsText = 0x10,       // NUL, "<", ">": where character data may end
    StopsInStartTag = 0x20,  // NUL, ">", quotes: what matters in a start tag behind its name
    EndsQuoted = 0x40,     // NUL, double quote: the end of a double-quoted value
    EndsApostrophed = 0x80,  // NUL, apostrophe: the end of an apostrophe-quoted value
    EndsEndTag = 0x100,    // NUL, ">": the end of an end tag behind its name
    StartsName = 0x200,    // "A" to "Z", "_", ":", "a" and above: the first byte of an element name
    EndsSpaces = 0x400,    // every byte but whitespace: the end of a whitespace run
    EndsMatchedName = 0x800,  // what may follow a name that MatchName accepts: an end of name, "=", "[", "]"
    EndsCharacterData = 0x1000,  // NUL, "<": where a run of text and whitespace nodes ends
};

struct ByteClasses {
    unsigned short of[256] = {};
    constexpr ByteClasses()
    {
        for (unsigned char c : {' ', '\t', '\n', '\r'})
            of[c] |= Space;
        for (unsigned char c : {'\0', ' ', '\t', '\n', '\r', '/', '>'})
            of[c] |= EndsName;
        for (unsigned char c : {'\0', '<', '>', '"', '\''})
            of[c] |= StopsInTag;
        for (unsigned char c : {'\0', ' ', '\t', '\n', '\r', '<', '>', '=', '\\', '/', '?', '!'})
            of[c] |= DelimitsToken;
        for (unsigned char c : {'\0', '<', '>'})
            of[c] |= EndsText;
        for (unsigned char c : {'\0', '>', '"', '\''})
            of[c] |= StopsInStartTag;
        for (unsigned char c : {'\0', '<'})
            of[c] |= EndsCharacterData;
        for (unsigned char c : {'\0', '"'})
            of[c] |= EndsQuoted;
        for (unsigned char c : {'\0', '\''})
            of[c] |= EndsApostrophed;
        for (unsigned char c : {'\0', '>'})
            of[c] |= EndsEndTag;
        for (unsigned char c : {'\0', ' ', '\t', '\n', '\r', '/', '>', '=', '[', ']'})
            of[c] |= EndsMatchedName;
        for (int c = 0; c <= 0xFF; ++c)
            if (!(of[c] & Space))
                of[c] |= EndsSpaces;
        for (int c = 'A'; c <= 'Z'; ++c)
            of[c] |= StartsName;
        for (int c = 'a'; c <= 0xFF; ++c)
            of[c] |= StartsName;
        for (unsigned char c : {'_', ':'})
            of[c] |= StartsName;
    }
};
inline constexpr ByteClasses classes;

inline bool Is(char c, unsigned cls)
{
    return classes.of[static_cast<unsigned char>(c)] & cls;
}

inline bool IsSpace(char c)
{
    return Is(c, Space);
}

// The first offset from p whose byte is of the class; every stop class holds NUL, so the
// scan never passes the text's end. Unrolled and inlined: most runs are a few bytes to a few
// dozen, and each scan stops on its own class.
__attribute__((always_inline)) inline int SkipTo(const char* text, int p, unsigned cls)
{
    for (const char* q = text + p;; q += 4) {
        if (Is(q[0], cls))
            return static_cast<int>(q - text);
        if (Is(q[1], cls))
            return static_cast<int>(q + 1 - text);
        if (Is(q[2], cls))
            return static_cast<int>(q + 2 - text);
        if (Is(q[3], cls))
            return static_cast<int>(q + 3 - text);
    }
}

inline int SkipSpaceRun(const char* text, int p)
{
    return SkipTo(text, p, EndsSpaces);
}

inline char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first n bytes agree, without regard to ASCII letter case when asked.
inline bool SameBytes(const char* a, const char* b, int n, bool ignoreCase)
{
    if (ignoreCase) {
        for (int i = 0; i < n; ++i)
            if (ToLower(a[i]) != ToLower(b[i]))
                return false;
    } else {
        for (int i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
    }
    return true;
}

// The first n bytes of two runs that both hold at least n bytes are equal: four at a time, the
// last four overlapping, as names are short.
inline bool SameRun(const char* a, const char* b, int n)
{
    if (n < 4) {
        for (int i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    std::uint32_t x, y;
    for (int i = 0; i + 4 < n; i += 4) {
        std::memcpy(&x, a + i, 4);
        std::memcpy(&y, b + i, 4);
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + n - 4, 4);
    std::memcpy(&y, b + n - 4, 4);
    return x == y;
}

// ScanCursor::MatchName with the name of the element whose "<" stands at start, read where it stands.
inline bool MatchesElementName(const ScanCursor& cursor, int start)
{
    // Both runs lie in the text before the end tag's ">". An end-tag name holds no byte that
    // ends an element name, so the runs differ where the element's name is the shorter.
    const int n = cursor.NameLength();
    const char* name = cursor.text + start + 1;
    const char* wanted = cursor.text + cursor.nameStart;
    const bool same = cursor.flags & DocumentFlags::IgnoreCase ? SameBytes(wanted, name, n, true) : SameRun(wanted, name, n);
    return same && Is(name[n], EndsMatchedName);
}

// Length of the name of the element whose "<" stands at start.
inline int ElementNameLength(const char* text, int start)
{
    return SkipTo(text, start + 1, EndsName) - start - 1;
}

constexpr int NotHandled = -100;

inline int Finish(ScanCursor& cursor, NodeRecord& node, int kind, int start, int end)
{
    cursor.nextOffset = end + 1;
    node.length = end + 1 - start;
    node.type = kind;
    return kind;
}

// Empty when "/" ends the tag and stands right behind the name, a blank or a quote; the bytes
// before the name's end do not count.
inline bool EndsEmpty(const char* text, int tagBody, int close)
{
    if (close - 1 < tagBody || text[close - 1] != '/')
        return false;
    const char before = close - 2 >= tagBody ? text[close - 2] : '\0';
    return !before || IsSpace(before) || before == '\'' || before == '"';
}

// Every rule of the scanner, byte by byte (XmlTokenizer.cpp).
int ScanFull(ScanCursor& cursor, NodeRecord& node, bool copyName);

// The commonest tags, start tags and end tags, read directly from their "<". Anything unusual
// on the way (the text ending inside a tag) is left to the full rules.
__attribute__((always_inline)) inline int ScanCommonTag(ScanCursor& cursor, NodeRecord& node, int start, bool copyName)
{
    const char* const text = cursor.text;
    int p = start;
    const char first = text[start + 1];
    if (first == '/') {
        p = SkipTo(text, start + 2, EndsName);
        const int nameEnd = p - 1;
        p = SkipTo(text, p, EndsEndTag);
        if (!text[p])
            return NotHandled;
        cursor.nameStart = start + 2;
        cursor.nameEnd = nameEnd;
        return Finish(cursor, node, ScanResult::EndTag, start, p);
    }
    if (!Is(first, StartsName))
        return NotHandled;

    const int tagBody = SkipTo(text, start + 1, EndsName);
    p = tagBody;
    // A ">" right behind the name ends a start tag that is not empty.
    if (text[p] != '>') {
        for (;;) {
            p = SkipTo(text, p, StopsInStartTag);
            const char b = text[p];
            if (b == '>')
                break;
            if (!b)
                return NotHandled;
            // A quoted value: only its closing quote ends it.
            p = SkipTo(text, p + 1, b == '"' ? EndsQuoted : EndsApostrophed);
            if (!text[p])
                return NotHandled;
            ++p;
        }
        if (EndsEmpty(text, tagBody, p))
            node.flags |= NodeRecord::EmptyTag;
    }
    if (copyName)
        node.text.assign(text + start + 1, static_cast<std::size_t>(tagBody - start - 1));
    return Finish(cursor, node, XmlNodeType::Element, start, p);
}

// The parser's scan, which leaves names where they stand and passes over text and whitespace,
// as the parser does nothing with them: one run of them, however split into nodes, ends at the
// next "<" (a ">" ends a text node, and the next one begins behind it).
__attribute__((always_inline)) inline int ScanMarkup(ScanCursor& cursor, NodeRecord& node)
{
    const int start = SkipTo(cursor.text, cursor.nextOffset, EndsCharacterData);
    cursor.nextOffset = start;
    node.start = start;
    node.flags = 0;
    if (!cursor.text[start]) {
        node.type = 0;
        node.length = 0;
        return ScanResult::EndOfText;
    }
    const int kind = ScanCommonTag(cursor, node, start, false);
    return kind != NotHandled ? kind : ScanFull(cursor, node, false);
}

}  // namespace scanning
