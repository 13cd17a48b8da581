/*
 * Drives a VCL-style framework through its headless backend and checks what applications, forms
 * and controls do. The FrameworkTest fixture builds the backend first and a TApplication on it,
 * and points the global Application at that application. MakeForm adds a shown form whose panel
 * logs its mouse and click events into log. Tests feed input through backend calls such as Click,
 * Press, Type and Toggle, then check the log, control state or the message boxes the backend
 * recorded. Picture tests write their files into a ScratchDir and load them by backslash-separated
 * paths under its folder.
 */
#include "jpeg_of_size.h"
#include "scratch_dir.h"

#include <vcl.h>
#include <vcl/headless.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

class FrameworkTest : public testing::Test {
protected:
    // Sets the global Application to this fixture's app before each test body runs.
    FrameworkTest() { Application = &app; }

    // A shown form with a panel (a button) and a label side by side.
    TForm* MakeForm() {
        // CreateForm fills form; the bounds and the panel are set before Show, so the form is
        // shown with them.
        app.CreateForm(form);
        form->SetBounds(0, 0, 200, 100);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 50, 20);
        // The three handlers append to log, which the mouse tests read in order; a test may
        // replace them after MakeForm returns.
        panel->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) { Log("down", b); };
        panel->OnClick = [this](TObject*) { log.push_back("click"); };
        panel->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) { Log("up", b); };
        form->Show();
        return form;
    }

    // Any button other than mbLeft is logged as " right".
    void Log(const char* what, TMouseButton button) {
        log.push_back(std::string(what) + (button == mbLeft ? " left" : " right"));
    }

    // Declared before app, so it is built first and destroyed last: app is constructed on it.
    vcl::HeadlessBackend backend;
    TApplication app{backend};
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    // Entries in the order the handlers ran, such as "down left", "click", "up left".
    std::vector<std::string> log;
};

TEST_F(FrameworkTest, ReleaseInsideClicksBeforeTheReleaseEvent) {
    MakeForm();
    backend.Click(*panel);
    // OnClick runs between OnMouseDown and OnMouseUp, not after the release event.
    EXPECT_THAT(log, ElementsAre("down left", "click", "up left"));
}

TEST_F(FrameworkTest, ReleaseOutsideOrWithTheRightButtonGivesNoClick) {
    MakeForm();
    // Press with no button given presses the left one, as the first expected entry shows.
    backend.Press(*panel);
    // A release away from the panel still reaches its OnMouseUp but gives no click; so does a
    // right-button press and release.
    backend.ReleaseOutside();
    backend.Press(*panel, mbRight);
    backend.Release(mbRight);
    EXPECT_THAT(log, ElementsAre("down left", "up left", "down right", "up right"));
}

TEST_F(FrameworkTest, ReleasedCaptureAndCaptionMoveDragTheForm) {
    MakeForm();
    // The replacing handler starts a form move in place of logging: after ReleaseCapture, the
    // caption message hands the drag to the form.
    panel->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        ReleaseCapture();
        SendMessageA(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    };
    int left = form->Left(), top = form->Top();
    // Pressed at (20, 15) and released at (50, 5) in form coordinates: the form moves by 50 - 20 =
    // 30 across and 5 - 15 = -10 down.
    backend.PressAt(*form, 20, 15);
    backend.ReleaseAt(*form, 50, 5);
    EXPECT_EQ(form->Left(), left + 30);
    EXPECT_EQ(form->Top(), top - 10);
    EXPECT_TRUE(log.empty());  // neither click nor release reached the panel
}

TEST_F(FrameworkTest, HitTestPutsWindowedControlsAboveGraphicOnesAndLaterSiblingsOnTop) {
    MakeForm();
    // Both images are graphic controls created after the windowed panel; above covers the left
    // half of below.
    auto* below = new TImage(form);
    below->SetParent(form);
    below->SetBounds(0, 0, 200, 100);
    auto* above = new TImage(form);
    above->SetParent(form);
    above->SetBounds(0, 0, 100, 100);
    EXPECT_EQ(vcl::HeadlessBackend::ControlAt(*form, 15, 15), panel);  // windowed, though created first
    // (80, 50) lies in both images and outside the panel; above, the later sibling, wins.
    EXPECT_EQ(vcl::HeadlessBackend::ControlAt(*form, 80, 50), above);
    EXPECT_EQ(vcl::HeadlessBackend::ControlAt(*form, 150, 50), below);
    above->Hide();
    // A hidden control is passed over in hit tests, and a point outside the form hits nothing.
    EXPECT_EQ(vcl::HeadlessBackend::ControlAt(*form, 80, 50), below);
    EXPECT_EQ(vcl::HeadlessBackend::ControlAt(*form, 300, 50), nullptr);
}

