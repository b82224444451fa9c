#pragma once
// The UI driver: the one place through which modal forms and message dialogs
// are shown, and through which a real-window driver renders the model. The
// headless driver (the default) answers modal forms from a queue that tests
// fill and records every modal form and dialog it shows.

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <deque>
#include <functional>
#include <string>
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
};

// The driver in use (the headless one unless another was installed).
TUIDriver& UIDriver();
// Installs a driver (not owned); nullptr goes back to the headless driver.
void SetUIDriver(TUIDriver* driver);

// ---- The headless driver -------------------------------------------------------------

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

// Answers modal forms from a queue, first in first out across nested modal
// forms: an answer is a modal result, or an action that works the form as a
// user would (types into an edit, clicks a button). An action that leaves
// the form open is followed by the next answer. With the queue empty the
// driver closes the form with its default: the default button's result for
// a message dialog, mrCancel for other forms; a form that refuses even that
// raises EInvalidOperation.
class THeadlessDriver : public TUIDriver {
public:
    using Action = std::function<void(TCustomForm&)>;

    void QueueAnswer(TModalResult result);
    void QueueAction(Action action);
    int PendingAnswers() const { return static_cast<int>(answers_.size()); }

    const std::vector<TShownDialog>& Shown() const { return shown_; }
    // Forgets the queue and the record.
    void Reset();

    TModalResult RunModal(TCustomForm& form) override;

private:
    struct Answer {
        TModalResult result = mrNone;
        Action action;
    };
    static TShownDialog Describe(TCustomForm& form);
    static TModalResult DefaultAnswer(const TCustomForm& form);
    void Apply(const Answer& answer, TCustomForm& form);

    std::deque<Answer> answers_;
    std::vector<TShownDialog> shown_;
};

// The process's headless driver.
THeadlessDriver& HeadlessDriver();

}  // namespace vcl
