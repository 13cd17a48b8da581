// Parses one row once with one parser, so that callgrind can count the instructions of exactly
// one parse: xml_parse_once ROW XmlDocument|pugixml (bench/xml-parse-instructions runs them all).
#include "parse_sides.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "XmlDocument") != 0 && std::strcmp(argv[2], "pugixml") != 0)) {
        std::fprintf(stderr, "usage: %s ROW XmlDocument|pugixml\n", argv[0]);
        return 2;
    }
    for (const ParseRow& row : ParseRows()) {
        if (row.name != argv[1])
            continue;
        const bool xmlDocument = std::strcmp(argv[2], "XmlDocument") == 0;
        const bool parsed = xmlDocument ? ParseWithXmlDocument(row.text) : ParseWithPugixml(row.text);
        return parsed ? 0 : 1;
    }
    std::fprintf(stderr, "no row %s\n", argv[1]);
    return 2;
}
