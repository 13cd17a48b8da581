// Every visible caption of the window fits its control with the sample CD's texts, in both
// languages, as the real window draws it (the FLTK backend's fonts, on a display of its own).
#include "peer.h"
#include "wizard_fixture.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace {

constexpr int kCheckBoxAndGap = 13 + 4;  // the box a check box draws before its caption

// The part of the control's width that its parents show.
int ShownWidth(const TControl& control) {
    if (control.Parent() == nullptr) return control.Width();
    return std::min(control.Width(), ShownWidth(*control.Parent()) - control.Left());
}

// The width the control's caption may take.
int Room(const TControl& control) {
    if (auto* panel = dynamic_cast<const TPanel*>(&control)) {
        const int frame = panel->BorderStyle() == bsSingle ? (panel->Ctl3D() ? 2 : 1) : 0;
        // A panel button takes a bevel at its first press, whatever it shows at rest.
        const int bevels = panel->BevelWidth() * (panel->BevelInner() == bvNone ? 1 : 2);
        return panel->Width() - 2 * (frame + bevels + panel->BorderWidth());
    }
    if (dynamic_cast<const TCheckBox*>(&control) != nullptr) return control.Width() - kCheckBoxAndGap;
    if (auto* label = dynamic_cast<const TLabel*>(&control)) {
        if (!label->AutoSize()) return label->Width();
        // A label that grows with its caption may reach the next control on its line, or the
        // edge of what its parent shows.
        const TWinControl& parent = *label->Parent();
        int right = ShownWidth(parent);
        for (int i = 0; i < parent.ControlCount(); ++i) {
            const TControl& other = *parent.Controls(i);
            if (&other == label || !other.Visible() || other.Left() <= label->Left()) continue;
            if (other.Top() < label->Top() + label->Height() && label->Top() < other.Top() + other.Height())
                right = std::min(right, other.Left());
        }
        return right - label->Left();
    }
    ADD_FAILURE() << control.Name() << ": a caption on a control of unknown room";
    return 0;
}

void ExpectCaptionsFit(const TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl& control = *parent.Controls(i);
        if (!control.Visible()) continue;
        if (!control.Caption().empty()) {
            vcl::fltk::UseFont(control.Font());
            const std::string text = vcl::fltk::Display(control.Caption());
            const int width = static_cast<int>(fl_width(text.c_str()) + 0.5);
            EXPECT_LE(width, Room(control)) << control.Name() << ": \"" << text << "\"";
        }
        if (auto* children = dynamic_cast<const TWinControl*>(&control)) ExpectCaptionsFit(*children);
    }
}

TEST_F(WizardTest, TheSampleCdsCaptionsFitTheirControls) {
    fl_open_display();
    std::filesystem::copy_file(std::filesystem::path(SAMPLE_CD) / "language.ini", cd.path() / "language.ini");
    UsePlugin("fixture_items.dll");
    Start();
    {
        SCOPED_TRACE("English");
        ExpectCaptionsFit(*Form1);
    }
    Form1->Image_TuClick(Form1);
    {
        SCOPED_TRACE("Turkish");
        ExpectCaptionsFit(*Form1);
    }
}

// The check fails where a caption does not fit: the built-in English save caption on its button.
TEST_F(WizardTest, ACaptionWiderThanItsButtonIsFound) {
    fl_open_display();
    UsePlugin("fixture_items.dll");
    Start();
    ASSERT_EQ(Form1->Pn_SaveConfig->Caption(), "Save config to device");
    vcl::fltk::UseFont(Form1->Pn_SaveConfig->Font());
    EXPECT_GT(fl_width("Save config to device"), Room(*Form1->Pn_SaveConfig));
}

}  // namespace
