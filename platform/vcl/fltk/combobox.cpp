#include "cp1254.h"
#include "dropdown.h"
#include "focus.h"
#include "leftedge.h"
#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_Choice.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vcl::fltk {
namespace {

// The toolkit's field and arrow, with a drop-down list of our own in place of its menu.
class ComboWidget : public Fl_Input_Choice {
public:
    explicit ComboWidget(TComboBox& combo) : Fl_Input_Choice(0, 0, 0, 0), combo_(combo) {
        end();
        input()->when(FL_WHEN_CHANGED);
        input()->callback(OnTyped, this);
        // The arrow is no tab stop: its menu button has no menu of its own to open.
        menubutton()->clear_visible_focus();
        // After end() no group is current, so the list is a window of its own. The field's window
        // kept the display's keyboard while the list was open, unless another window or a grab
        // took it since, and the field the toolkit's focus: closing without a choice leaves both
        // where they are. (Given again the focus it has, the toolkit's field would keep its caret
        // drawn when the keyboard goes in the same turn.)
        list_ = std::make_unique<DropDownList>([this](int index) {
            if (index >= 0) Choose(index);
        });
    }

    int handle(int event) override {
        // A left press on the arrow opens the list, which then has the mouse until it closes.
        if (event == FL_PUSH && Fl::event_inside(menubutton())) {
            RouteMouse(combo_, event);
            if (Fl::event_button() == FL_LEFT_MOUSE) {
                input()->take_focus();
                OpenList();
            }
            return 1;
        }
        if (event == FL_MOUSEWHEEL && Fl::focus() == input() && Fl::event_inside(this)) {
            for (int notch = Fl::event_dy(); notch != 0; notch += notch > 0 ? -1 : 1) Step(notch > 0 ? 1 : -1);
            return 1;
        }
        return RouteMouseAround(combo_, event, [&] { return Fl_Input_Choice::handle(event); });
    }

    void draw() override {
        Fl_Input_Choice::draw();
        CoverCutCharacter(*input());
    }

    // F4, Alt+Down and Alt+Up open the list; Down and Up choose the next and the previous item.
    // Alt+F4 is the window's, not the list's.
    bool Key() {
        const bool alt = (Fl::event_state() & FL_ALT) != 0;
        switch (Fl::event_key()) {
        case FL_F + 4:
            if (alt) return false;
            OpenList();
            return true;
        case FL_Down:
        case FL_Up:
            if (alt)
                OpenList();
            else
                Step(Fl::event_key() == FL_Down ? 1 : -1);
            return true;
        default:
            return false;
        }
    }

private:
    // With no item chosen either way chooses the first; the ends do not wrap.
    void Step(int by) {
        const int count = combo_.Items().Count();
        if (count == 0) return;
        const int index = combo_.ItemIndex() < 0 ? 0 : std::clamp(combo_.ItemIndex() + by, 0, count - 1);
        if (index != combo_.ItemIndex())
            Choose(index);
        else
            SelectAll();
    }

    // As the user's choice of the item: the field shows it, its whole text selected.
    void Choose(int index) {
        Input::ItemChosen(combo_, index);
        GiveFocus(*input());
        SelectAll();
    }

    void SelectAll() { input()->position(input()->size(), 0); }
    // The field's whole text is selected, so that typing into the open list replaces it.
    void OpenList() {
        SelectAll();
        std::vector<std::string> items;
        for (int i = 0; i < combo_.Items().Count(); ++i) items.push_back(Display(combo_.Items().Get(i)));
        const TFont& font = combo_.Font();
        list_->Open(*this, std::move(items), combo_.ItemIndex(),
                    {FontOf(font), SizeOf(font), ToFlColor(font.Color), ToFlColor(combo_.Color()), combo_.ItemHeight()});
    }

    static void OnTyped(Fl_Widget*, void* data) {
        auto* self = static_cast<ComboWidget*>(data);
        Input::TextTyped(self->combo_, Utf8ToCp1254(self->input()->value()));
        // An open list marks the first item that begins with what the field now holds, and none
        // where no item does or the field is empty: Return then keeps what was typed.
        if (self->list_->shown()) {
            const std::string& text = self->combo_.Text();
            const TStrings& items = self->combo_.Items();
            int found = -1;
            for (int i = 0; !text.empty() && found < 0 && i < items.Count(); ++i)
                if (BeginsWithIgnoringCase(items.Get(i), text)) found = i;
            if (found >= 0)
                self->list_->Mark(found);
            else
                self->list_->Unmark();
        }
    }

    TComboBox& combo_;
    std::unique_ptr<DropDownList> list_;
};

class ComboBoxPeer : public ControlPeer {
public:
    ComboBoxPeer(TComboBox& combo, ComboWidget* widget) : ControlPeer(combo, widget), combo_(combo), widget_(widget) {
        for (Change what : {Change::Text, Change::Color, Change::Font}) Update(what);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Text: {
            const std::string text = Display(combo_.Text());
            if (text != widget_->input()->value()) widget_->input()->value(text.c_str());
            break;
        }
        case Change::Color:
            widget_->input()->color(ToFlColor(combo_.Color()));
            break;
        case Change::Font:
            widget_->textfont(FontOf(combo_.Font()));
            widget_->textsize(SizeOf(combo_.Font()));
            widget_->textcolor(ToFlColor(combo_.Font().Color));
            break;
        case Change::Focus:
            widget_->input()->take_focus();
            break;
        default:
            break;
        }
    }

    bool Key() override { return widget_->Key(); }

private:
    TComboBox& combo_;
    ComboWidget* widget_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeComboBoxPeer(TComboBox& combo) {
    return std::make_unique<ComboBoxPeer>(combo, new ComboWidget(combo));
}

}  // namespace vcl::fltk
