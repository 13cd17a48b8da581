#include "focus.h"
#include "peers.h"
#include "taskbar.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <string>

namespace vcl::fltk {
namespace {

// The form's window, which takes the keyboard when it shows, as a program's window does when it
// starts.
class FormWindow : public KeyboardWindow<Fl_Double_Window> {
public:
    explicit FormWindow(TForm& form) : KeyboardWindow(form.Left(), form.Top(), form.Width(), form.Height()), form_(form) {
        end();
        resizable(nullptr);
        box(FL_FLAT_BOX);
        // A window without caption bits has neither caption nor frame.
        if ((form.WindowParams().Style & WS_CAPTION) != WS_CAPTION) border(0);
        force_position(1);
        callback(OnClose, this);
    }

    // Listed in the taskbar though it has no frame.
    void show() override {
        if (!shown()) MakeListedWindow(*this);
        KeyboardWindow::show();
    }

    int handle(int event) override {
        if (KeyboardWindow::handle(event)) return 1;
        return RouteMouse(form_, event) ? 1 : 0;
    }

private:
    // Escape does not close the wizard; a close request from the desktop ends it.
    static void OnClose(Fl_Widget*, void*) {
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        if (Application != nullptr) Application->Terminate();
    }

    TForm& form_;
};

class FormPeer : public GroupPeer {
public:
    FormPeer(TForm& form, FormWindow* window) : GroupPeer(form, window), form_(form), window_(window) {
        xclass_ = Application != nullptr ? Application->Title() : std::string();
        if (!xclass_.empty()) window_->xclass(xclass_.c_str());
        Update(Change::Caption);
        Update(Change::Color);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Caption:
            // Without a caption of its own the window goes by the program's title.
            window_->copy_label(Display(form_.Caption().empty() ? xclass_ : form_.Caption()).c_str());
            break;
        case Change::Color:
            window_->color(ToFlColor(form_.Color()));
            break;
        case Change::Visible:
            if (form_.Visible())
                if (TWinControl* active = form_.ActiveControl())
                    if (ControlPeer* peer = PeerOf(*active)) peer->Widget().take_focus();
            break;
        default:
            break;
        }
    }

private:
    TForm& form_;
    FormWindow* window_;
    std::string xclass_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeFormPeer(TForm& form) {
    return std::make_unique<FormPeer>(form, new FormWindow(form));
}

}  // namespace vcl::fltk
