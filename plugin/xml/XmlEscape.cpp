// Plain text to markup and back. No character set is assumed; only numeric references are
// decoded into UTF-8 bytes.
#include "XmlDocument.h"

#include <cstring>

namespace {

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsReferenceStart(unsigned char c)
{
    // A name may begin with a letter, '#', '_', ':' or any byte from 0x80 up.
    return IsAsciiLetter(c) || c == '#' || c == '_' || c == ':' || c >= 0x80;
}

bool IsReferenceByte(unsigned char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' || c == '.' ||
           c >= 0x80;
}

// Length from the '&' through the ';' of a well-formed reference at text, else 0.
std::size_t ReferenceLength(const char* text)
{
    // Starts after the '&'.
    const auto* p = reinterpret_cast<const unsigned char*>(text) + 1;
    if (!IsReferenceStart(*p))
        return 0;
    ++p;
    while (IsReferenceByte(*p))
        ++p;
    if (*p != ';')
        return 0;
    // For "&amp;x", p stops on the ';' at offset 4, giving 5.
    return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text)) + 1;
}

int DigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // 99 is at least every base passed in, so it ends any digit loop.
    return 99;
}

// Reads a number from text[p] on, in the manner of strtol, but never beyond end. At most seven
// bytes stand before the ';' that bounds the caller's range, so the value cannot overflow.
int ReadNumber(const char* text, int p, int end, int base)
{
    // Bytes at or beyond end read as 0, which stops every loop there.
    auto at = [&](int i) { return i < end ? static_cast<unsigned char>(text[i]) : 0; };
    while (at(p) == ' ' || (at(p) >= '\t' && at(p) <= '\r'))
        ++p;
    bool negative = false;
    if (at(p) == '+' || at(p) == '-')
        negative = at(p++) == '-';
    // The "0x" prefix is skipped only when a hex digit follows it.
    if (base == 16 && at(p) == '0' && (at(p + 1) == 'x' || at(p + 1) == 'X') && DigitValue(at(p + 2)) < 16)
        p += 2;
    int value = 0;
    while (DigitValue(at(p)) < base)
        value = value * base + DigitValue(at(p++));
    return negative ? -value : value;
}

void AppendUtf8(std::string& out, int v)
{
    // For example, 233 falls in the two-byte range and becomes 0xC3 0xA9.
    if (v < 128) {
        out += static_cast<char>(v & 0xFF);
    } else if (v < 2048) {
        out += static_cast<char>(0xC0 | (v >> 6));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        // No four-byte form: only the low 16 bits of larger values are written.
        out += static_cast<char>(0xE0 | ((v >> 12) & 0x0F));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
}

struct NamedReference {
    const char* name;  // with its ';'
    int length;
    char character;
};

// Each name is compared with its ';' directly after the '&', in this order.
constexpr NamedReference namedReferences[] = {
    {"lt;", 3, '<'}, {"amp;", 4, '&'}, {"gt;", 3, '>'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
};

}  // namespace

std::string XmlDocument::EscapeMarkup(const char* text, int flags)
{
    const bool quotes = flags & XmlEditFlags::EscapeQuotes;
    const bool keepReferences = flags & XmlEditFlags::KeepReferences;
    const std::size_t n = std::strlen(text);
    std::string out;
    // The reserve gives about a tenth more room for the longer references.
    out.reserve(n + n / 10 + 7);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&': {
            // With KeepReferences, a well-formed reference such as "&amp;" is copied whole instead
            // of becoming "&amp;amp;"; an '&' without one is still escaped.
            const std::size_t reference = keepReferences ? ReferenceLength(text + i) : 0;
            if (reference) {
                out.append(text + i, reference);
                // This leaves i on the ';', and the loop's ++i steps past it.
                i += reference - 1;
            } else {
                out += "&amp;";
            }
            break;
        }
        case '\'':
            // Quotes are escaped only with EscapeQuotes.
            out += quotes ? "&apos;" : "'";
            break;
        case '"':
            out += quotes ? "&quot;" : "\"";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string XmlDocument::UnescapeMarkup(const char* text, int length)
{
    // A length of -1 means the text runs to its NUL.
    if (length == -1)
        length = static_cast<int>(std::strlen(text));
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    int pos = 0;
    while (pos < length) {
        if (text[pos] != '&') {
            out += text[pos++];
            continue;
        }
        if (pos + 1 < length && text[pos + 1] == '#') {
            int digits = pos + 2;
            int base = 10;
            // Only a lowercase 'x' selects base 16.
            if (digits < length && text[digits] == 'x') {
                base = 16;
                digits = pos + 3;
            }
            int semicolon = -1;
            // The ';' is looked for within 8 bytes of the digits, stopping at length or a NUL. In
            // "&#233;", the digits start at pos + 2 and the ';' is found at pos + 5.
            for (int i = digits; i < digits + 8 && i < length && text[i]; ++i) {
                if (text[i] == ';') {
                    semicolon = i;
                    break;
                }
            }
            if (semicolon >= 0) {
                const int value = ReadNumber(text, digits, semicolon, base);
                // A value of 0, from "&#0;" or from no digits at all, is not decoded and falls
                // through to copying the '&'.
                if (value != 0) {
                    AppendUtf8(out, value);
                    pos = semicolon + 1;
                    continue;
                }
            }
        } else {
            bool matched = false;
            for (const NamedReference& reference : namedReferences) {
                // The whole name, with its ';', must lie inside length.
                if (pos + 1 + reference.length <= length &&
                    std::memcmp(text + pos + 1, reference.name, static_cast<std::size_t>(reference.length)) == 0) {
                    out += reference.character;
                    pos += 1 + reference.length;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // An '&' that is not decoded is copied as it stands, and what follows it is read again as
        // plain text.
        out += '&';
        ++pos;
    }
    return out;
}

bool XmlDocument::MakeNodeMarkup(std::string& markup, int nodeType, const char* text)
{
    switch (nodeType) {
    case XmlNodeType::Element:
        // The text becomes the name of an empty tag without any escaping.
        markup = std::string("<") + text + "/>";
        return true;
    case XmlNodeType::Text:
    case XmlNodeType::Whitespace:
        // Text is escaped without flags, so quotes stay as they are and every '&' is escaped.
        markup = EscapeMarkup(text, 0);
        return true;
    case XmlNodeType::CDataSection:
        // Refused rather than split: a node is one section.
        if (std::strstr(text, "]]>"))
            return false;
        markup = std::string("<![CDATA[") + text + "]]>";
        return true;
    case XmlNodeType::ProcessingInstruction:
        markup = std::string("<?") + text + "?>";
        return true;
    case XmlNodeType::Comment:
        markup = std::string("<!--") + text + "-->";
        return true;
    case XmlNodeType::DocumentType:
        // Doctype markup is taken word for word.
        markup = text;
        return true;
    case XmlNodeType::UnmatchedEndTag:
        return false;
    // Unknown kinds succeed and leave markup as it was.
    default:
        return true;
    }
}

std::string XmlDocument::WrapCData(const char* text)
{
    std::string out = "<![CDATA[";
    const char* rest = text;
    // Each "]]>" is split between two sections, so "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>".
    while (const char* found = std::strstr(rest, "]]>")) {
        out.append(rest, static_cast<std::size_t>(found - rest));
        // Cut after the "]]": this section closes, the next one begins with the ">".
        out += "]]]]><![CDATA[>";
        rest = found + 3;
    }
    out += rest;
    out += "]]>";
    return out;
}
