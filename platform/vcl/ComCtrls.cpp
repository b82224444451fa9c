/*
 * Implements the common controls: tab strips with pages, a simple tab set, a list view with
 * columns and items, a tree view with nodes, a tool bar with buttons and a status bar with panels.
 * Each owned collection (TListItems, TListColumns, TTreeNodes, TStatusPanels) keeps a reference to
 * its control and calls back into it on every change, so the control can sort, fire events and
 * repaint. A page control and its sheets keep each other in step: a sheet joins or leaves pages_
 * from ParentChanged, and the control decides which page is active and visible. Geometry such as
 * tab, item, node, button and panel rectangles is recomputed from fonts and sizes on every call,
 * and painting and hit testing share those functions. The list and tree views create one
 * TItemEditor lazily and finish in-place edits through its callback.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace vcl {

namespace {

// Padding of a tab around its caption.
constexpr int TabPadding = 12;
// Frame between the tabs and the display area.
constexpr int DisplayInset = 4;
// Width given to separator and divider tool buttons by TToolBar::ButtonWidthOf, whatever their
// caption.
constexpr int SeparatorWidth = 8;
// Size of one cell in the list view's vsIcon grid. ItemRect fits ClientWidth() / IconCellWidth
// cells per row, so a 250 pixel wide view holds 3 per row.
constexpr int IconCellWidth = 75;
constexpr int IconCellHeight = 64;

// Case-insensitive ordering: both sides are uppercased before CompareText, so "apple" sorts before
// "Banana". The list view's text sort and the tree view's AlphaSort use it, and only the sign of
// the result matters.
int CompareCaptions(std::string_view a, std::string_view b) {
    return rtl::CompareText(rtl::AnsiUpperCase(a), rtl::AnsiUpperCase(b));
}

}  // namespace

// ---- The in-place editor of list and tree views ------------------------------------------

// An edit over an item: Enter and leaving it accept the text, Esc cancels.
class TItemEditor : public TCustomEdit {
public:
    using Done = std::function<void(bool accept)>;

    // Starts hidden and without auto-size so that Begin alone decides where and when it appears.
    // The callback is called with true to accept the text and false to cancel.
    TItemEditor(TComponent* owner, Done done) : TCustomEdit(owner), done_(std::move(done)) {
        SetVisible(false);
        SetAutoSize(false);
    }

    // Registers the editor as a subclass of TCustomEdit with no published properties of its own.
    static const TClassInfo& StaticClass() {
        static const TClassInfo info("TItemEditor", &TCustomEdit::StaticClass());
        return info;
    }
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Claims Enter and Esc for this control so that KeyDown below receives them and ends the edit.
    bool WantsKey(WORD key, TShiftState) const override { return key == VK_RETURN || key == VK_ESCAPE; }

    // Bounds and text are set before the editor is shown, and the whole text is selected so typing
    // replaces the old caption.
    void Begin(const std::string& text, const TRect& rect) {
        SetBoundsRect(rect);
        SetText(text);
        SelectAll();
        SetVisible(true);
    }

protected:
    // Runs the base handling first, then zeroes the key so nothing else acts on it, and reports
    // Enter as accept and Esc as cancel.
    void KeyDown(WORD& key, TShiftState shift) override {
        TCustomEdit::KeyDown(key, shift);
        if (key != VK_RETURN && key != VK_ESCAPE) return;
        const bool accept = key == VK_RETURN;
        key = 0;
        done_(accept);
    }
    // Losing the focus accepts the edit, but only while still visible. FinishEditing clears its
    // editing state before moving the focus away, so an exit it causes lands in a FinishEditing
    // that returns early.
    void DoExit() override {
        TCustomEdit::DoExit();
        if (Visible()) done_(true);
    }

private:
    // Usually the owning view's FinishEditing, set when the view creates the editor.
    Done done_;
};

// ---- Type information ----------------------------------------------------------------------

template <>
const TTypeInfo& TTypeInfoOf<TTabPosition>::Get() {
    // Names of the TTabPosition values for the property system. The function-local static is built
    // once on first use and shared afterwards, as are the other tables below.
    static const TTypeInfo info = TTypeInfo::Enumeration("TTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TTabStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TViewStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TSortType>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TSortType", {"stNone", "stData", "stText", "stBoth"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TItemChange>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TItemChange", {"ctText", "ctImage", "ctState"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TToolButtonStyle>::Get() {
    // Tool button styles. Click and Paint treat tbsSeparator and tbsDivider as inert, and
    // ButtonWidthOf gives them SeparatorWidth.
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TStatusPanelStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TStatusPanelStyle", {"psText", "psOwnerDraw"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TStatusPanelBevel>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"});
    return info;
}

// ---- TCustomTabControl -------------------------------------------------------------------------

const TClassInfo& TCustomTabControl::StaticClass() {
    // Base of the tab controls. It publishes no properties itself; TPageControl and TTabControl
    // publish the ones they expose.
    static const TClassInfo info("TCustomTabControl", &TWinControl::StaticClass());
    return info;
}

// images_ is bound to this control and dropped in Notification when the image list goes away. The
// default size is 289 by 193.
TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner), images_(*this) {
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 289, 193);
}

// A TabHeight of 0 means automatic: the font's line height plus 8, so a 15 pixel line gives 23
// pixel rows.
int TCustomTabControl::RowHeight() const {
    return tabHeight_ > 0 ? tabHeight_ : LineHeight(*Font()) + 8;
}

// Negative heights become 0, the automatic setting. Children are realigned because the display
// area below the tabs depends on the row height.
void TCustomTabControl::SetTabHeight(int height) {
    tabHeight_ = std::max(0, height);
    AlignControls();
    Invalidate();
}

// 0 means each tab is as wide as its caption, as computed by TabWidthOf.
void TCustomTabControl::SetTabWidth(int width) {
    tabWidth_ = std::max(0, width);
    AlignControls();
    Invalidate();
}

// Multi-line changes how many rows the tabs take, and so the display area, which is why children
// are realigned.
void TCustomTabControl::SetMultiLine(bool multiLine) {
    multiLine_ = multiLine;
    AlignControls();
    Invalidate();
}

// Moving the strip moves the display area to the other side, so children are realigned as well as
// repainted.
void TCustomTabControl::SetTabPosition(TTabPosition position) {
    tabPosition_ = position;
    AlignControls();
    Invalidate();
}

// A fixed TabWidth wins; otherwise the caption, with its hotkey marker removed, is measured and
// TabPadding is added. A caption whose text measures 20 pixels gives a 32 pixel tab.
int TCustomTabControl::TabWidthOf(int tabIndex) const {
    return tabWidth_ > 0 ? tabWidth_ : TextExtent(*Font(), StripHotkey(TabCaption(tabIndex))).cx + TabPadding;
}

// Lays out every tab on each call; nothing is cached, so font or caption changes take effect on
// the next call. Tabs run left to right from x = 2. With MultiLine, a tab that would pass Width()
// - 2 starts a new row. For Width 200 and three 80 pixel tabs, the tabs land at x 2 and 82, and
// the third (162 + 80 > 198) starts row 1 at x 2.
std::vector<TRect> TCustomTabControl::TabRects() const {
    std::vector<TRect> rects;
    const int count = TabCount();
    // Side strips stack all tabs in one column, each as wide as the widest caption, starting 2
    // pixels down, against the left edge or the right edge.
    if (tabPosition_ == tpLeft || tabPosition_ == tpRight) {
        int widest = 0;
        for (int i = 0; i < count; ++i) widest = std::max(widest, TabWidthOf(i));
        const int left = tabPosition_ == tpLeft ? 0 : Width() - widest;
        for (int i = 0; i < count; ++i) rects.push_back(Bounds(left, 2 + i * RowHeight(), widest, RowHeight()));
        return rects;
    }
    int left = 2;
    int row = 0;
    for (int i = 0; i < count; ++i) {
        const int width = TabWidthOf(i);
        // The left > 2 test keeps at least one tab on every row, so a tab wider than the control
        // still gets placed instead of starting empty rows forever.
        if (multiLine_ && left > 2 && left + width > Width() - 2) {
            left = 2;
            ++row;
        }
        rects.push_back(Bounds(left, row * RowHeight(), width, RowHeight()));
        left += width;
    }
    // Rows were laid out from y = 0; for a bottom strip they are shifted so the last row touches
    // the bottom edge. With 2 rows of 23 and Height 193, top is 193 - 46 = 147, so row 0 sits at
    // 147 and row 1 at 170.
    if (tabPosition_ == tpBottom) {
        const int top = Height() - (row + 1) * RowHeight();
        for (TRect& rect : rects) rect = rect.Offset(0, top);
    }
    return rects;
}

// Counts rows from the spread of tab tops: (highest - lowest) / RowHeight + 1. Two rows of 23 give
// tops 0 and 23, so (23 - 0) / 23 + 1 = 2. Single-line mode, and a control with no tabs, report 1,
// so AdjustClientRect still reserves one row.
int TCustomTabControl::TabRowCount() const {
    if (!multiLine_ || TabCount() == 0) return 1;
    const std::vector<TRect> rects = TabRects();
    const auto [lowest, highest] = std::minmax_element(rects.begin(), rects.end(), [](const TRect& a, const TRect& b) {
        return a.Top < b.Top;
    });
    return (highest->Top - lowest->Top) / RowHeight() + 1;
}

// An out-of-range index gives an empty rectangle. Every call lays out all tabs to pick one.
TRect TCustomTabControl::TabRect(int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= TabCount()) return {};
    return TabRects()[tabIndex];
}

// Returns -1 when the point hits no tab; UserSelectTab ignores -1.
int TCustomTabControl::IndexOfTabAt(int x, int y) const {
    for (int i = 0; i < TabCount(); ++i) {
        if (TabRect(i).Contains({x, y})) return i;
    }
    return -1;
}

// The area that pages fill: the client rectangle minus the tab strip and the DisplayInset frame.
TRect TCustomTabControl::DisplayRect() const {
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    return rect;
}

// Top and bottom strips take whole rows; side strips take the width of tab 0, which in that layout
// equals the widest tab. Then DisplayInset is taken from every side. For a 289 by 193 client with
// one 23 pixel row on top, the result is (4, 27, 285, 189).
void TCustomTabControl::AdjustClientRect(TRect& rect) const {
    switch (tabPosition_) {
    case tpTop: rect.Top += TabRowCount() * RowHeight(); break;
    case tpBottom: rect.Bottom -= TabRowCount() * RowHeight(); break;
    case tpLeft: rect.Left += TabCount() > 0 ? TabRect(0).Width() : 0; break;
    case tpRight: rect.Right -= TabCount() > 0 ? TabRect(0).Width() : 0; break;
    }
    rect = rect.Inflate(-DisplayInset, -DisplayInset);
}

// Starts from allow = true, so the change goes ahead unless an OnChanging handler sets allow to
// false.
bool TCustomTabControl::CanChange() {
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

// Selection driven by the user: out-of-range and repeated indexes are dropped without events.
// OnChanging can veto. The subclass's ChangeToTab does the switch, and Change runs only when that
// switch succeeded.
void TCustomTabControl::UserSelectTab(int tabIndex) {
    if (tabIndex < 0 || tabIndex >= TabCount() || tabIndex == TabIndex()) return;
    if (!CanChange()) return;
    if (ChangeToTab(tabIndex)) Change();
}

// Ctrl+Tab moves to the next tab and Ctrl+Shift+Tab to the previous one, but only while the form's
// active control lies inside this control. Adding count - 1 steps back modulo count: with 4 tabs
// on tab 0, Shift gives (0 + 3) % 4 = 3. With no tab selected it goes to tab 0. Returning true
// consumes the key.
bool TCustomTabControl::DialogKey(WORD key, TShiftState shift) {
    if (key == VK_TAB && shift.Contains(ssCtrl) && TabCount() > 0) {
        const TCustomForm* form = GetParentForm(this);
        if (form && ContainsControl(form->ActiveControl() ? form->ActiveControl() : form)) {
            const int count = TabCount();
            const int step = shift.Contains(ssShift) ? count - 1 : 1;
            UserSelectTab(TabIndex() < 0 ? 0 : (TabIndex() + step) % count);
            return true;
        }
    }
    return TWinControl::DialogKey(key, shift);
}

// Arrow keys move by one tab without wrapping: at tab 0, Left asks for -1, which UserSelectTab
// ignores.
void TCustomTabControl::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key == VK_LEFT || key == VK_UP) UserSelectTab(TabIndex() - 1);
    else if (key == VK_RIGHT || key == VK_DOWN) UserSelectTab(TabIndex() + 1);
}

// A left click on a tab selects it; a click outside the tabs gives -1 and does nothing.
void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button == mbLeft) UserSelectTab(IndexOfTabAt(x, y));
}

// With OwnerDraw set and a handler assigned, the handler paints the whole tab. Otherwise the
// active tab uses the control's colour in tsTabs style and the shadow colour in the button styles,
// inactive tabs use button face, and flat buttons get a frame only while active.
void TCustomTabControl::DrawTab(TCanvas& canvas, int tabIndex, const TRect& rect, bool active) {
    if (ownerDraw_ && OnDrawTab) {
        OnDrawTab(this, canvas, tabIndex, rect, active);
        return;
    }
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(active && style_ != tsTabs ? clBtnShadow : active ? Color() : clBtnFace);
    canvas.FillRect(rect);
    if (style_ != tsFlatButtons || active) {
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FrameRect(rect);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    canvas.DrawText(rect, StripHotkey(TabCaption(tabIndex)), {tfCenter, tfVerticalCenter, tfSingleLine});
}

// The frame is drawn around the display area widened back by DisplayInset, so it runs along the
// edge of the tab strip. Tabs are drawn afterwards, over it.
void TCustomTabControl::Paint(TCanvas& canvas) {
    canvas.FillRect(ClientRect());
    canvas.Brush().SetColor(clBtnShadow);
    canvas.FrameRect(DisplayRect().Inflate(DisplayInset, DisplayInset));
    for (int i = 0; i < TabCount(); ++i) DrawTab(canvas, i, TabRect(i), i == TabIndex());
}

// Drops the image-list link before the base class handles the removal, so no link is left to a
// freed list.
void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) images_.Forget(component);
    TWinControl::Notification(component, operation);
}

// ---- TTabSheet ---------------------------------------------------------------------------------

const TClassInfo& TTabSheet::StaticClass() {
    // Published properties of a sheet, including its PageControl and PageIndex, which move it
    // between and within page controls.
    static const TClassInfo info = TClassInfo::Define<TTabSheet>(
        "TTabSheet", &TWinControl::StaticClass(), [](TPropertyTable<TTabSheet>& p) {
            p.Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
            p.Property("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted);
            p.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex);
            p.Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
            p.Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
            p.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible);
            p.Property("OnHide", &TTabSheet::OnHide);
            p.Property("OnShow", &TTabSheet::OnShow);
        });
    return info;
}

// Sheets start hidden; the page control shows a sheet when it becomes the active page.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    SetParentColor(true);
    SetVisible(false);
}

// Only reparents the sheet; joining and leaving page controls happens in ParentChanged, so calling
// SetParent directly has the same effect.
void TTabSheet::SetPageControl(TPageControl* pageControl) {
    SetParent(pageControl);
}

// Keeps pageControl_ in step with the parent: leave the old control, then join the new one. A
// parent that is not a page control gives null, so the sheet just leaves. The equality check stops
// a repeated notification from inserting the sheet twice.
void TTabSheet::ParentChanged() {
    TWinControl::ParentChanged();
    auto* pageControl = dynamic_cast<TPageControl*>(Parent());
    if (pageControl == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    if (pageControl_) pageControl_->InsertPage(this);
}

// Leaves the page control before the base teardown, so pages_ holds no pointer to a sheet being
// destroyed and a successor page can still be shown.
void TTabSheet::BeforeDestruction() {
    if (pageControl_) {
        pageControl_->RemovePage(this);
        pageControl_ = nullptr;
    }
    TWinControl::BeforeDestruction();
}

// Position among all pages, including ones whose tab is hidden, or -1 without a page control.
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Does nothing while the sheet is not on a page control.
void TTabSheet::SetPageIndex(int index) {
    if (pageControl_) pageControl_->MovePage(this, index);
}

// Counts only tab-visible pages before this one. With pages A (tab shown), B (tab hidden) and C, C
// has TabIndex 1 but PageIndex 2. A hidden tab gives -1.
int TTabSheet::TabIndex() const {
    if (!tabVisible_ || !pageControl_) return -1;
    int index = 0;
    for (const TTabSheet* page : pageControl_->pages_) {
        if (page == this) return index;
        if (page->tabVisible_) ++index;
    }
    return -1;
}

// The page control is told so that it can move the active page off a tab that just disappeared.
void TTabSheet::SetTabVisible(bool visible) {
    if (visible == tabVisible_) return;
    tabVisible_ = visible;
    if (pageControl_) pageControl_->TabVisibilityChanged(this);
}

// ShowPage drives Visible, so OnShow and OnHide fire as pages are switched.
void TTabSheet::VisibleChanged() {
    TWinControl::VisibleChanged();
    if (Visible()) OnShow(this);
    else OnHide(this);
}

// The caption is drawn on the page control's tab strip, so that control is repainted.
void TTabSheet::TextChanged() {
    TWinControl::TextChanged();
    if (pageControl_) pageControl_->Invalidate();
}

// ---- TPageControl ---------------------------------------------------------------------------------

const TClassInfo& TPageControl::StaticClass() {
    // Published properties of the page control, including ActivePage, which goes through the
    // programmatic SetActivePage path.
    static const TClassInfo info = TClassInfo::Define<TPageControl>(
        "TPageControl", &TCustomTabControl::StaticClass(), [](TPropertyTable<TPageControl>& p) {
            p.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
            p.Property("HotTrack", &TPageControl::HotTrack, &TPageControl::SetHotTrack);
            p.Property("Images", &TPageControl::Images, &TPageControl::SetImages);
            p.Property("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine);
            p.Property("OwnerDraw", &TPageControl::OwnerDraw, &TPageControl::SetOwnerDraw);
            p.Property("Style", &TPageControl::Style, &TPageControl::SetStyle);
            p.Property("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight);
            p.Property("TabPosition", &TPageControl::TabPosition, &TPageControl::SetTabPosition);
            p.Property("TabWidth", &TPageControl::TabWidth, &TPageControl::SetTabWidth);
            p.Property("OnChange", &TPageControl::OnChange);
            p.Property("OnChanging", &TPageControl::OnChanging);
            p.Property("OnDrawTab", &TPageControl::OnDrawTab);
        });
    return info;
}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

// Indexes cover all pages, including those with hidden tabs; an out-of-range index throws.
TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount())
        throw EInvalidOperation("Page index out of bounds (" + std::to_string(index) + ")");
    return pages_[index];
}

// Only tab-visible pages count, so tab indexes and page indexes differ once a tab is hidden.
int TPageControl::TabCount() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const TTabSheet* p) { return p->TabVisible(); }));
}

// An index with no page gives an empty caption, so layout and painting never fail on it.
std::string TPageControl::TabCaption(int tabIndex) const {
    const TTabSheet* page = PageOfTab(tabIndex);
    return page ? page->Caption() : std::string();
}

// Counts down over tab-visible pages only. For tab 1 with pages A (shown), B (hidden) and C
// (shown): A turns 1 into 0 and is not chosen, B is skipped, and C matches 0. A negative index
// never matches and gives null.
TTabSheet* TPageControl::PageOfTab(int tabIndex) const {
    for (TTabSheet* page : pages_) {
        if (page->TabVisible() && tabIndex-- == 0) return page;
    }
    return nullptr;
}

// New pages are appended and sized to the display area. The first page becomes active; later pages
// stay hidden.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->SetBoundsRect(DisplayRect());
    if (!activePage_) ShowPage(page);
    else page->SetVisible(false);
    Invalidate();
}

// The successor is found before erasing because FindNextPage searches from the page's position.
// With only one tab-visible page, the search can return the page itself, which the next != page
// test rejects. No successor is shown while the control itself is being destroyed.
void TPageControl::RemovePage(TTabSheet* page) {
    TTabSheet* next = page == activePage_ ? FindNextPage(page, true, true) : nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    if (page == activePage_) {
        activePage_ = nullptr;
        if (next && next != page && !Destroying()) ShowPage(next);
    }
    Invalidate();
}

// The page is removed before clamping, so the clamp uses the shortened count and too large an
// index appends: with 3 pages, moving to 10 puts the page last. The active page does not change.
void TPageControl::MovePage(TTabSheet* page, int index) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    index = std::clamp(index, 0, PageCount());
    pages_.insert(pages_.begin() + index, page);
    Invalidate();
}

// If the active page loses its tab, the next tab-visible page is shown. If there is none, the
// hidden page stays active.
void TPageControl::TabVisibilityChanged(TTabSheet* page) {
    if (page == activePage_ && !page->TabVisible()) {
        TTabSheet* next = FindNextPage(page, true, true);
        if (next && next != page) ShowPage(next);
    }
    Invalidate();
}

// Circular search from current. A current that is not in the list starts at the last page when
// going forward, so the first candidate is page 0, or at page 0 when going back, so the first
// candidate is the last page. Going forward from index 2 of 3 checks 0, 1 and then 2. After a full
// lap it can return current itself if that page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
    const int count = PageCount();
    if (count == 0) return nullptr;
    const auto found = std::find(pages_.begin(), pages_.end(), current);
    const int start = found != pages_.end() ? static_cast<int>(found - pages_.begin()) : (goForward ? count - 1 : 0);
    int index = start;
    do {
        index = goForward ? (index + 1) % count : (index + count - 1) % count;
        if (!checkTabVisible || pages_[index]->TabVisible()) return pages_[index];
    } while (index != start);
    return nullptr;
}

// Goes through UserSelectPage, so OnChanging can veto and OnChange fires.
void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
    if (page && page != activePage_) UserSelectPage(page);
}

// Same contract as UserSelectTab, but the page is named directly instead of by tab index.
void TPageControl::UserSelectPage(TTabSheet* page) {
    if (!CanChange()) return;
    if (ShowPage(page)) Change();
}

// Fails when the tab index maps to no page, or when ShowPage refuses because the focus could not
// leave the old page.
bool TPageControl::ChangeToTab(int tabIndex) {
    TTabSheet* page = PageOfTab(tabIndex);
    return page && ShowPage(page);
}

// Programmatic switch: no OnChanging or OnChange. A page on another control throws; null hides the
// current page and leaves none active.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this)
        throw EInvalidOperation("Page '" + page->Name() + "' is not on page control '" + Name() + "'");
    ShowPage(page);
}

// A negative index clears the active page; Pages throws for an index past the end.
void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index < 0 ? nullptr : Pages(index));
}

// Succeeds at once when the page is already active. Otherwise focus is handled first, then the new
// page is shown, the old one hidden, and activePage_ updated. Returns false only when the focus
// stayed inside the old page.
bool TPageControl::ShowPage(TTabSheet* page) {
    if (page == activePage_) return true;
    TCustomForm* form = GetParentForm(this);
    TTabSheet* old = activePage_;
    // The focused control leaves first; one that keeps the focus stops the change.
    if (form && old && old->ContainsControl(form->ActiveControl()) && old->CanFocus()) {
        // Moves the focus onto the old sheet itself, out of its child; a form that refuses leaves
        // the focus where it was.
        form->SetActiveControl(old);
        if (form->ActiveControl() != old) return false;
    }
    if (page) {
        page->SetBoundsRect(DisplayRect());
        page->SetVisible(true);
        // Only when the focus was just parked on the old sheet does it move on: into the new page
        // if that page can take it, otherwise onto the page control.
        if (form && old && form->ActiveControl() == old) {
            if (page->CanFocus()) form->SetActiveControl(page);
            else if (CanFocus()) form->SetActiveControl(this);
        }
    }
    // The old page is hidden only after the new one is visible and holds the focus, so the focus
    // is never left on a hidden control.
    if (old) old->SetVisible(false);
    activePage_ = page;
    // Moves the focus from the sheet to its first focusable child.
    if (form && page && form->ActiveControl() == page) page->SelectFirst();
    Invalidate();
    return true;
}

// Every page, hidden or not, is refitted, so a later switch shows a page that already has the
// right size.
void TPageControl::Resize() {
    TCustomTabControl::Resize();
    for (TTabSheet* page : pages_) page->SetBoundsRect(DisplayRect());
}

// ---- TTabControl -----------------------------------------------------------------------------------

const TClassInfo& TTabControl::StaticClass() {
    // Published properties of the captions-only tab control; Tabs holds the caption strings.
    static const TClassInfo info = TClassInfo::Define<TTabControl>(
        "TTabControl", &TCustomTabControl::StaticClass(), [](TPropertyTable<TTabControl>& p) {
            p.Property("MultiLine", &TTabControl::MultiLine, &TTabControl::SetMultiLine);
            p.Property("OwnerDraw", &TTabControl::OwnerDraw, &TTabControl::SetOwnerDraw);
            p.Property("Style", &TTabControl::Style, &TTabControl::SetStyle);
            p.Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex);
            p.Property("TabPosition", &TTabControl::TabPosition, &TTabControl::SetTabPosition);
            p.Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
            p.Property("OnChange", &TTabControl::OnChange);
            p.Property("OnChanging", &TTabControl::OnChanging);
            p.Property("OnDrawTab", &TTabControl::OnDrawTab);
        });
    return info;
}

// The caption list calls TabsChanged after every edit, which keeps tabIndex_ in range.
TTabControl::TTabControl(TComponent* owner)
    : TCustomTabControl(owner), tabs_(std::make_unique<TListControlItems>()) {
    tabs_->SetControlNotify([this] { TabsChanged(); });
}

TTabControl::~TTabControl() = default;

// Deleting the selected last tab of 4 (index 3) moves the selection to 0, not to 2. Removing every
// tab gives -1.
void TTabControl::TabsChanged() {
    // The first tab is selected as soon as there is one.
    if (tabIndex_ >= TabCount() || (tabIndex_ < 0 && TabCount() > 0)) tabIndex_ = TabCount() > 0 ? 0 : -1;
    Invalidate();
}

// Allows -1 for no selection and throws outside -1..TabCount()-1. No OnChanging or OnChange fires.
void TTabControl::SetTabIndex(int index) {
    if (index < -1 || index >= TabCount())
        throw EInvalidOperation("Tab index out of bounds (" + std::to_string(index) + ")");
    tabIndex_ = index;
    Invalidate();
}

// With no pages to show, a switch only records the index and always succeeds.
bool TTabControl::ChangeToTab(int tabIndex) {
    tabIndex_ = tabIndex;
    Invalidate();
    return true;
}

// ---- TTabSet ----------------------------------------------------------------------------------------

const TClassInfo& TTabSet::StaticClass() {
    // Published properties of the tab set; its OnChange can refuse the proposed tab.
    static const TClassInfo info = TClassInfo::Define<TTabSet>(
        "TTabSet", &TCustomControl::StaticClass(), [](TPropertyTable<TTabSet>& p) {
            p.Property("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex);
            p.Property("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs);
            p.Property("OnChange", &TTabSet::OnChange);
        });
    return info;
}

// The caption list calls TabsChanged after every edit. The default size is 185 by 21.
TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner), tabs_(std::make_unique<TListControlItems>()) {
    tabs_->SetControlNotify([this] { TabsChanged(); });
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 21);
}

TTabSet::~TTabSet() = default;

// Only an index past the end is reset, and to -1; unlike TTabControl, no tab is selected
// automatically.
void TTabSet::TabsChanged() {
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = -1;
    Invalidate();
}

// Allows -1 for no selection and throws outside -1..Count-1, without firing OnChange.
void TTabSet::SetTabIndex(int index) {
    if (index < -1 || index >= tabs_->Count())
        throw EInvalidOperation("Tab index out of bounds (" + std::to_string(index) + ")");
    tabIndex_ = index;
    Invalidate();
}

// Tabs run left to right from x = 2, each as wide as its caption plus TabPadding and as tall as
// the client, so the position is the sum of the widths before it, recomputed on each call.
TRect TTabSet::TabRect(int index) const {
    if (index < 0 || index >= tabs_->Count()) return {};
    int left = 2;
    auto widthOf = [this](int i) { return TextExtent(*Font(), StripHotkey(tabs_->Get(i))).cx + TabPadding; };
    for (int i = 0; i < index; ++i) left += widthOf(i);
    return Bounds(left, 0, widthOf(index), ClientHeight());
}

// Returns -1 when the point hits no tab.
int TTabSet::ItemAtPos(TPoint point) const {
    for (int i = 0; i < tabs_->Count(); ++i) {
        if (TabRect(i).Contains(point)) return i;
    }
    return -1;
}

// Wraps in both directions: with 3 tabs on tab 0, going back gives (0 + 2) % 3 = 2. With nothing
// selected it goes to tab 0; with no tabs it does nothing.
void TTabSet::SelectNext(bool goForward) {
    const int count = tabs_->Count();
    if (count == 0) return;
    UserSelectTab(tabIndex_ < 0 ? 0 : (tabIndex_ + (goForward ? 1 : count - 1)) % count);
}

// OnChange sees the proposed index and can refuse it through allow. tabIndex_ changes only after
// that, and Click fires last. Negative and unchanged indexes are ignored.
void TTabSet::UserSelectTab(int index) {
    if (index < 0 || index == tabIndex_) return;
    bool allow = true;
    OnChange(this, index, allow);
    if (!allow) return;
    tabIndex_ = index;
    Invalidate();
    Click();
}

// A left click on a tab offers it to UserSelectTab; a miss gives -1, which is ignored.
void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft) UserSelectTab(ItemAtPos({x, y}));
}

// The selected tab is filled with the window colour, the others with button face; each tab is
// framed and its caption centred.
void TTabSet::Paint(TCanvas& canvas) {
    canvas.FillRect(ClientRect());
    for (int i = 0; i < tabs_->Count(); ++i) {
        const TRect rect = TabRect(i);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(i == tabIndex_ ? clWindow : clBtnFace);
        canvas.FillRect(rect);
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FrameRect(rect);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(TextColorOf(*this));
        canvas.DrawText(rect, StripHotkey(tabs_->Get(i)), {tfCenter, tfVerticalCenter, tfSingleLine});
    }
}

// ---- TListColumn and TListColumns ---------------------------------------------------------------------

const TClassInfo& TListColumn::StaticClass() {
    // Published properties of a list view column.
    static const TClassInfo info = TClassInfo::Define<TListColumn>(
        "TListColumn", &TCollectionItem::StaticClass(), [](TPropertyTable<TListColumn>& p) {
            p.Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment);
            p.Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize);
            p.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
            p.Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex);
            p.Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth);
            p.Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth);
            p.Property("Width", &TListColumn::Width, &TListColumn::SetWidth);
        });
    return info;
}

void TListColumn::SetCaption(const std::string& caption) {
    caption_ = caption;
    // Changed(false) leads to TListColumns::Update, which repaints the list view.
    Changed(false);
}

void TListColumn::SetWidth(int width) {
    // Widths below ColumnHeaderWidth are raised to it. SetWidthOf reads ColumnHeaderWidth and
    // ColumnTextWidth as requests to size from the caption or from the cell texts.
    width_ = std::max(width, ColumnHeaderWidth);
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Changed(false);
}

void TListColumn::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Changed(false);
}

// Copies every field directly, so SetWidth's clamp does not run, then reports a single change.
// Other source types go to the base Assign.
void TListColumn::Assign(const TPersistent* source) {
    const auto* column = dynamic_cast<const TListColumn*>(source);
    if (!column) {
        TCollectionItem::Assign(source);
        return;
    }
    caption_ = column->caption_;
    width_ = column->width_;
    alignment_ = column->alignment_;
    autoSize_ = column->autoSize_;
    minWidth_ = column->minWidth_;
    maxWidth_ = column->maxWidth_;
    imageIndex_ = column->imageIndex_;
    Changed(false);
}

const TClassInfo& TListColumns::StaticClass() {
    // Collection of TListColumn items owned by a list view.
    static const TClassInfo info("TListColumns", &TCollection::StaticClass());
    return info;
}

// The list view is both the collection's owner and the control repainted on every change.
TListColumns::TListColumns(TCustomListView& listView) : TCollectionOf(&listView), listView_(listView) {}

// Any change to any column repaints the whole list view.
void TListColumns::Update(TCollectionItem*) {
    listView_.Invalidate();
}

// ---- TListItem and TListItems ----------------------------------------------------------------------------

const TClassInfo& TListItem::StaticClass() {
    // Published properties of a list item.
    static const TClassInfo info = TClassInfo::Define<TListItem>(
        "TListItem", &TPersistent::StaticClass(), [](TPropertyTable<TListItem>& p) {
            p.Property("Caption", &TListItem::Caption, &TListItem::SetCaption);
            p.Property("Checked", &TListItem::Checked, &TListItem::SetChecked);
            p.Property("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex);
            p.Property("Selected", &TListItem::Selected, &TListItem::SetSelected);
            p.Property("StateIndex", &TListItem::StateIndex, &TListItem::SetStateIndex);
            p.Property("SubItems", &TListItem::SubItems, &TListItem::SetSubItems);
        });
    return info;
}

// Items are created only by TListItems. Any change to the sub-item strings repaints the list view,
// without OnChanging.
TListItem::TListItem(TListItems& owner) : owner_(&owner), subItems_(std::make_unique<TStringList>()) {
    subItems_->OnChange = TNotifyEvent(this, "SubItemsChanged", [this](TObject*) { ListView()->Invalidate(); });
}

TListItem::~TListItem() = default;

// The owning collection's owner is the list view that holds this item.
TCustomListView* TListItem::ListView() const {
    return &owner_->Owner();
}

// Linear search through the collection; -1 is not expected for a live item.
int TListItem::Index() const {
    return owner_->IndexOf(this);
}

// An unchanged caption does nothing. OnChanging can veto, and ItemChanged re-sorts because the
// caption is a sort key.
void TListItem::SetCaption(const std::string& caption) {
    if (caption == caption_ || !ListView()->CanChange(this, ctText)) return;
    caption_ = caption;
    ListView()->ItemChanged(this, ctText);
}

// An unchanged index does nothing, and OnChanging can veto the change.
void TListItem::SetImageIndex(int index) {
    if (index == imageIndex_ || !ListView()->CanChange(this, ctImage)) return;
    imageIndex_ = index;
    ListView()->ItemChanged(this, ctImage);
}

// Data is a sort key for stData and stBoth, so the view re-sorts. No OnChanging fires.
void TListItem::SetData(void* data) {
    data_ = data;
    ListView()->SortIfNeeded();
}

// The check state is reported as a ctState change, the same kind as selection.
void TListItem::SetChecked(bool checked) {
    if (checked == checked_ || !ListView()->CanChange(this, ctState)) return;
    checked_ = checked;
    ListView()->ItemChanged(this, ctState);
}

// The view applies the change, so single-select mode can clear other items first.
void TListItem::SetSelected(bool selected) {
    ListView()->ChangeSelection(this, selected);
}

// Focus is stored on the view, not in the item.
bool TListItem::Focused() const {
    return ListView()->ItemFocused() == this;
}

// Unfocusing clears the view's focus only when this item holds it.
void TListItem::SetFocused(bool focused) {
    if (focused) ListView()->SetItemFocused(this);
    else if (Focused()) ListView()->SetItemFocused(nullptr);
}

// Returns false if the view refuses the edit; see EditItem.
bool TListItem::EditCaption() {
    return ListView()->EditItem(this);
}

// Cancels only an edit of this item, discarding the typed text.
void TListItem::CancelEdit() {
    if (ListView()->EditingItem() == this) ListView()->EndEditing(false);
}

// Destroys this item, since the collection owns it; nothing may use the object after this call.
void TListItem::Delete() {
    owner_->Delete(Index());
}

// Copies content without asking OnChanging and reports one ctText change, which may re-sort.
// Selection and focus are not copied.
void TListItem::Assign(const TPersistent* source) {
    const auto* item = dynamic_cast<const TListItem*>(source);
    if (!item) {
        TPersistent::Assign(source);
        return;
    }
    caption_ = item->caption_;
    subItems_->Assign(item->subItems_.get());
    imageIndex_ = item->imageIndex_;
    stateIndex_ = item->stateIndex_;
    data_ = item->data_;
    checked_ = item->checked_;
    ListView()->ItemChanged(this, ctText);
}

const TClassInfo& TListItems::StaticClass() {
    // Collection of list items owned by a list view; the items are held by unique_ptr.
    static const TClassInfo info("TListItems", &TPersistent::StaticClass());
    return info;
}

TListItems::TListItems(TCustomListView& listView) : listView_(listView) {}

TListItems::~TListItems() = default;

// Throws outside 0..Count-1.
TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index].get();
}

// Appends, although ItemInserted may sort the new item into another position.
TListItem* TListItems::Add() {
    return Insert(Count());
}

// index may equal Count to append. ItemInserted runs OnInsert and may sort, so the returned item
// does not have to stay at index.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count())
        throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
    auto item = std::make_unique<TListItem>(*this);
    TListItem* inserted = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    listView_.ItemInserted(inserted);
    return inserted;
}

// ItemDeleting runs first, while the item still exists, so the editor is closed, focus cleared and
// OnDeletion sees a live item. The position is then looked up again after those handlers, and
// erasing destroys the item.
void TListItems::Delete(int index) {
    TListItem* item = Item(index);
    listView_.ItemDeleting(item);
    items_.erase(items_.begin() + IndexOf(item));
    listView_.Invalidate();
}

// Deletes from the end. Begin/EndUpdate suspend sorting and leave one ItemsChanged when done.
void TListItems::Clear() {
    BeginUpdate();
    while (Count() > 0) Delete(Count() - 1);
    EndUpdate();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].get() == item) return i;
    }
    return -1;
}

// Extra EndUpdate calls are ignored; the outermost one re-sorts and repaints through ItemsChanged.
void TListItems::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) listView_.ItemsChanged();
}

// Assigning a collection to itself returns at once, since Clear would otherwise empty the source.
// Items are copied in order while updating, and EndUpdate sorts once at the end.
void TListItems::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TListItems*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i) Add()->Assign(other->Item(i));
    EndUpdate();
}

// ---- TCustomListView --------------------------------------------------------------------------------------

const TClassInfo& TCustomListView::StaticClass() {
    // Base of the list view; TListView publishes its properties.
    static const TClassInfo info("TCustomListView", &TWinControl::StaticClass());
    return info;
}

// The columns and items hold references back to this view. The default size is 250 by 150.
TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      columns_(std::make_unique<TListColumns>(*this)),
      items_(std::make_unique<TListItems>(*this)),
      largeImages_(*this),
      smallImages_(*this) {
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TCustomListView::~TCustomListView() = default;

// Starts from allow = true, so a change goes ahead unless OnChanging sets allow to false.
bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
    bool allow = true;
    OnChanging(this, item, change, allow);
    return allow;
}

// Every reported change fires OnChange; only text changes re-sort, since image and state are not
// sort keys.
void TCustomListView::ItemChanged(TListItem* item, TItemChange change) {
    OnChange(this, item, change);
    if (change == ctText) SortIfNeeded();
    Invalidate();
}

// An unchanged state or a veto ends the call. In single-select mode the others are cleared first,
// each through this same function, so each one asks OnChanging and fires OnChange and
// OnSelectItem.
void TCustomListView::ChangeSelection(TListItem* item, bool selected) {
    if (item->selected_ == selected || !CanChange(item, ctState)) return;
    if (selected && !multiSelect_) {
        for (const auto& other : items_->items_) {
            if (other.get() != item && other->selected_) ChangeSelection(other.get(), false);
        }
    }
    item->selected_ = selected;
    OnChange(this, item, ctState);
    OnSelectItem(this, item, selected);
    Invalidate();
}

// Called once the item is already in the collection, so OnInsert handlers can look it up by index.
void TCustomListView::ItemInserted(TListItem* item) {
    OnInsert(this, item);
    SortIfNeeded();
    Invalidate();
}

// Called before the item leaves the collection: an edit of it is cancelled and its focus cleared
// so no pointer to the freed item remains.
void TCustomListView::ItemDeleting(TListItem* item) {
    if (editing_ == item) FinishEditing(false);
    if (focused_ == item) focused_ = nullptr;
    OnDeletion(this, item);
}

void TCustomListView::ItemsChanged() {
    SortIfNeeded();
    Invalidate();
}

// An assigned OnCompare decides the order alone. Otherwise captions compare case-insensitively and
// Data pointers compare by address with std::less, which gives a total order. stBoth orders by
// text and breaks ties by Data. stNone falls back to text, so an explicit AlphaSort still orders
// by caption.
int TCustomListView::CompareItems(TListItem* a, TListItem* b) const {
    if (OnCompare) {
        int result = 0;
        OnCompare(const_cast<TCustomListView*>(this), a, b, 0, result);
        return result;
    }
    const int byText = CompareCaptions(a->Caption(), b->Caption());
    const int byData = std::less<void*>()(a->Data(), b->Data()) ? -1 : (a->Data() == b->Data() ? 0 : 1);
    switch (sortType_) {
    case stText: return byText;
    case stData: return byData;
    case stBoth: return byText != 0 ? byText : byData;
    case stNone: break;
    }
    return byText;
}

// Skipped for stNone and while the items are updating; EndUpdate calls ItemsChanged, which sorts
// once.
void TCustomListView::SortIfNeeded() {
    if (sortType_ == stNone || items_->Updating()) return;
    AlphaSort();
}

void TCustomListView::AlphaSort() {
    CustomSort([this](TListItem* a, TListItem* b) { return CompareItems(a, b); });
}

// The sort is stable, so items that compare equal keep their order; a negative compare result
// means "before".
void TCustomListView::CustomSort(const std::function<int(TListItem*, TListItem*)>& compare) {
    std::stable_sort(items_->items_.begin(), items_->items_.end(),
                     [&](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
    Invalidate();
}

// Switching to stNone keeps the current order; it does not restore insertion order.
void TCustomListView::SetSortType(TSortType sortType) {
    sortType_ = sortType;
    SortIfNeeded();
    Invalidate();
}

// Leaving multi-select keeps the first selected item in list order and deselects the rest.
void TCustomListView::SetMultiSelect(bool multiSelect) {
    multiSelect_ = multiSelect;
    if (multiSelect_) return;
    bool first = true;
    for (const auto& item : items_->items_) {
        if (!item->selected_) continue;
        if (!first) ChangeSelection(item.get(), false);
        first = false;
    }
}

// The first selected item in list order, or null.
TListItem* TCustomListView::Selected() const {
    for (const auto& item : items_->items_) {
        if (item->selected_) return item.get();
    }
    return nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
    if (item) ChangeSelection(item, true);
    else ClearSelection();
}

// -1 when nothing is selected.
int TCustomListView::ItemIndex() const {
    const TListItem* item = Selected();
    return item ? item->Index() : -1;
}

// A negative index clears the selection; an index past the end throws from Item. Otherwise the
// item is selected and focused.
void TCustomListView::SetItemIndex(int index) {
    if (index < 0) {
        ClearSelection();
        return;
    }
    TListItem* item = items_->Item(index);
    SetSelected(item);
    SetItemFocused(item);
}

int TCustomListView::SelCount() const {
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                          [](const auto& item) { return item->selected_; }));
}

// Items already unselected return at once from ChangeSelection, so events fire only for items that
// change.
void TCustomListView::ClearSelection() {
    for (const auto& item : items_->items_) ChangeSelection(item.get(), false);
}

// Does nothing in single-select mode.
void TCustomListView::SelectAll() {
    if (!multiSelect_) return;
    for (const auto& item : items_->items_) ChangeSelection(item.get(), true);
}

// Moves the focus mark without events; only painting changes.
void TCustomListView::SetItemFocused(TListItem* item) {
    focused_ = item;
    Invalidate();
}

// A header shows only in vsReport with ShowColumnHeaders, sized like a tab row: line height plus
// 8.
int TCustomListView::HeaderHeight() const {
    return viewStyle_ == vsReport && showColumnHeaders_ ? LineHeight(*Font()) + 8 : 0;
}

// Rows fit both the text plus 4 and a small image plus 2. A 15 pixel line and 16 pixel images give
// max(19, 18) = 19.
int TCustomListView::RowHeight() const {
    const TCustomImageList* images = SmallImages();
    return std::max(LineHeight(*Font()) + 4, images ? images->Height() + 2 : 0);
}

// vsIcon places items in a grid of 75 by 64 cells, at least one per row. At width 250 (3 per row),
// item 4 lands at column 1, row 1: (75, 64). The other styles use full-width rows below the
// header, scrolled by topIndex_: with a 23 pixel header, 19 pixel rows and topIndex_ 0, item 2
// starts at y 61.
TRect TCustomListView::ItemRect(int index) const {
    if (viewStyle_ == vsIcon) {
        const int perRow = std::max(1, ClientWidth() / IconCellWidth);
        return Bounds((index % perRow) * IconCellWidth, (index / perRow) * IconCellHeight, IconCellWidth,
                      IconCellHeight);
    }
    return Bounds(0, HeaderHeight() + (index - topIndex_) * RowHeight(), ClientWidth(), RowHeight());
}

// Clicks in the header band are never items; otherwise all items are scanned.
TListItem* TCustomListView::GetItemAt(int x, int y) const {
    if (y < HeaderHeight()) return nullptr;
    for (int i = 0; i < items_->Count(); ++i) {
        if (ItemRect(i).Contains({x, y})) return items_->Item(i);
    }
    return nullptr;
}

// Width of a column as set: ColumnHeaderWidth sizes to the caption plus TabPadding,
// ColumnTextWidth sizes to the widest cell text plus TabPadding, and any other value is used as it
// is. Column 0 shows the caption, column c shows sub-item c - 1, and missing sub-items count as
// empty.
int TCustomListView::SetWidthOf(int column) const {
    const TListColumn* col = columns_->Items(column);
    const int width = col->Width();
    if (width == ColumnHeaderWidth) return TextExtent(*Font(), col->Caption()).cx + TabPadding;
    if (width != ColumnTextWidth) return width;
    int widest = 0;
    for (const auto& item : items_->items_) {
        const std::string text = column == 0 ? item->Caption()
                                 : column - 1 < item->SubItems()->Count() ? item->SubItems()->Get(column - 1)
                                                                          : std::string();
        widest = std::max(widest, TextExtent(*Font(), text).cx);
    }
    return widest + TabPadding;
}

// Auto-sized columns share the width left over by the others equally, then MinWidth and a positive
// MaxWidth bound the share. With a 400 pixel client, fixed columns of 100 and 60 and 2 auto
// columns, each gets (400 - 160) / 2 = 120. This column is itself auto-sized here, so autoSized is
// at least 1.
int TCustomListView::ColumnWidth(int column) const {
    const TListColumn* col = columns_->Items(column);
    if (!col->AutoSize()) return SetWidthOf(column);
    int fixed = 0;
    int autoSized = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
        if (columns_->Items(i)->AutoSize()) ++autoSized;
        else fixed += SetWidthOf(i);
    }
    int width = std::max(col->MinWidth(), (ClientWidth() - fixed) / autoSized);
    if (col->MaxWidth() > 0) width = std::min(width, col->MaxWidth());
    return width;
}

// Walks the column edges left to right; x past the last column gives -1.
int TCustomListView::ColumnAt(int x) const {
    int left = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
        left += ColumnWidth(i);
        if (x < left) return i;
    }
    return -1;
}

// Case-insensitive whole-caption match from start onwards; a negative start searches from 0.
TListItem* TCustomListView::FindCaption(int start, std::string_view text) const {
    for (int i = std::max(start, 0); i < items_->Count(); ++i) {
        if (rtl::AnsiSameText(items_->Item(i)->Caption(), text)) return items_->Item(i);
    }
    return nullptr;
}

// A click on empty space clears the selection. With multi-select, Ctrl toggles the item; otherwise
// the item becomes the only selection. The focus moves to the item in both cases.
void TCustomListView::UserSelect(TListItem* item, TShiftState shift) {
    if (!item) {
        ClearSelection();
        return;
    }
    if (multiSelect_ && shift.Contains(ssCtrl)) {
        ChangeSelection(item, !item->Selected());
    } else {
        for (const auto& other : items_->items_) {
            if (other.get() != item) ChangeSelection(other.get(), false);
        }
        ChangeSelection(item, true);
    }
    SetItemFocused(item);
}

// A key zeroed by the base handler is ignored. Moves start from the focused item, else the
// selected one, else -1: from -1, Down gives min(count - 1, 0) = 0 and Up gives max(0, -2) = 0. A
// page is the number of whole rows below the header, at least 1: (150 - 0) / 19 gives 7.
void TCustomListView::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    const int count = items_->Count();
    if (key == 0 || count == 0) return;
    const TListItem* current = focused_ ? focused_ : Selected();
    const int index = current ? current->Index() : -1;
    const int page = std::max(1, (ClientHeight() - HeaderHeight()) / RowHeight());
    int target = -1;
    switch (key) {
    case VK_UP: target = std::max(0, index - 1); break;
    case VK_DOWN: target = std::min(count - 1, index + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR: target = std::max(0, index - page); break;
    case VK_NEXT: target = std::min(count - 1, std::max(index, 0) + page); break;
    case VK_F2:
        if (current) EditItem(const_cast<TListItem*>(current));
        return;
    case VK_SPACE:
        // Space toggles the check box of the focused item only while check boxes are shown.
        if (checkboxes_ && focused_) focused_->SetChecked(!focused_->Checked());
        return;
    case 'A':
        if (shift.Contains(ssCtrl)) SelectAll();
        return;
    default: return;
    }
    // Navigation passes an empty shift state, so it always replaces the selection rather than
    // extending it.
    UserSelect(items_->Item(target), {});
}

// A left click in the header reports the column; a click in the rows selects. With check boxes,
// the first RowHeight pixels of a row act as the box and toggle it before the selection changes.
void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    if (y < HeaderHeight()) {
        const int column = ColumnAt(x);
        if (column >= 0) OnColumnClick(this, columns_->Items(column));
        return;
    }
    TListItem* item = GetItemAt(x, y);
    if (item && checkboxes_ && x < RowHeight()) item->SetChecked(!item->Checked());
    UserSelect(item, shift);
}

// Refused for null, read-only, foreign or unfocusable cases. A running edit is accepted first,
// then OnEditing may veto. The editor is created once, owned and parented by this view. In report
// mode it covers only the first column.
bool TCustomListView::EditItem(TListItem* item) {
    if (!item || readOnly_ || item->ListView() != this || !CanFocus()) return false;
    if (editing_) FinishEditing(true);
    bool allow = true;
    OnEditing(this, item, allow);
    if (!allow) return false;
    if (!editor_) {
        editor_ = new TItemEditor(this, [this](bool accept) { FinishEditing(accept); });
        editor_->SetParent(this);
    }
    TRect rect = ItemRect(item->Index());
    if (viewStyle_ == vsReport && columns_->Count() > 0) rect.Right = rect.Left + ColumnWidth(0);
    editor_->Begin(item->Caption(), rect);
    editing_ = item;
    editor_->SetFocus();
    return true;
}

// Null unless an edit is running, even though the editor object stays alive between edits.
TCustomEdit* TCustomListView::Editor() const {
    return editing_ ? editor_ : nullptr;
}

void TCustomListView::EndEditing(bool accept) {
    FinishEditing(accept);
}

// editing_ is cleared first, so a call coming back through the editor's DoExit returns early. The
// text is read before hiding, and the focus returns to the view if the editor held it. OnEdited
// sees the new text before SetCaption applies it, and SetCaption can still be vetoed by
// OnChanging.
void TCustomListView::FinishEditing(bool accept) {
    if (!editing_) return;
    TListItem* item = editing_;
    editing_ = nullptr;
    std::string text = editor_->Text();
    if (editor_->Focused() && CanFocus()) SetFocus();
    editor_->SetVisible(false);
    if (!accept) return;
    OnEdited(this, item, text);
    item->SetCaption(text);
}

// If the editor itself is destroyed, the pointer and any edit state are dropped so FinishEditing
// will not touch it.
void TCustomListView::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) {
        if (component == editor_) {
            editor_ = nullptr;
            editing_ = nullptr;
        }
        largeImages_.Forget(component);
        smallImages_.Forget(component);
    }
    TWinControl::Notification(component, operation);
}

// Header cells sit side by side with the same widths as the item cells, captions inset by 2
// pixels.
void TCustomListView::PaintHeader(TCanvas& canvas) const {
    int left = 0;
    for (int c = 0; c < columns_->Count(); ++c) {
        const TRect header = Bounds(left, 0, ColumnWidth(c), HeaderHeight());
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clBtnFace);
        canvas.FillRect(header);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(clBtnText);
        canvas.DrawText(header.Inflate(-2, 0), columns_->Items(c)->Caption(), {tfVerticalCenter, tfSingleLine});
        left += header.Width();
    }
}

// A selected item is highlighted while the view has focus, or always when HideSelection is off. In
// report mode without RowSelect only the first column is highlighted. Other styles draw only the
// caption. Report cells take their alignment from the column, and grid lines run along the bottom
// of each row.
void TCustomListView::PaintItem(TCanvas& canvas, int index) const {
    const TListItem& item = *items_->Item(index);
    const TRect row = ItemRect(index);
    const bool report = viewStyle_ == vsReport && columns_->Count() > 0;
    const bool highlighted = item.Selected() && (Focused() || !hideSelection_);
    if (highlighted) {
        TRect marked = row;
        if (report && !rowSelect_) marked.Right = marked.Left + ColumnWidth(0);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clHighlight);
        canvas.FillRect(marked);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(highlighted ? clHighlightText : TextColorOf(*this));
    if (!report) {
        canvas.TextRect(row, row.Left + 2, row.Top + 2, item.Caption());
        return;
    }
    int left = 0;
    for (int c = 0; c < columns_->Count(); ++c) {
        const std::string text = c == 0 ? item.Caption()
                                 : c - 1 < item.SubItems()->Count() ? item.SubItems()->Get(c - 1)
                                                                   : std::string();
        const TRect cell = Bounds(left, row.Top, ColumnWidth(c), row.Height());
        TTextFormat format{tfVerticalCenter, tfSingleLine};
        if (columns_->Items(c)->Alignment() == taRightJustify) format.Include(tfRight);
        if (columns_->Items(c)->Alignment() == taCenter) format.Include(tfCenter);
        canvas.DrawText(cell.Inflate(-2, 0), text, format);
        left += cell.Width();
    }
    if (!gridLines_) return;
    canvas.Pen().SetColor(clBtnFace);
    canvas.MoveTo(row.Left, row.Bottom - 1);
    canvas.LineTo(row.Right, row.Bottom - 1);
}

// The header is painted only when HeaderHeight is non-zero; then every item is painted in list
// order.
void TCustomListView::Paint(TCanvas& canvas) {
    canvas.FillRect(ClientRect());
    if (HeaderHeight() > 0) PaintHeader(canvas);
    for (int i = 0; i < items_->Count(); ++i) PaintItem(canvas, i);
}

const TClassInfo& TListView::StaticClass() {
    // Published properties and events of the list view.
    static const TClassInfo info = TClassInfo::Define<TListView>(
        "TListView", &TCustomListView::StaticClass(), [](TPropertyTable<TListView>& p) {
            p.Property("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes);
            p.Property("Columns", &TListView::Columns, &TListView::SetColumns);
            p.Property("GridLines", &TListView::GridLines, &TListView::SetGridLines);
            p.Property("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection);
            p.Property("Items", &TListView::Items, &TListView::SetItems);
            p.Property("LargeImages", &TListView::LargeImages, &TListView::SetLargeImages);
            p.Property("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect);
            p.Property("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly);
            p.Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect);
            p.Property("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders);
            p.Property("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
            p.Property("SortType", &TListView::SortType, &TListView::SetSortType);
            p.Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle);
            p.Property("OnChange", &TListView::OnChange);
            p.Property("OnChanging", &TListView::OnChanging);
            p.Property("OnColumnClick", &TListView::OnColumnClick);
            p.Property("OnCompare", &TListView::OnCompare);
            p.Property("OnDeletion", &TListView::OnDeletion);
            p.Property("OnEdited", &TListView::OnEdited);
            p.Property("OnEditing", &TListView::OnEditing);
            p.Property("OnInsert", &TListView::OnInsert);
            p.Property("OnSelectItem", &TListView::OnSelectItem);
        });
    return info;
}

// ---- TTreeNode ----------------------------------------------------------------------------------------------

const TClassInfo& TTreeNode::StaticClass() {
    // Published properties of a tree node.
    static const TClassInfo info = TClassInfo::Define<TTreeNode>(
        "TTreeNode", &TPersistent::StaticClass(), [](TPropertyTable<TTreeNode>& p) {
            p.Property("Expanded", &TTreeNode::Expanded, &TTreeNode::SetExpanded);
            p.Property("HasChildren", &TTreeNode::HasChildren, &TTreeNode::SetHasChildren);
            p.Property("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex);
            p.Property("SelectedIndex", &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex);
            p.Property("StateIndex", &TTreeNode::StateIndex, &TTreeNode::SetStateIndex);
            p.Property("Text", &TTreeNode::Text, &TTreeNode::SetText);
        });
    return info;
}

// Nodes are created only by TTreeNodes. Top-level nodes get the hidden root as parent_; the root
// itself has none.
TTreeNode::TTreeNode(TTreeNodes& owner, TTreeNode* parent) : owner_(&owner), parent_(parent) {}

TTreeNode::~TTreeNode() = default;

TCustomTreeView* TTreeNode::TreeView() const {
    return &owner_->Owner();
}

// Hides the root: top-level nodes report no parent, which also stops the upward walks below at the
// top level.
TTreeNode* TTreeNode::Parent() const {
    return parent_ == owner_->root_.get() ? nullptr : parent_;
}

// Takes effect without OnChanging or any event; only a repaint follows.
void TTreeNode::SetText(const std::string& text) {
    text_ = text;
    TreeView()->Invalidate();
}

// Throws outside 0..Count-1.
TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation("Tree node index out of bounds (" + std::to_string(index) + ")");
    return children_[index].get();
}

// Top-level nodes are level 0.
int TTreeNode::Level() const {
    int level = 0;
    for (const TTreeNode* node = Parent(); node; node = node->Parent()) ++level;
    return level;
}

// Top-level nodes are indexed within the root's children; only the root itself gives -1.
int TTreeNode::Index() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

int TTreeNode::IndexOf(const TTreeNode* child) const {
    for (int i = 0; i < Count(); ++i) {
        if (children_[i].get() == child) return i;
    }
    return -1;
}

// Position in a full preorder walk that includes collapsed nodes; it costs a walk from the first
// node.
int TTreeNode::AbsoluteIndex() const {
    int index = 0;
    for (const TTreeNode* node = owner_->GetFirstNode(); node && node != this; node = node->GetNext()) ++index;
    return index;
}

// Null for the last child, and for the root.
TTreeNode* TTreeNode::GetNextSibling() const {
    const int index = Index();
    return parent_ && index + 1 < parent_->Count() ? parent_->children_[index + 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    const int index = Index();
    return parent_ && index > 0 ? parent_->children_[index - 1].get() : nullptr;
}

// Preorder: first child, otherwise the next sibling of this node or of the nearest ancestor that
// has one. For A{A1, A2}, B the order is A, A1, A2, B, then null.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    for (const TTreeNode* node = this; node; node = node->Parent()) {
        if (TTreeNode* sibling = node->GetNextSibling()) return sibling;
    }
    return nullptr;
}

// Reverse preorder: the deepest last descendant of the previous sibling, otherwise the parent. The
// first top-level node gives null.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* node = GetPrevSibling();
    if (!node) return Parent();
    while (!node->children_.empty()) node = node->children_.back().get();
    return node;
}

// True when every ancestor is expanded; scrolling is not considered.
bool TTreeNode::IsVisible() const {
    for (const TTreeNode* node = Parent(); node; node = node->Parent()) {
        if (!node->expanded_) return false;
    }
    return true;
}

// Same walk as GetNext but enters children only when expanded, so collapsed branches are skipped.
// This is the order of the displayed rows.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (expanded_ && !children_.empty()) return children_.front().get();
    for (const TTreeNode* node = this; node; node = node->Parent()) {
        if (TTreeNode* sibling = node->GetNextSibling()) return sibling;
    }
    return nullptr;
}

// Same as GetPrev but descends only through expanded nodes.
TTreeNode* TTreeNode::GetPrevVisible() const {
    TTreeNode* node = GetPrevSibling();
    if (!node) return Parent();
    while (node->expanded_ && !node->children_.empty()) node = node->children_.back().get();
    return node;
}

void TTreeNode::SetExpanded(bool expanded) {
    if (expanded) Expand(false);
    else Collapse(false);
}

// Expands only a collapsed node that has children, and OnExpanding can veto. With recurse, the
// children are expanded even when this node's own expansion was vetoed.
void TTreeNode::Expand(bool recurse) {
    TCustomTreeView* tree = TreeView();
    if (!expanded_ && HasChildren()) {
        bool allow = true;
        tree->OnExpanding(tree, this, allow);
        if (allow) {
            expanded_ = true;
            tree->OnExpanded(tree, this);
        }
    }
    if (recurse) {
        for (const auto& child : children_) child->Expand(true);
    }
    tree->Invalidate();
}

// Collapses only an expanded node, and OnCollapsing can veto. With recurse, the children collapse
// even when this node stayed open.
void TTreeNode::Collapse(bool recurse) {
    TCustomTreeView* tree = TreeView();
    if (expanded_) {
        bool allow = true;
        tree->OnCollapsing(tree, this, allow);
        if (allow) {
            expanded_ = false;
            // A selected node inside the branch gives the selection to this node.
            for (const TTreeNode* node = tree->Selected(); node; node = node->Parent()) {
                if (node->Parent() == this) {
                    tree->SetSelected(this);
                    break;
                }
            }
            tree->OnCollapsed(tree, this);
        }
    }
    if (recurse) {
        for (const auto& child : children_) child->Collapse(true);
    }
    tree->Invalidate();
}

// Selection is stored on the view, so at most one node reports true.
bool TTreeNode::Selected() const {
    return TreeView()->Selected() == this;
}

// Deselecting clears the view's selection only when this node holds it.
void TTreeNode::SetSelected(bool selected) {
    if (selected) TreeView()->SetSelected(this);
    else if (Selected()) TreeView()->SetSelected(nullptr);
}

// Returns false if the view refuses the edit; see EditNode.
bool TTreeNode::EditText() {
    return TreeView()->EditNode(this);
}

// Destroys this node and its whole subtree.
void TTreeNode::Delete() {
    owner_->Delete(this);
}

// Deletes from the last child backwards, so no earlier child shifts position during the loop.
void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back().get());
}

// Copies the node's own fields, not its children, expanded state or selection.
void TTreeNode::Assign(const TPersistent* source) {
    const auto* node = dynamic_cast<const TTreeNode*>(source);
    if (!node) {
        TPersistent::Assign(source);
        return;
    }
    text_ = node->text_;
    data_ = node->data_;
    imageIndex_ = node->imageIndex_;
    selectedIndex_ = node->selectedIndex_;
    stateIndex_ = node->stateIndex_;
    hasChildren_ = node->hasChildren_;
    TreeView()->Invalidate();
}

// ---- TTreeNodes ---------------------------------------------------------------------------------------------

const TClassInfo& TTreeNodes::StaticClass() {
    // Holds all nodes of a tree view under a hidden root that owns the top-level nodes.
    static const TClassInfo info("TTreeNodes", &TPersistent::StaticClass());
    return info;
}

// The hidden root starts expanded; it never counts as a node.
TTreeNodes::TTreeNodes(TCustomTreeView& treeView)
    : treeView_(treeView), root_(std::make_unique<TTreeNode>(*this, nullptr)) {
    root_->expanded_ = true;
}

TTreeNodes::~TTreeNodes() = default;

// Counts by walking every node in preorder, collapsed ones included.
int TTreeNodes::Count() const {
    int count = 0;
    for (const TTreeNode* node = GetFirstNode(); node; node = node->GetNext()) ++count;
    return count;
}

// The index runs in preorder over all nodes; a negative index or one past the end throws.
TTreeNode* TTreeNodes::Item(int index) const {
    TTreeNode* node = index >= 0 ? GetFirstNode() : nullptr;
    for (int i = 0; node && i < index; ++i) node = node->GetNext();
    if (!node) throw EInvalidOperation("Tree node index out of bounds (" + std::to_string(index) + ")");
    return node;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    return root_->GetFirstChild();
}

// A null parent stands for the top level.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
    return (parent ? parent : root_.get())->children_;
}

// index comes from the helpers below, each between 0 and the sibling count. The node is inserted
// before NodesChanged repaints.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int index, const std::string& text) {
    TTreeNode* holder = parent ? parent : root_.get();
    auto node = std::make_unique<TTreeNode>(*this, holder);
    node->text_ = text;
    TTreeNode* inserted = node.get();
    holder->children_.insert(holder->children_.begin() + index, std::move(node));
    treeView_.NodesChanged();
    return inserted;
}

// Appends after the last sibling of the given node; a null sibling appends at the top level.
TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    TTreeNode* parent = sibling ? sibling->parent_ : root_.get();
    return InsertNode(parent, parent->Count(), text);
}

// Inserts as the first sibling of the given node, or first at the top level.
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
    return InsertNode(sibling ? sibling->parent_ : root_.get(), 0, text);
}

// A null parent adds a top-level node at the end.
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
    return InsertNode(parent, 0, text);
}

// Inserts just before the sibling; a null sibling appends at the top level.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
    if (!sibling) return Add(nullptr, text);
    return InsertNode(sibling->parent_, sibling->Index(), text);
}

// Data is set after insertion, so NodesChanged has already run by then.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data) {
    TTreeNode* node = Add(sibling, text);
    node->data_ = data;
    return node;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
    TTreeNode* node = AddChild(parent, text);
    node->data_ = data;
    return node;
}

// Ignores null, nodes of other collections and the root. NodeDeleting visits the whole subtree
// before erasing, which destroys it.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this || node == root_.get()) return;
    treeView_.NodeDeleting(node);
    auto& siblings = node->parent_->children_;
    siblings.erase(siblings.begin() + node->Index());
    treeView_.NodesChanged();
}

// Deletes top-level nodes from the back under one update, so the view repaints once at EndUpdate.
void TTreeNodes::Clear() {
    BeginUpdate();
    while (!root_->children_.empty()) Delete(root_->children_.back().get());
    EndUpdate();
}

// Extra EndUpdate calls are ignored; the outermost one lets NodesChanged repaint.
void TTreeNodes::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) treeView_.NodesChanged();
}

// Assigning to itself returns at once, since Clear would otherwise empty the source. copyChildren
// rebuilds each level in order: AddChild with the text, Assign for the other fields, then
// recursion. Passing null at the top level adds top-level nodes.
void TTreeNodes::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TTreeNodes*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    Clear();
    std::function<void(const TTreeNode&, TTreeNode*)> copyChildren = [&](const TTreeNode& from, TTreeNode* to) {
        for (const auto& child : from.children_) {
            TTreeNode* copy = AddChild(to, child->text_);
            copy->Assign(child.get());
            copyChildren(*child, copy);
        }
    };
    copyChildren(*other->root_, nullptr);
    EndUpdate();
}

// ---- TCustomTreeView ------------------------------------------------------------------------------------------

const TClassInfo& TCustomTreeView::StaticClass() {
    // Base of the tree view; TTreeView publishes its properties.
    static const TClassInfo info("TCustomTreeView", &TWinControl::StaticClass());
    return info;
}

// The node collection holds a reference back to this view. The default size is 121 by 97.
TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(*this)), images_(*this) {
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() = default;

// OnChanging can veto. The ancestors of the new node are expanded, each through Expand, so it
// becomes visible unless an OnExpanding handler refuses.
void TCustomTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_) return;
    bool allow = true;
    OnChanging(this, node, allow);
    if (!allow) return;
    TTreeNode* previous = selected_;
    selected_ = node;
    for (TTreeNode* parent = node ? node->Parent() : nullptr; parent; parent = parent->Parent()) parent->Expand(false);
    if (autoExpand_) {
        // The selected node opens; the one selected before closes unless it holds the new one.
        bool previousHoldsNode = false;
        // If A was selected and its child A1 is selected now, the walk from A1 meets A, so A stays
        // open.
        for (const TTreeNode* n = node; n; n = n->Parent()) previousHoldsNode = previousHoldsNode || n == previous;
        if (previous && !previousHoldsNode) previous->Collapse(false);
        if (node) node->Expand(false);
    }
    OnChange(this, node);
    Invalidate();
}

// Depth first, children before the node: each closes a running edit, drops the selection and fires
// OnDeletion while the node still exists.
void TCustomTreeView::NodeDeleting(TTreeNode* node) {
    for (const auto& child : node->children_) NodeDeleting(child.get());
    if (editing_ == node) FinishEditing(false);
    if (selected_ == node) selected_ = nullptr;
    OnDeletion(this, node);
}

// Repaints only outside Begin/EndUpdate; the outermost EndUpdate calls this again when the count
// reaches 0.
void TCustomTreeView::NodesChanged() {
    if (items_->updateCount_ == 0) Invalidate();
}

// Sorts every level by case-insensitive text, starting with the top-level nodes. The sort is
// stable, so equal texts keep their order.
void TCustomTreeView::AlphaSort() {
    std::function<void(TTreeNode&)> sortLevel = [&](TTreeNode& parent) {
        std::stable_sort(parent.children_.begin(), parent.children_.end(), [](const auto& a, const auto& b) {
            return CompareCaptions(a->Text(), b->Text()) < 0;
        });
        for (const auto& child : parent.children_) sortLevel(*child);
    };
    sortLevel(*items_->root_);
    Invalidate();
}

// Expands each top-level node and, recursively, everything under it.
void TCustomTreeView::FullExpand() {
    for (TTreeNode* node = items_->GetFirstNode(); node; node = node->GetNextSibling()) node->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* node = items_->GetFirstNode(); node; node = node->GetNextSibling()) node->Collapse(true);
}

// Rows fit both the text plus 5 and an image plus 2, whichever is larger.
int TCustomTreeView::RowHeight() const {
    const TCustomImageList* images = Images();
    return std::max(LineHeight(*Font()) + 5, images ? images->Height() + 2 : 0);
}

// The nodes in display order, one per row; rebuilt on every call.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* node = items_->GetFirstNode(); node; node = node->GetNextVisible()) nodes.push_back(node);
    return nodes;
}

// The row is the node's position among the displayed nodes. The left edge is indent_ times the
// level, plus one more indent when ShowRoot is on: level 1 with indent 19 and ShowRoot gives 38. A
// node that is not displayed gives an empty rectangle.
TRect TCustomTreeView::NodeRect(const TTreeNode* node) const {
    const std::vector<TTreeNode*> nodes = VisibleNodes();
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end()) return {};
    const int row = static_cast<int>(it - nodes.begin());
    const int left = (node->Level() + (showRoot_ ? 1 : 0)) * indent_;
    return {left, row * RowHeight(), ClientWidth(), (row + 1) * RowHeight()};
}

// Picks the row from y / RowHeight regardless of indentation; x only has to lie within the client.
TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
    if (y < 0 || x < 0 || x >= ClientWidth()) return nullptr;
    const std::vector<TTreeNode*> nodes = VisibleNodes();
    const auto row = static_cast<std::size_t>(y / RowHeight());
    return row < nodes.size() ? nodes[row] : nullptr;
}

// Up and Down stay put at either end, and pick the first node when nothing is selected. Left
// collapses an expanded node or else moves to its parent. Right expands a collapsed node with
// children or else moves to its first child. F2 edits.
void TCustomTreeView::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    const std::vector<TTreeNode*> nodes = VisibleNodes();
    if (key == 0 || nodes.empty()) return;
    TTreeNode* node = selected_;
    switch (key) {
    case VK_UP: SetSelected(node ? (node->GetPrevVisible() ? node->GetPrevVisible() : node) : nodes.front()); break;
    case VK_DOWN: SetSelected(node ? (node->GetNextVisible() ? node->GetNextVisible() : node) : nodes.front()); break;
    case VK_HOME: SetSelected(nodes.front()); break;
    case VK_END: SetSelected(nodes.back()); break;
    case VK_LEFT:
        if (node && node->Expanded()) node->Collapse(false);
        else if (node && node->Parent()) SetSelected(node->Parent());
        break;
    case VK_RIGHT:
        if (node && !node->Expanded() && node->HasChildren()) node->Expand(false);
        else if (node && node->GetFirstChild()) SetSelected(node->GetFirstChild());
        break;
    case VK_F2:
        if (node) EditNode(node);
        break;
    default: break;
    }
}

// '+' expands the selected node, '-' collapses it, '*' expands its whole subtree.
void TCustomTreeView::KeyPress(char32_t& key) {
    TWinControl::KeyPress(key);
    if (!selected_) return;
    if (key == U'+') selected_->Expand(false);
    else if (key == U'-') selected_->Collapse(false);
    else if (key == U'*') selected_->Expand(true);
}

// The indent_-wide strip just left of the text acts as the expand button for nodes with children:
// with indent 19, level 0 and ShowRoot, clicks at x 0 to 18 toggle instead of selecting.
void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    TTreeNode* node = GetNodeAt(x, y);
    if (!node) return;
    const int textLeft = NodeRect(node).Left;
    if (x < textLeft && x >= textLeft - indent_ && node->HasChildren()) {
        node->SetExpanded(!node->Expanded());
        return;
    }
    SetSelected(node);
}

// A double click toggles the selected node's expansion.
void TCustomTreeView::DblClick() {
    TWinControl::DblClick();
    if (selected_) selected_->SetExpanded(!selected_->Expanded());
}

// Same rules as the list view's EditItem, plus the node must be shown, with every ancestor
// expanded.
bool TCustomTreeView::EditNode(TTreeNode* node) {
    if (!node || readOnly_ || node->TreeView() != this || !CanFocus() || !node->IsVisible()) return false;
    if (editing_) FinishEditing(true);
    bool allow = true;
    OnEditing(this, node, allow);
    if (!allow) return false;
    if (!editor_) {
        editor_ = new TItemEditor(this, [this](bool accept) { FinishEditing(accept); });
        editor_->SetParent(this);
    }
    editor_->Begin(node->Text(), NodeRect(node));
    editing_ = node;
    editor_->SetFocus();
    return true;
}

// Null unless an edit is running.
TCustomEdit* TCustomTreeView::Editor() const {
    return editing_ ? editor_ : nullptr;
}

void TCustomTreeView::EndEditing(bool accept) {
    FinishEditing(accept);
}

// Same order as the list view: clear editing_ first, read the text, return the focus, hide the
// editor, then report OnEdited before SetText.
void TCustomTreeView::FinishEditing(bool accept) {
    if (!editing_) return;
    TTreeNode* node = editing_;
    editing_ = nullptr;
    std::string text = editor_->Text();
    if (editor_->Focused() && CanFocus()) SetFocus();
    editor_->SetVisible(false);
    if (!accept) return;
    OnEdited(this, node, text);
    node->SetText(text);
}

// If the editor itself is destroyed, the pointer and any edit state are dropped.
void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) {
        if (component == editor_) {
            editor_ = nullptr;
            editing_ = nullptr;
        }
        images_.Forget(component);
    }
    TWinControl::Notification(component, operation);
}

// The expand box is a 9 by 9 square in the indent cell left of the text. The highlight covers only
// the text width plus 4, and the text is drawn 2 pixels in.
void TCustomTreeView::Paint(TCanvas& canvas) {
    canvas.FillRect(ClientRect());
    for (TTreeNode* node : VisibleNodes()) {
        const TRect rect = NodeRect(node);
        if (showButtons_ && node->HasChildren()) {
            canvas.Brush().SetStyle(bsClear);
            canvas.Pen().SetColor(clBtnShadow);
            canvas.Rectangle(Bounds(rect.Left - indent_ + 4, rect.Top + 2, 9, 9));
        }
        const bool highlighted = node == selected_ && (Focused() || !hideSelection_);
        const TRect textRect = Bounds(rect.Left, rect.Top, canvas.TextWidth(node->Text()) + 4, rect.Height());
        canvas.Brush().SetStyle(highlighted ? bsSolid : bsClear);
        canvas.Brush().SetColor(clHighlight);
        if (highlighted) canvas.FillRect(textRect);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(highlighted ? clHighlightText : TextColorOf(*this));
        canvas.TextOut(textRect.Left + 2, textRect.Top + 2, node->Text());
    }
}

const TClassInfo& TTreeView::StaticClass() {
    // Published properties and events of the tree view.
    static const TClassInfo info = TClassInfo::Define<TTreeView>(
        "TTreeView", &TCustomTreeView::StaticClass(), [](TPropertyTable<TTreeView>& p) {
            p.Property("AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand);
            p.Property("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection);
            p.Property("Images", &TTreeView::Images, &TTreeView::SetImages);
            p.Property("Indent", &TTreeView::Indent, &TTreeView::SetIndent);
            p.Property("Items", &TTreeView::Items, &TTreeView::SetItems);
            p.Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly);
            p.Property("ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons);
            p.Property("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines);
            p.Property("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot);
            p.Property("OnChange", &TTreeView::OnChange);
            p.Property("OnChanging", &TTreeView::OnChanging);
            p.Property("OnCollapsed", &TTreeView::OnCollapsed);
            p.Property("OnCollapsing", &TTreeView::OnCollapsing);
            p.Property("OnDeletion", &TTreeView::OnDeletion);
            p.Property("OnEdited", &TTreeView::OnEdited);
            p.Property("OnEditing", &TTreeView::OnEditing);
            p.Property("OnExpanded", &TTreeView::OnExpanded);
            p.Property("OnExpanding", &TTreeView::OnExpanding);
        });
    return info;
}

// ---- TToolButton ------------------------------------------------------------------------------------------------

const TClassInfo& TToolButton::StaticClass() {
    // Published properties of a tool button.
    static const TClassInfo info = TClassInfo::Define<TToolButton>(
        "TToolButton", &TGraphicControl::StaticClass(), [](TPropertyTable<TToolButton>& p) {
            p.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp);
            p.Property("Caption", &TToolButton::Caption, &TToolButton::SetCaption);
            p.Property("Down", &TToolButton::Down, &TToolButton::SetDown);
            p.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
            p.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped);
            p.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex);
            p.Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate);
            p.Property("Marked", &TToolButton::Marked, &TToolButton::SetMarked);
            p.Property("Style", &TToolButton::Style, &TToolButton::SetStyle);
            p.Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap);
        });
    return info;
}

// The default size is 23 by 22; the tool bar resizes the button once it is placed there.
TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 23, 22);
}

// Null unless the parent is a tool bar; the checks below then skip layout.
TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(Parent());
}

// Position among the bar's tool buttons only, skipping other child controls.
int TToolButton::Index() const {
    const TToolBar* bar = ToolBar();
    if (!bar) return -1;
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        if (bar->Buttons(i) == this) return i;
    }
    return -1;
}

// The style changes the button's width, so the bar lays out again.
void TToolButton::SetStyle(TToolButtonStyle style) {
    style_ = style;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

// The unbroken run of grouped check buttons around this one; other buttons break a run. For
// [grouped check, grouped check, plain, grouped check], button 0 gets {0, 1} and button 3 gets
// {3}. It is empty when this button is not a grouped check button.
std::vector<TToolButton*> TToolButton::Group() const {
    std::vector<TToolButton*> group;
    const TToolBar* bar = ToolBar();
    if (!bar || !grouped_ || style_ != tbsCheck) return group;
    auto inGroup = [](const TToolButton* b) { return b->grouped_ && b->style_ == tbsCheck; };
    int first = Index();
    while (first > 0 && inGroup(bar->Buttons(first - 1))) --first;
    for (int i = first; i < bar->ButtonCount() && inGroup(bar->Buttons(i)); ++i) group.push_back(bar->Buttons(i));
    return group;
}

// Pressing a button releases the other down members of its group by writing their fields directly,
// so no recursion through SetDown. Releasing a button leaves the group as it is.
void TToolButton::SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    if (down_) {
        for (TToolButton* member : Group()) {
            if (member == this || !member->down_) continue;
            member->down_ = false;
            member->Invalidate();
        }
    }
    Invalidate();
}

void TToolButton::SetWrap(bool wrap) {
    wrap_ = wrap;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

// Free notification lets Notification clear the pointer when the menu is destroyed.
void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
    if (menu == dropdownMenu_) return;
    if (dropdownMenu_) RemoveFreeNotification(dropdownMenu_);
    dropdownMenu_ = menu;
    if (dropdownMenu_) FreeNotification(dropdownMenu_);
}

// Separators and dividers ignore clicks. A check button goes down when up; it comes up again only
// outside a group of two or more, or with AllowAllUp, so in a group one button stays down. A
// drop-down button opens its menu at its lower left corner in screen coordinates. The base Click
// runs last.
void TToolButton::Click() {
    if (style_ == tbsSeparator || style_ == tbsDivider) return;
    if (style_ == tbsCheck) {
        const bool grouped = grouped_ && Group().size() > 1;
        if (!down_) SetDown(true);
        else if (!grouped || allowAllUp_) SetDown(false);
    }
    if (style_ == tbsDropDown && dropdownMenu_) {
        const TPoint below = ClientToScreen({0, Height()});
        dropdownMenu_->SetPopupComponent(this);
        dropdownMenu_->Popup(below.X, below.Y);
    }
    TGraphicControl::Click();
}

// Joining or leaving a tool bar changes that bar's layout.
void TToolButton::ParentChanged() {
    TGraphicControl::ParentChanged();
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

// Hidden buttons take no space, so a visibility change re-arranges the bar.
void TToolButton::VisibleChanged() {
    TGraphicControl::VisibleChanged();
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

// Captions affect width only when the bar shows captions.
void TToolButton::TextChanged() {
    TGraphicControl::TextChanged();
    TToolBar* bar = ToolBar();
    if (bar && bar->ShowCaptions()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::FontChanged() {
    TGraphicControl::FontChanged();
    TToolBar* bar = ToolBar();
    if (bar && bar->ShowCaptions()) bar->ArrangeButtons();
}

// Clears the menu pointer when that menu is destroyed.
void TToolButton::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
    TGraphicControl::Notification(component, operation);
}

// Separators paint nothing; a divider paints a vertical line down its middle. Other buttons are
// framed when down or on a bar that is not flat. The bar's image is centred at the top, and with
// captions shown the caption is drawn below it.
void TToolButton::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    if (style_ == tbsSeparator || style_ == tbsDivider) {
        if (style_ == tbsDivider) {
            canvas.Pen().SetColor(clBtnShadow);
            canvas.MoveTo(client.Width() / 2, 2);
            canvas.LineTo(client.Width() / 2, client.Bottom - 2);
        }
        return;
    }
    canvas.FillRect(client);
    const TToolBar* bar = ToolBar();
    if (down_ || !bar || !bar->Flat()) {
        canvas.Brush().SetColor(down_ ? clBtnShadow : clBtnHighlight);
        canvas.FrameRect(client);
    }
    int textTop = 2;
    if (const TCustomImageList* images = bar ? bar->Images() : nullptr) {
        images->Draw(canvas, (client.Width() - images->Width()) / 2, 2, imageIndex_, Enabled());
        textTop += images->Height() + 2;
    }
    if (!bar || !bar->ShowCaptions()) return;
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    canvas.DrawText({0, textTop, client.Right, client.Bottom}, StripHotkey(Caption()), {tfCenter, tfSingleLine});
}

// ---- TToolBar --------------------------------------------------------------------------------------------------

const TClassInfo& TToolBar::StaticClass() {
    // Published properties of the tool bar.
    static const TClassInfo info = TClassInfo::Define<TToolBar>(
        "TToolBar", &TWinControl::StaticClass(), [](TPropertyTable<TToolBar>& p) {
            p.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight);
            p.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth);
            p.Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat);
            p.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
            p.Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent);
            p.Property("List", &TToolBar::List, &TToolBar::SetList);
            p.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions);
            p.Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable);
        });
    return info;
}

// Aligned to the top by default, 150 by 29.
TToolBar::TToolBar(TComponent* owner) : TWinControl(owner), images_(*this) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

// Counts only TToolButton children; other controls on the bar are ignored.
int TToolBar::ButtonCount() const {
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        if (dynamic_cast<TToolButton*>(Controls(i))) ++count;
    }
    return count;
}

// The index counts tool buttons in control order. Negative or too large indexes never reach zero
// and throw.
TToolButton* TToolBar::Buttons(int index) const {
    for (int i = 0; i < ControlCount(); ++i) {
        auto* button = dynamic_cast<TToolButton*>(Controls(i));
        if (button && index-- == 0) return button;
    }
    throw EInvalidOperation("Button index out of bounds");
}

// At least 1 pixel.
void TToolBar::SetButtonWidth(int width) {
    buttonWidth_ = std::max(1, width);
    ArrangeButtons();
}

// At least 1 pixel; every row of buttons uses this height.
void TToolBar::SetButtonHeight(int height) {
    buttonHeight_ = std::max(1, height);
    ArrangeButtons();
}

void TToolBar::SetWrapable(bool wrapable) {
    wrapable_ = wrapable;
    ArrangeButtons();
}

// Negative indents become 0; each row starts at this x.
void TToolBar::SetIndent(int indent) {
    indent_ = std::max(0, indent);
    ArrangeButtons();
}

// With captions shown a button is at least as wide as its caption needs.
int TToolBar::ButtonWidthOf(const TToolButton& button) const {
    // Separators and dividers keep SeparatorWidth even when captions are shown.
    if (button.Style() == tbsSeparator || button.Style() == tbsDivider) return SeparatorWidth;
    if (!showCaptions_) return buttonWidth_;
    return std::max(buttonWidth_, TextExtent(*button.Font(), StripHotkey(button.Caption())).cx + CaptionMargin);
}

// The arranging_ flag makes calls that arrive during layout return at once, including Resize when
// SetHeight below changes the height. Nothing is arranged while the bar is being destroyed. Hidden
// buttons take no space. With Wrapable, a button that would pass the client width starts a new row
// unless it is the first in its row: 23 pixel buttons on a 100 pixel bar land at 0, 23, 46 and 69,
// and the fifth moves down one row.
void TToolBar::ArrangeButtons() {
    if (arranging_ || Destroying()) return;
    const TScopedValue arranging(arranging_, true);
    int left = indent_;
    int top = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* button = Buttons(i);
        if (!button->Visible()) continue;
        const int width = ButtonWidthOf(*button);
        if (wrapable_ && left > indent_ && left + width > ClientWidth()) {
            left = indent_;
            top += buttonHeight_;
        }
        button->SetBounds(left, top, width, buttonHeight_);
        left += width;
        // Wrap forces a new row after this button whether or not Wrapable is on.
        if (button->Wrap()) {
            left = indent_;
            top += buttonHeight_;
        }
    }
    // A bar along the top or bottom edge grows to show the rows its captions wrapped into.
    const bool horizontal = Align() == alTop || Align() == alBottom;
    // The bar only grows here; it never shrinks when rows disappear.
    if (showCaptions_ && horizontal && top + buttonHeight_ > Height()) SetHeight(top + buttonHeight_);
}

void TToolBar::Resize() {
    TWinControl::Resize();
    ArrangeButtons();
}

// A removed button leaves a gap, so the bar is re-arranged; a removed image list is dropped.
void TToolBar::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) {
        images_.Forget(component);
        if (dynamic_cast<TToolButton*>(component)) ArrangeButtons();
    }
    TWinControl::Notification(component, operation);
}

// ---- Status bar -------------------------------------------------------------------------------------------------

const TClassInfo& TStatusPanel::StaticClass() {
    // Published properties of a status bar panel.
    static const TClassInfo info = TClassInfo::Define<TStatusPanel>(
        "TStatusPanel", &TCollectionItem::StaticClass(), [](TPropertyTable<TStatusPanel>& p) {
            p.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment);
            p.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel);
            p.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle);
            p.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
            p.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
        });
    return info;
}

void TStatusPanel::SetText(const std::string& text) {
    text_ = text;
    // Changed(false) leads to TStatusPanels::Update, which repaints the bar.
    Changed(false);
}

void TStatusPanel::SetWidth(int width) {
    // Negative widths become 0.
    width_ = std::max(0, width);
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel bevel) {
    bevel_ = bevel;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle style) {
    style_ = style;
    Changed(false);
}

// Copies every field, then reports one change. Other source types go to the base Assign.
void TStatusPanel::Assign(const TPersistent* source) {
    const auto* panel = dynamic_cast<const TStatusPanel*>(source);
    if (!panel) {
        TCollectionItem::Assign(source);
        return;
    }
    text_ = panel->text_;
    width_ = panel->width_;
    alignment_ = panel->alignment_;
    bevel_ = panel->bevel_;
    style_ = panel->style_;
    Changed(false);
}

const TClassInfo& TStatusPanels::StaticClass() {
    static const TClassInfo info("TStatusPanels", &TCollection::StaticClass());
    return info;
}

// The status bar is both the collection's owner and the control repainted on every change.
TStatusPanels::TStatusPanels(TStatusBar& statusBar) : TCollectionOf(&statusBar), statusBar_(statusBar) {}

// Any change to any panel repaints the whole bar.
void TStatusPanels::Update(TCollectionItem*) {
    statusBar_.Invalidate();
}

const TClassInfo& TStatusBar::StaticClass() {
    // Published properties of the status bar.
    static const TClassInfo info = TClassInfo::Define<TStatusBar>(
        "TStatusBar", &TWinControl::StaticClass(), [](TPropertyTable<TStatusBar>& p) {
            p.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
            p.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel);
            p.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
            p.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip);
        });
    return info;
}

// Bottom-aligned by default, 200 by 19.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(*this)) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

// Panels sit side by side from x = 0. The last one ignores its own Width and fills the remaining
// client width, at least 0: with a 200 pixel client and widths 50 and 60, the third starts at 110
// and is 90 wide.
TRect TStatusBar::PanelRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i) left += panels_->Items(i)->Width();
    const bool last = index == panels_->Count() - 1;
    const int width = last ? std::max(0, ClientWidth() - left) : panels_->Items(index)->Width();
    return Bounds(left, 0, width, ClientHeight());
}

// SimplePanel replaces all panels with simpleText_ across the client. Otherwise each panel gets a
// shadow frame when lowered or a highlight frame when raised, and its text is aligned as the panel
// asks.
void TStatusBar::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    canvas.Font().SetColor(TextColorOf(*this));
    if (simplePanel_) {
        canvas.Brush().SetStyle(bsClear);
        canvas.DrawText(client.Inflate(-2, 0), simpleText_, {tfVerticalCenter, tfSingleLine});
        return;
    }
    for (int i = 0; i < panels_->Count(); ++i) {
        const TStatusPanel& panel = *panels_->Items(i);
        const TRect rect = PanelRect(i);
        if (panel.Bevel() != pbNone) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(panel.Bevel() == pbLowered ? clBtnShadow : clBtnHighlight);
            canvas.FrameRect(rect);
        }
        canvas.Brush().SetStyle(bsClear);
        TTextFormat format{tfVerticalCenter, tfSingleLine};
        if (panel.Alignment() == taCenter) format.Include(tfCenter);
        if (panel.Alignment() == taRightJustify) format.Include(tfRight);
        canvas.DrawText(rect.Inflate(-2, 0), panel.Text(), format);
    }
}

}  // namespace vcl
