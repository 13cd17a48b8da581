// Standard controls: label, edit, combo box, check box, memo, group box.
#pragma once

#include "vcl/controls.h"

#include <string>
#include <vector>

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    // With AutoSize the backend may fit the label to its caption.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

private:
    bool autoSize_ = true;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    const std::string& Text() const { return text_; }
    // Any length; MaxLength limits only what the user types.
    void SetText(const std::string& value);
    int MaxLength() const { return maxLength_; }  // 0: no limit
    void SetMaxLength(int value);
    char PasswordChar() const { return passwordChar_; }  // 0: the text is shown
    void SetPasswordChar(char value);

private:
    std::string text_;
    int maxLength_ = 0;
    char passwordChar_ = 0;
};

// An editable drop-down list: an edit field with a list of items to choose from.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);

    TStrings& Items() { return items_; }
    const TStrings& Items() const { return items_; }
    // -1: nothing chosen. Choosing an item puts its text into the edit field; an index outside
    // the list chooses nothing and empties the field, as -1 does.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int value);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);

private:
    friend class vcl::Input;

    class Strings : public TStrings {
    public:
        explicit Strings(TComboBox& owner) : owner_(owner) {}
        int Count() const override { return static_cast<int>(items_.size()); }
        std::string Get(int index) const override;
        int Add(const std::string& s) override;
        void Clear() override;

    private:
        TComboBox& owner_;
        std::vector<std::string> items_;
    };

    Strings items_{*this};
    int itemIndex_ = -1;
    std::string text_;
    int itemHeight_ = 15;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return checked_; }
    // A change of the state runs OnClick, whether the user or the program made it.
    void SetChecked(bool value);

private:
    bool checked_ = false;
};

// A multi-line text. Lines end in CR LF or a bare LF; the text holds them as they came.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);

    TStrings& Lines() { return lines_; }
    const TStrings& Lines() const { return lines_; }
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);

    // The caret. Setting SelText inserts at the caret and leaves the caret behind the new text.
    int SelStart() const { return selStart_; }
    void SetSelStart(int value);
    void SetSelText(const std::string& value);

private:
    // Adding a line starts it on a line of its own and ends it in CR LF, unless the text had no
    // line end at its end: then the line is joined by CR LF and gets none.
    class Strings : public TStrings {
    public:
        explicit Strings(TMemo& owner) : owner_(owner) {}
        int Count() const override;
        std::string Get(int index) const override;
        int Add(const std::string& s) override;
        void Clear() override;

    private:
        std::vector<std::string> Split() const;
        TMemo& owner_;
    };

    Strings lines_{*this};
    std::string text_;
    bool readOnly_ = false;
    int selStart_ = 0;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
};
