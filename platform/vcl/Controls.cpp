/*
 * Keeps a tree of controls and their windowed containers, and routes messages to them through
 * Perform and WndProc. Each windowed control registers under a sequential handle, so SendMessage
 * can reach it. A single global slot holds the control that owns the mouse between press and
 * release. Parents pass font, color and hint settings down to children that follow them, lay out
 * aligned children, and keep a tab list. Focus navigation and painting walk that tab list and the
 * child list. Keys go to the parent form first: as dialog keys, or through KeyPreview, before the
 * focused control sees them.
 */
#include "platform/vcl/Controls.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UIDriver.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace vcl {

// ---- Handles and messages ------------------------------------------------------------

namespace {

// Every windowed control by its handle. Never freed: controls may outlive
// the static objects of the library at process exit.
std::unordered_map<HWND, TWinControl*>& Windows() {
    // A pointer in a function-local static is created on first use, so lookups work whatever order
    // static objects are set up in.
    static auto* windows = new std::unordered_map<HWND, TWinControl*>();
    return *windows;
}

// Handles come from a running counter, so the first call returns 1, then 2, and so on; erased
// handles are not handed out again.
HWND NewHandle() {
    static HWND last = 0;
    return ++last;
}

// This one table serves the TCursor type info and both CursorToIdent and IdentToCursor, so a name
// added here works in all three.
constexpr TIdentMapEntry CursorIdents[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},         {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},   {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

// These keys are offered to the form's DialogKey before the focused control's KeyDown; see
// HandleKeyDown.
bool IsDialogKey(WORD key) {
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

// Shift bits travel in a message parameter and are cut to 32 bits before becoming a set.
TShiftState ShiftFrom(std::uintptr_t bits) {
    return TShiftState::FromInt(static_cast<std::uint32_t>(bits));
}

}  // namespace

// X goes into the low 16 bits and Y into the high 16 bits as two's complement, e.g. (3, -1) packs
// to 0xFFFF0003; coordinates outside 16 bits lose their high bits.
LPARAM PointToLParam(TPoint point) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(point.X) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(point.Y) & 0xFFFF) << 16));
}

// The int16 casts undo PointToLParam's packing, so 0xFFFF reads back as -1; values in
// -32768..32767 round-trip exactly.
TPoint LParamToPoint(LPARAM param) {
    return {static_cast<std::int16_t>(param & 0xFFFF), static_cast<std::int16_t>((param >> 16) & 0xFFFF)};
}

// Yields nullptr for handles never issued or already erased by a destroyed control.
TWinControl* FindControl(HWND handle) {
    auto it = Windows().find(handle);
    return it == Windows().end() ? nullptr : it->second;
}

namespace {

// There is one capture slot for the whole process: WM_LBUTTONDOWN sets it and WM_LBUTTONUP or a
// destructor clears it.
TControl*& CapturedControl() {
    static TControl* captured = nullptr;
    return captured;
}

}  // namespace

TControl* MouseCapture() {
    return CapturedControl();
}

void SetMouseCapture(TControl* control) {
    CapturedControl() = control;
}

void ReleaseMouseCapture() {
    CapturedControl() = nullptr;
}

// A message to an unknown handle is dropped and yields 0, the same as an unhandled message.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = FindControl(handle);
    return control ? control->Perform(msg, wParam, lParam) : 0;
}

// With Ctrl or Alt held there is no character (0). Letters are lowercased unless Shift is held,
// e.g. 'A' gives 'a' and Shift+'A' gives 'A'. Digits ignore Shift, and other keys give 0.
char32_t KeyToChar(WORD key, TShiftState shift) {
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return 0;
    if (key >= 'A' && key <= 'Z') return shift.Contains(ssShift) ? key : key - 'A' + 'a';
    if (key >= '0' && key <= '9') return key;
    switch (key) {
    case VK_SPACE: return U' ';
    case VK_RETURN: return U'\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return U'\t';
    default: return 0;
    }
}

