// A fresh folder under the temporary folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

class ScratchDir {
public:
    ScratchDir()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterized tests carry a "/" in their names.
        std::string base = test ? test->name() : "test";
        for (char& c : base)
            c = c == '/' ? '-' : c;
        std::string name =
            (std::filesystem::canonical(std::filesystem::temp_directory_path()) / (base + "-XXXXXX")).string();
        if (mkdtemp(name.data()) == nullptr)
            ADD_FAILURE() << "cannot make " << name;
        path_ = name;
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes the file, making its folders; the name uses "/". Returns the file's path.
    std::filesystem::path Write(const std::string& name, const std::string& content) const
    {
        std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
