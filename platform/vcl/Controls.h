#pragma once
// Controls: the visual components of a form. TControl has bounds, visibility,
// font, colour, text, hint and mouse input; TWinControl adds a window handle,
// child controls, tab order, focus and keyboard input. Window messages are
// sent with Perform (synchronously) or posted through the application's queue.
//
// Descendants hook in by overriding the protected virtual operations: Paint
// for drawing, KeyDown / KeyPress / KeyUp for keys (call the base first: it
// runs the event, and a key set to 0 is consumed), MouseDown / MouseUp / Click,
// DoEnter / DoExit, the ...Changed notifications, and WndProc for messages.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TControl;
class TWinControl;
class TCustomForm;

// ---- Messages ---------------------------------------------------------------------

using HWND = std::intptr_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WORD = std::uint16_t;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
// WParam: the virtual key; LParam: the shift state (TShiftState::ToInt()).
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
// WParam: the character (a Unicode code point); LParam: the shift state.
constexpr UINT WM_CHAR = 0x0102;
// WParam: the shift state; LParam: the point (PointToLParam).
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
// The first message number free for applications (0x40A is WM_USER + 10).
constexpr UINT WM_USER = 0x0400;

// Messages of the component model itself.
constexpr UINT CM_BASE = 0xB000;
// Frees the form it is posted to (TCustomForm::Release).
constexpr UINT CM_RELEASE = CM_BASE + 1;
// Sent to a form after its focused control changed; LParam: the control (ControlToLParam).
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 2;

inline LPARAM ControlToLParam(const TControl* control) { return reinterpret_cast<LPARAM>(control); }
inline TControl* LParamToControl(LPARAM param) { return reinterpret_cast<TControl*>(param); }
LPARAM PointToLParam(TPoint point);
TPoint LParamToPoint(LPARAM param);

// Sends a message to the control with the handle at once and returns its
// result; 0 when no control has the handle.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message for the control with the handle; it is delivered by
// Application->ProcessMessages(). False for a handle no control has. A
// message whose control is freed before delivery is dropped.
bool PostMessage(HWND handle, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// The windowed control that has the handle, or nullptr.
TWinControl* FindControl(HWND handle);

// The control that holds the mouse from a left press to its release. A press
// captures it; a modal loop takes the mouse away (ReleaseMouseCapture), so a
// press during which a modal window opened (a refused exit check's message,
// say) clicks nothing when the button comes up.
TControl* MouseCapture();
void SetMouseCapture(TControl* control);
void ReleaseMouseCapture();

// ---- Keys and the mouse --------------------------------------------------------------

constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
// Letters and digits are their upper-case character codes ('A', '0').

enum TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateElement>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The character a key press types, or 0 for a key that types none (function
// keys, arrows). Letters are upper case with Shift, lower case without.
char32_t KeyToChar(WORD key, TShiftState shift);

// ---- Enumerations of controls --------------------------------------------------------

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
template <> const TTypeInfo& TTypeInfoOf<TAlign>::Get();

enum TCursor : std::int16_t {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};
template <> const TTypeInfo& TTypeInfoOf<TCursor>::Get();
bool CursorToIdent(TCursor cursor, std::string& ident);
bool IdentToCursor(std::string_view ident, TCursor& cursor);

using TKeyEvent = TEvent<TObject*, WORD&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char32_t&>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;

// ---- TControl -----------------------------------------------------------------------

// Published: Left, Top, Width, Height, Align, Visible, Enabled, Font,
// ParentFont, Color, ParentColor, Hint, ShowHint, ParentShowHint, Cursor,
// OnClick, OnDblClick, OnMouseDown, OnMouseUp (and Name, Tag). Descendants
// publish Caption or Text, OnChange and OnResize where they have them.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // The windowed control the control lies on (and is clipped to), or nullptr.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    // Moves and sizes the control (negative sizes count as 0); a change of
    // size runs Resize (OnResize).
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& rect) { SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); }
    // The area inside the control's frame, in its own coordinates.
    virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    // Sizes the control so that its client area gets the size.
    void SetClientWidth(int width) { SetWidth(width + width_ - ClientWidth()); }
    void SetClientHeight(int height) { SetHeight(height + height_ - ClientHeight()); }
    // A point of the control's client area in the coordinates of its top-level control.
    TPoint ClientToTopLevel(TPoint point) const;
    // The screen position of the top-left corner of the client area (a
    // top-level control's Left and Top are screen coordinates).
    TPoint ClientOrigin() const;
    // A point of the client area in screen coordinates, and back.
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    // Placement inside the parent's client area (top, bottom, left, right, client).
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents up to a shown top-level window.
    virtual bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The control's font; changing it clears ParentFont. With ParentFont the
    // control follows its parent's font.
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    void SetFont(const TFont* font) { font_.Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);

    // The control's text, shown as caption (labels, buttons, forms) or as
    // contents (edits). Both read and write GetTextBuf / SetTextBuf.
    std::string Caption() const { return GetTextBuf(); }
    void SetCaption(const std::string& caption) { SetTextBuf(caption); }
    std::string Text() const { return GetTextBuf(); }
    void SetText(const std::string& text) { SetTextBuf(text); }
    virtual std::string GetTextBuf() const { return text_; }
    virtual void SetTextBuf(const std::string& text);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    // Setting ShowHint clears ParentShowHint; with ParentShowHint the control
    // follows its parent's ShowHint.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

    // Runs the control's click behaviour (OnClick).
    virtual void Click();

    // Sends a message to the control at once; returns its result.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Handles a message: the mouse messages here, keys in TWinControl, the
    // rest is ignored. Override to handle more and pass the rest on.
    virtual void WndProc(TMessage& message);

    // Draws the control with its children at (x, y) of the canvas; without
    // windowedChildren only the graphic children (a window that shows each
    // windowed child on its own draws them there).
    void PaintTo(TCanvas& canvas, int x, int y, bool windowedChildren = true);
    // Asks the UI driver to draw the control again.
    void Invalidate();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;
    // Raised by controls whose value the user changes (edits, combo boxes...).
    TNotifyEvent OnChange;