template <>
const TTypeInfo& TTypeInfoOf<TAlign>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TCursor>::Get() {
    // TCursor is described as an integer carrying the CursorIdents table, so its values can be
    // converted to and from those names.
    static const TTypeInfo info = TTypeInfo::Integer("TCursor", CursorIdents);
    return info;
}

// Returns false and leaves ident unchanged when the value has no entry in CursorIdents.
bool CursorToIdent(TCursor cursor, std::string& ident) {
    return IntToIdent(cursor, ident, CursorIdents);
}

// On an unknown name, cursor is left untouched and false is returned.
bool IdentToCursor(std::string_view ident, TCursor& cursor) {
    int value = 0;
    if (!IdentToInt(ident, value, CursorIdents)) return false;
    cursor = static_cast<TCursor>(value);
    return true;
}

// Only the topmost ancestor is tested, so a form nested inside a non-form root yields nullptr.
TCustomForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    while (control->Parent()) control = control->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

// ---- TControl ---------------------------------------------------------------------------

const TClassInfo& TControl::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TControl>(
        "TControl", &TComponent::StaticClass(), [](TPropertyTable<TControl>& p) {
            p.Property("Left", &TControl::Left, &TControl::SetLeft);
            p.Property("Top", &TControl::Top, &TControl::SetTop);
            p.Property("Width", &TControl::Width, &TControl::SetWidth);
            p.Property("Height", &TControl::Height, &TControl::SetHeight);
            p.Property("Align", &TControl::Align, &TControl::SetAlign);
            p.Property("Visible", &TControl::Visible, &TControl::SetVisible);
            p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled);
            // The getter is a lambda because Font() is const while the property table wants a
            // mutable TFont pointer.
            p.Property("Font", [](const TControl& c) { return const_cast<TFont*>(c.Font()); }, &TControl::SetFont);
            p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
            p.Property("Color", &TControl::Color, &TControl::SetColor);
            p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
            p.Property("Hint", &TControl::Hint, &TControl::SetHint);
            p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
            p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint);
            p.Property("Cursor", &TControl::Cursor, &TControl::SetCursor);
            p.Property("OnClick", &TControl::OnClick);
            p.Property("OnDblClick", &TControl::OnDblClick);
            p.Property("OnMouseDown", &TControl::OnMouseDown);
            p.Property("OnMouseUp", &TControl::OnMouseUp);
        });
    return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // Every change to font_ goes through FontChangedHandler, which is how a direct font edit turns
    // ParentFont off.
    font_.OnChange = TNotifyEvent(this, &TControl::FontChangedHandler);
}

TControl::~TControl() {
    // Without this, the global capture slot would keep pointing at freed memory.
    if (MouseCapture() == this) ReleaseMouseCapture();
    Detach();
}

// The driver is told and the control is unlinked from its parent before component teardown; the
// Detach in the destructor then finds parent_ already null and does nothing.
void TControl::BeforeDestruction() {
    UIDriver().ControlDestroying(*this);
    Detach();
    TComponent::BeforeDestruction();
}

void TControl::Detach() {
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // ContainsControl walks up from the proposed parent, so it rejects both the control itself and
    // any of its descendants, which would otherwise form a cycle.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && parent && self->ContainsControl(parent))
        throw EInvalidOperation("Control '" + Name() + "' cannot be placed inside itself");
    // The control is unlinked from the old parent first, so it is never listed under two parents
    // at once.
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
    ParentChanged();
}

// Negative sizes are clamped to 0 before the change check, so SetBounds(0, 0, -5, 10) on a 0x10
// control at the origin does nothing.
void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // A pure move skips Resize; only a change in width or height calls it.
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // This calls back into the parent's AlignControls, which may move this control again; the
    // parent's aligning_ flag stops the recursion.
    if (align_ != alNone) RequestAlign();
    if (resized) Resize();
    Invalidate();
}

TPoint TControl::ClientToTopLevel(TPoint point) const {
    // The loop stops at the control with no parent, so the root's own Left and Top and every
    // ClientOffset are left out. E.g. a child at (5,5) in a panel at (10,20): point (1,1) becomes
    // (16,26).
    for (const TControl* control = this; control->parent_; control = control->parent_) {
        point.X += control->left_;
        point.Y += control->top_;
    }
    return point;
}

