/*
 * Tests the wizard form's panels, which act as buttons, along with window dragging, the close
 * button and the window's shape. Each test loads fixture_items.dll through WizardTest's UsePlugin,
 * then calls Start. A left press lowers a panel's bevel and a left release raises it, while a
 * click fires only when the release lands inside the panel. Left presses on the background or on
 * the empty settings pane move the form by the drag distance.
 */
#include "wizard_fixture.h"

#include <dlfcn.h>

namespace {

// Only Pn_Close rests raised. The right button changes nothing. A left press lowers the bevel, and
// every left release, inside or outside, raises it and leaves it raised instead of returning it to
// its rest state.
TEST_F(WizardTest, PanelButtonsLowerOnPressAndStayRaisedAfterEveryRelease) {
    UsePlugin("fixture_items.dll");
    Start();
    struct ButtonCase {
        TPanel* panel;
        TBevelCut atRest;
    };
    for (ButtonCase c : {ButtonCase{Form1->Pn_SaveConfig, bvNone}, ButtonCase{Form1->Panel2, bvNone},
                         ButtonCase{Form1->Pn_ReadManual, bvNone}, ButtonCase{Form1->Pn_InstallUSBDriver, bvNone},
                         ButtonCase{Form1->Pn_WirelessOK, bvNone}, ButtonCase{Form1->Pn_Close, bvRaised}}) {
        TPanel& panel = *c.panel;
        SCOPED_TRACE(panel.Name());
        EXPECT_EQ(panel.BevelOuter(), c.atRest);
        vcl::Input::MouseDown(panel, mbRight, 0, 2, 2);
        vcl::Input::MouseUp(panel, mbRight, 0, 2, 2);
        EXPECT_EQ(panel.BevelOuter(), c.atRest);
        vcl::Input::MouseDown(panel, mbLeft, 0, 2, 2);
        EXPECT_EQ(panel.BevelOuter(), bvLowered);
        vcl::Input::MouseUp(panel, mbLeft, 0, 2, 2);
        EXPECT_EQ(panel.BevelOuter(), bvRaised);
        vcl::Input::MouseDown(panel, mbLeft, 0, 2, 2);
        // Width() + 3 puts the release three pixels past the right edge.
        vcl::Input::MouseUp(panel, mbLeft, 0, panel.Width() + 3, 2);  // outside: no click
        EXPECT_EQ(panel.BevelOuter(), bvRaised);
    }
    EXPECT_TRUE(EndsAtNextTurn());  // the two releases inside "X" clicked it
}

// The replaced handler reads the bevel from inside the click and finds it still lowered. The raise
// comes only after the handler returns.
TEST_F(WizardTest, ButtonStaysLoweredWhileItsClickRuns) {
    UsePlugin("fixture_items.dll");
    Start();
    TBevelCut duringClick = bvNone;
    Form1->Pn_SaveConfig->OnClick = [&](TObject*) { duringClick = Form1->Pn_SaveConfig->BevelOuter(); };
    backend.Click(*Form1->Pn_SaveConfig);
    EXPECT_EQ(duringClick, bvLowered);
    EXPECT_EQ(Form1->Pn_SaveConfig->BevelOuter(), bvRaised);
}

// Each press is dragged 30 pixels right and 20 down, and the form must move by exactly that or not
// at all. Left presses on the background, under the hotspot or on the empty settings pane drag.
// Right presses and presses on a label or an edit field do not.
TEST_F(WizardTest, LeftPressOnTheBackgroundOrTheEmptySettingsPaneDragsTheWindow) {
    UsePlugin("fixture_items.dll");
    Start();
    struct PressCase {
        const char* where;
        int x, y;
        TMouseButton button;
        bool moves;
    };
    const PressCase cases[] = {
        {"background", 60, 100, mbLeft, true},
        {"background, right button", 60, 100, mbRight, false},
        {"under the Turkish hotspot", 336, 230, mbLeft, true},
        {"empty settings pane", 369, 42, mbLeft, true},
        {"a label inside Panel1", 183, 124, mbLeft, false},
        {"the user name field", 190, 150, mbLeft, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.where);
        int left = Form1->Left(), top = Form1->Top();
        backend.PressAt(*Form1, c.x, c.y, c.button);
        backend.ReleaseAt(*Form1, c.x + 30, c.y + 20, c.button);
        EXPECT_EQ(Form1->Left(), c.moves ? left + 30 : left);
        EXPECT_EQ(Form1->Top(), c.moves ? top + 20 : top);
    }
    EXPECT_EQ(CurrentLanguage, 0);  // the hotspot got nothing

    // With the settings hidden and the message pane shown, a left press at (300, 100) no longer
    // drags.
    Form1->Pn_Settings->Hide();
    Form1->Memo_Info->Show();
    int left = Form1->Left();
    backend.PressAt(*Form1, 300, 100);
    backend.ReleaseAt(*Form1, 330, 100);
    EXPECT_EQ(Form1->Left(), left);  // the message pane drags nothing
}

// After the close click, the library stays loaded until app is reset. dlclose drops the reference
// that the RTLD_NOLOAD check added, so only the application's own reference remains. A null result
// afterwards shows that the reset unloaded it.
TEST_F(WizardTest, CloseButtonEndsTheWizardAndTheLibraryIsFreed) {
    UsePlugin("fixture_items.dll");
    Start();
    backend.Click(*Form1->Pn_Close);
    EXPECT_TRUE(EndsAtNextTurn());
    // The path is built from the test binary's own folder, read through /proc/self/exe.
    std::string library = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fixture_items.dll").string();
    void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    dlclose(loaded);
    app.reset();
    EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(WizardTest, WindowHasNeitherCaptionNorFrame) {
    UsePlugin("fixture_items.dll");
    Start();
    EXPECT_EQ(Form1->WindowParams().Style & (WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_EQ(Form1->ClientWidth(), 493);
    EXPECT_EQ(Form1->ClientHeight(), 249);
    // With integer division, (1024 - 493) / 2 = 265.
    EXPECT_EQ(Form1->Left(), (1024 - 493) / 2);
}

}  // namespace