protected:
    // Draws the control in its own coordinates; the canvas carries the
    // control's font and its colour as brush, clipped to the control.
    virtual void Paint(TCanvas& canvas);
    // Where the client area starts inside the control's bounds (below a
    // window's frame and caption bar); none for a plain control.
    virtual TPoint ClientOffset() const { return {}; }
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();
    virtual void Resize();
    // Raises OnChange.
    virtual void Change();

    // Notifications after a property changed.
    virtual void TextChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged() {}
    virtual void EnabledChanged();
    virtual void VisibleChanged();
    virtual void ShowHintChanged() {}
    // The control's new parent (or none) is in place.
    virtual void ParentChanged() {}

    // The parent's font, colour or show-hint changed; the control follows it
    // when its Parent... flag is set.
    void ParentFontChanged();
    void ParentColorChanged();
    void ParentShowHintChanged();

    void BeforeDestruction() override;
    // Asks the parent to arrange its aligned children again.
    void RequestAlign();

private:
    friend class TWinControl;
    friend class TControlCanvas;
    void FontChangedHandler(TObject* sender);
    void Detach();

    TWinControl* parent_ = nullptr;
    // The canvas the control paints on while PaintTo runs.
    TCanvas* paintCanvas_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TFont font_;
    bool parentFont_ = true;
    bool followingParentFont_ = false;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    std::string text_;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
};

// ---- TWinControl ---------------------------------------------------------------------