TPoint TControl::ClientOrigin() const {
    const TPoint offset = ClientOffset();
    // Unlike ClientToTopLevel, this recursion includes the root's position and every ClientOffset,
    // giving screen coordinates.
    const TPoint parentOrigin = parent_ ? parent_->ClientOrigin() : TPoint{};
    return {parentOrigin.X + left_ + offset.X, parentOrigin.Y + top_ + offset.Y};
}

TPoint TControl::ClientToScreen(TPoint point) const {
    const TPoint origin = ClientOrigin();
    return {point.X + origin.X, point.Y + origin.Y};
}

TPoint TControl::ScreenToClient(TPoint point) const {
    const TPoint origin = ClientOrigin();
    return {point.X - origin.X, point.Y - origin.Y};
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    RequestAlign();
}

// This re-runs the parent's whole layout, not just this control's slot, and does nothing without a
// parent.
void TControl::RequestAlign() {
    if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    VisibleChanged();
}

void TControl::VisibleChanged() {
    if (align_ != alNone) RequestAlign();
    Invalidate();
}

bool TControl::Showing() const {
    // In this version a control without a parent is never showing; otherwise every ancestor must
    // also answer true.
    return visible_ && parent_ && parent_->Showing();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::EnabledChanged() {
    Invalidate();
}

void TControl::FontChangedHandler(TObject*) {
    if (!followingParentFont_) parentFont_ = false;
    FontChanged();
}

void TControl::FontChanged() {
    Invalidate();
}

void TControl::SetParentFont(bool parentFont) {
    if (parentFont == parentFont_) return;
    parentFont_ = parentFont;
    ParentFontChanged();
}

void TControl::ParentFontChanged() {
    // The parent's font is copied only while following it and while parented; SetParentFont(false)
    // keeps the current font.
    if (!parentFont_ || !parent_) return;
    // The flag makes the OnChange fired by Assign leave parentFont_ set; it is reset on exception
    // too, otherwise later direct font edits would no longer clear ParentFont.
    followingParentFont_ = true;
    try {
        font_.Assign(parent_->Font());
    } catch (...) {
        followingParentFont_ = false;
        throw;
    }
    followingParentFont_ = false;
}

void TControl::SetColor(TColor color) {
    // An explicit color always turns ParentColor off, even when the value is unchanged.
    parentColor_ = false;
    if (color == color_) return;
    color_ = color;
    // ColorChanged runs before the repaint; a TWinControl passes the new color down to its
    // children there.
    ColorChanged();
    Invalidate();
}

void TControl::SetParentColor(bool parentColor) {
    if (parentColor == parentColor_) return;
    parentColor_ = parentColor;
    ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_ || parent_->color_ == color_) return;
    // The field is assigned directly rather than through SetColor, so parentColor_ stays true.
    color_ = parent_->color_;
    ColorChanged();
    Invalidate();
}

void TControl::SetTextBuf(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    TextChanged();
    Invalidate();
}

void TControl::SetShowHint(bool showHint) {
    // As with SetColor, an explicit value stops following the parent even when nothing changes.
    parentShowHint_ = false;
    if (showHint == showHint_) return;
    showHint_ = showHint;
    ShowHintChanged();
}

void TControl::SetParentShowHint(bool parentShowHint) {
    if (parentShowHint == parentShowHint_) return;
    parentShowHint_ = parentShowHint;
    ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
    if (!parentShowHint_ || !parent_ || parent_->showHint_ == showHint_) return;
    // The field is assigned directly so parentShowHint_ stays true; ShowHintChanged then passes
    // the value to children.
    showHint_ = parent_->showHint_;
    ShowHintChanged();
}

