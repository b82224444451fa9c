/*
 * Runs forms, the application's posted-message queue, the screen's list of forms with its active
 * form, and helpers that feed keys and clicks to controls as user input. A form joins Screen when
 * built. Its visibility changes reach the UI driver and the screen, whose activationOrder_ picks
 * the next active form when the active one hides or goes. Inside a form, SetFocusedControl moves
 * the focus by exiting and entering controls along the parent chain. ShowModal hands its loop to
 * the UI driver, ModalStepDone turns a set ModalResult into a close, and CM_RELEASE waits in the
 * queue while any handler runs.
 */
#include "platform/vcl/Forms.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UIDriver.h"

#include <algorithm>
#include <cerrno>

namespace vcl {

namespace {

// Shared by SetFocus, SetActiveControl and FocusControl.
const char* const CannotFocus = "Cannot focus a disabled or invisible window";

// Non-client frame of a bordered window: borders and caption bar.
constexpr int FrameWidth = 4;
// Used by ClientRect and ClientOffset for every border style but bsNone.
constexpr int CaptionHeight = 19;

}  // namespace

template <>
const TTypeInfo& TTypeInfoOf<TCloseAction>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TCloseAction", {"caNone", "caHide", "caFree", "caMinimize"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TWindowState>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TPosition>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                      "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TFormBorderStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TBorderIcon>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TBorderIcons>::Get() {
    static const TTypeInfo info = TTypeInfo::Set("TBorderIcons", TTypeInfoOf<TBorderIcon>::Get());
    return info;
}

// ---- TCustomForm ------------------------------------------------------------------------

const TClassInfo& TCustomForm::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TCustomForm>(
        "TCustomForm", &TWinControl::StaticClass(), [](TPropertyTable<TCustomForm>& p) {
            p.Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
            p.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
            p.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons);
            p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle);
            p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview);
            p.Property("ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult);
            p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition);
            p.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState);
            p.Property("OnActivate", &TCustomForm::OnActivate);
            p.Property("OnClose", &TCustomForm::OnClose);
            p.Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
            p.Property("OnCreate", &TCustomForm::OnCreate);
            p.Property("OnDeactivate", &TCustomForm::OnDeactivate);
            p.Property("OnDestroy", &TCustomForm::OnDestroy);
            p.Property("OnHide", &TCustomForm::OnHide);
            p.Property("OnShow", &TCustomForm::OnShow);
            p.Property("OnResize", &TCustomForm::OnResize);
        });
    return info;
}

// Forms start hidden, keep their own font and hint settings, and join Screen's list of forms at
// once.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
    SetParentFont(false);
    SetParentShowHint(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
}

// RemoveForm returns at once for a form it no longer lists, so after BeforeDestruction this call
// does nothing.
TCustomForm::~TCustomForm() {
    Screen->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
    DoCreate();
}

void TCustomForm::BeforeDestruction() {
    // The form goes away whatever its handlers do: their failures are
    // reported like those of any other user action.
    try {
        // Hiding first raises OnHide, tells the driver and hands activation to another form, all
        // before OnDestroy runs.
        if (shown_) Hide();
        DoDestroy();
    } catch (...) {
        Application->HandleException(this);
    }
    // Outside the try, so the form leaves Screen's lists even when a handler threw.
    Screen->RemoveForm(this);
    TWinControl::BeforeDestruction();
}

void TCustomForm::Show() {
    SetVisible(true);
    // SetVisible already activates the form through VisibleChanged, and ActivateForm returns at
    // once for the form that is already active.
    if (CanFocus()) Screen->ActivateForm(this);
}

void TCustomForm::Hide() {
    SetVisible(false);
}

