// The wizard's window on the headless backend, in a fixture CD folder that is the current
// directory, with a stand-in plug-in.
#pragma once

#include "MainMenu.h"
#include "jpeg_of_size.h"
#include "scratch_dir.h"

#include <vcl/headless.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

class WizardTest : public testing::Test {
protected:
    WizardTest() : previousFolder_(std::filesystem::current_path()) {
        std::filesystem::current_path(cd.path());
        cd.Write("English/index.ini", "[wireless_settings]\r\ndefault_ssid=HomeNet\r\ndefault_channel=6\r\n");
        cd.Write("English/pics/E_FACE.JPG", JpegOfSize(480, 240));
        cd.Write("Turkish/pics/T_FACE.JPG", JpegOfSize(470, 230));
        Form1 = nullptr;
        CurrentLanguage = 0;
        PluginModule = nullptr;
        app = std::make_unique<TApplication>(backend);
        Application = app.get();
    }
    ~WizardTest() override {
        app.reset();
        std::filesystem::current_path(previousFolder_);
    }

    // Loads a stand-in plug-in ("fixture_items.dll" or "fixture_countonly.dll") for the form.
    void UsePlugin(const char* name) {
        PluginModule = LoadLibraryA(name);
        ASSERT_NE(PluginModule, nullptr) << name;
    }
    void SetItems(int language, const std::vector<const char*>& titles) {
        auto set = reinterpret_cast<void (*)(int, int, const char* const*)>(GetProcAddress(PluginModule, "FixtureSetItems"));
        set(language, static_cast<int>(titles.size()), titles.data());
    }

    // The application creates the form and shows it, as its event loop does first.
    void Start() {
        app->CreateForm(Form1);
        Form1->Show();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const vcl::Box& box : backend.Boxes()) texts.push_back(box.text);
        return texts;
    }

    // Lets the event loop turn once: a pending quit request ends it.
    bool EndsAtNextTurn() {
        app->Run();
        return app->Terminated();
    }

    ScratchDir cd;
    vcl::HeadlessBackend backend;
    std::unique_ptr<TApplication> app;

private:
    std::filesystem::path previousFolder_;
};