void TControl::Click() {
    OnClick(this);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Result starts at 0, so a message WndProc does not handle returns 0.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONDOWN: {
        // A disabled control ignores the press and does not take capture, so the later button-up
        // cannot turn into a Click.
        if (!enabled_) return;
        const TPoint point = LParamToPoint(message.LParam);
        // Capture is taken before MouseDown, so a handler can see or release it; releasing it
        // there cancels the click.
        SetMouseCapture(this);
        MouseDown(mbLeft, ShiftFrom(message.WParam) + TShiftState{ssLeft}, point.X, point.Y);
        return;
    }
    case WM_LBUTTONUP: {
        const TPoint point = LParamToPoint(message.LParam);
        const bool captured = MouseCapture() == this;
        if (captured) ReleaseMouseCapture();
        // MouseUp is sent even when the control is disabled or did not hold the capture.
        MouseUp(mbLeft, ShiftFrom(message.WParam), point.X, point.Y);
        // Last: a click may close and free what holds the control.
        if (captured && enabled_ && ClientRect().Contains(point)) Click();
        return;
    }
    case WM_LBUTTONDBLCLK:
        if (enabled_) DblClick();
        return;
    default: return;
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    OnMouseUp(this, button, shift, x, y);
}

void TControl::DblClick() {
    OnDblClick(this);
}

void TControl::Resize() {
    OnResize(this);
}

void TControl::Change() {
    OnChange(this);
}

void TControl::Paint(TCanvas&) {
    // A plain control has no look of its own; descendants draw theirs.
}

void TControl::PaintTo(TCanvas& canvas, int x, int y, bool windowedChildren) {
    const TRect savedClip = canvas.ClipRect();
    // Drawing moves to the control's origin, and the old clip is shifted into the same
    // coordinates. E.g. clip (0,0,200,100) drawn at (10,20) becomes (-10,-20,190,80) before it is
    // cut to the client rect.
    const TPoint savedOrigin = canvas.MoveOrigin(x, y);
    canvas.SetClipRect(ClientRect().Intersect(savedClip.Offset(-x, -y)));
    canvas.Font().Assign(&font_);
    canvas.Brush().SetColor(color_);
    canvas.Brush().SetStyle(bsSolid);
    std::string savedName = canvas.ControlName();
    canvas.SetControlName(Name().empty() ? ClassName() : Name());
    {
        // While Paint runs, paintCanvas_ points at this canvas, so TControlCanvas::Get returns it
        // instead of the measuring bitmap.
        const TScopedValue painting(paintCanvas_, &canvas);
        Paint(canvas);
    }
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        // Children paint in list order, so later-inserted children draw on top; windowed children
        // are skipped unless asked for.
        for (TControl* child : self->controls_) {
            if (!child->visible_) continue;
            if (windowedChildren || !dynamic_cast<TWinControl*>(child)) child->PaintTo(canvas, child->left_, child->top_);
        }
    }
    // Name, origin and clip are restored, but the font and brush set above are left as they are.
    canvas.SetControlName(std::move(savedName));
    canvas.SetOrigin(savedOrigin);
    canvas.SetClipRect(savedClip);
}

void TControl::Invalidate() {
    UIDriver().Invalidate(*this);
}

// ---- TWinControl ----------------------------------------------------------------------

const TClassInfo& TWinControl::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TWinControl>(
        "TWinControl", &TControl::StaticClass(), [](TPropertyTable<TWinControl>& p) {
            p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
            p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
            p.Property("OnEnter", &TWinControl::OnEnter);
            p.Property("OnExit", &TWinControl::OnExit);
            p.Property("OnKeyDown", &TWinControl::OnKeyDown);
            p.Property("OnKeyPress", &TWinControl::OnKeyPress);
            p.Property("OnKeyUp", &TWinControl::OnKeyUp);
        });
    return info;
}

// Each windowed control is findable by handle from construction until its destructor erases it.
TWinControl::TWinControl(TComponent* owner) : TControl(owner), handle_(NewHandle()) {
    Windows()[handle_] = this;
}

TWinControl::~TWinControl() {
    // Children go before the handle is unregistered, so they can still find this parent during
    // their teardown.
    DestroyChildren();
    Windows().erase(handle_);
}

