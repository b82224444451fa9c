#include "platform/vcl/UIDriver.h"

namespace vcl {

namespace {

TUIDriver* installedDriver = nullptr;

}  // namespace

TUIDriver& UIDriver() {
    return installedDriver ? *installedDriver : HeadlessDriver();
}

void SetUIDriver(TUIDriver* driver) {
    installedDriver = driver;
}

THeadlessDriver& HeadlessDriver() {
    static THeadlessDriver driver;
    return driver;
}

void THeadlessDriver::QueueAnswer(TModalResult result) {
    answers_.push_back({result, {}});
}

void THeadlessDriver::QueueAction(Action action) {
    answers_.push_back({mrNone, std::move(action)});
}

void THeadlessDriver::Reset() {
    answers_.clear();
    shown_.clear();
}

TModalResult THeadlessDriver::RunModal(TCustomForm& form) {
    shown_.push_back(Describe(form));
    const std::size_t entry = shown_.size() - 1;
    bool closedByDefault = false;
    while (!form.ModalStepDone()) {
        if (!answers_.empty()) {
            const Answer answer = std::move(answers_.front());
            answers_.pop_front();
            Apply(answer, form);
            continue;
        }
        if (closedByDefault)
            throw EInvalidOperation("The modal form '" + form.Name() + "' (" + form.Caption() +
                                    ") refuses to close and no answer is queued");
        closedByDefault = true;
        form.SetModalResult(DefaultAnswer(form));
    }
    shown_[entry].Answer = form.ModalResult();
    return form.ModalResult();
}

void THeadlessDriver::Apply(const Answer& answer, TCustomForm& form) {
    if (!answer.action) {
        form.SetModalResult(answer.result);
        return;
    }
    try {
        answer.action(form);
    } catch (...) {
        Application->HandleException(&form);
    }
}

TModalResult THeadlessDriver::DefaultAnswer(const TCustomForm& form) {
    const auto* dialog = dynamic_cast<const TMessageForm*>(&form);
    if (dialog && dialog->DefaultButton()) return dialog->DefaultButton()->ModalResult();
    return mrCancel;
}

TShownDialog THeadlessDriver::Describe(TCustomForm& form) {
    TShownDialog shown;
    shown.ClassName = form.ClassName();
    shown.Name = form.Name();
    shown.Caption = form.Caption();
    if (const auto* dialog = dynamic_cast<const TMessageForm*>(&form)) {
        shown.Kind = skMessageDialog;
        shown.Text = dialog->Message();
        shown.DialogType = dialog->DialogType();
    }
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent* component = form.Components(i);
        if (!GetPropInfo(component, "ModalResult")) continue;
        const TPropInfo* caption = GetPropInfo(component, "Caption");
        shown.Buttons.push_back({component->Name(), caption ? caption->GetStr(*component) : std::string()});
    }
    return shown;
}

}  // namespace vcl