TEST_F(FrameworkTest, DispatchReportsWhatAHandlerThrowsAndGoesOn) {
    MakeForm();
    // The title at the time of the throw becomes the caption of the error box.
    app.SetTitle("setup");
    // An exception of the framework's own kind is shown with its message text.
    panel->OnClick = [](TObject*) { throw EFOpenError("Cannot open file \"x.jpg\""); };
    backend.Click(*panel);
    // A thrown value of any other type, here a string literal, is shown as the
    // ExternalExceptionNotice text.
    panel->OnClick = [](TObject*) { throw "bare text"; };
    backend.Click(*panel);
    ASSERT_EQ(backend.Boxes().size(), 2u);
    EXPECT_EQ(backend.Boxes()[0].text, "Cannot open file \"x.jpg\"");
    EXPECT_EQ(backend.Boxes()[0].caption, "setup");
    EXPECT_EQ(backend.Boxes()[0].style, MB_OK | MB_ICONERROR);
    EXPECT_EQ(backend.Boxes()[1].text, ExternalExceptionNotice);
    // The throwing click ended the release: its OnMouseUp did not run.
    EXPECT_THAT(log, ElementsAre("down left", "down left"));
}

TEST_F(FrameworkTest, QuitRequestTakesEffectWhenTheLoopNextTurns) {
    app.CreateForm(form);
    // Run shows the created form; its OnShow asks to quit yet runs to its end, and the queued task
    // never runs.
    form->OnShow = [this](TObject*) {
        app.Terminate();
        log.push_back("show ran on");
    };
    backend.Queue([this] { log.push_back("never"); });
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_THAT(log, ElementsAre("show ran on"));
}

