#pragma once
// The standard message dialog: a form with an icon kind, a message and a row
// of buttons, shown modally through the UI driver. CreateMessageDialog gives
// the form so that a caller can change captions before showing it; every
// button is a component named after its kind ("OK", "Cancel", "Yes", "No",
// "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help") and the
// message is the component "Message".

#include "platform/vcl/StdCtrls.h"

#include <string>

namespace vcl {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
template <> const TTypeInfo& TTypeInfoOf<TMsgDlgType>::Get();

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
template <> const TTypeInfo& TTypeInfoOf<TMsgDlgBtn>::Get();
template <> const TTypeInfo& TTypeInfoOf<TMsgDlgButtons>::Get();

inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// A push button of a message dialog: a click sets the dialog's modal result;
// Enter clicks the focused button, or the default button when no button has
// the focus; Esc clicks the cancel button.
class TMessageButton : public TButton {
public:
    using TButton::TButton;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// The message of a message dialog (published Caption).
class TMessageText : public TGraphicControl {
public:
    explicit TMessageText(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    void Paint(TCanvas& canvas) override;
};

// The form CreateMessageDialog makes.
class TMessageForm : public TForm {
public:
    TMessageForm(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TMsgDlgType DialogType() const { return type_; }
    // The message as the "Message" component holds it now.
    std::string Message() const;
    // The button that Enter and a closing driver choose: OK, else Yes, else
    // Retry, else the first button.
    TMessageButton* DefaultButton() const { return defaultButton_; }

protected:
    // A new font (a code page's font set after the box was made) sizes the box again.
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void AddButtons(TMsgDlgButtons buttons);
    void Arrange();

    TMsgDlgType type_;
    TMessageText* text_ = nullptr;
    std::vector<TMessageButton*> buttons_;
    TMessageButton* defaultButton_ = nullptr;
};

// The caption a message dialog of the type gets: "Warning", "Error",
// "Information", "Confirm", or the application's title for mtCustom.
std::string MessageDialogCaption(TMsgDlgType type);

// A new, hidden message dialog; the caller shows it (ShowModal) and frees it.
TMessageForm* CreateMessageDialog(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons);
// Shows a message dialog modally and returns the modal result of the button chosen.
TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons);
// A plain message with an OK button.
void ShowMessage(const std::string& message);

}  // namespace vcl