void TCustomForm::VisibleChanged() {
    // shown_ holds the last state reported, so repeated SetVisible calls with the same value raise
    // nothing.
    if (Visible() == shown_) return;
    shown_ = Visible();
    if (shown_) {
        // Placement comes before OnShow, so handlers see the final bounds. Activation comes last,
        // after the driver knows the form is shown.
        PlaceOnScreen();
        DoShow();
        UIDriver().FormShown(*this);
        if (CanFocus()) Screen->ActivateForm(this);
    } else {
        DoHide();
        UIDriver().FormHidden(*this);
        // If this form was active, FormClosing hands activation to the most recent other focusable
        // form.
        Screen->FormClosing(this);
    }
    TWinControl::VisibleChanged();
}

void TCustomForm::PlaceOnScreen() {
    // Placement happens once, on the first show; later shows leave the form where it is.
    if (placed_) return;
    placed_ = true;
    TRect area{0, 0, Screen->Width(), Screen->Height()};
    // Example: poScreenCenter on a 1024 by 768 screen puts a 320 by 240 form at (352, 264). The
    // two form-centre positions use the owner's bounds only when the owner is a visible form, and
    // the screen otherwise. poDesigned and the poDefault values keep the form's own bounds.
    if (position_ == poOwnerFormCenter || position_ == poMainFormCenter) {
        if (auto* owner = dynamic_cast<TCustomForm*>(Owner()); owner && owner->Visible()) area = owner->BoundsRect();
    } else if (position_ != poScreenCenter && position_ != poDesktopCenter) {
        return;
    }
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

bool TCustomForm::Showing() const {
    // Showing means visible, with every ancestor showing too.
    return Visible() && (!Parent() || Parent()->Showing());
}

bool TCustomForm::CanFocus() const {
    return Showing() && Enabled();
}

void TCustomForm::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation(CannotFocus);
    Screen->ActivateForm(this);
}

bool TCustomForm::Active() const {
    return Screen->ActiveForm() == this;
}

void TCustomForm::Close() {
    // While modal, Close only sets mrCancel; the next modal step then runs OnCloseQuery and
    // OnClose through CloseModal.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // OnCloseQuery may veto. OnClose may change the default caHide, and caFree frees the form
    // later through a posted CM_RELEASE rather than at once.
    TCloseAction action = caHide;
    DoClose(action);
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    case caNone: break;
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    OnClose(this, action);
}

void TCustomForm::Release() {
    Application->PostMessage(Handle(), CM_RELEASE, 0, 0);
}

TModalResult TCustomForm::ShowModal() {
    // Showing a form that is already modal or already visible throws before anything changes.
    if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    // The modal window takes the mouse: a press under way clicks nothing.
    ReleaseMouseCapture();
    TModalResult result = mrNone;
    try {
        // Counts as a running handler for the whole loop, so a CM_RELEASE posted meanwhile stays
        // queued and the form cannot be freed before ShowModal returns.
        const TRunningHandler modalLoop;
        Show();
        result = UIDriver().RunModal(*this);
    } catch (...) {
        // Whether the loop fails or not, modal_ is cleared and the form hidden before ShowModal
        // leaves.
        modal_ = false;
        Hide();
        throw;
    }
    modal_ = false;
    Hide();
    return result;
}

bool TCustomForm::ModalStepDone() {
    Application->ProcessMessages();
    // True ends the modal loop. Example: a button sets mrOK and CloseModal runs, but OnCloseQuery
    // vetoes. The action stays caNone, modalResult_ goes back to mrNone and the loop goes on.
    if (modalResult_ == mrNone) return false;
    CloseModal();
    return modalResult_ != mrNone;
}

void TCustomForm::CloseModal() {
    // caNone cancels the result the step just saw; caHide and caMinimize keep it; caFree keeps it
    // and also posts the release.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) modalResult_ = mrNone;
    else if (action == caFree) Release();
}

