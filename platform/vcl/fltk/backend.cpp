// The backend that shows the real window.
#include "cp1254.h"
#include "dropdown.h"
#include "focus.h"
#include "messagebox.h"
#include "peers.h"

#include "win32/tempfile_cleanup.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace vcl::fltk {
namespace {

// FLTK ends the program here, "X I/O error" among others, from deep inside a drawing when the
// display goes away: the save's files go first, whatever else the exit then runs.
[[noreturn]] __attribute__((format(printf, 1, 2))) void EndOnFatalError(const char* format, ...) {
    win32::SweepLiveTempFiles();
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::exit(1);
}

class FltkBackend : public Backend {
public:
    FltkBackend() {
        Fl::event_dispatch(Dispatch);
        Fl::add_system_handler(OnSystemEvent, nullptr);
        Fl::fatal = EndOnFatalError;
    }

    std::unique_ptr<Peer> Realize(TControl& control) override {
        Fl_Group::current(nullptr);
        if (auto* form = dynamic_cast<TForm*>(&control)) {
            fl_open_display();
            return MakeFormPeer(*form);
        }
        if (auto* panel = dynamic_cast<TPanel*>(&control)) return MakePanelPeer(*panel);
        if (auto* box = dynamic_cast<TGroupBox*>(&control)) return MakeGroupBoxPeer(*box);
        if (auto* image = dynamic_cast<TImage*>(&control)) return MakeImagePeer(*image);
        if (auto* label = dynamic_cast<TLabel*>(&control)) return MakeLabelPeer(*label);
        if (auto* edit = dynamic_cast<TEdit*>(&control)) return MakeEditPeer(*edit);
        if (auto* combo = dynamic_cast<TComboBox*>(&control)) return MakeComboBoxPeer(*combo);
        if (auto* check = dynamic_cast<TCheckBox*>(&control)) return MakeCheckBoxPeer(*check);
        if (auto* memo = dynamic_cast<TMemo*>(&control)) return MakeMemoPeer(*memo);
        throw Exception("No window for the control " + control.Name());
    }

    bool ProcessEvent() override {
        if (Fl::first_window() == nullptr) return false;
        Fl::wait();
        return Fl::first_window() != nullptr;
    }

    int ShowBox(const Box& box) override {
        vcl::fltk::ShowBox(Cp1254ToUtf8(box.caption), Cp1254ToUtf8(box.text), IconOfStyle(box.style), OwnerOf(box));
        return IDOK;
    }

    void ReleaseCapture() override { Fl::pushed(nullptr); }

    // As a press on a caption: the window keeps its offset to the pointer until the release.
    void BeginMove(TForm& form) override {
        if ((Fl::event_state() & FL_BUTTON1) == 0) return;
        move_ = Move{&form, Fl::event_x_root() - form.Left(), Fl::event_y_root() - form.Top()};
    }

    TRect DesktopRect() const override {
        int x, y, w, h;
        Fl::screen_work_area(x, y, w, h, 0);
        return {x, y, x + w, y + h};
    }

private:
    // The owner's window; a box without owner belongs to the window the program shows.
    static Fl_Window* OwnerOf(const Box& box) {
        const TWinControl* owner = box.owner != nullptr ? TWinControl::FromHandle(box.owner) : nullptr;
        if (const ControlPeer* peer = owner != nullptr ? PeerOf(*owner) : nullptr) return peer->Widget().top_window();
        return box.owner == nullptr ? Fl::first_window() : nullptr;
    }

    struct Move {
        TForm* form = nullptr;
        int grabX = 0, grabY = 0;
    };

    static int Dispatch(int event, Fl_Window* window) {
        if (move_.form != nullptr && (event == FL_DRAG || event == FL_MOVE || event == FL_RELEASE)) {
            TForm& form = *move_.form;
            const int left = Fl::event_x_root() - move_.grabX;
            const int top = Fl::event_y_root() - move_.grabY;
            if (event == FL_RELEASE || (Fl::event_state() & FL_BUTTON1) == 0) move_ = Move{};
            Input::FormMoved(form, left, top);
            return 1;
        }
        // The toolkit refuses a close request while a list has its grab, and keeps the list open
        // over the window or the grab that took the keyboard: the list goes first, choosing nothing.
        if (event == FL_CLOSE || LostKeyboard(event))
            if (auto* list = dynamic_cast<DropDownList*>(Fl::grab())) list->Dismiss();
        const int taken = TakeKey(event) ? 1 : Fl::handle_(event, window);
        ReportFocus();
        return taken;
    }

    // A press that the toolkit does not see closes the list as a press outside it does.
    static int OnSystemEvent(void* event, void*) {
        if (PressedElsewhere(event))
            if (auto* list = dynamic_cast<DropDownList*>(Fl::grab())) list->Dismiss();
        return 0;
    }

    static Move move_;
};

FltkBackend::Move FltkBackend::move_;

}  // namespace

}  // namespace vcl::fltk

vcl::Backend& vcl::DefaultBackend() {
    static fltk::FltkBackend backend;
    return backend;
}
