// Times whole saves against the simulated gateway; bench_save.sh runs it in a private network
// namespace. Started from a copy at the root of a CD folder, it saves the first item of the first
// language again and again and prints each save's time over its echo stage, from the echo check's
// first text to its result text: the pacing of the echo check fixes that stage, so the ratio shows
// what the rest of the save costs.
// Usage: bench_save <saves>
#include "mainupdate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Report {
    Clock::time_point at;
    std::string text;
};

std::vector<Report> g_reports;

void Record(int, const char* pszMessage)
{
    g_reports.push_back({Clock::now(), pszMessage});
}

// The text that ReportMessage sends for the key.
std::string MessageText(const char* pszKey, const char* pszIniPath)
{
    char szText[1024] = {};
    GetPrivateProfileStringA("Message", pszKey, "", szText, sizeof szText, pszIniPath);
    return std::string(szText) + "\r\n";
}

const Report* Find(const std::string& text)
{
    for (const Report& report : g_reports)
        if (report.text == text)
            return &report;
    return nullptr;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int nSaves = argc > 1 ? std::atoi(argv[1]) : 10;
    char szIniPath[MAX_PATH] = {};
    if (!GetIndexIniPath(0, szIniPath, sizeof szIniPath) || GetItemCount(0) < 1) {
        std::fprintf(stderr, "bench_save: no item beside %s\n", szIniPath);
        return 1;
    }
    const std::string echoFirst = MessageText("PING_DEVICE", szIniPath);
    const std::string echoResult = MessageText("PING_OK", szIniPath);
    for (int i = 1; i <= nSaves; ++i) {
        g_reports.clear();
        const Clock::time_point start = Clock::now();
        const enumPLUGIN_RESULT result =
            SaveConfigToDevice(0, 0, "bench.user", "bench password", 1, "BenchNet", "6", 0, Record);
        const double dSave = Milliseconds(Clock::now() - start);
        const Report* first = Find(echoFirst);
        const Report* last = Find(echoResult);
        if (result != PLUGIN_SUCCESS || first == nullptr || last == nullptr) {
            std::fprintf(stderr, "bench_save: save %d ended with result %d\n", i, result);
            return 1;
        }
        const double dEcho = Milliseconds(last->at - first->at);
        std::printf("save %d: %.1f ms, echo stage %.1f ms, save/echo %.3f\n", i, dSave, dEcho, dSave / dEcho);
        std::fflush(stdout);
    }
    return 0;
}