void TCustomForm::SetWindowState(TWindowState state) {
    // Only stores the state.
    windowState_ = state;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    // A control must belong to this form, and nullptr is allowed. An inactive form only remembers
    // the control for Activated; an active one needs it focusable and moves the focus now.
    if (control && GetParentForm(control) != this)
        throw EInvalidOperation("Control '" + control->Name() + "' is not on form '" + Name() + "'");
    if (!Active()) {
        activeControl_ = control;
        return;
    }
    if (control && !control->CanFocus()) throw EInvalidOperation(CannotFocus);
    SetFocusedControl(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (control && GetParentForm(control) != this)
        throw EInvalidOperation("Control '" + control->Name() + "' is not on form '" + Name() + "'");
    // With nullptr, the form itself must be focusable. An inactive form stores the control and
    // activates itself, and Activated then focuses it.
    if (control ? !control->CanFocus() : !CanFocus()) throw EInvalidOperation(CannotFocus);
    if (Active()) {
        SetFocusedControl(control);
        return;
    }
    activeControl_ = control;
    Screen->ActivateForm(this);
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
    // nullptr means the form itself takes the focus.
    TWinControl* target = control ? control : this;
    activeControl_ = control;
    // A change to the control the focus is already on its way to adds nothing.
    if (focusing_ == target) return;
    const TScopedValue focusing(focusing_, target);
    // A handler that moves the focus elsewhere ends this change.
    const unsigned change = ++focusCount_;
    // Example: moving from Edit1 on Panel1 to Edit2 on Panel2 exits Edit1 and then Panel1, each
    // after focused_ has stepped up to its parent, then enters Panel2 and Edit2. A handler that
    // starts another focus change bumps focusCount_ and ends this walk where it stands.
    if (!focused_) focused_ = this;
    while (focused_ != this && !focused_->ContainsControl(target)) {
        TWinControl* leaving = focused_;
        focused_ = leaving->Parent();
        leaving->DoExit();
        if (change != focusCount_) return;
    }
    while (focused_ != target) {
        TWinControl* entering = target;
        while (entering->Parent() != focused_) entering = entering->Parent();
        focused_ = entering;
        entering->DoEnter();
        if (change != focusCount_) return;
    }
    // These notices go out only when the walk ran to the end without another change.
    Perform(CM_FOCUSCHANGED, 0, ControlToLParam(control));
    UIDriver().FocusChanged(*this, control);
    Screen->ActiveControlMayHaveChanged();
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    // Removing a control that holds the focus steps focused_ up to its parent without running exit
    // handlers. A remembered active control inside it is forgotten.
    if (removing && control->ContainsControl(focused_)) focused_ = control->Parent();
    if (control->ContainsControl(activeControl_)) {
        activeControl_ = nullptr;
        Screen->ActiveControlMayHaveChanged();
    }
}

void TCustomForm::Activated() {
    // OnActivate runs first. Then the remembered control gets the focus if it still can; failing
    // that, the first control FindNextControl gives, or else the form itself.
    Activate();
    TWinControl* target = activeControl_;
    if (target && !target->CanFocus()) target = nullptr;
    if (!target) target = FindNextControl(nullptr, true, true, false);
    SetFocusedControl(target);
}

void TCustomForm::Deactivated() {
    Deactivate();
}

bool TCustomForm::DialogKey(WORD key, TShiftState shift) {
    // Tab and Shift+Tab move among controls; with Ctrl or Alt held, the key goes to the base
    // class.
    if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        SelectNext(activeControl_, !shift.Contains(ssShift), true);
        return true;
    }
    return TWinControl::DialogKey(key, shift);
}

TRect TCustomForm::ClientRect() const {
    // Example: a bordered 320 by 240 form has a 312 by 213 client area (240 - 8 - 19); sizes never
    // go below 0.
    if (borderStyle_ == bsNone) return {0, 0, Width(), Height()};
    return {0, 0, std::max(0, Width() - 2 * FrameWidth), std::max(0, Height() - 2 * FrameWidth - CaptionHeight)};
}

