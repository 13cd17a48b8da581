// What the parse benchmarks measure: the same bytes through XmlDocument and through pugixml,
// each call building a fresh document and dropping it again.
#pragma once

#include <string>
#include <vector>

struct ParseRow {
    std::string name;
    std::string text;
};

// The sample config.xml (when it is there), the generated 10 MB document and 100,000 nested elements.
std::vector<ParseRow> ParseRows();

bool ParseWithXmlDocument(const std::string& text);
bool ParseWithPugixml(const std::string& text);
