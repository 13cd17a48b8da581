#include "XmlDocument.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Byte classes, so that the long runs of a node are passed over without the full rule set.
enum : unsigned char {
    EndsName = 1,         // NUL, whitespace, "/", ">": the end of an element, end-tag or target name
    StopsInTag = 2,       // NUL, "<", ">", quotes: the bytes a node with a closing sequence looks at
    DelimitsToken = 4,    // NUL, whitespace and the one-byte tokens of ReadName
    EndsText = 8,         // NUL, "<", ">": where character data may end
};

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (unsigned char c : {'\0', ' ', '\t', '\n', '\r', '/', '>'})
            of[c] |= EndsName;
        for (unsigned char c : {'\0', '<', '>', '"', '\''})
            of[c] |= StopsInTag;
        for (unsigned char c : {'\0', ' ', '\t', '\n', '\r', '<', '>', '=', '\\', '/', '?', '!'})
            of[c] |= DelimitsToken;
        for (unsigned char c : {'\0', '<', '>'})
            of[c] |= EndsText;
    }
};
constexpr ByteClasses classes;

bool Is(unsigned char c, unsigned char cls)
{
    return classes.of[c] & cls;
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

}  // namespace

bool SkipSpaces(const char* text, int& offset)
{
    while (text[offset] && IsSpace(static_cast<unsigned char>(text[offset])))
        ++offset;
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
    while (!Is(static_cast<unsigned char>(text[p]), DelimitsToken))
        ++p;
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
    const char* own = text + nameStart;
    // The scanned name holds no NUL, so a shorter wanted name differs at its terminator.
    if (flags & DocumentFlags::IgnoreCase) {
        for (int i = 0; i < n; ++i)
            if (ToLower(own[i]) != ToLower(name[i]))
                return false;
    } else {
        for (int i = 0; i < n; ++i)
            if (own[i] != name[i])
                return false;
    }
    const char after = name[n > 0 ? n : 0];
    return after == '\0' || std::strchr(" =/[]", after) != nullptr;
}

namespace {

bool StartsElementName(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 'a';
}

constexpr int NotHandled = -100;

int Finish(ScanCursor& cursor, NodeRecord& node, int kind, int end)
{
    cursor.nextOffset = end + 1;
    node.length = end + 1 - node.start;
    node.type = kind;
    return kind;
}

// The commonest nodes, start tags, end tags, character data and whitespace, read directly.
// Anything unusual on the way (the text ending inside a tag) is left to the full rules.
int ScanCommon(ScanCursor& cursor, NodeRecord& node)
{
    const char* const text = cursor.text;
    const int start = node.start;
    int p = start;
    if (text[p] != '<') {
        while (IsSpace(static_cast<unsigned char>(text[p])))
            ++p;
        if (text[p] == '<' || !text[p])
            return Finish(cursor, node, XmlNodeType::Whitespace, p - 1);
        // The first byte of character data never ends it, even a ">".
        ++p;
        while (!Is(static_cast<unsigned char>(text[p]), EndsText))
            ++p;
        return Finish(cursor, node, XmlNodeType::Text, text[p] == '>' ? p : p - 1);
    }

    const unsigned char first = static_cast<unsigned char>(text[start + 1]);
    if (first == '/') {
        p = start + 2;
        while (!Is(static_cast<unsigned char>(text[p]), EndsName))
            ++p;
        const int nameEnd = p - 1;
        while (text[p] && text[p] != '>')
            ++p;
        if (!text[p])
            return NotHandled;
        cursor.nameStart = start + 2;
        cursor.nameEnd = nameEnd;
        return Finish(cursor, node, ScanResult::EndTag, p);
    }
    if (!StartsElementName(first))
        return NotHandled;

    p = start + 1;
    while (!Is(static_cast<unsigned char>(text[p]), EndsName))
        ++p;
    const int tagBody = p;
    bool inQuotes = false;
    bool inApostrophes = false;
    for (;; ++p) {
        const char b = text[p];
        if (!b)
            return NotHandled;
        if (b == '>' && !inQuotes && !inApostrophes)
            break;
        if (b == '"' && !inApostrophes)
            inQuotes = !inQuotes;
        else if (b == '\'' && !inQuotes)
            inApostrophes = !inApostrophes;
    }
    node.text.assign(text + start + 1, static_cast<std::size_t>(tagBody - start - 1));
    // Empty when "/" ends the tag and stands right behind the name, a blank or a quote.
    if (p - 1 >= tagBody && text[p - 1] == '/') {
        const unsigned char before = p - 2 >= tagBody ? static_cast<unsigned char>(text[p - 2]) : 0;
        if (!before || IsSpace(before) || before == '\'' || before == '"')
            node.flags |= NodeRecord::EmptyTag;
    }
    return Finish(cursor, node, XmlNodeType::Element, p);
}

// Every rule of the scanner, byte by byte.
int ScanFull(ScanCursor& cursor, NodeRecord& node)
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
        const unsigned char b = static_cast<unsigned char>(text[p]);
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
                while (!Is(static_cast<unsigned char>(text[p + 1]), EndsName))
                    ++p;
                continue;
            }
            if (kind == ScanResult::EndTag) {
                cursor.nameStart = pendingName;
                cursor.nameEnd = p - 1;
            } else {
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
                    if (kind == XmlNodeType::Element && p - 1 >= tagBody && text[p - 1] == '/') {
                        const unsigned char before = p - 2 >= tagBody ? static_cast<unsigned char>(text[p - 2]) : 0;
                        if (!before || IsSpace(before) || before == '\'' || before == '"')
                            node.flags |= NodeRecord::EmptyTag;
                    }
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
            // Inside quotes only the matching quote and "<" matter; elsewhere also ">".
            if (inQuotes || inApostrophes) {
                const char quote = inQuotes ? '"' : '\'';
                while (text[p + 1] && text[p + 1] != quote && text[p + 1] != '<')
                    ++p;
            } else {
                while (!Is(static_cast<unsigned char>(text[p + 1]), StopsInTag))
                    ++p;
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
                while (IsSpace(static_cast<unsigned char>(text[p + 1])))
                    ++p;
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
            if (StartsElementName(b)) {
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

}  // namespace

int ScanNode(ScanCursor& cursor, NodeRecord& node)
{
    node.start = cursor.nextOffset;
    node.flags = 0;
    if (!cursor.text[node.start]) {
        node.type = 0;
        node.length = 0;
        return ScanResult::EndOfText;
    }
    const int kind = ScanCommon(cursor, node);
    return kind != NotHandled ? kind : ScanFull(cursor, node);
}
