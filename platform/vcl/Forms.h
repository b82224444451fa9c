#pragma once
// Forms, the application and the screen.
//
// A form is created hidden (create it with CreateForm so that its OnCreate
// runs after every constructor), shown with Show or ShowModal, and closed with
// Close (OnCloseQuery, then OnClose with its close action). Modal forms run
// their loop in the UI driver. The form keeps the focus for its controls:
// focus changes run the exit events of the controls being left (innermost
// first) and then the enter events of the controls being entered (outermost
// first). With KeyPreview the form sees every key before its controls.
//
// Application holds the queue of posted messages and the exception handler;
// Screen knows the forms, the active form and control, fonts and the cursor.
// Every form and control lives on the one user-interface thread.

#include "platform/vcl/Controls.h"

#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
template <> const TTypeInfo& TTypeInfoOf<TCloseAction>::Get();
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
template <> const TTypeInfo& TTypeInfoOf<TWindowState>::Get();
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
template <> const TTypeInfo& TTypeInfoOf<TPosition>::Get();
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
template <> const TTypeInfo& TTypeInfoOf<TFormBorderStyle>::Get();
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
template <> const TTypeInfo& TTypeInfoOf<TBorderIcon>::Get();
template <> const TTypeInfo& TTypeInfoOf<TBorderIcons>::Get();

using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

// ---- Forms ----------------------------------------------------------------------------

// Published in addition to the windowed control's properties: Caption,
// ActiveControl, BorderIcons, BorderStyle, KeyPreview, Position, WindowState,
// ModalResult and the events OnActivate, OnClose, OnCloseQuery, OnCreate,
// OnDeactivate, OnDestroy, OnHide, OnShow, OnResize.
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Runs OnCreate; CreateForm calls it once the whole object is constructed.
    // A failure frees nothing: the caller frees the form.
    void AfterConstruction();

    // Makes the form visible (OnShow), brings it to the front and activates it.
    void Show();
    // Hides the form (OnHide); another shown form becomes active.
    void Hide();
    // A modal form gets ModalResult mrCancel. Otherwise, when CloseQuery
    // agrees, OnClose decides the action: caHide hides, caMinimize minimises,
    // caFree releases the form, caNone keeps it open.
    void Close();
    // Asks OnCloseQuery; true when the form may close.
    virtual bool CloseQuery();
    // Frees the form once the messages queued before it have been handled.
    void Release();
    // Shows the form modally through the UI driver and returns its modal
    // result; raises EInvalidOperation "Cannot make a visible window modal"
    // for a form that is already visible.
    TModalResult ShowModal();

    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    // Setting a result other than mrNone ends a modal loop.
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // For modal loops (the UI driver): handles the queued messages and, when a
    // modal result is set, runs the close (OnCloseQuery, OnClose); true when
    // the form is done, i.e. the result stands.
    bool ModalStepDone();

    // The form is the active form of the screen.
    bool Active() const;
    // The control that has (or gets, when the form is activated) the focus; nullptr for the form itself.
    TWinControl* ActiveControl() const { return activeControl_; }
    // Focuses the control when the form is active, otherwise keeps it for activation.
    void SetActiveControl(TWinControl* control);
    // Moves the focus to the control (nullptr: the form itself), activating the form.
    void FocusControl(TWinControl* control);
    // Takes the focus away from a control that is going away, hidden or
    // disabled (removing: it is being removed or freed).
    void DefocusControl(TWinControl* control, bool removing);

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }

    bool Showing() const override;
    bool CanFocus() const override;
    void SetFocus() override;
    // Tab and Shift+Tab move the focus; other dialog keys go to the controls.
    bool DialogKey(WORD key, TShiftState shift) override;
    // A bordered form has a 4-pixel frame and a 19-pixel caption bar.
    TRect ClientRect() const override;
    // WM_CLOSE closes the form, CM_RELEASE frees it.
    void WndProc(TMessage& message) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();
    // The form's close action is decided (OnClose).
    virtual void DoClose(TCloseAction& action);

    void VisibleChanged() override;
    void BeforeDestruction() override;
    TPoint ClientOffset() const override;

private:
    friend class TScreen;
    void SetFocusedControl(TWinControl* control);
    void CloseModal();
    void PlaceOnScreen();
    void Activated();
    void Deactivated();

    TWinControl* activeControl_ = nullptr;
    TWinControl* focused_ = nullptr;
    TWinControl* focusing_ = nullptr;
    unsigned focusCount_ = 0;
    bool keyPreview_ = false;
    bool shown_ = false;
    bool modal_ = false;
    bool placed_ = false;
    TModalResult modalResult_ = mrNone;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
};

// The form class of the library: the forms of programs derive from it. A
// walk up a form's class chain ends below "TForm".
class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// Creates a form of class T and runs its OnCreate; a failure of OnCreate
// frees the form and passes the exception on.
template <class T, class... Args>
T* CreateForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    try {
        form->AfterConstruction();
    } catch (...) {
        form->Free();
        throw;
    }
    return form;
}

// ---- Application -------------------------------------------------------------------------