TEST_F(FrameworkTest, ShowRealisesTheFormCentredBeforeOnShow) {
    app.CreateForm(form);
    form->SetBounds(0, 0, 400, 200);
    form->SetPosition(poDesktopCenter);
    form->SetBorderStyle(bsNone);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    bool realised = false;
    // Peer() is non-null once the backend has realised a control; both the form and its child must
    // be realised by the time OnShow runs.
    form->OnShow = [&](TObject*) { realised = form->Peer() != nullptr && edit->Peer() != nullptr; };
    app.Run();
    EXPECT_TRUE(realised);
    // Centred on the desktop: 312 = (1024 - 400) / 2 and 284 = (768 - 200) / 2, so these
    // expectations take the headless desktop to be 1024 by 768.
    EXPECT_EQ(form->Left(), 312);
    EXPECT_EQ(form->Top(), 284);
    // bsNone leaves neither the caption bit nor the sizing frame bit in the window style.
    EXPECT_EQ(form->WindowParams().Style & (WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_FALSE(app.Terminated());  // no quit request: the loop just ran out of events
}

TEST_F(FrameworkTest, DestroyingTheApplicationRunsOnDestroyBeforeTheForm) {
    // The second backend lives on the heap and is deleted only at the end, after the application
    // built on it has gone with its block.
    auto* other = new vcl::HeadlessBackend;
    std::vector<std::string> order;
    {
        TApplication local(*other);
        // Handlers reach the application through the global, so it points at local while local
        // lives and back at the fixture's app afterwards.
        Application = &local;
        TForm* f = nullptr;
        local.CreateForm(f);
        f->OnDestroy = [&](TObject*) {
            order.push_back("destroy");
            // The throw from OnDestroy, during the application's destruction, does not leave the
            // block: it is reported in a message box on other.
            throw "Can't Free";
        };
        f->OnShow = [&](TObject*) { order.push_back("show"); };
        f->Show();
    }
    Application = &app;
    EXPECT_THAT(order, ElementsAre("show", "destroy"));
    ASSERT_EQ(other->Boxes().size(), 1u);
    EXPECT_EQ(other->Boxes()[0].text, ExternalExceptionNotice);
    delete other;
}

// Records the order in which peers go, for a backend whose parent widgets own their children.
class PeerOrderBackend : public vcl::HeadlessBackend {
public:
    // Appends its name to the shared list when destroyed, which records the order in which peers
    // go.
    struct NamedPeer : vcl::Peer {
        NamedPeer(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
        ~NamedPeer() override { log.push_back(name); }
        void Changed(vcl::Change) override {}
        std::string name;
        // Refers to the backend's destroyed vector; in the test the backend is declared before the
        // application and so outlives every peer.
        std::vector<std::string>& log;
    };
    // Each peer takes its control's name at Realize time, so the test sets the names before Show
    // realises the controls.
    std::unique_ptr<vcl::Peer> Realize(TControl& control) override {
        return std::make_unique<NamedPeer>(control.Name(), destroyed);
    }
    std::vector<std::string> destroyed;
};

TEST(PeerOrderTest, ChildrenPeersGoBeforeTheirParentsWhateverTheCreationOrder) {
    PeerOrderBackend backend;
    {
        TApplication app(backend);
        Application = &app;
        TForm* form = nullptr;
        app.CreateForm(form);
        form->SetName("form");
        auto* label = new TLabel(form);  // created before its parent
        label->SetName("label");
        auto* panel = new TPanel(form);
        panel->SetName("panel");
        panel->SetParent(form);
        label->SetParent(panel);
        form->Show();
    }
    // label was created before panel yet goes first, because it is panel's child.
    EXPECT_THAT(backend.destroyed, ElementsAre("label", "panel", "form"));
}

TEST_F(FrameworkTest, CheckBoxClicksOnEveryChangeOfState) {
    MakeForm();
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    // Set before OnClick is attached, so it counts no click.
    box->SetChecked(true);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // Setting the state the box already has gives no click.
    box->SetChecked(true);
    EXPECT_EQ(clicks, 0);
    // Toggle flips the box from checked to unchecked with one click; the next SetChecked(true)
    // gives the second.
    backend.Toggle(*box);
    EXPECT_FALSE(box->Checked());
    box->SetChecked(true);
    EXPECT_EQ(clicks, 2);
}

TEST_F(FrameworkTest, ComboBoxChoosesByIndexOrByTypedText) {
    MakeForm();
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->Items().Add("One");
    combo->Items().Add("Two");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "Two");
    // Each out-of-range index is set after index 1 is chosen, so the check sees a selection
    // cleared and its text emptied.
    for (int outside : {2, -2, 100}) {
        combo->SetItemIndex(1);
        combo->SetItemIndex(outside);
        EXPECT_EQ(combo->ItemIndex(), -1) << outside;
        EXPECT_EQ(combo->Text(), "") << outside;
    }
    // Typed text matching an item in another letter case selects it: "one" chooses "One" at index
    // 0, while "On", only a prefix, selects nothing and stays as the text.
    backend.Type(*combo, "one");
    EXPECT_EQ(combo->ItemIndex(), 0);
    backend.Type(*combo, "On");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "On");
    // With two items, index 2 is out of range and Get throws.
    EXPECT_THROW(combo->Items().Get(2), EStringListError);
    combo->Items().Clear();
    EXPECT_EQ(combo->Items().Count(), 0);
    // Clearing the items also empties the shown text.
    EXPECT_EQ(combo->Text(), "");
}

// Tab goes through the tab stops in tab order, each container's own controls after it in their
// tab order; hidden, disabled and non-stop controls and whatever lies in a hidden or disabled
// container are passed over, and both ends wrap.
TEST_F(FrameworkTest, TabOrderVisitsTheFocusableTabStopsDescendingIntoContainers) {
    MakeForm();
    panel->SetTabOrder(5);  // a panel button: no tab stop
    // Sets name, parent and tab order in that order, and returns the control so a call can be
    // chained on it.
    auto place = [](TWinControl* control, TWinControl* parent, const char* name, int tabOrder) {
        control->SetName(name);
        control->SetParent(parent);
        control->SetTabOrder(tabOrder);
        return control;
    };
    // Forward from top: top(0), then settings(1), itself no stop, with first(0) and second(1)
    // inside; box(2) with only check passable; closed(3), disabled with its memo; memo(4); the
    // panel, order 5, is no tab stop.
    TWinControl* settings = place(new TPanel(form), form, "settings", 1);
    TWinControl* second = place(new TEdit(form), settings, "second", 1);
    TWinControl* first = place(new TComboBox(form), settings, "first", 0);
    TWinControl* top = place(new TEdit(form), form, "top", 0);
    TWinControl* box = place(new TGroupBox(form), form, "box", 2);
    place(new TEdit(form), box, "hidden", 0)->SetVisible(false);
    place(new TEdit(form), box, "disabled", 1)->SetEnabled(false);
    TWinControl* check = place(new TCheckBox(form), box, "check", 2);
    TWinControl* closed = place(new TPanel(form), form, "closed", 3);
    place(new TMemo(form), closed, "inside closed", 0);
    closed->SetEnabled(false);
    TWinControl* memo = place(new TMemo(form), form, "memo", 4);

    // Six steps, so both ends wrap once within a walk; a null result is recorded as "none".
    auto walk = [&](TWinControl* from, bool forward) {
        std::vector<std::string> names;
        for (TWinControl* c = from; names.size() < 6;) {
            c = form->FindNextControl(c, forward);
            names.push_back(c != nullptr ? c->Name() : "none");
        }
        return names;
    };
    EXPECT_THAT(walk(top, true), ElementsAre("first", "second", "check", "memo", "top", "first"));
    EXPECT_THAT(walk(top, false), ElementsAre("memo", "check", "second", "first", "top", "memo"));
    // From a control that is no tab stop, or from the form itself, the next one after it.
    EXPECT_EQ(form->FindNextControl(settings, true), first);
    EXPECT_EQ(form->FindNextControl(form, true), top);
    EXPECT_EQ(form->FindNextControl(check, false), second);
    // With all five tab stops disabled there is none to go to, and FindNextControl gives null.
    for (TWinControl* c : {top, first, second, check, memo}) c->SetEnabled(false);
    EXPECT_EQ(form->FindNextControl(top, true), nullptr);
}

TEST_F(FrameworkTest, EditMaxLengthLimitsTypingOnly) {
    MakeForm();
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetMaxLength(4);
    // SetText is not bound by MaxLength.
    edit->SetText("longer than four");
    EXPECT_EQ(edit->Text(), "longer than four");
    // Type replaces the whole text with what is typed, and MaxLength keeps its first four
    // characters.
    backend.Type(*edit, "typed");
    EXPECT_EQ(edit->Text(), "type");
}

TEST_F(FrameworkTest, MemoLinesAndAppendingAtTheEnd) {
    MakeForm();
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->Lines().Add("first");
    // Lines().Add ends the added line with "\r\n".
    EXPECT_EQ(memo->Text(), "first\r\n");
    memo->SetSelStart(static_cast<int>(memo->Text().size()));
    memo->SetSelText("no end");
    memo->SetSelStart(static_cast<int>(memo->Text().size()));
    // A lone "\n" in inserted text stays as given, not turned into "\r\n".
    memo->SetSelText(" goes on\n");
    EXPECT_EQ(memo->Text(), "first\r\nno end goes on\n");
    memo->SetSelStart(static_cast<int>(memo->Text().size()));
    memo->SetSelText("open");
    memo->Lines().Add("last");  // joined by a line end, and none after it
    EXPECT_EQ(memo->Text(), "first\r\nno end goes on\nopen\r\nlast");
    // The caret follows the added line, so the pane keeps it in view.
    EXPECT_EQ(memo->SelStart(), static_cast<int>(memo->Text().size()));
    // A lone "\n" and "\r\n" both end a line: "first", "no end goes on", "open" and "last" make
    // four.
    EXPECT_EQ(memo->Lines().Count(), 4);
    EXPECT_EQ(memo->Lines()[1], "no end goes on");
    memo->Lines().Clear();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_EQ(memo->Lines().Count(), 0);
}

TEST_F(FrameworkTest, PictureLoadsJpegFilesAndKeepsItsPictureOnErrors) {
    ScratchDir folder;
    // A JPEG declaring 120 by 60 pixels, next to a file that holds no picture.
    folder.Write("pics/A.JPG", JpegOfSize(120, 60));
    folder.Write("pics/bad.jpg", "not a picture");
    MakeForm();
    auto* image = new TImage(form);
    image->SetParent(form);
    // With AutoSize the image takes the size of each picture loaded into it.
    image->SetAutoSize(true);
    std::string base = folder.path().string();
    image->Picture().LoadFromFile(base + "\\pics\\A.JPG");
    EXPECT_EQ(image->Width(), 120);
    EXPECT_EQ(image->Height(), 60);
    try {
        image->Picture().LoadFromFile(base + "\\pics\\missing.jpg");
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        // The error message quotes the full path as it was given.
        EXPECT_THAT(e.Message(), testing::HasSubstr("\"" + base + "\\pics\\missing.jpg\""));
    }
    EXPECT_THROW(image->Picture().LoadFromFile(base + "\\pics\\bad.jpg"), EInvalidGraphic);
    // A .bmp name is refused as a bad picture even though no such file exists.
    EXPECT_THROW(image->Picture().LoadFromFile(base + "\\pics\\A.bmp"), EInvalidGraphic);
    // After the failed loads the picture is still the 120-pixel-wide one.
    EXPECT_EQ(image->Picture().Width(), 120);
}

// Whatever stands in a picture's place, the load ends at once and keeps the picture.
TEST_F(FrameworkTest, PictureFileMustBeARegularFileOfAtMost16MiB) {
    // 16 * 1024 * 1024 = 16777216 bytes, the largest size that still loads.
    constexpr std::size_t kLimit = 16 * 1024 * 1024;
    ScratchDir folder;
    folder.Write("pics/A.JPG", JpegOfSize(120, 60));
    folder.Write("pics/limit.jpg", JpegOfSize(30, 20));
    std::filesystem::resize_file(folder.path() / "pics/limit.jpg", kLimit);  // sparse: zeros after the picture
    folder.Write("pics/large.jpg", JpegOfSize(30, 20));
    std::filesystem::resize_file(folder.path() / "pics/large.jpg", kLimit + 1);
    // A named pipe: opening it for reading would wait for a writer, and the load is expected to
    // end at once instead.
    ASSERT_EQ(mkfifo((folder.path() / "pics/fifo.jpg").c_str(), 0600), 0);
    // /dev/zero, reached through a link, is a device that never ends.
    std::filesystem::create_symlink("/dev/zero", folder.path() / "pics/zero.jpg");
    MakeForm();
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetAutoSize(true);
    const std::string base = folder.path().string() + "\\pics\\";
    image->Picture().LoadFromFile(base + "A.JPG");
    for (const char* name : {"large.jpg", "fifo.jpg", "zero.jpg"}) {
        SCOPED_TRACE(name);
        try {
            image->Picture().LoadFromFile(base + name);
            ADD_FAILURE();
        } catch (const EFOpenError& e) {
            EXPECT_THAT(e.Message(), testing::HasSubstr("\"" + base + name + "\""));
        }
        EXPECT_EQ(image->Picture().Width(), 120);
    }
    // A file of exactly kLimit bytes loads, and the picture keeps every byte, trailing zeros
    // included.
    image->Picture().LoadFromFile(base + "limit.jpg");
    EXPECT_EQ(image->Picture().Width(), 30);
    EXPECT_EQ(image->Picture().Jpeg().size(), kLimit);
}

// The size a picture declares is checked before anything decodes it: more than 8192 pixels a side
// make the file one that cannot be read, as a missing one; a frame header cut short is a bad picture.
// The size is the one the decoder reads: it passes over bytes that are no marker (a stuffed FF 00
// among them), so a frame header behind them counts, not a later one it skips inside a segment.
TEST_F(FrameworkTest, PictureSizeIsBoundedBeforeItIsDecoded) {
    enum Outcome { Loads, FileError, BadPicture };
    // The 13 bytes at offset 8 of a generated file, spliced into the hand-built cases as a frame
    // header of the given size.
    const auto frame = [](int width, int height) { return JpegOfSize(width, height).substr(8, 13); };
    // FF D8, the JPEG start-of-image marker.
    const std::string start("\xFF\xD8", 2);
    // In stuffed.jpg the marker FF E1 carries length 0x000F, its own two length bytes plus the 13
    // frame bytes, so the 30-by-20 header lies wholly inside the skipped segment and the
    // 65000-square one before it decides; in extraneous.jpg the bytes 00 01 are no marker and are
    // passed over.
    const struct {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        {"8192x8192.jpg", JpegOfSize(8192, 8192), Loads},
        {"8193x1.jpg", JpegOfSize(8193, 1), FileError},
        {"1x8193.jpg", JpegOfSize(1, 8193), FileError},
        {"65000x65000.jpg", JpegOfSize(65000, 65000), FileError},
        {"cut.jpg", JpegOfSize(30, 20).substr(0, 16), BadPicture},
        {"stuffed.jpg",
         start + std::string("\xFF\x00\x00\x13", 4) + frame(65000, 65000) + std::string("\xFF\xE1\x00\x0F", 4) +
             frame(30, 20) + "\xFF\xD9",
         FileError},
        {"extraneous.jpg", start + std::string("\x00\x01", 2) + frame(65000, 65000) + "\xFF\xD9", FileError},
    };
    ScratchDir folder;
    folder.Write("A.JPG", JpegOfSize(120, 60));
    const std::string base = folder.path().string() + "\\";
    TPicture picture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        // Reloading the good picture first lets the width check show that a failed load kept the
        // previous picture.
        picture.LoadFromFile(base + "A.JPG");
        try {
            picture.LoadFromFile(base + c.name);
            EXPECT_EQ(c.outcome, Loads);
        } catch (const EFOpenError& e) {
            EXPECT_EQ(c.outcome, FileError);
            EXPECT_THAT(e.Message(), testing::HasSubstr("\"" + base + c.name + "\""));
        } catch (const EInvalidGraphic&) {
            EXPECT_EQ(c.outcome, BadPicture);
        }
        // Only the 8192-square picture replaces the 120-wide one.
        EXPECT_EQ(picture.Width(), c.outcome == Loads ? 8192 : 120);
    }
    // From memory, a picture beyond the bound is a bad picture.
    const std::string wide = JpegOfSize(8193, 1);
    // From memory there is no file to name, so the same bound raises EInvalidGraphic instead.
    EXPECT_THROW(picture.LoadFromJpeg(reinterpret_cast<const unsigned char*>(wide.data()), wide.size()),
                 EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 120);
}

