// Parsing speed of XmlDocument beside pugixml on the same bytes, in bytes per second, with the
// ratio of the two printed at the end.
#include "XmlDocument.h"
#include "generated_config.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string ReadSample()
{
    std::ifstream in(SAMPLE_CONFIG, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ParseXmlDocument(benchmark::State& state, const std::string* text)
{
    XmlDocument doc;
    for (auto _ : state) {
        const bool wellFormed = doc.SetDocumentText(text->c_str());
        benchmark::DoNotOptimize(wellFormed);
        if (!wellFormed)
            state.SkipWithError(doc.resultText.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void ParsePugixml(benchmark::State& state, const std::string* text)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(text->data(), text->size());
        benchmark::DoNotOptimize(result.status);
        if (!result)
            state.SkipWithError(result.description());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

// Keeps each benchmark's rate so that the two parsers can be compared after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the mean stands for the benchmark.
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end() && (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean"))
                rates[run.run_name.str()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string generated = GeneratedConfig();
    const std::string sample = ReadSample();
    std::map<std::string, const std::string*> documents{{"generated", &generated}};
    if (sample.empty())
        std::fprintf(stderr, "no sample at %s; measuring the generated document only\n", SAMPLE_CONFIG);
    else
        documents["config.xml"] = &sample;

    for (const auto& [name, text] : documents) {
        benchmark::RegisterBenchmark((name + "/XmlDocument").c_str(), ParseXmlDocument, text);
        benchmark::RegisterBenchmark((name + "/pugixml").c_str(), ParsePugixml, text);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, text] : documents) {
        const double own = reporter.rates[name + "/XmlDocument"];
        const double pugi = reporter.rates[name + "/pugixml"];
        if (own > 0 && pugi > 0)
            std::printf("%s (%zu bytes): XmlDocument / pugixml = %.2f\n", name.c_str(), text->size(), own / pugi);
    }
    benchmark::Shutdown();
    return 0;
}
