/*
 * Reads one node at a time from the NUL-terminated text that a ScanCursor holds. ScanNode tries a
 * fast path first: the common start and end tags from XmlScanning.h, or a run of character data.
 * Anything those paths leave becomes NotHandled and goes to ScanFull. ScanFull reads comments and
 * processing instructions directly, then walks the rest byte by byte: a Prefix state decides the
 * kind after "<", and it then tracks quotes and a closing sequence. Each node found ends in
 * Finish, which sets the node's length and type and moves nextOffset just past it; end tags and
 * ReadName leave their name as the cursor's nameStart/nameEnd pair.
 */
#include "XmlScanning.h"

#include <cstdio>
#include <cstring>

using namespace scanning;

namespace {

// Out of the scanning loop: messages are rare.
__attribute__((noinline, cold)) void SetMessage(NodeRecord& node, const char* format, const char* word, int offset)
{
    // The longest word and an int offset fit in 64 bytes, and snprintf truncates rather than
    // overruns if they did not.
    char message[64];
    std::snprintf(message, sizeof message, format, word, offset);
    node.text = message;
}

// Where the scanner stands between "<" and the kind being decided.
enum class Prefix { Nothing, Less, LessBang, LessBangDash, LessBangBracket, Spaces, Decided };

// A DOCTYPE takes precedence over kind, since declarations inside its internal subset change kind
// while the node as a whole is still the DOCTYPE.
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
    // Covers Malformed, which also marks a kind not yet decided, e.g. text ending right after "<"
    // or "<!".
    default: return "tag";
    }
}

}  // namespace

bool SkipSpaces(const char* text, int& offset)
{
    // Returns false when only whitespace remains; offset then rests on the NUL.
    offset = SkipSpaceRun(text, offset);
    return text[offset] != '\0';
}

