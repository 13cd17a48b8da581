// Reads what tests/argv_recorder wrote: one record per start, the arguments of that start.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using ArgvRecord = std::vector<std::string>;

// The records of <prefix>.<pid> files, once `count` of them have appeared (or after a generous
// wait, with whatever is there, so a test fails on the count instead of hanging).
inline std::vector<ArgvRecord> WaitForArgvRecords(const std::filesystem::path& prefix, std::size_t count) {
    namespace fs = std::filesystem;
    const std::string stem = prefix.filename().string() + ".";
    auto collect = [&] {
        std::vector<ArgvRecord> records;
        for (const auto& entry : fs::directory_iterator(prefix.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(stem, 0) != 0 || name.find(".part") != std::string::npos) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ArgvRecord record;
            for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
                record.push_back(bytes.substr(start, end - start));
            records.push_back(record);
        }
        return records;
    };
    for (int turn = 0; turn < 200; ++turn) {
        if (collect().size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return collect();
}