void TWinControl::BeforeDestruction() {
    DestroyChildren();
    TControl::BeforeDestruction();
}

void TWinControl::DestroyChildren() {
    // The loop relies on each child leaving controls_ as it is torn down. A child already being
    // destroyed is only unlinked, so it is not freed twice.
    while (!controls_.empty()) {
        TControl* last = controls_.back();
        if (last->Destroying()) RemoveControl(last);
        else last->Free();
    }
}

TControl* TWinControl::Controls(int index) const {
    // Out-of-range indexes throw rather than read past the vector.
    if (index < 0 || index >= ControlCount())
        throw EInvalidOperation("Control index out of bounds (" + std::to_string(index) + ")");
    return controls_[index];
}

void TWinControl::InsertControl(TControl* control) {
    // New children go last: topmost for painting and hit testing, and last in tab order.
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(windowed);
        // A TabOrder set while the control had no parent is applied now, and pendingTabOrder_ is
        // reset to -1.
        if (windowed->pendingTabOrder_ >= 0) windowed->SetTabOrder(std::exchange(windowed->pendingTabOrder_, -1));
    }
    // Followed settings are pulled from the new parent right after linking, since each of these
    // calls needs parent_ to be set.
    control->ParentFontChanged();
    control->ParentColorChanged();
    control->ParentShowHintChanged();
    if (control->align_ != alNone) AlignControls();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
    // A control that is not a direct child is ignored, so a repeated removal does nothing.
    if (control->parent_ != this) return;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        // Focus is moved off the control while it is still linked into the tree.
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(windowed, true);
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), windowed), tabList_.end());
    }
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    control->parent_ = nullptr;
    if (control->align_ != alNone) AlignControls();
    Invalidate();
}

bool TWinControl::ContainsControl(const TControl* control) const {
    // The walk starts at control itself, so a control counts as containing itself.
    for (; control; control = control->Parent()) {
        if (control == this) return true;
    }
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls) const {
    // Searching from the back returns the topmost child when children overlap.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* child = *it;
        if (!child->visible_ || (!allowDisabled && !child->enabled_)) continue;
        if (!allowWinControls && dynamic_cast<TWinControl*>(child)) continue;
        if (child->BoundsRect().Contains(point)) return child;
    }
    return nullptr;
}

// Matching is case-insensitive, covers direct children only, and returns the first match.
TControl* TWinControl::FindChildControl(std::string_view name) const {
    for (TControl* control : controls_) {
        if (rtl::SameText(control->Name(), name)) return control;
    }
    return nullptr;
}

int TWinControl::TabOrder() const {
    const TWinControl* parent = Parent();
    // Without a parent there is no tab list, so the answer is -1 even if a pending order is
    // stored.
    if (!parent) return -1;
    auto it = std::find(parent->tabList_.begin(), parent->tabList_.end(), this);
    return static_cast<int>(it - parent->tabList_.begin());
}

void TWinControl::SetTabOrder(int tabOrder) {
    TWinControl* parent = Parent();
    if (!parent) {
        pendingTabOrder_ = tabOrder;
        return;
    }
    std::vector<TWinControl*>& list = parent->tabList_;
    // Out-of-range orders are clamped, e.g. 10 among three siblings becomes 2, the last place.
    tabOrder = std::clamp(tabOrder, 0, static_cast<int>(list.size()) - 1);
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin() + tabOrder, this);
}

bool TWinControl::CanFocus() const {
    const TCustomForm* form = GetParentForm(this);
    if (!form || !form->CanFocus()) return false;
    // Every control from this one up to, but not including, the form must be visible and enabled.
    for (const TControl* control = this; control != form; control = control->Parent()) {
        if (!control->Visible() || !control->Enabled()) return false;
    }
    return true;
}

bool TWinControl::Focused() const {
    const TCustomForm* form = GetParentForm(this);
    if (!form || !form->Active()) return false;
    // The form itself counts as focused when it is active and no child holds focus.
    return form == this ? form->ActiveControl() == nullptr : form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    if (!form) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    form->FocusControl(this);
}

