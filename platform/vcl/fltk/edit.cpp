#include "cp1254.h"
#include "leftedge.h"
#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

namespace vcl::fltk {
namespace {

// The byte offset of the character after the first chars characters of a UTF-8 text.
std::size_t ByteOfChar(const std::string& text, int chars) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* p = begin;
    for (int i = 0; i < chars && p < end; ++i) p = fl_utf8fwd(p + 1, begin, end);
    return static_cast<std::size_t>(p - begin);
}

int CharCount(const std::string& text) {
    return fl_utf_nb_char(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// A field with a password character keeps the typed text to itself and gives the toolkit one
// mask character for each typed one: caret, selection, mouse and scrolling then work on what is
// drawn, and no typed character is ever drawn. Nothing is copied from it either, not even the
// mask. The toolkit only removes characters from the mask; what comes in (typing, paste) goes
// through Insert, which knows the text.
class EditWidget : public Fl_Input {
public:
    explicit EditWidget(TEdit& edit) : Fl_Input(0, 0, 0, 0), edit_(edit) {
        when(FL_WHEN_CHANGED);
        callback(OnChanged, this);
    }

    int handle(int event) override {
        return RouteMouseAround(edit_, event, [&] { return mask_.empty() ? Fl_Input::handle(event) : Masked(event); });
    }

    void draw() override {
        Fl_Input::draw();
        CoverCutCharacter(*this);
    }

    // The field's text in UTF-8.
    std::string Text() const { return mask_.empty() ? std::string(value()) : typed_; }

    // Typing lands here too: the caret stays unless the text really differs.
    void SetText(const std::string& text) {
        if (text == Text()) return;
        if (!mask_.empty()) typed_ = text;
        value(Shown(text).c_str());
    }

    // The mask character in UTF-8, or none.
    void SetMask(const std::string& mask) {
        if (mask == mask_) return;
        const std::string text = Text();
        mask_ = mask;
        typed_ = mask_.empty() ? std::string() : text;
        value(Shown(text).c_str());
    }

private:
    std::string Shown(const std::string& text) const {
        if (mask_.empty()) return text;
        std::string shown;
        for (int i = CharCount(text); i > 0; --i) shown += mask_;
        return shown;
    }

    // Characters of the typed text before a byte offset in the mask.
    int CharsBefore(int offset) const { return offset / static_cast<int>(mask_.size()); }

    int Masked(int event) {
        switch (event) {
        case FL_KEYBOARD: {
            // Undo and redo would bring back characters that the mask cannot name.
            if ((Fl::event_state() & FL_COMMAND) && (Fl::event_key() == 'z' || Fl::event_key() == 'Z')) return 1;
            // A copy or a cut would overwrite what the user had copied; the cut deletes nothing.
            if (CopiesOrCuts()) return 1;
            int del = 0;
            if (!readonly() && Fl::compose(del)) {
                Insert(Fl::event_text(), Fl::event_length(), position(), del ? position() - del : mark());
                return 1;
            }
            break;
        }
        case FL_PASTE: {
            if (readonly() || Fl::event_text() == nullptr) return 1;
            // As a plain field pastes: without the line end that came with the text.
            int length = Fl::event_length();
            while (length > 0 && std::isspace(static_cast<unsigned char>(Fl::event_text()[length - 1]))) --length;
            if (length > 0) Insert(Fl::event_text(), length, position(), mark());
            return 1;
        }
        case FL_RELEASE:
            // The toolkit offers a selection made by the mouse to other programs on the release;
            // the middle button's release pastes.
            if (Fl::event_button() != FL_MIDDLE_MOUSE) return 1;
            break;
        case FL_PUSH:
        case FL_DRAG: {
            // The mask is no text to drag away, also where a drag from another field left the
            // toolkit ready to start one at the next move.
            const int drag = Fl::dnd_text_ops();
            Fl::dnd_text_ops(0);
            const int taken = Fl_Input::handle(event);
            Fl::dnd_text_ops(drag);
            return taken;
        }
        default:
            break;
        }
        return Fl_Input::handle(event);
    }

    // Ctrl+C, Ctrl+Insert, Ctrl+X and Shift+Delete, with or without a selection.
    static bool CopiesOrCuts() {
        const int key = Fl::event_key();
        const int state = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
        if ((state & ~FL_SHIFT) == FL_CTRL) return key == 'c' || key == 'x' || key == FL_Insert;
        return state == FL_SHIFT && key == FL_Delete;
    }

    // Replaces the mask between two offsets by the mask of the text, and the typed text likewise.
    void Insert(const char* text, int length, int from, int to) {
        const int b = std::min(from, to), e = std::max(from, to);
        const std::string in(text, static_cast<std::size_t>(length));
        const std::string shown = Shown(in);
        inserting_ = true;
        const int changed = replace(b, e, shown.c_str(), static_cast<int>(shown.size()));
        inserting_ = false;
        if (!changed) return;
        // The field's maximum size may have cut what came in.
        const std::size_t start = ByteOfChar(typed_, CharsBefore(b));
        typed_.replace(start, ByteOfChar(typed_, CharsBefore(e)) - start, in, 0,
                       ByteOfChar(in, CharsBefore(position() - b)));
        Report();
    }

    static void OnChanged(Fl_Widget*, void* data) {
        auto* self = static_cast<EditWidget*>(data);
        if (self->inserting_) return;
        if (!self->mask_.empty()) {
            // A removal leaves the caret where the removed characters began.
            const int removed = CharCount(self->typed_) - self->CharsBefore(self->size());
            const int at = self->CharsBefore(self->position());
            if (removed > 0) {
                const std::size_t start = ByteOfChar(self->typed_, at);
                self->typed_.erase(start, ByteOfChar(self->typed_, at + removed) - start);
            }
        }
        self->Report();
    }

    void Report() { Input::TextTyped(edit_, Utf8ToCp1254(Text())); }

    TEdit& edit_;
    std::string mask_;
    std::string typed_;  // while masked
    bool inserting_ = false;
};

class EditPeer : public ControlPeer {
public:
    EditPeer(TEdit& edit, EditWidget* widget) : ControlPeer(edit, widget), edit_(edit), input_(widget) {
        for (Change what : {Change::Text, Change::Color, Change::Font, Change::Look, Change::Options}) Update(what);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Text:
            input_->SetText(Display(edit_.Text()));
            break;
        case Change::Color:
            input_->color(ToFlColor(edit_.Color()));
            break;
        case Change::Font:
            input_->textfont(FontOf(edit_.Font()));
            input_->textsize(SizeOf(edit_.Font()));
            input_->textcolor(ToFlColor(edit_.Font().Color));
            break;
        case Change::Look:
            input_->box(edit_.Ctl3D() ? FL_DOWN_BOX : FL_BORDER_BOX);
            break;
        case Change::Options:
            // Each Windows-1254 byte is one character of the field.
            input_->maximum_size(edit_.MaxLength() > 0 ? edit_.MaxLength() : INT_MAX);
            input_->SetMask(edit_.PasswordChar() != 0 ? Display(std::string(1, edit_.PasswordChar())) : std::string());
            break;
        case Change::Focus:
            input_->take_focus();
            break;
        default:
            break;
        }
    }

private:
    TEdit& edit_;
    EditWidget* input_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeEditPeer(TEdit& edit) {
    return std::make_unique<EditPeer>(edit, new EditWidget(edit));
}

}  // namespace vcl::fltk