using TExceptionEvent = TEvent<TObject*, const std::exception&>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // The title of error boxes and custom message dialogs; the program's name by default.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Queues a message for the control with the handle (see vcl::PostMessage).
    bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
    // Delivers every queued message, also those queued meanwhile; a failure
    // inside goes to HandleException. Under a running handler (see
    // TRunningHandler) the releases of forms stay queued: a form is freed
    // only by the outermost loop, never under code that may still use it.
    void ProcessMessages();
    int PendingMessageCount() const { return static_cast<int>(queue_.size()); }
    // How many handlers (TRunningHandler) are running, one inside the other.
    int RunningHandlers() const { return runningHandlers_; }

    // Call inside a catch handler: OnException gets the exception when it is
    // set; otherwise ShowException shows it.
    void HandleException(TObject* sender);
    // An error message dialog with the exception's message, captioned with the title.
    void ShowException(const std::exception& error);
    TExceptionEvent OnException;

    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool showHint) { showHint_ = showHint; }
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor color) { hintColor_ = color; }
    // Milliseconds before a hint shows, and before it hides again.
    int HintPause() const { return hintPause_; }
    void SetHintPause(int milliseconds) { hintPause_ = milliseconds; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int milliseconds) { hintHidePause_ = milliseconds; }

private:
    friend class TRunningHandler;
    struct PostedMessage {
        HWND handle;
        TMessage message;
    };
    std::string title_;
    int runningHandlers_ = 0;
    std::deque<PostedMessage> queue_;
    bool showHint_ = true;
    TColor hintColor_ = clInfoBk;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
};

// Marks, for its lifetime, code that runs as a handler of the message loop:
// a delivered message, the user's input, a modal window's loop, a call the
// host makes. Forms released meanwhile are freed once the outermost loop
// runs again.
class TRunningHandler {
public:
    TRunningHandler();
    ~TRunningHandler();
    TRunningHandler(const TRunningHandler&) = delete;
    TRunningHandler& operator=(const TRunningHandler&) = delete;
};

// ---- Screen --------------------------------------------------------------------------------

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Every existing form, in creation order.
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const;
    TCustomForm* ActiveForm() const { return activeForm_; }
    // The focused control of the active form.
    TWinControl* ActiveControl() const;
    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

    // The cursor over every window of the program (crDefault: each
    // control's own); the UI driver is told of a change.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    TFont* IconFont() { return &iconFont_; }
    TFont* HintFont() { return &hintFont_; }
    TFont* MenuFont() { return &menuFont_; }

    // The headless screen: 1024 x 768 pixels at ScreenPixelsPerInch.
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    int PixelsPerInch() const { return ScreenPixelsPerInch; }

private:
    friend class TCustomForm;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    // Makes the form the active one (deactivating the previous one).
    void ActivateForm(TCustomForm* form);
    // The form stops being active; the most recently active shown form takes over.
    void FormClosing(TCustomForm* form);
    void ActiveControlMayHaveChanged();

    std::vector<TCustomForm*> forms_;
    std::vector<TCustomForm*> activationOrder_;
    TCustomForm* activeForm_ = nullptr;
    TWinControl* reportedActiveControl_ = nullptr;
    TCursor cursor_ = crDefault;
    TFont iconFont_;
    TFont hintFont_;
    TFont menuFont_;
    int width_ = 1024;
    int height_ = 768;
};

// Sets the screen cursor for its lifetime and restores the previous one.
class TScreenCursor {
public:
    explicit TScreenCursor(TCursor cursor);
    ~TScreenCursor();
    TScreenCursor(const TScreenCursor&) = delete;
    TScreenCursor& operator=(const TScreenCursor&) = delete;

private:
    TCursor previous_;
};

extern TApplication* const Application;
extern TScreen* const Screen;

// ---- User input ------------------------------------------------------------------------------
// What a user's keyboard and mouse deliver, as messages; a failure inside a
// handler goes to Application->HandleException, as in the message loop.

// A key pressed and released: WM_KEYDOWN, then WM_CHAR for a key that types
// a character (unless the key was taken as a dialog key), then WM_KEYUP. A
// form passes the key to its active control (or takes it itself without one).
void PressKey(TWinControl& target, WORD key, TShiftState shift = {});
// The two halves of a key press as a keyboard delivers them. KeyDown:
// WM_KEYDOWN, then (unless the key was taken as a dialog key) WM_CHAR for
// every character of the text the keyboard layout gives the key. KeyUp:
// WM_KEYUP. Both go to the control PressKey's key goes to at that moment.
void KeyDown(TWinControl& target, WORD key, TShiftState shift, std::string_view text);
void KeyUp(TWinControl& target, WORD key, TShiftState shift);
// WM_CHAR for every character of the UTF-8 text, each one on its own (a
// failure in one does not stop the rest). The first goes where PressKey's
// key goes; when a character moves the focus, the rest follow it.
void TypeText(TWinControl& target, std::string_view text);
// Runs what a user's action triggers as a handler of the message loop; a
// failure goes to Application->HandleException with the control that has the
// handle (when it still exists) as sender.
template <class Action>
void AsUserInput(HWND handle, Action&& action) {
    const TRunningHandler handler;
    try {
        action();
    } catch (...) {
        Application->HandleException(FindControl(handle));
    }
}

// A left click in the middle of the control; raises EInvalidOperation when
// the control cannot be clicked (not showing or disabled, itself or a parent).
void ClickControl(TControl& control);

}  // namespace vcl