// A picture whose loading finds no memory is a file that cannot be read, not an external exception.
TEST_F(FrameworkTest, PictureThatFindsNoMemoryRaisesTheFileError) {
    ScratchDir folder;
    folder.Write("A.JPG", JpegOfSize(120, 60));
    TPicture picture;
    // OnChange runs during the load, so its bad_alloc is thrown from inside LoadFromFile; it comes
    // out as EFOpenError naming the file.
    picture.OnChange = [] { throw std::bad_alloc(); };
    const std::string name = folder.path().string() + "\\A.JPG";
    try {
        picture.LoadFromFile(name);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_THAT(e.Message(), testing::HasSubstr("\"" + name + "\""));
    }
}

TEST_F(FrameworkTest, IniFileReadsAtMost2047Bytes) {
    ScratchDir folder;
    // A value of 3000 characters, past what is read.
    folder.Write("long.ini", "[S]\nkey=" + std::string(3000, 'v') + "\n");
    TIniFile ini((folder.path() / "long.ini").string());
    // 2047 characters come back and no more.
    EXPECT_EQ(ini.ReadString("S", "key", ""), std::string(2047, 'v'));
    // A key absent from the section gives the default.
    EXPECT_EQ(ini.ReadString("S", "none", "default"), "default");
}

TEST_F(FrameworkTest, MessageBoxesReachTheBackend) {
    MakeForm();
    // The headless box returns IDOK and records owner, caption, text and style.
    EXPECT_EQ(MessageBoxA(form->Handle(), "text", "caption", MB_OK | MB_ICONWARNING), IDOK);
    ShowMessage("simple");
    ASSERT_EQ(backend.Boxes().size(), 2u);
    EXPECT_EQ(backend.Boxes()[0].owner, form->Handle());
    EXPECT_EQ(backend.Boxes()[0].caption, "caption");
    EXPECT_EQ(backend.Boxes()[0].style, MB_OK | MB_ICONWARNING);
    // ShowMessage uses the application title as caption and plain MB_OK.
    EXPECT_EQ(backend.Boxes()[1].caption, app.Title());
    EXPECT_EQ(backend.Boxes()[1].style, MB_OK);
}

}  // namespace
