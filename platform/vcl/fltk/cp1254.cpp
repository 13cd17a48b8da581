#include "cp1254.h"

namespace vcl::fltk {
namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes the code page leaves open map to the
// C1 control of the same value, as the system's own conversion does, so every byte survives a
// round trip.
constexpr char32_t kHigh80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};

// From 0xA0 on the code page is Latin-1 except for the six Turkish letters.
struct Turkish {
    unsigned char byte;
    char32_t codePoint;
};
constexpr Turkish kTurkish[] = {
    {0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E}, {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F},
};

char32_t ToCodePoint(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xA0) return kHigh80[byte - 0x80];
    for (const Turkish& t : kTurkish) {
        if (t.byte == byte) return t.codePoint;
    }
    return byte;
}

char FromCodePoint(char32_t cp) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (ToCodePoint(static_cast<unsigned char>(byte)) == cp) return static_cast<char>(byte);
    }
    return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is broken.
size_t DecodeUtf8(const std::string& text, size_t i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// A letter's small form, the four I's taken as one.
unsigned char Folded(unsigned char byte) {
    if (byte == 'I' || byte == 0xDD || byte == 0xFD) return 'i';  // I İ ı
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
    if (byte == 0x8A || byte == 0x8C) return static_cast<unsigned char>(byte + 0x10);  // Š Œ
    if (byte == 0x9F) return 0xFF;                                                      // Ÿ
    // The capitals from À to Ş, but for the multiplication sign, lie 0x20 below their small forms.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 0x20);
    return byte;
}

}  // namespace

bool BeginsWithIgnoringCase(const std::string& text, const std::string& start) {
    if (start.size() > text.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (Folded(static_cast<unsigned char>(text[i])) != Folded(static_cast<unsigned char>(start[i]))) return false;
    return true;
}

std::string Cp1254ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1254(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t length = DecodeUtf8(text, i, cp);
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out += FromCodePoint(cp);
            i += length;
        }
    }
    return out;
}

}  // namespace vcl::fltk
