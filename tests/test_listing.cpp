// GetItemCount and GetItemTitle through the built library, called from a program that lies in a
// fixture CD folder: the language folder is looked up beside that program, not beside the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_output.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_ / "lib");
        fs::copy_file(PLUGIN_LIBRARY, root_ / "lib" / "Plugin.dll");
    }

    // Places the driver as <folder>/setup and returns it.
    fs::path PlaceProgram(const fs::path& folder)
    {
        fs::create_directories(folder);
        fs::copy_file(LISTING_DRIVER, folder / "setup");
        return folder / "setup";
    }
    static void WriteFile(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Runs the program from "/" so that the current directory plays no part.
    std::string Run(const fs::path& program, const std::string& commands)
    {
        const std::string command =
            "cd / && '" + program.string() + "' '" + (root_ / "lib" / "Plugin.dll").string() + "' " + commands;
        return CommandOutput(command);
    }

    ScratchDir scratch_;
    const fs::path& root_ = scratch_.path();
};

TEST_F(Listing, CountsAndTitlesFromTheProgramsLanguageFolder)
{
    const fs::path cd = root_ / "cd";
    const fs::path program = PlaceProgram(cd);
    WriteFile(cd / "English" / "index.ini",
              "[index]\r\nItemCount=3\r\nTitle1=Configuration\r\nTitle3=Third\r\nTitle4=Beyond\r\n"
              "Title6=" + std::string(2000, 'x') + "\r\n");
    fs::create_directories(cd / "Turkish");  // a language folder without index.ini

    struct Case {
        const char* command;
        std::string want;
    } cases[] = {
        {"count 0", "count=3"},
        {"count 1", "count=0"},
        {"count 2", "count=0"},
        {"count -1", "count=0"},
        {"title 0 0 1024", "title=[Configuration] result=1 spill=0"},
        {"title 0 1 1024", "title=[] result=1 spill=0"},
        {"title 0 2 1024", "title=[Third] result=1 spill=0"},
        {"title 0 3 1024", "title=[Beyond] result=1 spill=0"},
        {"title 0 5 1024", "title=[" + std::string(1023, 'x') + "] result=1 spill=0"},
        {"title 0 0 6", "title=[Confi] result=1 spill=0"},
        {"title 0 0 1", "title=[] result=1 spill=0"},
        {"title 0 0 0", "title=[] result=1 spill=0"},
        {"title 0 -1 1024", "title=[] result=1 spill=0"},
        {"title 0 2147483647 1024", "title=[] result=1 spill=0"},
        {"title 1 0 1024", "title=[] result=1 spill=0"},
        {"title 7 0 1024", "title=[] result=1 spill=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(program, c.command), c.want + "\n") << c.command;
}

TEST_F(Listing, LanguageFolderPathLimit)
{
    // The language folder path may take 249 bytes, so that "\index.ini" still fits 260.
    for (const std::size_t languageDirLength : {249u, 250u}) {
        fs::path folder = root_ / std::to_string(languageDirLength);
        const std::size_t folderLength = languageDirLength - std::string("/English").size();
        while (folder.string().size() < folderLength) {
            // Each component adds its name and a "/"; never leave a single byte to fill.
            const std::size_t missing = folderLength - folder.string().size();
            const std::size_t name = missing > 101 ? (missing == 102 ? 50 : 100) : missing - 1;
            folder /= std::string(name, 'd');
        }
        ASSERT_EQ((folder / "English").string().size(), languageDirLength);
        const fs::path program = PlaceProgram(folder);
        WriteFile(folder / "English" / "index.ini", "[index]\nItemCount=2\nTitle1=Fits\n");
        const bool fits = languageDirLength == 249;
        EXPECT_EQ(Run(program, "count 0 title 0 0 1024"),
                  fits ? "count=2\ntitle=[Fits] result=1 spill=0\n" : "count=0\ntitle=[] result=1 spill=0\n")
            << languageDirLength;
    }
}

}  // namespace