TPoint TCustomForm::ClientOffset() const {
    if (borderStyle_ == bsNone) return {};
    return {FrameWidth, FrameWidth + CaptionHeight};
}

void TCustomForm::WndProc(TMessage& message) {
    switch (message.Msg) {
    // WM_CLOSE runs the full Close path; CM_RELEASE, posted by Release, ends in Free.
    case WM_CLOSE: Close(); return;
    case CM_RELEASE: Free(); return;
    default: TWinControl::WndProc(message); return;
    }
}

void TCustomForm::DoCreate() {
    OnCreate(this);
}

void TCustomForm::DoDestroy() {
    OnDestroy(this);
}

void TCustomForm::DoShow() {
    OnShow(this);
}

void TCustomForm::DoHide() {
    OnHide(this);
}

void TCustomForm::Activate() {
    OnActivate(this);
}

void TCustomForm::Deactivate() {
    OnDeactivate(this);
}

const TClassInfo& TForm::StaticClass() {
    static const TClassInfo info("TForm", &TCustomForm::StaticClass());
    return info;
}

// ---- TApplication ------------------------------------------------------------------------

const TClassInfo& TApplication::StaticClass() {
    static const TClassInfo info("TApplication", &TComponent::StaticClass());
    return info;
}

// The title starts as the program's short invocation name, the GNU libc global.
TApplication::TApplication(TComponent* owner) : TComponent(owner), title_(program_invocation_short_name) {}

bool TApplication::PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A message to a handle that names no live control is dropped and false returned; otherwise
    // the UI driver learns that a message waits.
    if (!FindControl(handle)) return false;
    queue_.push_back({handle, TMessage{msg, wParam, lParam, 0}});
    UIDriver().MessagePosted();
    return true;
}

void TApplication::ProcessMessages() {
    // Messages posted by handlers join the queue and run in the same call. CM_RELEASE waits while
    // any handler runs, for example inside a modal loop, and once the queue is empty the held ones
    // go back to the front in their order. The sender is looked up again after a failure, since
    // the handler may have freed its control.
    std::deque<PostedMessage> held;
    while (!queue_.empty()) {
        const PostedMessage posted = queue_.front();
        queue_.pop_front();
        if (posted.message.Msg == CM_RELEASE && runningHandlers_ > 0) {
            held.push_back(posted);
            continue;
        }
        TWinControl* control = FindControl(posted.handle);
        if (!control) continue;
        const TRunningHandler handler;
        try {
            control->Perform(posted.message.Msg, posted.message.WParam, posted.message.LParam);
        } catch (...) {
            HandleException(FindControl(posted.handle));
        }
    }
    queue_.insert(queue_.begin(), held.begin(), held.end());
}

TRunningHandler::TRunningHandler() {
    // Raised for each posted message being handled and for each modal loop; ProcessMessages reads
    // it.
    ++Application->runningHandlers_;
}

TRunningHandler::~TRunningHandler() {
    --Application->runningHandlers_;
}

void TApplication::HandleException(TObject* sender) {
    // Only valid inside a catch block: the bare throw rethrows the current exception so it can be
    // sorted by type. Exceptions not derived from std::exception become "Unknown exception". Each
    // goes to OnException when it is set, and to an error dialog otherwise.
    try {
        throw;
    } catch (const std::exception& error) {
        if (OnException) OnException(sender, error);
        else ShowException(error);
    } catch (...) {
        const rtl::Exception unknown("Unknown exception");
        if (OnException) OnException(sender, unknown);
        else ShowException(unknown);
    }
}

void TApplication::ShowException(const std::exception& error) {
    // An error dialog with a single OK button, captioned with the application title instead of
    // "Error".
    TOwnedPtr<TMessageForm> dialog(CreateMessageDialog(error.what(), mtError, {mbOK}));
    dialog->SetCaption(title_);
    dialog->ShowModal();
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Application->PostMessage(handle, msg, wParam, lParam);
}

