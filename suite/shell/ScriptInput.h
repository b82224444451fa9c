#pragma once
// The user's input a script gives the forms, through one seam with two sides:
// headless it goes straight into the model (THeadlessInput); with real
// windows it goes through the window system as a person's would (the Qt side
// in suite/shell/window). Every modal form shown meanwhile is reported to the
// runner before it runs.

#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace shell {

// Told of every modal form (and message box) as it appears.
using TModalShown = std::function<void(vcl::TCustomForm& form)>;

class TScriptInput {
public:
    virtual ~TScriptInput() = default;

    // Installs the UI driver the script's forms run on; `shown` is told of
    // every modal form it runs.
    virtual void Attach(TModalShown shown) = 0;

    // Moves the focus to the control, as the model does for a user.
    virtual void Focus(vcl::TWinControl& control) = 0;
    // A key pressed and released in the target (a control, or a form: its focused control).
    virtual void Key(vcl::TWinControl& target, vcl::WORD key, vcl::TShiftState shift) = 0;
    // The text typed into the focused control.
    virtual void Type(vcl::TWinControl& control, const std::string& text) = 0;
    // A left click in the middle of the control.
    virtual void Click(vcl::TControl& control) = 0;
    // Delivers the posted window messages (the script's wait).
    virtual void DeliverMessages() = 0;
    // Saves a PNG of the form's window; EScriptError where there is none.
    virtual void Screenshot(vcl::TCustomForm& form, const std::string& fileName) = 0;
    // Lets what the last action set off run to its end (windows drawn, events handled).
    virtual void Settle() {}
};

// Today's calls into the model, with the headless driver answering modal forms.
std::unique_ptr<TScriptInput> MakeHeadlessInput();

}  // namespace shell
