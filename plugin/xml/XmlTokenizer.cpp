#include "XmlDocument.h"

#include <cstdio>
#include <cstring>

namespace {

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
        for (unsigned char c : {'\0', '"'})
            of[c] |= EndsQuoted;
        for (unsigned char c : {'\0', '\''})
            of[c] |= EndsApostrophed;
        for (unsigned char c : {'\0', '>'})
            of[c] |= EndsEndTag;
        for (int c = 'A'; c <= 'Z'; ++c)
            of[c] |= StartsName;
        for (int c = 'a'; c <= 0xFF; ++c)
            of[c] |= StartsName;
        of['_'] |= StartsName;
        of[':'] |= StartsName;
    }
};
constexpr ByteClasses classes;

bool Is(char c, unsigned cls)
{
    return classes.of[static_cast<unsigned char>(c)] & cls;
}

bool IsSpace(char c)
{
    return Is(c, Space);
}

// The first offset from p whose byte is of the class; every stop class holds NUL, so the
// scan never passes the text's end. Unrolled: most runs are a few bytes to a few dozen.
int SkipTo(const char* text, int p, unsigned cls)
{
    for (;; p += 4) {
        if (Is(text[p], cls))
            return p;
        if (Is(text[p + 1], cls))
            return p + 1;
        if (Is(text[p + 2], cls))
            return p + 2;
        if (Is(text[p + 3], cls))
            return p + 3;
    }
}

int SkipSpaceRun(const char* text, int p)
{
    while (IsSpace(text[p]))
        ++p;
    return p;
}

char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Out of the scanning loop: messages are rare.
__attribute__((noinline, cold)) void SetMessage(NodeRecord& node, const char* format, const char* word, int offset)
{
    char message[64];
    std::snprintf(message, sizeof message, format, word, offset);
    node.text = message;
}

// Where the scanner stands between "<" and the kind being decided.
enum class Prefix { Nothing, Less, LessBang, LessBangDash, LessBangBracket, Spaces, Decided };

const char* UnterminatedWord(int kind, bool inDoctype)
{
    if (inDoctype || kind == XmlNodeType::DocumentType)
        return "Doctype";
    switch (kind) {
    case XmlNodeType::Element: return "Element tag";
    case ScanResult::EndTag: return "Element end tag";
    case XmlNodeType::CDataSection: return "CDATA Section";
    case XmlNodeType::ProcessingInstruction: return "Processing instruction";
    case XmlNodeType::Comment: return "Comment";
    default: return "tag";
    }
}

// The first n bytes agree, without regard to ASCII letter case when asked.
bool SameBytes(const char* a, const char* b, int n, bool ignoreCase)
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

}  // namespace

bool SkipSpaces(const char* text, int& offset)
{
    offset = SkipSpaceRun(text, offset);
    return text[offset] != '\0';
}

bool ScanCursor::ReadName()
{
    int p = nextOffset;
    SkipSpaces(text, p);
    nameStart = p;
    if (!text[p]) {
        nameEnd = p - 1;
        nextOffset = p;
        return false;
    }
    p = SkipTo(text, p, DelimitsToken);
    if (p == nameStart)
        ++p;  // a delimiter is a token of its own
    nameEnd = p - 1;
    nextOffset = p;
    return true;
}

std::string ScanCursor::NameText() const
{
    if (nameEnd < nameStart)
        return std::string();
    return std::string(text + nameStart, static_cast<std::size_t>(nameEnd - nameStart + 1));
}

bool ScanCursor::MatchName(const char* name) const
{
    const int n = NameLength();
    // The scanned name holds no NUL, so a shorter wanted name differs at its terminator.
    if (!SameBytes(text + nameStart, name, n, flags & DocumentFlags::IgnoreCase))
        return false;
    const char after = name[n > 0 ? n : 0];
    return after == '\0' || std::strchr(" =/[]", after) != nullptr;
}

bool ScanCursor::MatchElementName(int start) const
{
    // An end-tag name holds no byte that ends an element name, so the bytes differ where the
    // element's name ends before n; "/" and space end the element's name themselves.
    const int n = NameLength();
    const char* name = text + start + 1;
    if (!SameBytes(text + nameStart, name, n, flags & DocumentFlags::IgnoreCase))
        return false;
    const char after = name[n > 0 ? n : 0];
    return Is(after, EndsName) || after == '=' || after == '[' || after == ']';
}

int ElementNameLength(const char* text, int start)
{
    return SkipTo(text, start + 1, EndsName) - start - 1;
}