// ---- TScreen ---------------------------------------------------------------------------------

const TClassInfo& TScreen::StaticClass() {
    static const TClassInfo info("TScreen", &TComponent::StaticClass());
    return info;
}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount())
        throw EInvalidOperation("Form index out of bounds (" + std::to_string(index) + ")");
    return forms_[index];
}

TWinControl* TScreen::ActiveControl() const {
    return activeForm_ ? activeForm_->ActiveControl() : nullptr;
}

void TScreen::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void TScreen::AddForm(TCustomForm* form) {
    forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    // Forms not in the list are ignored. FormClosing runs first, handing activation elsewhere
    // while the form is still listed.
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) return;
    FormClosing(form);
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    activationOrder_.erase(std::remove(activationOrder_.begin(), activationOrder_.end(), form),
                           activationOrder_.end());
}

void TScreen::ActivateForm(TCustomForm* form) {
    // activationOrder_ keeps the most recent form first: activating A in [B, A] gives [A, B]. The
    // old form is deactivated before the new one is activated.
    if (form == activeForm_) return;
    TCustomForm* previous = activeForm_;
    activeForm_ = form;
    activationOrder_.erase(std::remove(activationOrder_.begin(), activationOrder_.end(), form),
                           activationOrder_.end());
    activationOrder_.insert(activationOrder_.begin(), form);
    if (previous) previous->Deactivated();
    form->Activated();
    OnActiveFormChange(this);
    ActiveControlMayHaveChanged();
}

void TScreen::FormClosing(TCustomForm* form) {
    // Only the active form matters here. The first other focusable form in activationOrder_ takes
    // over, and ActivateForm raises the notices; with none, the screen reports that no form is
    // active.
    if (form != activeForm_) return;
    activeForm_ = nullptr;
    form->Deactivated();
    for (TCustomForm* candidate : activationOrder_) {
        if (candidate != form && candidate->CanFocus()) {
            ActivateForm(candidate);
            return;
        }
    }
    OnActiveFormChange(this);
    ActiveControlMayHaveChanged();
}

void TScreen::ActiveControlMayHaveChanged() {
    TWinControl* now = ActiveControl();
    // OnActiveControlChange fires only when the control differs from the one last reported.
    if (now == reportedActiveControl_) return;
    reportedActiveControl_ = now;
    OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor cursor) {
    // The driver hears only of real changes.
    if (cursor == cursor_) return;
    cursor_ = cursor;
    UIDriver().ScreenCursorChanged(cursor);
}

// Sets a cursor for the object's lifetime and puts the previous one back when the object is
// destroyed.
TScreenCursor::TScreenCursor(TCursor cursor) : previous_(Screen->Cursor()) {
    Screen->SetCursor(cursor);
}

TScreenCursor::~TScreenCursor() {
    Screen->SetCursor(previous_);
}

TApplication* const Application = new TApplication(nullptr);
TScreen* const Screen = new TScreen(nullptr);

// ---- User input --------------------------------------------------------------------------------

namespace {

// The control a key goes to: a form's active control, or the target itself.
TWinControl& KeyReceiver(TWinControl& target) {
    // A form with no active control, like any other control, receives the key itself.
    if (auto* form = dynamic_cast<TCustomForm*>(&target); form && form->ActiveControl()) return *form->ActiveControl();
    return target;
}

HWND HandleOf(const TWinControl* control) {
    return control ? control->Handle() : 0;
}

// The control that has the focus on the form with the handle; 0 when the form is gone.
HWND FocusedHandle(HWND formHandle) {
    const auto* form = dynamic_cast<const TCustomForm*>(FindControl(formHandle));
    if (!form) return 0;
    // A form with no active control counts as focused itself.
    return form->ActiveControl() ? form->ActiveControl()->Handle() : formHandle;
}

// WM_KEYDOWN, then, unless the key was taken as a dialog key, WM_CHAR for
// every character of the text, while the receiver exists.
void SendKeyDown(HWND handle, WORD key, TShiftState shift, std::string_view text) {
    const auto shiftBits = static_cast<LPARAM>(shift.ToInt());
    // The shift state travels in lParam for every key message. A nonzero WM_KEYDOWN result means a
    // dialog key took it, and no characters follow. Each WM_CHAR first checks that the receiver
    // still exists, since a character's handler may free it.
    if (SendMessage(handle, WM_KEYDOWN, key, shiftBits) != 0) return;
    for (char32_t character : Utf8ToCodePoints(text)) {
        if (!FindControl(handle)) return;
        SendMessage(handle, WM_CHAR, character, shiftBits);
    }
}

}  // namespace