// Depth-first: each control is followed by its own windowed descendants before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* control : tabList_) {
        list.push_back(control);
        control->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    // An unknown current starts just outside the list, so the first step lands on index 0 going
    // forward or on count-1 going backward.
    int start = found != list.end() ? static_cast<int>(found - list.begin()) : (goForward ? count - 1 : 0);
    int index = start;
    do {
        // The search wraps round once and ends back at start, so current itself can be chosen
        // again when nothing else qualifies. E.g. 3 entries from index 2 forward tries 0, 1, then
        // 2.
        index = goForward ? (index + 1) % count : (index + count - 1) % count;
        TWinControl* candidate = list[index];
        if (candidate->CanFocus() && (!checkTabStop || candidate->tabStop_) &&
            (!checkParent || candidate->Parent() == this))
            return candidate;
    } while (index != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // When tab stops are not checked, the search is limited to direct children instead.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
    // The first focusable tab stop anywhere in the tree gets focus; nothing happens if none
    // qualifies.
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

void TWinControl::AlignControls() {
    // SetBounds on an aligned child calls back here through RequestAlign; the guard turns those
    // nested calls into no-ops.
    if (aligning_) return;
    const TScopedValue aligning(aligning_, true);
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    // The sides are laid out in a fixed order, each shrinking rect. E.g. in 100x100, a top child
    // of height 20 gets (0,0,100,20) and a left child of width 30 gets (0,20,30,80). A client
    // child then gets the remaining 70x80.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> aligned;
        for (TControl* control : controls_) {
            if (control->align_ == align && control->visible_) aligned.push_back(control);
        }
        // Controls sharing a side are stacked in the order of their positions.
        std::stable_sort(aligned.begin(), aligned.end(), [align](const TControl* a, const TControl* b) {
            switch (align) {
            case alTop: return a->top_ < b->top_;
            // Bottom children sort by bottom edge, lowest first, so the lowest goes nearest the
            // bottom; right children sort likewise by right edge.
            case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
            case alLeft: return a->left_ < b->left_;
            case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
            default: return false;
            }
        });
        for (TControl* control : aligned) {
            const int width = control->width_;
            const int height = control->height_;
            switch (align) {
            case alTop:
                control->SetBounds(rect.Left, rect.Top, rect.Width(), height);
                rect.Top += height;
                break;
            case alBottom:
                control->SetBounds(rect.Left, rect.Bottom - height, rect.Width(), height);
                rect.Bottom -= height;
                break;
            case alLeft:
                control->SetBounds(rect.Left, rect.Top, width, rect.Height());
                rect.Left += width;
                break;
            case alRight:
                control->SetBounds(rect.Right - width, rect.Top, width, rect.Height());
                rect.Right -= width;
                break;
            // Every alClient child gets the same remaining rect, so several of them overlap.
            default: control->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
            }
        }
    }
}

void TWinControl::Resize() {
    // Children are laid out before OnResize, so the handler sees the final child bounds.
    AlignControls();
    TControl::Resize();
}

bool TWinControl::DialogKey(WORD key, TShiftState shift) {
    // A copy is walked because a handler may add or remove children. The first visible, enabled
    // windowed descendant to accept the key ends the search.
    for (TControl* control : std::vector<TControl*>(controls_)) {
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (windowed && windowed->Visible() && windowed->Enabled() && windowed->DialogKey(key, shift)) return true;
    }
    return false;
}

void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
    // Result is 1 only when the key was consumed as a dialog key.
    case WM_KEYDOWN: message.Result = HandleKeyDown(message) ? 1 : 0; return;
    case WM_CHAR: HandleChar(message); return;
    case WM_KEYUP: HandleKeyUp(message); return;
    case WM_LBUTTONDOWN:
        if (!Enabled()) return;
        // Controls that take part in tabbing take the focus when clicked; a
        // modal window opened meanwhile takes the press away.
        SetMouseCapture(this);
        if (tabStop_ && CanFocus() && !Focused()) SetFocus();
        if (MouseCapture() == this) TControl::WndProc(message);
        return;
    default: TControl::WndProc(message); return;
    }
}

