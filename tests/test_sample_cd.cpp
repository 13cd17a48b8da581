// The sample CD: every item the index files list can be carried out, and the texts are complete
// and in the code page the wizard shows them in.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "win32/path.h"
#include "win32/profile.h"

namespace fs = std::filesystem;

namespace {

// Default that GetPrivateProfileStringA returns for an absent key, so a missing key can be told
// apart from one set to an empty value.
const char* const kMissing = "\x01missing";

// Reads one key of an INI file; returns kMissing when the section or key is absent.
std::string Value(const fs::path& ini, const char* section, const std::string& key)
{
    // Values longer than the buffer come back cut short, so a test may pass on a truncated text.
    char buffer[2048];
    // The profile call takes a Windows-form path, so the POSIX path is converted first.
    GetPrivateProfileStringA(section, key.c_str(), kMissing, buffer, sizeof buffer,
                             win32::ToWindowsPath(ini.string()).c_str());
    return buffer;
}

// Bytes from 0x80 up must be Turkish letters in Windows-1254 (a UTF-8 file would fail here).
bool IsWindows1254Turkish(const std::string& text)
{
    static const std::string letters = "\xC7\xE7\xD0\xF0\xDD\xFD\xD6\xF6\xDE\xFE\xDC\xFC";
    for (const char c : text) {
        // Cast to unsigned char because plain char may be signed, and a byte such as 0xC7 would
        // then fail the 0x80 test; plain ASCII always passes.
        if (static_cast<unsigned char>(c) >= 0x80 && letters.find(c) == std::string::npos)
            return false;
    }
    return true;
}

bool HasChildElements(const pugi::xml_node& node)
{
    // Only element children count: text and comment nodes under a value element leave it a leaf.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element)
            return true;
    }
    return false;
}

// The elements an element path reaches from the document's root element.
pugi::xpath_node_set Reach(const pugi::xml_document& document, const std::string& path)
{
    // The leading slash anchors the element path at the document, so "cfg/wan/user" selects from
    // the root element "cfg" down.
    return document.select_nodes(("/" + path).c_str());
}

// For each language folder, every item the index lists must name a title, a folder holding a
// loadable config.xml, and five update paths that each reach exactly one leaf element.
TEST(SampleCd, EveryItemCanBeCarriedOut)
{
    const fs::path cd = SAMPLE_CD;
    for (const char* language : {"English", "Turkish"}) {
        SCOPED_TRACE(language);
        const fs::path index = cd / language / "index.ini";
        const std::string count = Value(index, "index", "ItemCount");
        // At least two items; atoi yields 0 for a missing or non-numeric count, which fails here.
        ASSERT_GE(std::atoi(count.c_str()), 2);
        for (int n = 1; n <= std::atoi(count.c_str()); ++n) {
            // Item keys are the key name plus its 1-based number, e.g. "Title" + "1" gives Title1.
            const std::string item = std::to_string(n);
            EXPECT_NE(Value(index, "index", "Title" + item), kMissing);
            EXPECT_TRUE(IsWindows1254Turkish(Value(index, "index", "Title" + item)));
            pugi::xml_document document;
            const fs::path config = cd / language / Value(index, "index", "Dir" + item) / "config.xml";
            ASSERT_TRUE(document.load_file(config.c_str())) << config;
            for (const char* key : {"UsernamePath", "PasswordPath", "WirelessEnablePath", "WirelessSSIDPath",
                                    "WirelessChannelPath"}) {
                // The [UpdatePath] keys carry the same number suffix, e.g. UsernamePath2 for item
                // 2.
                const pugi::xpath_node_set reached = Reach(document, Value(index, "UpdatePath", key + item));
                ASSERT_EQ(reached.size(), 1u) << key << item;
                EXPECT_FALSE(HasChildElements(reached.first().node())) << key << item;
            }
        }
        EXPECT_EQ(Value(index, "Modem", "IpAddress"), "127.0.0.1");
        for (const char* key : {"Username", "Password", "LoginFailMessage", "RestartTimeOut"})
            EXPECT_NE(Value(index, "Modem", key), kMissing) << key;
        for (const char* key : {"PING_DEVICE", "PING_OK", "PING_FAILED", "DETECT_DEVICE", "DETECT_OK",
                                "DETECT_FAILED", "UPDATE_DEVICE", "UPDATE_OK", "UPDATE_FAILED", "REBOOT"}) {
            const std::string text = Value(index, "Message", key);
            EXPECT_NE(text, kMissing) << key;
            EXPECT_TRUE(IsWindows1254Turkish(text)) << key;
        }
        EXPECT_NE(Value(index, "wireless_settings", "default_ssid"), kMissing);
        // A missing or non-numeric channel becomes 0 through atoi and so fails the 1 to 13 range.
        const int channel = std::atoi(Value(index, "wireless_settings", "default_channel").c_str());
        EXPECT_TRUE(channel >= 1 && channel <= 13) << channel;
    }
}

// Texts of the CD's root INI files: every key must be in both the EN and TU sections, in the
// expected code page.
TEST(SampleCd, WizardTextsInBothLanguages)
{
    const fs::path cd = SAMPLE_CD;
    struct File {
        const char* name;
        std::vector<const char*> keys;
    } files[] = {
        {"language.ini", {"language", "Lb_Choose", "Lb_Username", "Lb_Password", "Btn_Read", "Btn_Install", "Btn_Save"}},
        {"msg.ini",
         {"Uname_size", "Pwd_size", "Bytes", "Uname_wrong", "Pwd_wrong", "Uname_hint", "Pwd_hint", "Error", "Note",
          "Comm_problem", "Wait_reboot", "Manual"}},
    };
    for (const File& file : files) {
        for (const char* key : file.keys) {
            for (const char* section : {"EN", "TU"}) {
                // Both files sit at the CD's root, not in a language folder.
                const std::string text = Value(cd / file.name, section, key);
                EXPECT_NE(text, kMissing) << file.name << " " << section << "/" << key;
                EXPECT_TRUE(IsWindows1254Turkish(text)) << file.name << " " << section << "/" << key;
            }
        }
    }
    EXPECT_EQ(Value(cd / "language.ini", "Other", "USB_InstBtn"), "NO");
    EXPECT_EQ(Value(cd / "language.ini", "TU", "Lb_Password"), "\xDE" "ifre:");
}

}  // namespace
