// Feeds arbitrary bytes to the XML document and checks that its element index agrees with the
// text. No input may crash, hang or read outside the text.
#include "XmlDocument.h"
#include "fuzz_xml_edits.h"
#include "xml_edit_script.h"
#include "xml_invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Require(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::abort();
    }
}

void RequireSound(const XmlDocument& doc, const char* how)
{
    const std::string fault = StructureFault(doc);
    Require(fault.empty(), std::string(how) + ": " + fault);
}

bool SameRecord(const ElementRecord& a, const ElementRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The scanner over a buffer of exactly the text and its NUL, so that reading past it shows.
    std::unique_ptr<char[]> exact(new char[size + 1]);
    std::memcpy(exact.get(), data, size);
    exact[size] = '\0';
    const int scanned = static_cast<int>(std::strlen(exact.get()));
    ScanCursor cursor(exact.get(), 0);
    NodeRecord node;
    for (int kind; (kind = ScanNode(cursor, node)) != ScanResult::EndOfText;) {
        Require(node.length > 0 && node.start + node.length <= scanned, "node outside the text");
        Require(cursor.nextOffset == node.start + node.length, "cursor not behind the node");
    }

    for (int flags : {0, static_cast<int>(DocumentFlags::IgnoreCase)}) {
        XmlDocument doc;
        doc.documentFlags = flags;
        const bool wellFormed = doc.SetDocumentText(exact.get());
        RequireSound(doc, "text");
        Require(wellFormed == doc.resultText.empty(), "result and result text disagree: " + doc.resultText);

        // All the bytes, NULs included; then the same store parsed again must hold what a fresh
        // document holds. The result text is cleared as SetDocumentText does, or the parse would
        // join the earlier one.
        XmlDocument reused;
        reused.documentFlags = flags;
        reused.documentText = bytes.substr(size / 2) + bytes;
        reused.resultText.clear();
        reused.ParseDocument();
        RequireSound(reused, "first half and bytes");
        reused.documentText = bytes;
        reused.resultText.clear();
        reused.ParseDocument();
        RequireSound(reused, "bytes");

        XmlDocument fresh;
        fresh.documentFlags = flags;
        fresh.documentText = bytes;
        fresh.resultText.clear();
        fresh.ParseDocument();
        Require(reused.resultText == fresh.resultText && reused.nextFreeElement == fresh.nextFreeElement,
                "reparse differs from a fresh parse");
        for (int i = 0; i < fresh.nextFreeElement; ++i)
            Require(SameRecord(reused.elements.At(i), fresh.elements.At(i)),
                    "reparse differs in record " + std::to_string(i));
    }

    // The bytes behind the first NUL move in the document and edit it.
    if (static_cast<std::size_t>(scanned) < size) {
        XmlDocument doc;
        doc.SetDocumentText(exact.get());
        const std::string fault = RunEditScript(doc, data + scanned + 1, size - static_cast<std::size_t>(scanned) - 1);
        Require(fault.empty(), fault);
        FuzzXmlEdits(data, size);
    }
    return 0;
}
