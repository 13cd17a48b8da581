// The wizard's window with the stand-in save plug-in (fixture_save.dll): its calls are recorded
// and it answers with the scripted progress texts and result.
#pragma once

#include "fixtures/fixture_save.h"
#include "wizard_fixture.h"

class SaveTest : public WizardTest {
protected:
    void StartWithSavePlugin() {
        UsePlugin("fixture_save.dll");
        auto setup = reinterpret_cast<FixtureSaveSetupProc>(GetProcAddress(PluginModule, "FixtureSaveSetup"));
        ASSERT_NE(setup, nullptr);
        setup(&script, &calls);
        Start();
        backend.ClearBoxes();
    }

    // Types the two inputs and presses the save button.
    void Save(const std::string& username, const std::string& password) {
        backend.Type(*Form1->Ed_Username, username);
        backend.Type(*Form1->Ed_Password, password);
        backend.Click(*Form1->Pn_SaveConfig);
    }

    FixtureSaveScript script;
    std::vector<FixtureSaveCall> calls;
};
