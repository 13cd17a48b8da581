/*
 * Supplies the rows shared by the parse benchmarks and the callgrind runner, and one function per
 * parser that builds a document from a row's bytes and reports whether it parsed. ParseRows offers
 * the sample file first, then the generated document, then the deep nesting.
 */
#include "parse_sides.h"

#include "XmlDocument.h"
#include "generated_config.h"

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string ReadSample()
{
    std::ifstream in(SAMPLE_CONFIG, std::ios::binary);
    // A file that cannot be opened yields an empty string, which ParseRows takes as no sample.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each level holds a byte of text before the next one.
std::string Nested(int depth)
{
    std::string text;
    // For depth 2 this builds <level>x<level>x</level></level>.
    for (int i = 0; i < depth; ++i)
        text += "<level>x";
    for (int i = 0; i < depth; ++i)
        text += "</level>";
    return text;
}

}  // namespace

std::vector<ParseRow> ParseRows()
{
    std::vector<ParseRow> rows;
    std::string sample = ReadSample();
    if (sample.empty())
        std::fprintf(stderr, "no sample at %s; leaving its row out\n", SAMPLE_CONFIG);
    else
        rows.push_back({"config.xml", std::move(sample)});
    rows.push_back({"generated", GeneratedConfig()});
    rows.push_back({"nested", Nested(100'000)});
    return rows;
}

// Both copy the text into the document they build, as SetDocumentText does.
bool ParseWithXmlDocument(const std::string& text)
{
    XmlDocument doc;
    return doc.SetDocumentText(text.c_str());
}

bool ParseWithPugixml(const std::string& text)
{
    pugi::xml_document doc;
    // The size is passed, so the text needs no terminator; the result converts to true when
    // parsing succeeded.
    return static_cast<bool>(doc.load_buffer(text.data(), text.size()));
}