// The key arrives in WParam and the shift bits in LParam. Tab, Return and Escape go to the form
// first unless the control wants them; if the form takes one, KeyDown is not called.
bool TWinControl::HandleKeyDown(TMessage& message) {
    auto key = static_cast<WORD>(message.WParam);
    const TShiftState shift = ShiftFrom(static_cast<std::uintptr_t>(message.LParam));
    TCustomForm* form = GetParentForm(this);
    if (form && IsDialogKey(key) && !WantsKey(key, shift) && form->DialogKey(key, shift)) return true;
    if (form && form != this && form->KeyPreview()) {
        static_cast<TWinControl*>(form)->KeyDown(key, shift);
        // With KeyPreview on, the form sees the key first; setting it to 0 there hides it from
        // this control.
        if (key == 0) return false;
    }
    KeyDown(key, shift);
    // The possibly changed key is written back so the sender can read it from the message.
    message.WParam = key;
    return false;
}

void TWinControl::HandleChar(TMessage& message) {
    auto key = static_cast<char32_t>(message.WParam);
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview()) {
        // As in HandleKeyDown, a form with KeyPreview sees the character first and can swallow it
        // by setting it to 0.
        static_cast<TWinControl*>(form)->KeyPress(key);
        if (key == 0) return;
    }
    KeyPress(key);
    message.WParam = key;
}

void TWinControl::HandleKeyUp(TMessage& message) {
    auto key = static_cast<WORD>(message.WParam);
    const TShiftState shift = ShiftFrom(static_cast<std::uintptr_t>(message.LParam));
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview()) {
        static_cast<TWinControl*>(form)->KeyUp(key, shift);
        if (key == 0) return;
    }
    KeyUp(key, shift);
    message.WParam = key;
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
    OnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter() {
    OnEnter(this);
}

void TWinControl::DoExit() {
    OnExit(this);
}

void TWinControl::Paint(TCanvas& canvas) {
    canvas.FillRect(ClientRect());
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Children that follow the parent font copy the new one; the rest ignore the call.
    for (TControl* control : controls_) control->ParentFontChanged();
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* control : controls_) control->ParentColorChanged();
}

void TWinControl::ShowHintChanged() {
    TControl::ShowHintChanged();
    for (TControl* control : controls_) control->ParentShowHintChanged();
}

void TWinControl::EnabledChanged() {
    if (!Enabled()) {
        // Disabling a control inside a form moves focus off it; a form disabling itself is left
        // alone.
        if (TCustomForm* form = GetParentForm(this); form && form != this) form->DefocusControl(this, false);
    }
    TControl::EnabledChanged();
}

void TWinControl::VisibleChanged() {
    if (!Visible()) {
        // Hiding a control inside a form likewise moves focus off it.
        if (TCustomForm* form = GetParentForm(this); form && form != this) form->DefocusControl(this, false);
    }
    TControl::VisibleChanged();
}

// ---- Self-drawn controls ------------------------------------------------------------------

TCanvas* TControlCanvas::Get() {
    // During painting this returns the canvas handed to PaintTo.
    if (control_.paintCanvas_) return control_.paintCanvas_;
    // Outside painting, a 1x1 bitmap is created once and kept for measuring; its font is copied
    // again on every call, so it follows font changes.
    if (!measuring_) measuring_ = std::make_unique<TBitmap>(1, 1);
    TCanvas& canvas = measuring_->Canvas();
    canvas.Font().Assign(control_.Font());
    return &canvas;
}

const TClassInfo& TGraphicControl::StaticClass() {
    // No properties are added here; this class exposes only those it inherits.
    static const TClassInfo info("TGraphicControl", &TControl::StaticClass());
    return info;
}

const TClassInfo& TCustomControl::StaticClass() {
    static const TClassInfo info("TCustomControl", &TWinControl::StaticClass());
    return info;
}

}  // namespace vcl
