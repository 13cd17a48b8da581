/*
 * Implements the control tree: parent links, setters that pass a change to the backend peer,
 * colour and font taken from the parent, tab navigation, focus and handles. Until a form is
 * realised no peer exists, so the setters only store values. Windowed controls are kept in a
 * registry so that a handle, which is the object's address, can be checked before use. Destruction
 * first drops the child peers, deepest first, then unlinks the parent and the children.
 */
#include "vcl/controls.h"

#include "vcl/backend.h"
#include "vcl/forms.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Live windowed controls, so that a handle from the user-interface services can be checked.
std::unordered_set<TWinControl*>& LiveWindows() {
    // A function-local static, so it is built on first use whatever the order of static
    // initialisation.
    static std::unordered_set<TWinControl*> windows;
    return windows;
}

}  // namespace

// A parent's peer may own its children's peers: they go first, deepest first.
void TWinControl::DropChildPeers() {
    for (TControl* child : controls_) {
        // Recursing first means a grandchild's peer is reset before its parent's peer.
        if (auto* window = dynamic_cast<TWinControl*>(child)) window->DropChildPeers();
        child->peer_.reset();
    }
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    // A control destroyed while it holds the mouse capture must not stay the captured target.
    vcl::Input::Forget(*this);
    // Leaves the parent's list, so the parent never walks a dangling child.
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
    // Also covers null to null, so an orphan's destructor does nothing here.
    if (parent == parent_) return;
    if (parent_ != nullptr) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) parent_->controls_.push_back(this);
}

TForm* TControl::ParentForm() {
    TControl* control = this;
    while (control != nullptr) {
        if (auto* form = dynamic_cast<TForm*>(control)) return form;
        control = control->parent_;
    }
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // An unchanged rectangle sends nothing to the peer.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed(vcl::Change::Bounds);
}

void TControl::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    Changed(vcl::Change::Visible);
}

void TControl::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Changed(vcl::Change::Enabled);
}

void TControl::SetCaption(const std::string& value) {
    if (value == caption_) return;
    caption_ = value;
    Changed(vcl::Change::Caption);
}

// Unlike the caption, the hint and ShowHint notify even when the value is unchanged.
void TControl::SetHint(const std::string& value) {
    hint_ = value;
    Changed(vcl::Change::Hint);
}

void TControl::SetShowHint(bool value) {
    showHint_ = value;
    Changed(vcl::Change::Hint);
}

TColor TControl::Color() const {
    // With ParentColor the value comes from the nearest ancestor that has its own colour; a label
    // on a panel on a form, both inheriting, shows the form's colour.
    return parentColor_ && parent_ != nullptr ? parent_->Color() : color_;
}

void TControl::SetColor(TColor value) {
    color_ = value;
    // Setting a colour explicitly stops inheriting it.
    parentColor_ = false;
    Changed(vcl::Change::Color);
}

void TControl::SetParentColor(bool value) {
    parentColor_ = value;
    Changed(vcl::Change::Color);
}

const TFont& TControl::Font() const {
    return parentFont_ && parent_ != nullptr ? parent_->Font() : font_;
}

void TControl::SetFont(const TFont& value) {
    font_ = value;
    parentFont_ = false;
    Changed(vcl::Change::Font);
}

void TControl::Changed(vcl::Change what) {
    // Before realisation there is no peer to update; the setter has already stored the value.
    if (peer_ == nullptr) return;
    peer_->Changed(what);
    // Children that take the parent's colour or font change with it.
    auto* window = dynamic_cast<TWinControl*>(this);
    if (window == nullptr || (what != vcl::Change::Color && what != vcl::Change::Font)) return;
    // Recurses, so a grandchild that inherits through an inheriting child is updated too; a child
    // with its own colour or font ends the walk for its subtree.
    for (TControl* child : window->controls_)
        if ((what == vcl::Change::Color && child->parentColor_) || (what == vcl::Change::Font && child->parentFont_))
            child->Changed(what);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    // Registered so that FromHandle can tell a live control from a stale handle.
    LiveWindows().insert(this);
}

TWinControl::~TWinControl() {
    DropChildPeers();
    LiveWindows().erase(this);
    // The form keeps no active-control pointer to a destroyed control.
    if (TForm* form = ParentForm(); form != nullptr && form->activeControl_ == this) form->activeControl_ = nullptr;
    // Parent and owner are separate links: the children are not deleted here, only detached.
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
}

void TWinControl::SetTabOrder(int value) {
    tabOrder_ = value;
    Changed(vcl::Change::Options);
}

bool TWinControl::CanFocus() const {
    const TControl* c = this;
    // Every control below the root must be visible and enabled, and the root must then be a
    // visible, enabled form.
    for (; c->Parent() != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return dynamic_cast<const TForm*>(c) != nullptr && c->Visible() && c->Enabled();
}

namespace {

// The windowed controls below a parent, in the order Tab visits them.
void AddInTabOrder(const TWinControl& parent, std::vector<TWinControl*>& list) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(parent.Controls(i))) children.push_back(child);
    // The stable sort keeps equal tab orders in the order the controls were parented; two controls
    // both at 0 keep their insertion order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* child : children) {
        list.push_back(child);
        // Depth first: a container's children come right after it, before its next sibling.
        AddInTabOrder(*child, list);
    }
}

}  // namespace

TWinControl* TWinControl::FindNextControl(const TWinControl* current, bool goForward) const {
    std::vector<TWinControl*> list;
    AddInTabOrder(*this, list);
    if (!goForward) std::reverse(list.begin(), list.end());
    // From the control after the current one round to the current one itself.
    const auto at = std::find(list.begin(), list.end(), current);
    // If current is not found, the search starts at the first entry; with four entries and current
    // at index 3, start is 4 and the search visits 0, 1, 2, then 3.
    const std::size_t start = at == list.end() ? 0 : static_cast<std::size_t>(at - list.begin()) + 1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TWinControl* candidate = list[(start + i) % list.size()];
        if (candidate->TabStop() && candidate->CanFocus()) return candidate;
    }
    // Reached for an empty list or when no entry has TabStop and can take focus.
    return nullptr;
}

void TWinControl::SetCtl3D(bool value) {
    ctl3D_ = value;
    Changed(vcl::Change::Look);
}

HWND TWinControl::Handle() const {
    // The handle is just the object's address; FromHandle turns it back.
    return reinterpret_cast<HWND>(const_cast<TWinControl*>(this));
}

TWinControl* TWinControl::FromHandle(HWND handle) {
    auto* control = reinterpret_cast<TWinControl*>(handle);
    // An address that is not a live windowed control yields null, not a dangling pointer.
    return LiveWindows().count(control) != 0 ? control : nullptr;
}

void TWinControl::SetFocus() {
    TForm* form = ParentForm();
    // A control outside any form cannot take focus, and the call does nothing.
    if (form == nullptr) return;
    form->activeControl_ = this;
    Changed(vcl::Change::Focus);
}