// Published in addition: TabOrder, TabStop, OnEnter, OnExit, OnKeyDown,
// OnKeyPress, OnKeyUp.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // A unique non-zero handle, given at creation and valid until the control is freed.
    HWND Handle() const { return handle_; }
    // The outside window a top-level control belongs to (0: the desktop).
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND window) { parentWindow_ = window; }

    // Child controls in the order they were placed on the control.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    // True for the control itself and every control inside it.
    bool ContainsControl(const TControl* control) const;
    // The child control of that name (without regard to case), or nullptr.
    TControl* FindChildControl(std::string_view name) const;
    // The visible child under the point of the client area, the one painted
    // last (on top) where children overlap; nullptr when none. Disabled
    // children count only with allowDisabled, windowed ones only with
    // allowWinControls.
    TControl* ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls = false) const;

    // The position among the parent's windowed children in tab order; -1
    // without a parent. Setting it moves the control there (clamped); set
    // before the control has a parent, it applies when the parent is set.
    int TabOrder() const;
    void SetTabOrder(int tabOrder);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

    // Visible and enabled, and so are all parents up to a visible, enabled form.
    virtual bool CanFocus() const;
    // The control has the focus of its form and the form is the active one.
    bool Focused() const;
    // Gives the control the focus (activating its form); raises
    // EInvalidOperation "Cannot focus a disabled or invisible window" when it cannot take it.
    virtual void SetFocus();

    // The windowed controls inside, in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next control (in tab order, wrapping around) after `current` that
    // can take the focus; with checkTabStop only tab stops; with
    // checkParent only direct children.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    // Moves the focus to that control.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    void SelectFirst();

    // Places the aligned children inside the client area (see TAlign).
    void AlignControls();

    // A dialog key (Tab, Enter, Esc) the form offers to its controls before
    // the focused control sees it; true when taken. The base offers it to the
    // enabled, visible children in turn (default and cancel buttons take Enter and Esc).
    virtual bool DialogKey(WORD key, TShiftState shift);
    // True when the control wants the key itself rather than have the form
    // treat it as a dialog key (multi-line edits want Enter, grids Tab).
    virtual bool WantsKey(WORD key, TShiftState shift) const { return false; }

    void WndProc(TMessage& message) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    // The focus moved into (out of) the control; raises OnEnter (OnExit).
    virtual void DoEnter();
    virtual void DoExit();
    // Raise OnKeyDown, OnKeyPress and OnKeyUp; a key set to 0 is consumed.
    // Overrides call the base first and act only on a key that is left.
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char32_t& key);
    virtual void KeyUp(WORD& key, TShiftState shift);
    // Shrinks the client area to where aligned children may go (inside borders).
    virtual void AdjustClientRect(TRect& rect) const {}
    // Fills the client area with the control's colour.
    void Paint(TCanvas& canvas) override;

    void FontChanged() override;
    void ColorChanged() override;
    void ShowHintChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Resize() override;
    void BeforeDestruction() override;

private:
    friend class TControl;
    friend class TCustomForm;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool HandleKeyDown(TMessage& message);
    void HandleChar(TMessage& message);
    void HandleKeyUp(TMessage& message);
    void DestroyChildren();

    HWND handle_;
    HWND parentWindow_ = 0;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int pendingTabOrder_ = -1;
    bool aligning_ = false;
};

// ---- Self-drawn controls ----------------------------------------------------------------

// The canvas a self-drawn control reaches as Canvas(): while the control
// paints, the canvas it paints on (the one Paint gets); at other times a
// canvas of its own in the control's font, for measuring text.
class TControlCanvas {
public:
    explicit TControlCanvas(const TControl& control) : control_(control) {}
    TCanvas* Get();

private:
    const TControl& control_;
    std::unique_ptr<TBitmap> measuring_;
};

// A control without a window of its own, drawn on its parent (labels, speed
// and tool buttons, splitters). It never has the focus.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner), canvas_(*this) {}

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TCanvas* Canvas() { return canvas_.Get(); }

private:
    TControlCanvas canvas_;
};

// A windowed control that draws itself (panels, group boxes, grids, tab sets).
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(*this) {}

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TCanvas* Canvas() { return canvas_.Get(); }

private:
    TControlCanvas canvas_;
};

// The form the control lies on (the top of its parent chain, when that is a form), or nullptr.
TCustomForm* GetParentForm(const TControl* control);

}  // namespace vcl
