// SetText on the 10 MB document at elements near its start, middle and end. An edit shifts every
// element behind the change and moves the text behind it, so its cost follows the place.
#include "XmlDocument.h"
#include "generated_config.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string& Document()
{
    static const std::string text = GeneratedConfig();
    return text;
}

int LastChild(const XmlDocument& doc, int parent)
{
    const int first = doc.elements.At(parent).firstChild;
    return first ? doc.elements.At(first).previousSibling : 0;
}

// The <nat> of the connection at the given per cent of the document, and the number of
// elements that follow it.
int Target(const XmlDocument& doc, int percent, int& followers)
{
    const int root = doc.elements.At(0).firstChild;
    int connections = 0;
    for (int c = doc.elements.At(root).firstChild; c; c = doc.elements.At(c).nextSibling)
        ++connections;
    const int wanted = (connections - 1) * percent / 100;
    int c = doc.elements.At(root).firstChild;
    for (int i = 0; i < wanted; ++i)
        c = doc.elements.At(c).nextSibling;
    const int nat = LastChild(doc, c);
    // Every connection holds the same number of elements.
    followers = (doc.nextFreeElement - 2) / connections * (connections - 1 - wanted);
    return nat;
}

void SetTextAtPlace(benchmark::State& state)
{
    XmlDocument doc;
    doc.SetDocumentText(Document().c_str());
    int followers = 0;
    const int nat = Target(doc, static_cast<int>(state.range(0)), followers);
    doc.SetPosition(doc.elements.At(nat).parent, nat, 0);
    // Two values of different lengths, so that every edit moves the text and the records by the
    // same 6 bytes. The edit before the loop grows the text's room once, so that no timed edit
    // copies the text into a new buffer; it goes through SetTextAt, so that SetText is called by
    // the timed edits alone (bench/xml-edit-instructions counts them).
    const char* const values[] = {"0", "enabled"};
    doc.SetTextAt(nat, values[1], 0);
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.SetText(values[k], 0));
        k ^= 1;
    }
    state.counters["elements_after"] = followers;
    state.counters["text_bytes"] = static_cast<double>(doc.documentText.size());
}

}  // namespace

BENCHMARK(SetTextAtPlace)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
