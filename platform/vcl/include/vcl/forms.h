// Forms and the application object.
#pragma once

#include "vcl/controls.h"

#include <string>

namespace vcl {
class Backend;
class Input;
}

enum TPosition { poDesigned, poDesktopCenter, poScreenCenter };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value) { borderStyle_ = value; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int value) { SetWidth(value); }
    void SetClientHeight(int value) { SetHeight(value); }

    // Showing the form realises it and its controls the first time; OnShow runs each time the
    // form becomes visible, before the user sees it.
    void SetVisible(bool value) override;

    TWinControl* ActiveControl() const { return activeControl_; }
    // The parameters that CreateParams gave when the window was made.
    const TCreateParams& WindowParams() const { return params_; }

    TNotifyEvent OnShow;
    TNotifyEvent OnDestroy;

    void BeforeDestruction() override;

protected:
    virtual void CreateParams(TCreateParams& Params);

private:
    friend class TWinControl;
    friend class TControl;
    friend class vcl::Input;

    void Realize();
    void RealizeChildren(TWinControl& parent, vcl::Backend& backend);

    TBorderStyle borderStyle_ = bsSizeable;
    TPosition position_ = poDesigned;
    TWinControl* activeControl_ = nullptr;
    TCreateParams params_;
    bool realized_ = false;
};

class TApplication : public TComponent {
public:
    explicit TApplication(vcl::Backend& backend);
    ~TApplication() override;  // destroys the forms: OnDestroy first, then the destructor

    void Initialize() {}
    // The first form created is the main form.
    template <class FormClass>
    void CreateForm(FormClass*& Reference) {
        Reference = new FormClass(this);
        if (mainForm_ == nullptr) mainForm_ = Reference;
    }

    // Shows the main form, then dispatches events until a quit request is taken or the backend
    // has no more events.
    void Run();
    // Posts a quit request and returns; the event loop takes it when it next turns.
    void Terminate() { quitRequested_ = true; }
    // The event loop has taken a quit request.
    bool Terminated() const { return terminated_; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string value) { title_ = std::move(value); }

    // The error box: the exception's message, captioned with the title.
    void ShowException(const Exception& E);
    // Call inside a catch block: shows the caught exception, or for anything that is not an
    // Exception the generic notice ExternalExceptionNotice.
    void HandleException();

    vcl::Backend& Backend() const { return backend_; }

private:
    friend class TForm;

    vcl::Backend& backend_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool quitRequested_ = false;
    bool terminated_ = false;
};

extern TApplication* Application;

// What the error box says for something thrown that is not an Exception.
extern const char* const ExternalExceptionNotice;
