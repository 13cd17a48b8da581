#include "cp1254.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vcl::fltk::BeginsWithIgnoringCase;
using vcl::fltk::Cp1254ToUtf8;
using vcl::fltk::Utf8ToCp1254;

struct Pair {
    const char* cp1254;
    const char* utf8;
};

// Texts that convert both ways unchanged.
const Pair kBoth[] = {
    {"Save config to device", "Save config to device"},
    {"", ""},
    {"\xDE"
     "ifre:",
     "\xC5\x9E"
     "ifre:"},  // Şifre:
    {"Kullan\xFD"
     "c?Ad?",
     "Kullan\xC4\xB1"
     "c?Ad?"},                                                                         // ı
    {"\xD0\xDD\xF0\xFE", "\xC4\x9E\xC4\xB0\xC4\x9F\xC5\x9F"},                          // Ğ İ ğ ş
    {"\xE7\xFC\xF6\xC7\xDC\xD6", "\xC3\xA7\xC3\xBC\xC3\xB6\xC3\x87\xC3\x9C\xC3\x96"},  // çüöÇÜÖ
    {"\x80\x85\x9F", "\xE2\x82\xAC\xE2\x80\xA6\xC5\xB8"},                              // € … Ÿ
    {"\x81\x8D\x9D", "\xC2\x81\xC2\x8D\xC2\x9D"},                                      // open bytes stay C1
    {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    {"a\r\nb", "a\r\nb"},
};

TEST(Cp1254, ConvertsBothWays) {
    for (const Pair& p : kBoth) {
        EXPECT_EQ(Cp1254ToUtf8(p.cp1254), p.utf8) << p.utf8;
        EXPECT_EQ(Utf8ToCp1254(p.utf8), p.cp1254) << p.utf8;
    }
}

TEST(Cp1254, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1254(Cp1254ToUtf8(all)), all);
}

TEST(Cp1254, TypedCharactersWithoutAByteBecomeQuestionMarks) {
    const Pair kTyped[] = {
        {"?", "\xC3\x90"},  // Ð: Latin-1 letter whose byte holds Ğ here
        {"?", "\xC3\xBD"},  // ý: likewise for ı
        {"a?b",
         "a\xE2\x82\xB9"
         "b"},                       // ₹
        {"?", "\xF0\x9F\x98\x80"},   // a four-byte character
        {"??", "\xC4\x80\xD0\x96"},  // Ā Ж
        {"x?", "x\xC3"},             // cut sequence
        {"?a",
         "\x9F"
         "a"},                    // stray continuation byte
        {"??", "\xC0\xAF"},       // overlong "/"
        {"???", "\xED\xA0\x80"},  // surrogate
    };
    for (const Pair& p : kTyped) EXPECT_EQ(Utf8ToCp1254(p.utf8), p.cp1254) << p.utf8;
}

// How an open list finds the item for what the field holds: the English and Turkish titles of
// the sample CD whichever way their letters are typed, and no letter taken for another.
TEST(Cp1254, BeginsWithIgnoringCase) {
    const struct {
        const char* text;
        const char* start;
        bool begins;
    } cases[] = {
        {"ADSL line with PPPoE login", "adsl LINE", true},
        {"ADSL PPPoE ba\xF0lant\xFDs\xFD", "adsl pppoe BA\xD0", true},  // bağlantısı, "BAĞ"
        {"Bridge", "", true},
        {"Bridge", "Bridges", false},
        {"Bonded", "br", false},
        {"\xDDnternet", "inter", true},   // İnternet
        {"Internet", "\xFDnter", true},   // ı typed for I
        {"\xFD\xFE\xFDk", "I\xDE", true},  // ışık, "IŞ"
        {"\xC7\xD6\xDC", "\xE7\xF6\xFC", true},  // ÇÖÜ, çöü
        {"\xDCr\xFCn", "ur", false},     // Ürün: Ü is no U
        {"\x8A\x8C\x9F", "\x9A\x9C\xFF", true},  // ŠŒŸ, šœÿ
        {"\xD7", "\xF7", false},         // × and ÷ are no letters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cp1254ToUtf8(c.text) + " / " + Cp1254ToUtf8(c.start));
        EXPECT_EQ(BeginsWithIgnoringCase(c.text, c.start), c.begins);
    }
}

}  // namespace
