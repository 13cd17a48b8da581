/*
 * Implements the form: it starts hidden, and the first show realises it together with its whole
 * control tree. OnShow and OnDestroy run under the error guard, so a throwing handler is reported
 * instead of escaping. Realising centres the form when asked, fills the window parameters from
 * CreateParams, then makes peers for the form and for each descendant, parents before children.
 */
#include "vcl/forms.h"

#include "guard.h"
#include "vcl/backend.h"

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Forms start hidden; SetVisible(true) is what realises them.
    StoreVisible(false);
}

TForm::~TForm() {
    // The controls and their peers go before the form's own peer.
    DestroyComponents();
    if (Application != nullptr && Application->mainForm_ == this) Application->mainForm_ = nullptr;
}

void TForm::SetVisible(bool value) {
    if (value == Visible()) return;
    if (!value) {
        // Hiding goes through the base setter; the peer stays, so a later show skips Realize.
        TWinControl::SetVisible(false);
        return;
    }
    if (!realized_) Realize();
    // The form is visible before OnShow runs, and the peer hears of it only afterwards, together
    // with whatever the handler changed.
    StoreVisible(true);
    vcl::Guarded([this] {
        if (OnShow) OnShow(this);
    });
    Changed(vcl::Change::Visible);
}

void TForm::BeforeDestruction() {
    vcl::Guarded([this] {
        if (OnDestroy) OnDestroy(this);
    });
}

void TForm::CreateParams(TCreateParams& Params) {
    Params.Caption = Caption();
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    Params.Style = WS_CLIPCHILDREN;
    switch (borderStyle_) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_SYSMENU; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME; break;
    }
}

void TForm::Realize() {
    realized_ = true;
    vcl::Backend& backend = Application->Backend();
    if (position_ == poDesktopCenter || position_ == poScreenCenter) {
        TRect desktop = backend.DesktopRect();
        // A 1024 x 768 desktop at 0,0 and a 400 x 300 form give left 312 and top 234.
        SetBounds(desktop.Left + (desktop.Width() - Width()) / 2, desktop.Top + (desktop.Height() - Height()) / 2,
                  Width(), Height());
    }
    // Reset, so an override that fills only some fields gets defaults for the rest.
    params_ = TCreateParams{};
    CreateParams(params_);
    peer_ = backend.Realize(*this);
    RealizeChildren(*this, backend);
}

void TForm::RealizeChildren(TWinControl& parent, vcl::Backend& backend) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* child = parent.Controls(i);
        // The child's peer is made before its own children's peers, so a container exists before
        // what it holds.
        child->peer_ = backend.Realize(*child);
        if (auto* window = dynamic_cast<TWinControl*>(child)) RealizeChildren(*window, backend);
    }
}
