/*
 * Picks the driver in use, measures text by the headless rule and runs the headless modal loop.
 * UIDriver() returns the installed driver or else the headless singleton, which is created on
 * first use. RunModal records a description of each modal form before its loop starts. It then
 * takes answers from the shared ModalAnswers queue until the form reports it is done, and falls
 * back to the default answer once. ApplyNext uses up an answer even when its action throws.
 */
#include "platform/vcl/UIDriver.h"

namespace vcl {

namespace {

// Not owned; nullptr means UIDriver() hands out the headless driver.
TUIDriver* installedDriver = nullptr;

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Example with PixelHeight 15: a narrow character is (15 + 1) / 2 = 8 wide and a wide one 15; bold
// makes these 9 and 16. A control character stays 0 even in bold.
int HeadlessCharWidth(const TFont& font, char32_t character) {
    if (character < 0x20 || character == 0x7F) return 0;
    const int height = font.PixelHeight();
    const int width = IsWide(character) ? height : (height + 1) / 2;
    return width + (font.Style().Contains(fsBold) ? 1 : 0);
}

}  // namespace

// Text is decoded to code points first, so a multi-byte UTF-8 character is counted once. The
// height is the font's even for empty text, whose width is 0.
TSize HeadlessTextExtent(const TFont& font, std::string_view text) {
    int width = 0;
    for (char32_t character : Utf8ToCodePoints(text)) width += HeadlessCharWidth(font, character);
    return {width, font.PixelHeight()};
}

TSize TUIDriver::TextExtent(const TFont& font, std::string_view text) {
    return HeadlessTextExtent(font, text);
}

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

TModalAnswers& ModalAnswers() {
    static TModalAnswers answers;
    return answers;
}

void TModalAnswers::QueueAnswer(TModalResult result) {
    answers_.push_back({result, {}});
}

void TModalAnswers::QueueAction(Action action) {
    answers_.push_back({mrNone, std::move(action)});
}

bool TModalAnswers::ApplyNext(TCustomForm& form) {
    if (answers_.empty()) return false;
    // Popped before it is applied, so a modal form nested inside the action takes the next answer
    // and not this one.
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer.action) {
        form.SetModalResult(answer.result);
        return true;
    }
    try {
        answer.action(form);
    } catch (...) {
        Application->HandleException(&form);
    }
    return true;
}

TModalResult TModalAnswers::DefaultAnswer(const TCustomForm& form) {
    const auto* dialog = dynamic_cast<const TMessageForm*>(&form);
    if (dialog && dialog->DefaultButton()) return dialog->DefaultButton()->ModalResult();
    return mrCancel;
}

void THeadlessDriver::Reset() {
    ModalAnswers().Clear();
    shown_.clear();
}

TModalResult THeadlessDriver::RunModal(TCustomForm& form) {
    shown_.push_back(Describe(form));
    // An index and not a reference: nested modal forms shown during actions push onto shown_ and
    // may reallocate it.
    const std::size_t entry = shown_.size() - 1;
    bool closedByDefault = false;
    while (!form.ModalStepDone()) {
        if (ModalAnswers().ApplyNext(form)) continue;
        // Queued answers are still tried first on every pass, but the default is set only once.
        if (closedByDefault)
            throw EInvalidOperation("The modal form '" + form.Name() + "' (" + form.Caption() +
                                    ") refuses to close and no answer is queued");
        closedByDefault = true;
        form.SetModalResult(TModalAnswers::DefaultAnswer(form));
    }
    shown_[entry].Answer = form.ModalResult();
    return form.ModalResult();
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
        // Any component publishing ModalResult counts as a button; without a Caption property its
        // caption is empty.
        if (!GetPropInfo(component, "ModalResult")) continue;
        const TPropInfo* caption = GetPropInfo(component, "Caption");
        shown.Buttons.push_back({component->Name(), caption ? caption->GetStr(*component) : std::string()});
    }
    return shown;
}

}  // namespace vcl
