/*
 * Feeds a script's input straight into the form model without real windows. Focus, keys, typed
 * text and clicks go to the vcl helpers, and waiting delivers messages through the application's
 * own loop. Attach installs a driver that first reports each modal form to the runner's callback
 * and then hands it to the headless driver, which answers it from what the script queued.
 * Screenshots need real windows, so here they always raise a script error.
 */
#include "suite/shell/ScriptInput.h"

#include "platform/vcl/UIDriver.h"
#include "suite/shell/ScriptSyntax.h"

namespace shell {
namespace {

// Reports every modal form, then lets the headless driver answer it.
class TReportingHeadlessDriver : public vcl::TUIDriver {
public:
    // While it lives, this object is the process's UI driver; the destructor clears that
    // registration again.
    explicit TReportingHeadlessDriver(TModalShown shown) : shown_(std::move(shown)) { vcl::SetUIDriver(this); }
    ~TReportingHeadlessDriver() override { vcl::SetUIDriver(nullptr); }

    vcl::TModalResult RunModal(vcl::TCustomForm& form) override {
        shown_(form);
        return vcl::HeadlessDriver().RunModal(form);
    }

private:
    TModalShown shown_;
};

class THeadlessInput : public TScriptInput {
public:
    void Attach(TModalShown shown) override { driver_ = std::make_unique<TReportingHeadlessDriver>(std::move(shown)); }

    void Focus(vcl::TWinControl& control) override {
        // A control that fails to take the focus goes to the application's exception handler
        // together with its form. The exception does not unwind through the script, so the script
        // goes on.
        try {
            control.SetFocus();
        } catch (...) {
            vcl::Application->HandleException(vcl::GetParentForm(&control));
        }
    }

    void Key(vcl::TWinControl& target, vcl::WORD key, vcl::TShiftState shift) override {
        vcl::PressKey(target, key, shift);
    }

    void Type(vcl::TWinControl& control, const std::string& text) override { vcl::TypeText(control, text); }

    void Click(vcl::TControl& control) override { vcl::ClickControl(control); }

    void DeliverMessages() override { vcl::Application->ProcessMessages(); }

    void Screenshot(vcl::TCustomForm&, const std::string&) override {
        throw EScriptError("screenshot needs real windows: run vxshell with --window");
    }

private:
    std::unique_ptr<TReportingHeadlessDriver> driver_;
};

}  // namespace

std::unique_ptr<TScriptInput> MakeHeadlessInput() { return std::make_unique<THeadlessInput>(); }

}  // namespace shell