namespace {

constexpr int NotHandled = -100;

int Finish(ScanCursor& cursor, NodeRecord& node, int kind, int end)
{
    cursor.nextOffset = end + 1;
    node.length = end + 1 - node.start;
    node.type = kind;
    return kind;
}

// Empty when "/" ends the tag and stands right behind the name, a blank or a quote; the bytes
// before the name's end do not count.
bool EndsEmpty(const char* text, int tagBody, int close)
{
    if (close - 1 < tagBody || text[close - 1] != '/')
        return false;
    const char before = close - 2 >= tagBody ? text[close - 2] : '\0';
    return !before || IsSpace(before) || before == '\'' || before == '"';
}

// The commonest nodes, start tags, end tags, character data and whitespace, read directly.
// Anything unusual on the way (the text ending inside a tag) is left to the full rules.
int ScanCommon(ScanCursor& cursor, NodeRecord& node, bool copyName)
{
    const char* const text = cursor.text;
    const int start = node.start;
    int p = start;
    if (text[p] != '<') {
        p = SkipSpaceRun(text, p);
        if (text[p] == '<' || !text[p])
            return Finish(cursor, node, XmlNodeType::Whitespace, p - 1);
        // The first byte of character data never ends it, even a ">".
        p = SkipTo(text, p + 1, EndsText);
        return Finish(cursor, node, XmlNodeType::Text, text[p] == '>' ? p : p - 1);
    }

    const char first = text[start + 1];
    if (first == '/') {
        p = SkipTo(text, start + 2, EndsName);
        const int nameEnd = p - 1;
        p = SkipTo(text, p, EndsEndTag);
        if (!text[p])
            return NotHandled;
        cursor.nameStart = start + 2;
        cursor.nameEnd = nameEnd;
        return Finish(cursor, node, ScanResult::EndTag, p);
    }
    if (!Is(first, StartsName))
        return NotHandled;

    const int tagBody = SkipTo(text, start + 1, EndsName);
    p = tagBody;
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
    if (copyName)
        node.text.assign(text + start + 1, static_cast<std::size_t>(tagBody - start - 1));
    if (EndsEmpty(text, tagBody, p))
        node.flags |= NodeRecord::EmptyTag;
    return Finish(cursor, node, XmlNodeType::Element, p);
}

// Every rule of the scanner, byte by byte.
int ScanFull(ScanCursor& cursor, NodeRecord& node, bool copyName)
{
    const char* const text = cursor.text;
    const int start = node.start;

    int kind = ScanResult::Malformed;  // undecided
    const char* closing = nullptr;     // the closing sequence, when one is set
    int closingLength = 0;
    int pendingName = -1;
    int tagBody = -1;  // first byte after a start tag's name: the "last two bytes" count from here
    Prefix prefix = Prefix::Nothing;
    bool inDoctype = false;
    bool inApostrophes = false;
    bool inQuotes = false;
    int end = start;

    auto setClosing = [&](const char* sequence, int length) {
        closing = sequence;
        closingLength = length;
    };
    auto malformed = [&](const char* word) {
        setClosing(">", 1);
        SetMessage(node, "Incorrect %s at offset %d", word, start);
        kind = ScanResult::Malformed;
    };

    for (int p = start;; ++p) {
        const char b = text[p];
        if (!b) {
            end = p - 1;
            if (kind != XmlNodeType::Text && kind != XmlNodeType::Whitespace) {
                SetMessage(node, "%s at offset %d unterminated", UnterminatedWord(kind, inDoctype), start);
                kind = ScanResult::Malformed;
            }
            break;
        }

        if (pendingName >= 0) {
            if (!Is(b, EndsName)) {
                p = SkipTo(text, p + 1, EndsName) - 1;
                continue;
            }
            if (kind == ScanResult::EndTag) {
                cursor.nameStart = pendingName;
                cursor.nameEnd = p - 1;
            } else if (copyName || kind != XmlNodeType::Element) {
                node.text.assign(text + pendingName, static_cast<std::size_t>(p - pendingName));
            }
            pendingName = -1;
            tagBody = p;
        }

        if (closingLength) {
            if (b == '>' && !inApostrophes && !inQuotes) {
                end = p;
                if (closingLength == 1) {
                    closingLength = 0;
                    if (kind == XmlNodeType::Element && EndsEmpty(text, tagBody, p))
                        node.flags |= NodeRecord::EmptyTag;
                } else if (std::memcmp(text + p - (closingLength - 1), closing, closingLength - 1) == 0) {
                    // The bytes before b always lie in the text (its opener came first), so the same
                    // bytes read alike wherever they stand: «<?>» closes at the text's start too.
                    closingLength = 0;
                }
                if (!closingLength && !inDoctype)
                    break;
                continue;
            }
            if (b == '<' && (kind == XmlNodeType::Text || kind == ScanResult::Malformed)) {
                end = p - 1;
                break;
            }
            if (kind == XmlNodeType::Element || kind == XmlNodeType::DocumentType || kind == ScanResult::Malformed) {
                if (b == '"' && !inApostrophes)
                    inQuotes = !inQuotes;
                else if (b == '\'' && !inQuotes)
                    inApostrophes = !inApostrophes;
            }
            // Inside quotes only the matching quote, "<" and the end matter; elsewhere also ">".
            if (inQuotes || inApostrophes) {
                const char quote = inQuotes ? '"' : '\'';
                while (text[p + 1] && text[p + 1] != quote && text[p + 1] != '<')
                    ++p;
            } else {
                p = SkipTo(text, p + 1, StopsInTag) - 1;
            }
            continue;
        }

        switch (prefix) {
        case Prefix::Nothing:
            if (b == '<') {
                prefix = Prefix::Less;
            } else if (IsSpace(b)) {
                kind = XmlNodeType::Whitespace;
                prefix = Prefix::Spaces;
                p = SkipSpaceRun(text, p + 1) - 1;
            } else {
                setClosing("<", 1);
                kind = XmlNodeType::Text;
                prefix = Prefix::Decided;
            }
            break;
        case Prefix::Spaces:
            if (b == '<') {
                end = p - 1;
                kind = XmlNodeType::Whitespace;
                goto stop;
            }
            if (!IsSpace(b)) {
                setClosing("<", 1);
                kind = XmlNodeType::Text;
                prefix = Prefix::Decided;
            }
            break;
        case Prefix::Less:
            prefix = Prefix::Decided;
            if (Is(b, StartsName)) {
                kind = XmlNodeType::Element;
                setClosing(">", 1);
                pendingName = p;
            } else if (b == '/') {
                kind = ScanResult::EndTag;
                setClosing(">", 1);
                pendingName = p + 1;
            } else if (b == '!') {
                prefix = Prefix::LessBang;
            } else if (b == '?') {
                kind = XmlNodeType::ProcessingInstruction;
                setClosing("?>", 2);
                pendingName = p + 1;
            } else {
                malformed("tag name character");
            }
            break;
        case Prefix::LessBang:
            prefix = Prefix::Decided;
            if (b == '-') {
                prefix = Prefix::LessBangDash;
            } else if (b == '[' && !inDoctype) {
                prefix = Prefix::LessBangBracket;
            } else if (b == 'D' && !inDoctype) {
                inDoctype = true;
            } else if (b == 'E' || b == 'A' || b == 'N') {
                kind = XmlNodeType::DocumentType;
                setClosing(">", 1);
            } else {
                malformed("! tag");
            }
            break;
        case Prefix::LessBangDash:
            prefix = Prefix::Decided;
            if (b == '-') {
                kind = XmlNodeType::Comment;
                setClosing("-->", 3);
            } else {
                malformed("comment tag");
            }
            break;
        case Prefix::LessBangBracket:
            prefix = Prefix::Decided;
            if (b == 'C') {
                kind = XmlNodeType::CDataSection;
                setClosing("]]>", 3);
            } else {
                malformed("tag");
            }
            break;
        case Prefix::Decided:
            // Only inside a DOCTYPE, between the declarations of its internal subset.
            if (b == '<') {
                prefix = Prefix::Less;
            } else if (b == '>') {
                end = p;
                kind = XmlNodeType::DocumentType;
                goto stop;
            }
            break;
        }
    }
stop:
    return Finish(cursor, node, kind, end);
}

int Scan(ScanCursor& cursor, NodeRecord& node, bool copyName)
{
    node.start = cursor.nextOffset;
    node.flags = 0;
    if (!cursor.text[node.start]) {
        node.type = 0;
        node.length = 0;
        return ScanResult::EndOfText;
    }
    const int kind = ScanCommon(cursor, node, copyName);
    return kind != NotHandled ? kind : ScanFull(cursor, node, copyName);
}

}  // namespace

int ScanNode(ScanCursor& cursor, NodeRecord& node)
{
    return Scan(cursor, node, true);
}

int ScanNodeNameInPlace(ScanCursor& cursor, NodeRecord& node)
{
    return Scan(cursor, node, false);
}