bool ScanCursor::ReadName()
{
    // Example: on "  a=b" from 0, nameStart is 2 and the scan stops at "=" (3), so the name is "a"
    // and nextOffset is 3. The next call meets "=" as its first byte and returns it as a one-byte
    // token.
    int p = nextOffset;
    SkipSpaces(text, p);
    nameStart = p;
    if (!text[p]) {
        // nameEnd one before nameStart is the empty name that NameText turns into an empty string.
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
    // Accepted when the wanted name equals the scanned one or continues past it with a blank, "=",
    // "/", "[" or "]": scanned "id" matches wanted "id=x" but not "idx".
    const int n = NameLength();
    // The scanned name holds no NUL, so a shorter wanted name differs at its terminator.
    if (!SameBytes(text + nameStart, name, n, flags & DocumentFlags::IgnoreCase))
        return false;
    const char after = name[n > 0 ? n : 0];
    return after == '\0' || std::strchr(" =/[]", after) != nullptr;
}

namespace {

// The first ">" from p behind the k - 1 bytes of a closing sequence before it, or NotHandled
// when the text ends first. The bytes before a ">" lie in the text, the opener's included.
int SkipToClosing(const char* text, int p, const char* closing, int k)
{
    // Each ">" is checked against the bytes before it, and on a mismatch the search resumes one
    // byte later. In "<!-- a > b -->" the first ">" follows "a " and is passed over, and the
    // second follows "--" and ends the comment.
    for (;; ++p) {
        p = SkipTo(text, p, EndsEndTag);
        if (!text[p])
            return NotHandled;
        if (std::memcmp(text + p - (k - 1), closing, k - 1) == 0)
            return p;
    }
}

// Comments and processing instructions read directly: they end at their closing sequence.
int ScanCommentOrInstruction(ScanCursor& cursor, NodeRecord& node, int start, bool copyName)
{
    const char* const text = cursor.text;
    if (text[start] != '<')
        return NotHandled;
    // Each test stops at a NUL, because a NUL matches none of the expected bytes, so nothing past
    // the text's end is read.
    if (text[start + 1] == '!' && text[start + 2] == '-' && text[start + 3] == '-') {
        const int end = SkipToClosing(text, start + 4, "--", 3);
        return end == NotHandled ? NotHandled : Finish(cursor, node, XmlNodeType::Comment, start, end);
    }
    if (text[start + 1] == '?') {
        // The closing search starts at the target's end, so "<?>" ends at offset start+2 as a
        // 3-byte instruction with an empty target.
        const int targetEnd = SkipTo(text, start + 2, EndsName);
        const int end = SkipToClosing(text, targetEnd, "?", 2);
        if (end == NotHandled)
            return NotHandled;
        if (copyName)
            node.text.assign(text + start + 2, static_cast<std::size_t>(targetEnd - start - 2));
        return Finish(cursor, node, XmlNodeType::ProcessingInstruction, start, end);
    }
    return NotHandled;
}

}  // namespace

// Every rule of the scanner, byte by byte.
int scanning::ScanFull(ScanCursor& cursor, NodeRecord& node, bool copyName)
{
    const char* const text = cursor.text;
    const int start = node.start;
    const int quick = ScanCommentOrInstruction(cursor, node, start, copyName);
    if (quick != NotHandled)
        return quick;

    // Prefix moves this from undecided to a real kind; a tag that fails is set back to Malformed
    // and read to its ">".
    int kind = ScanResult::Malformed;  // undecided
    const char* closing = nullptr;     // the closing sequence, when one is set
    int closingLength = 0;
    // Offset where a name being read began, or -1 when no name is pending; it is resolved on the
    // first byte that ends a name.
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

        // The rest of the name is skipped in one look-up run; -1 because the loop's ++p lands on
        // the ending byte.
        if (pendingName >= 0) {
            if (!Is(b, EndsName)) {
                p = SkipTo(text, p + 1, EndsName) - 1;
                continue;
            }
            // An end tag's name is kept in the cursor for MatchesElementName, so the caller can
            // compare it with the open element.
            if (kind == ScanResult::EndTag) {
                cursor.nameStart = pendingName;
                cursor.nameEnd = p - 1;
            } else if (copyName) {
                node.text.assign(text + pendingName, static_cast<std::size_t>(p - pendingName));
            }
            pendingName = -1;
            tagBody = p;
        }

        // Text also uses a closing of "<" length 1, so an unquoted ">" ends a text node
        // inclusively, just as ScanCharacterData does.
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
                // Inside a DOCTYPE a closed declaration only returns the loop to Prefix::Decided,
                // which waits for the next "<" or the DOCTYPE's own ">".
                if (!closingLength && !inDoctype)
                    break;
                continue;
            }
            // The "<" belongs to the next node, so end stops before it.
            if (b == '<' && (kind == XmlNodeType::Text || kind == ScanResult::Malformed)) {
                end = p - 1;
                break;
            }
            // Quotes count only in tags with attributes or declarations; comments, instructions
            // and CDATA sections ignore them.
            if (kind == XmlNodeType::Element || kind == XmlNodeType::DocumentType || kind == ScanResult::Malformed) {
                if (b == '"' && !inApostrophes)
                    inQuotes = !inQuotes;
                else if (b == '\'' && !inQuotes)
                    inApostrophes = !inApostrophes;
            }
            // Inside quotes only the matching quote, "<" and the end matter; elsewhere also ">".
            if (inQuotes || inApostrophes) {
                // The scan stops at "<" as well, so that a Text or Malformed node can end on it in
                // the next pass.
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
                // goto leaves the loop, which a break inside the switch would not.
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
            // An element's name starts at b itself, and an end tag's name starts on the byte after
            // "/"; both are resolved by the pending-name step on later bytes.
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
            // Only the "C" is checked; the section then runs to "]]>".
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
    return Finish(cursor, node, kind, start, end);
}

namespace {

// Character data and whitespace, from a byte that is neither "<" nor NUL.
int ScanCharacterData(ScanCursor& cursor, NodeRecord& node, int start)
{
    const char* const text = cursor.text;
    int p = SkipSpaceRun(text, start);
    if (text[p] == '<' || !text[p])
        return Finish(cursor, node, XmlNodeType::Whitespace, start, p - 1);
    // The first byte of character data never ends it, even a ">".
    p = SkipTo(text, p + 1, EndsText);
    // Example: on "ab>c<" from 0 the scan stops at ">" (2), giving "ab>" with length 3, and the
    // next node starts at "c".
    return Finish(cursor, node, XmlNodeType::Text, start, text[p] == '>' ? p : p - 1);
}

}  // namespace

int ScanNode(ScanCursor& cursor, NodeRecord& node)
{
    // Unlike ScanMarkup, this starts exactly at nextOffset and returns every text and whitespace
    // node, with names copied into node.text.
    const int start = cursor.nextOffset;
    node.start = start;
    node.flags = 0;
    const char first = cursor.text[start];
    if (!first) {
        node.type = 0;
        node.length = 0;
        return ScanResult::EndOfText;
    }
    const int kind = first == '<' ? ScanCommonTag(cursor, node, start, true) : ScanCharacterData(cursor, node, start);
    return kind != NotHandled ? kind : ScanFull(cursor, node, true);
}
