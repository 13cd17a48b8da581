/*
 * Each setter stores its value and then calls Changed with the kind of change, so listeners learn
 * what changed. TComboBox and TMemo each own a Strings list bound to their owner. The combo box's
 * list keeps its own vector, and clearing it also resets the selection and text. The memo's list
 * stores nothing itself: every call derives the lines again from the memo's text. Text and
 * selection are kept consistent: a combo box's text follows its item index, and a memo's caret
 * stays within its text.
 */
#include "vcl/stdctrls.h"

#include "vcl/backend.h"

#include <algorithm>

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetParentColor(true);
}

void TLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    Changed(vcl::Change::Options);
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
}

void TEdit::SetText(const std::string& value) {
    // Setting the same text again reports no Text change.
    if (value == text_) return;
    text_ = value;
    Changed(vcl::Change::Text);
}

void TEdit::SetMaxLength(int value) {
    // A negative length is stored as 0; e.g. -5 gives 0.
    maxLength_ = std::max(value, 0);
    Changed(vcl::Change::Options);
}

void TEdit::SetPasswordChar(char value) {
    passwordChar_ = value;
    Changed(vcl::Change::Options);
}

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
}

void TComboBox::SetItemIndex(int value) {
    // Any index outside -1..Count()-1 counts as no selection; e.g. 3 with three items gives -1 and
    // empty text.
    if (value < -1 || value >= items_.Count()) value = -1;
    itemIndex_ = value;
    // The text follows the chosen item, which is why both ItemIndex and Text are reported.
    text_ = value >= 0 ? items_.Get(value) : std::string();
    Changed(vcl::Change::ItemIndex);
    Changed(vcl::Change::Text);
}

void TComboBox::SetText(const std::string& value) {
    text_ = value;
    Changed(vcl::Change::Text);
}

void TComboBox::SetItemHeight(int value) {
    itemHeight_ = value;
    Changed(vcl::Change::Options);
}

std::string TComboBox::Strings::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

int TComboBox::Strings::Add(const std::string& s) {
    items_.push_back(s);
    owner_.Changed(vcl::Change::Items);
    // The new item is always last, so its index is Count() - 1; the selection is untouched.
    return Count() - 1;
}

void TComboBox::Strings::Clear() {
    items_.clear();
    // Clearing also drops the selection and text, since an old index would point past the empty
    // list.
    owner_.itemIndex_ = -1;
    owner_.text_.clear();
    owner_.Changed(vcl::Change::Items);
    owner_.Changed(vcl::Change::ItemIndex);
    owner_.Changed(vcl::Change::Text);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentColor(true);
    SetTabStop(true);
}

void TCheckBox::SetChecked(bool value) {
    // Only a real change fires Click; setting the current state does nothing.
    if (value == checked_) return;
    checked_ = value;
    Changed(vcl::Change::Checked);
    Click();
}

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetTabStop(true);
}

void TMemo::SetText(const std::string& value) {
    text_ = value;
    // New text puts the caret at the start, so it never points past the shorter text.
    selStart_ = 0;
    Changed(vcl::Change::Text);
    Changed(vcl::Change::Selection);
}

void TMemo::SetReadOnly(bool value) {
    readOnly_ = value;
    Changed(vcl::Change::Options);
}

void TMemo::SetSelStart(int value) {
    // The caret is kept within 0..length; e.g. 50 on "abc" gives 3.
    selStart_ = std::clamp(value, 0, static_cast<int>(text_.size()));
    Changed(vcl::Change::Selection);
}

void TMemo::SetSelText(const std::string& value) {
    // Inserts at the caret and moves the caret behind the insert: "ab" with caret 1 plus "X" gives
    // "aXb", caret 2.
    text_.insert(static_cast<std::size_t>(selStart_), value);
    selStart_ += static_cast<int>(value.size());
    Changed(vcl::Change::Text);
    Changed(vcl::Change::Selection);
}

// Lines are split at LF, and a CR before the LF is dropped. A final line break adds no empty line:
// "a\r\nb\r\n" gives "a" and "b", and empty text gives none.
std::vector<std::string> TMemo::Strings::Split() const {
    std::vector<std::string> lines;
    const std::string& text = owner_.text_;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        // The end > start test keeps an empty line ("\n" right at start) from looking before the
        // line.
        std::size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, cut - start));
        start = end + 1;
    }
    return lines;
}

int TMemo::Strings::Count() const {
    // Each call splits the whole text again.
    return static_cast<int>(Split().size());
}

std::string TMemo::Strings::Get(int index) const {
    std::vector<std::string> lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) IndexError(index);
    return lines[static_cast<std::size_t>(index)];
}

int TMemo::Strings::Add(const std::string& s) {
    std::string& text = owner_.text_;
    // After empty text or a trailing break the line comes first; otherwise the break does: "a"
    // plus "b" gives "a\r\nb", "a\r\n" plus "b" gives "a\r\nb\r\n".
    if (text.empty() || text.back() == '\n')
        text += s + "\r\n";
    else
        text += "\r\n" + s;
    owner_.Changed(vcl::Change::Text);
    // The caret ends behind the added line, which brings it into view.
    owner_.SetSelStart(static_cast<int>(text.size()));
    return Count() - 1;
}

void TMemo::Strings::Clear() {
    // Goes through SetText, so the caret resets and both Text and Selection are reported.
    owner_.SetText(std::string());
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetParentColor(true);
}
