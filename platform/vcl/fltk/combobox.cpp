#include "cp1254.h"
#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

namespace vcl::fltk {
namespace {

// A menu label shows "&" and "@" only doubled.
std::string MenuLabel(const std::string& text) {
    std::string label;
    for (char c : Display(text)) {
        label += c;
        if (c == '&' || c == '@') label += c;
    }
    return label;
}

class ComboWidget : public Fl_Input_Choice {
public:
    explicit ComboWidget(TComboBox& combo) : Fl_Input_Choice(0, 0, 0, 0), combo_(combo) {
        end();
        input()->when(FL_WHEN_CHANGED);
        input()->callback(OnTyped, this);
        menubutton()->callback(OnChosen, this);
    }

    int handle(int event) override {
        return RouteMouseAround(combo_, event, [&] { return Fl_Input_Choice::handle(event); });
    }

private:
    static void OnTyped(Fl_Widget*, void* data) {
        auto* self = static_cast<ComboWidget*>(data);
        Input::TextTyped(self->combo_, Utf8ToCp1254(self->input()->value()));
    }

    static void OnChosen(Fl_Widget*, void* data) {
        auto* self = static_cast<ComboWidget*>(data);
        Input::ItemChosen(self->combo_, self->menubutton()->value());
    }

    TComboBox& combo_;
};

class ComboBoxPeer : public ControlPeer {
public:
    ComboBoxPeer(TComboBox& combo, ComboWidget* widget) : ControlPeer(combo, widget), combo_(combo), widget_(widget) {
        for (Change what : {Change::Items, Change::ItemIndex, Change::Text, Change::Color, Change::Font}) Update(what);
    }
    ~ComboBoxPeer() override { widget_->menubutton()->menu(nullptr); }

protected:
    void Update(Change what) override {
        Fl_Menu_Button& menu = *widget_->menubutton();
        switch (what) {
        case Change::Items:
            // An array of our own: the toolkit's add() would read "/" as a submenu and merge
            // items of the same title.
            labels_.clear();
            for (int i = 0; i < combo_.Items().Count(); ++i) labels_.push_back(MenuLabel(combo_.Items().Get(i)));
            items_.assign(labels_.size() + 1, Fl_Menu_Item{});
            for (std::size_t i = 0; i < labels_.size(); ++i) items_[i].text = labels_[i].c_str();
            menu.menu(items_.data());
            break;
        case Change::ItemIndex:
            if (combo_.ItemIndex() >= 0) menu.value(combo_.ItemIndex());
            break;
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
            menu.textfont(FontOf(combo_.Font()));
            menu.textsize(SizeOf(combo_.Font()));
            break;
        case Change::Focus:
            widget_->input()->take_focus();
            break;
        default:
            break;
        }
    }

private:
    TComboBox& combo_;
    ComboWidget* widget_;
    std::vector<std::string> labels_;
    std::vector<Fl_Menu_Item> items_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeComboBoxPeer(TComboBox& combo) {
    return std::make_unique<ComboBoxPeer>(combo, new ComboWidget(combo));
}

}  // namespace vcl::fltk
