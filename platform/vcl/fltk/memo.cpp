#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <string>

namespace vcl::fltk {
namespace {

// The pane shows lines as the text breaks them: at LF, with the CR before it dropped.
std::string Shown(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown += text[i];
    return Display(shown);
}

// Holds the text so that it is made before the display and outlives it.
struct TextHolder {
    Fl_Text_Buffer text;
};

class MemoWidget : private TextHolder, public Fl_Text_Display {
public:
    explicit MemoWidget(TMemo& memo) : Fl_Text_Display(0, 0, 0, 0), memo_(memo) {
        end();
        buffer(&text);
        wrap_mode(WRAP_AT_BOUNDS, 0);
    }

    int handle(int event) override {
        return RouteMouseAround(memo_, event, [&] { return Fl_Text_Display::handle(event); });
    }

    Fl_Text_Buffer& Buffer() { return text; }

private:
    TMemo& memo_;
};

// The pane is for reading: what the program writes into it is shown, nothing is typed.
class MemoPeer : public ControlPeer {
public:
    MemoPeer(TMemo& memo, MemoWidget* widget) : ControlPeer(memo, widget), memo_(memo), display_(widget) {
        for (Change what : {Change::Text, Change::Selection, Change::Color, Change::Font, Change::Look}) Update(what);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Text:
            display_->Buffer().text(Shown(memo_.Text()).c_str());
            // The new text is drawn at once: where the caret was, not scrolled back to the top.
            FollowSelection();
            break;
        case Change::Selection:
            FollowSelection();
            break;
        case Change::Color:
            display_->color(ToFlColor(memo_.Color()));
            break;
        case Change::Font:
            display_->textfont(FontOf(memo_.Font()));
            display_->textsize(SizeOf(memo_.Font()));
            display_->textcolor(ToFlColor(memo_.Font().Color));
            break;
        case Change::Look:
            display_->box(memo_.Ctl3D() ? FL_DOWN_BOX : FL_BORDER_BOX);
            break;
        case Change::Focus:
            display_->take_focus();
            break;
        default:
            break;
        }
    }

private:
    // The caret follows the selection start and stays in view, as after an append.
    void FollowSelection() {
        const std::string before = Shown(memo_.Text().substr(0, static_cast<std::size_t>(memo_.SelStart())));
        display_->insert_position(static_cast<int>(before.size()));
        display_->show_insert_position();
    }

    TMemo& memo_;
    MemoWidget* display_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeMemoPeer(TMemo& memo) {
    return std::make_unique<MemoPeer>(memo, new MemoWidget(memo));
}

}  // namespace vcl::fltk
