/*
 * Builds and shows message dialogs: a form holding a multi-line text control and one button for
 * each requested kind, laid out from the measured size of the text. The constructor adds the
 * buttons in table order, picks the default and cancel buttons, then arranges the form; a font
 * change arranges it again. Notification forgets children as they are destroyed, so Arrange and
 * Message never read a freed control. MessageDlg keeps the form for the length of the modal loop
 * and returns the modal result of the pressed button; ShowMessage is its custom, OK-only case.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>

namespace vcl {

namespace {

// A button kind: the set member it answers to, the component name, the caption ('&' marks the
// accelerator) and the modal result the button returns.
struct ButtonKind {
    TMsgDlgBtn button;
    const char* name;
    const char* caption;
    TModalResult result;
};

// In the order the buttons appear, left to right.
constexpr ButtonKind ButtonKinds[] = {
    {mbYes, "Yes", "&Yes", mrYes},
    {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "&Abort", mrAbort},
    {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore},
    {mbAll, "All", "&All", mrAll},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll},
    {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {mbHelp, "Help", "&Help", mrNone},
};

// Dialog layout in pixels.
constexpr int Margin = 8;
// IconSize plus IconGap is reserved left of the text for every dialog type except mtCustom.
constexpr int IconSize = 32;
constexpr int IconGap = 10;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 8;

// Breaks at CR, LF or CRLF, and CRLF counts as one break. An empty text gives one empty line, and
// a trailing break gives an extra empty line: "a\r\nb\n" gives "a", "b", "".
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find_first_of("\r\n", start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        // Steps past two characters for CRLF and one otherwise, so CRLF does not yield an empty
        // line between its parts.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// The width is that of the widest line and the height is the sum of the line heights, matching how
// Paint stacks the lines.
TSize TextBlockExtent(const TFont& font, std::string_view text) {
    TSize size;
    for (const std::string& line : SplitLines(text)) {
        const TSize extent = TextExtent(font, line);
        size.cx = std::max(size.cx, extent.cx);
        size.cy += extent.cy;
    }
    return size;
}

}  // namespace

template <>
const TTypeInfo& TTypeInfoOf<TMsgDlgType>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TMsgDlgType", {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TMsgDlgBtn>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TMsgDlgBtn", {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
                       "mbYesToAll", "mbHelp"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TMsgDlgButtons>::Get() {
    static const TTypeInfo info = TTypeInfo::Set("TMsgDlgButtons", TTypeInfoOf<TMsgDlgBtn>::Get());
    return info;
}

// ---- TMessageButton --------------------------------------------------------------------

const TClassInfo& TMessageButton::StaticClass() {
    static const TClassInfo info("TMessageButton", &TButton::StaticClass());
    return info;
}

// ---- TMessageText ----------------------------------------------------------------------

const TClassInfo& TMessageText::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TMessageText>(
        "TMessageText", &TGraphicControl::StaticClass(), [](TPropertyTable<TMessageText>& p) {
            p.Property("Caption", &TMessageText::Caption, &TMessageText::SetCaption);
        });
    return info;
}

TMessageText::TMessageText(TComponent* owner) : TGraphicControl(owner) {
    // Takes the form's color; Paint clears the brush, so the text is drawn over that color.
    SetParentColor(true);
}

void TMessageText::Paint(TCanvas& canvas) {
    canvas.Brush().SetStyle(bsClear);
    int y = 0;
    for (const std::string& line : SplitLines(Caption())) {
        canvas.TextOut(0, y, line);
        y += canvas.TextHeight(line);
    }
}

// ---- TMessageForm ----------------------------------------------------------------------

const TClassInfo& TMessageForm::StaticClass() {
    static const TClassInfo info("TMessageForm", &TForm::StaticClass());
    return info;
}

// Passes no owner to TForm; the caller of the constructor decides the form's lifetime.
TMessageForm::TMessageForm(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons)
    : TForm(nullptr), type_(type) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(MessageDialogCaption(type));
    text_ = new TMessageText(this);
    text_->SetName("Message");
    text_->SetParent(this);
    text_->SetCaption(message);
    // The buttons must exist before Arrange runs, because Arrange sizes the form from their count.
    AddButtons(buttons);
    Arrange();
}

void TMessageForm::AddButtons(TMsgDlgButtons buttons) {
    std::vector<std::pair<TMsgDlgBtn, TMessageButton*>> made;
    // Buttons are made in ButtonKinds order, not in the order of the set, so Yes always stands
    // left of No, OK and Cancel.
    for (const ButtonKind& kind : ButtonKinds) {
        if (!buttons.Contains(kind.button)) continue;
        auto* button = new TMessageButton(this);
        button->SetName(kind.name);
        button->SetCaption(kind.caption);
        button->SetModalResult(kind.result);
        button->SetParent(this);
        buttons_.push_back(button);
        made.emplace_back(kind.button, button);
    }
    // Returns the made button of the earliest preferred kind, or nullptr when none of those kinds
    // was requested.
    auto first = [&](std::initializer_list<TMsgDlgBtn> preferred) -> TMessageButton* {
        for (TMsgDlgBtn wanted : preferred) {
            for (const auto& [kind, button] : made) {
                if (kind == wanted) return button;
            }
        }
        return nullptr;
    };
    // The default is OK, else Yes, else Retry, else the leftmost button; {mbAbort, mbIgnore} makes
    // Abort the default.
    defaultButton_ = first({mbOK, mbYes, mbRetry});
    if (!defaultButton_ && !buttons_.empty()) defaultButton_ = buttons_.front();
    if (defaultButton_) {
        defaultButton_->SetDefault(true);
        SetActiveControl(defaultButton_);
    }
    // Cancel goes to Cancel, else No, else OK; {mbAbort, mbRetry, mbIgnore} leaves no cancel
    // button.
    if (TMessageButton* cancelButton = first({mbCancel, mbNo, mbOK})) cancelButton->SetCancel(true);
}

void TMessageForm::Arrange() {
    const TSize text = TextBlockExtent(*Font(), text_->Caption());
    const int textLeft = Margin + (type_ == mtCustom ? 0 : IconSize + IconGap);
    const int buttonCount = static_cast<int>(buttons_.size());
    // The row holds n buttons and n-1 gaps: 3 buttons give 3*75+2*8 = 241; with no buttons, max
    // keeps the gap count at 0.
    const int buttonsWidth = buttonCount * ButtonWidth + std::max(0, buttonCount - 1) * ButtonGap;
    const int bodyHeight = std::max(text.cy, type_ == mtCustom ? 0 : IconSize);
    // The wider of the body and the button row sets the width: a 100-pixel text with an icon needs
    // 8+42+100+8 = 158, and three buttons need 241+16 = 257, so the width is 257.
    const int clientWidth = std::max(textLeft + text.cx + Margin, buttonsWidth + 2 * Margin);
    SetClientWidth(clientWidth);
    SetClientHeight(Margin + bodyHeight + Margin + ButtonHeight + Margin);
    text_->SetBounds(textLeft, Margin, text.cx, text.cy);
    // Centers the button row; integer division drops an odd pixel.
    int left = (clientWidth - buttonsWidth) / 2;
    for (TMessageButton* button : buttons_) {
        button->SetBounds(left, Margin + bodyHeight + Margin, ButtonWidth, ButtonHeight);
        left += ButtonWidth + ButtonGap;
    }
}

void TMessageForm::FontChanged() {
    TForm::FontChanged();
    // Arrange reads text_, so it is skipped while text_ is null, as after Notification has
    // forgotten the text control.
    if (text_) Arrange();
}

std::string TMessageForm::Message() const {
    return text_ ? text_->Caption() : std::string();
}

void TMessageForm::Notification(TComponent* component, TOperation operation) {
    // Drops references to children being destroyed, so Arrange, Message and defaultButton_ never
    // point at freed controls.
    if (operation == opRemove) {
        if (component == text_) text_ = nullptr;
        if (component == defaultButton_) defaultButton_ = nullptr;
        buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), component), buttons_.end());
    }
    TForm::Notification(component, operation);
}

// ---- Functions --------------------------------------------------------------------------

std::string MessageDialogCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
    }
    // mtCustom, and any value outside the cases, takes the application's title.
    return Application->Title();
}

TMessageForm* CreateMessageDialog(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons) {
    return CreateForm<TMessageForm>(message, type, buttons);
}

TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons) {
    // The dialog stays in a TOwnedPtr for the length of the modal loop; the result is the modal
    // result of the pressed button (the table gives Help mrNone).
    TOwnedPtr<TMessageForm> dialog(CreateMessageDialog(message, type, buttons));
    return dialog->ShowModal();
}

void ShowMessage(const std::string& message) {
    // mtCustom leaves no icon space and uses the application's title as the caption.
    MessageDlg(message, mtCustom, {mbOK});
}

}  // namespace vcl
