// Parses one row with one parser for callgrind: xml_parse_once ROW XmlDocument|pugixml. The
// first parse warms the allocator as the benchmark's loop does; callgrind counts only the
// second, inside CountedParse (bench/xml-parse-instructions runs every row and side).
#include "parse_sides.h"

#include <cstdio>
#include <cstring>

namespace {

__attribute__((noinline)) bool CountedParse(bool (*parse)(const std::string&), const std::string& text)
{
    return parse(text);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "XmlDocument") != 0 && std::strcmp(argv[2], "pugixml") != 0)) {
        std::fprintf(stderr, "usage: %s ROW XmlDocument|pugixml\n", argv[0]);
        return 2;
    }
    const auto parse = std::strcmp(argv[2], "XmlDocument") == 0 ? ParseWithXmlDocument : ParseWithPugixml;
    for (const ParseRow& row : ParseRows()) {
        if (row.name != argv[1])
            continue;
        parse(row.text);
        return CountedParse(parse, row.text) ? 0 : 1;
    }
    std::fprintf(stderr, "no row %s\n", argv[1]);
    return 2;
}
