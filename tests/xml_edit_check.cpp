/*
 * Compares a document's element records with those of a fresh parse of its text. It returns any
 * structural fault first. Otherwise it parses the same text with the same flags into a second
 * document and walks both trees side by side, using a stack of index pairs that starts at record
 * 0. It returns the first difference found, or the empty string.
 */
#include "xml_edit_check.h"

#include "xml_invariants.h"

#include <utility>
#include <vector>

std::string FreshParseFault(const XmlDocument& document)
{
    std::string fault = StructureFault(document);
    if (!fault.empty())
        return fault;
    XmlDocument fresh;
    fresh.documentFlags = document.documentFlags;
    fresh.SetDocumentText(document.documentText.c_str());

    // Only the level bits and the FirstChild and Unended flags are compared; other flag bits may
    // differ.
    constexpr int compared = ElementFlags::LevelMask | ElementFlags::FirstChild | ElementFlags::Unended;
    std::vector<std::pair<int, int>> pending{{0, 0}};
    while (!pending.empty()) {
        const auto [mine, theirs] = pending.back();
        pending.pop_back();
        const ElementRecord& x = document.elements.At(mine);
        const ElementRecord& y = fresh.elements.At(theirs);
        const std::string where = "record " + std::to_string(mine) + " at " + std::to_string(x.start) + ": ";
        if (x.start != y.start || x.length != y.length)
            return where + "extent " + std::to_string(x.start) + "+" + std::to_string(x.length) + ", parsed " +
                   std::to_string(y.start) + "+" + std::to_string(y.length);
        if (x.StartTagLength() != y.StartTagLength() || x.EndTagLength() != y.EndTagLength())
            return where + "tag lengths differ from the parse";
        if ((x.flags & compared) != (y.flags & compared))
            return where + "flags differ from the parse";
        int i = x.firstChild;
        int j = y.firstChild;
        // Pairs children in sibling order until either list ends; a leftover on one side is
        // reported below.
        for (; i && j; i = document.elements.At(i).nextSibling, j = fresh.elements.At(j).nextSibling)
            pending.emplace_back(i, j);
        if (i || j)
            return where + (i ? "a child the parse does not give" : "a child missing that the parse gives");
    }
    return std::string();
}
