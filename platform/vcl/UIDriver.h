#pragma once
// The UI driver: the one place through which modal forms and message dialogs
// are shown, and through which a real-window driver renders the model and
// measures text. The model tells the driver what changed through the hooks
// below; the driver feeds the user's input back through the model (PressKey's
// halves, TypeText, the mouse messages), which alone decides focus, keys,
// exit checks and modal results. The headless driver (the default) answers
// modal forms from the shared answer queue and records every modal form and
// dialog it shows.

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TUIDriver {
public:
    virtual ~TUIDriver() = default;

    // Runs the modal loop of a form that has just been shown modally:
    // returns once form.ModalStepDone() is true, i.e. the form has a modal
    // result and agreed to close.
    virtual TModalResult RunModal(TCustomForm& form) = 0;

    // A form became visible or hidden; a real-window driver opens or closes its window.
    virtual void FormShown(TCustomForm& form) {}
    virtual void FormHidden(TCustomForm& form) {}
    // The control's look changed; a real-window driver draws it again.
    virtual void Invalidate(TControl& control) {}
    // The focus of the form moved to the control (nullptr: the form itself).
    virtual void FocusChanged(TCustomForm& form, TWinControl* control) {}
    // The control is being freed; a real-window driver drops what shows it.
    virtual void ControlDestroying(TControl& control) {}
    // A message was queued for Application->ProcessMessages(); a driver with
    // an event loop of its own arranges for it to be delivered.
    virtual void MessagePosted() {}
    // Screen->Cursor changed; a real-window driver shows it over its windows.
    virtual void ScreenCursorChanged(TCursor cursor) {}

    // The size of one line of text in the font. The default is the headless
    // rule (HeadlessTextExtent); a real-window driver measures the real font.
    virtual TSize TextExtent(const TFont& font, std::string_view text);
};

// The driver in use (the headless one unless another was installed).
TUIDriver& UIDriver();
// Installs a driver (not owned); nullptr goes back to the headless driver.
void SetUIDriver(TUIDriver* driver);

// ---- Modal answers ---------------------------------------------------------------------

// Answers for the modal forms to come, queued by tests and scripts and taken
// first in first out across nested modal forms by whichever driver runs the
// loop: an answer is a modal result, or an action that works the form as a
// user would (types into an edit, clicks a button).
class TModalAnswers {
public:
    using Action = std::function<void(TCustomForm&)>;

    void QueueAnswer(TModalResult result);
    void QueueAction(Action action);
    int Pending() const { return static_cast<int>(answers_.size()); }
    void Clear() { answers_.clear(); }

    // Takes the next answer and applies it to the form: sets its modal
    // result or runs the action (a failure goes to the exception handler).
    // False when none is queued.
    bool ApplyNext(TCustomForm& form);
    // The result a form is closed with when no answer is left: the default
    // button's for a message dialog, mrCancel for other forms.
    static TModalResult DefaultAnswer(const TCustomForm& form);

private:
    struct Answer {
        TModalResult result = mrNone;
        Action action;
    };
    std::deque<Answer> answers_;
};

// The process's answer queue.
TModalAnswers& ModalAnswers();

// ---- The headless driver -------------------------------------------------------------

// The headless text metrics, the same for every face: a line is
// Font.PixelHeight() high; a wide character (CJK ideographs, kana, hangul,
// full-width forms) is PixelHeight wide, any other printable character
// (PixelHeight + 1) / 2 wide, control characters take no room; bold adds one
// pixel per character.
TSize HeadlessTextExtent(const TFont& font, std::string_view text);

enum TShownKind { skForm, skMessageDialog };

struct TShownButton {
    std::string Name;
    std::string Caption;
    bool operator==(const TShownButton&) const = default;
};

// One modal form or message dialog the headless driver showed, as it looked
// when it appeared, with the modal result it ended with.
struct TShownDialog {
    TShownKind Kind = skForm;
    std::string ClassName;
    std::string Name;
    std::string Caption;
    std::string Text;                     // message dialogs: the message
    TMsgDlgType DialogType = mtCustom;    // message dialogs: the type
    // Buttons: the form's components that publish ModalResult, in component order.
    std::vector<TShownButton> Buttons;
    TModalResult Answer = mrNone;
};

// Answers modal forms from the answer queue (ModalAnswers). An action that
// leaves the form open is followed by the next answer. With the queue empty
// the driver closes the form with its default (TModalAnswers::DefaultAnswer);
// a form that refuses even that raises EInvalidOperation.
class THeadlessDriver : public TUIDriver {
public:
    using Action = TModalAnswers::Action;

    // The shared answer queue, kept here for the tests and scripts that fill it.
    void QueueAnswer(TModalResult result) { ModalAnswers().QueueAnswer(result); }
    void QueueAction(Action action) { ModalAnswers().QueueAction(std::move(action)); }
    int PendingAnswers() const { return ModalAnswers().Pending(); }

    const std::vector<TShownDialog>& Shown() const { return shown_; }
    // Forgets the queue and the record.
    void Reset();

    TModalResult RunModal(TCustomForm& form) override;

    // Describes a modal form as it looks now (its answer still open).
    static TShownDialog Describe(TCustomForm& form);

private:
    std::vector<TShownDialog> shown_;
};

// The process's headless driver.
THeadlessDriver& HeadlessDriver();

}  // namespace vcl