void PressKey(TWinControl& target, WORD key, TShiftState shift) {
    const HWND handle = KeyReceiver(target).Handle();
    const char32_t character = KeyToChar(key, shift);
    // A key with no character (KeyToChar gives 0) sends no WM_CHAR. Down, characters and up go as
    // one user input.
    const std::string text = character != 0 ? CodePointToUtf8(character) : std::string();
    AsUserInput(handle, [&] {
        SendKeyDown(handle, key, shift, text);
        SendMessage(handle, WM_KEYUP, key, static_cast<LPARAM>(shift.ToInt()));
    });
}

void KeyDown(TWinControl& target, WORD key, TShiftState shift, std::string_view text) {
    const HWND handle = KeyReceiver(target).Handle();
    AsUserInput(handle, [&] { SendKeyDown(handle, key, shift, text); });
}

void KeyUp(TWinControl& target, WORD key, TShiftState shift) {
    const HWND handle = KeyReceiver(target).Handle();
    AsUserInput(handle, [&] { SendMessage(handle, WM_KEYUP, key, static_cast<LPARAM>(shift.ToInt())); });
}

void TypeText(TWinControl& target, std::string_view text) {
    const HWND form = HandleOf(GetParentForm(&target));
    HWND receiver = KeyReceiver(target).Handle();
    // Sends only WM_CHAR, with lParam 0, one per code point, and stops once the receiver is gone.
    // A focused handle of 0 after a character means the form is gone, so the receiver is kept and
    // the next check decides.
    for (char32_t character : Utf8ToCodePoints(text)) {
        if (!FindControl(receiver)) return;
        const HWND focusedBefore = FocusedHandle(form);
        AsUserInput(receiver, [&] { SendMessage(receiver, WM_CHAR, character, 0); });
        // A character that moved the focus (a grid opening its editor, a
        // full field moving on) sends the rest where the focus went.
        const HWND focusedAfter = FocusedHandle(form);
        if (focusedAfter != focusedBefore && focusedAfter != 0) receiver = focusedAfter;
    }
}

void ClickControl(TControl& control) {
    // The control must be showing, and it and every ancestor must be enabled, or the click throws.
    if (!control.Showing()) throw EInvalidOperation("Cannot click control '" + control.Name() + "': not showing");
    for (const TControl* c = &control; c; c = c->Parent()) {
        if (!c->Enabled()) throw EInvalidOperation("Cannot click control '" + control.Name() + "': disabled");
    }
    TWinControl* windowed = dynamic_cast<TWinControl*>(&control);
    // A control without its own handle uses its parent's for AsUserInput. Both button messages go
    // to the control itself, at its centre in its own coordinates: (40, 12) for an 80 by 25
    // control.
    const HWND handle = windowed ? windowed->Handle() : (control.Parent() ? control.Parent()->Handle() : 0);
    const LPARAM middle = PointToLParam({control.Width() / 2, control.Height() / 2});
    AsUserInput(handle, [&] {
        control.Perform(WM_LBUTTONDOWN, 0, middle);
        control.Perform(WM_LBUTTONUP, 0, middle);
    });
}

}  // namespace vcl
