// GetItemCount and every GetItemTitle of one index.ini, as the wizard lists a CD's items, through
// the plug-in's entry points. The file lies in the language folder beside this program, where the
// plug-in looks for it; each listing starts with a file the profile functions have not read yet.
#include "mainupdate.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// English/index.ini beside the program with this many items, removed with the object.
class IndexFile {
public:
    explicit IndexFile(int items) : m_path(fs::read_symlink("/proc/self/exe").parent_path() / "English" / "index.ini")
    {
        std::string text = "[index]\r\nItemCount=" + std::to_string(items) + "\r\n";
        for (int i = 1; i <= items; ++i)
            text += "Title" + std::to_string(i) + "=Configuration " + std::to_string(i) + "\r\nDir" +
                    std::to_string(i) + "=item" + std::to_string(i) + "\r\n";
        text += "[wireless_settings]\r\ndefault_ssid=HomeGateway\r\ndefault_channel=6\r\n";
        fs::create_directories(m_path.parent_path());
        std::ofstream(m_path, std::ios::binary) << text;
        m_bytes = text.size();
    }
    ~IndexFile() { fs::remove_all(m_path.parent_path()); }
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;

    std::size_t Bytes() const { return m_bytes; }

    // A new modification time: the next read must take the file anew, as after an edit.
    void Touch()
    {
        timespec now[2];
        clock_gettime(CLOCK_REALTIME, &now[0]);
        now[1] = now[0];
        now[1].tv_nsec = (now[1].tv_nsec + ++m_touches) % 1000000000;
        utimensat(AT_FDCWD, m_path.c_str(), now, 0);
    }

private:
    const fs::path m_path;
    std::size_t m_bytes = 0;
    long m_touches = 0;
};

void ListItems(benchmark::State& state)
{
    IndexFile index(static_cast<int>(state.range(0)));
    char title[256];
    for (auto _ : state) {
        state.PauseTiming();
        index.Touch();
        state.ResumeTiming();
        const int count = GetItemCount(0);
        for (int i = 0; i < count; ++i)
            GetItemTitle(0, i, title, sizeof title);
        benchmark::DoNotOptimize(title);
        if (count != state.range(0))
            state.SkipWithError("the listing found another count");
    }
    state.SetComplexityN(state.range(0));
    state.counters["file_bytes"] = static_cast<double>(index.Bytes());
    state.counters["items_per_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ListItems)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
