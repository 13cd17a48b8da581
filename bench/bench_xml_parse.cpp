// Parsing speed of XmlDocument beside pugixml: the same bytes, a fresh document per iteration on
// both sides, in bytes per second, with the ratio of the two printed per row at the end.
#include "parse_sides.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

void Parse(benchmark::State& state, bool (*parse)(const std::string&), const std::string* text)
{
    for (auto _ : state) {
        const bool wellFormed = parse(*text);
        benchmark::DoNotOptimize(wellFormed);
        if (!wellFormed)
            state.SkipWithError("not well formed");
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
    // Freed memory stays with the process, so that neither side pays the kernel for fresh pages
    // on every iteration; the large blocks are then reused as well.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::vector<ParseRow> rows = ParseRows();
    for (const ParseRow& row : rows) {
        benchmark::RegisterBenchmark((row.name + "/XmlDocument").c_str(), Parse, ParseWithXmlDocument, &row.text);
        benchmark::RegisterBenchmark((row.name + "/pugixml").c_str(), Parse, ParseWithPugixml, &row.text);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const ParseRow& row : rows) {
        const double own = reporter.rates[row.name + "/XmlDocument"];
        const double pugi = reporter.rates[row.name + "/pugixml"];
        if (own > 0 && pugi > 0)
            std::printf("%s (%zu bytes): XmlDocument / pugixml throughput = %.2f\n", row.name.c_str(), row.text.size(),
                        own / pugi);
    }
    benchmark::Shutdown();
    return 0;
}
