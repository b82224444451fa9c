#pragma once
// The common controls: the page control with tab sheets, the
// tab control and tab set, the list view, the tree view, the tool bar with
// tool buttons and the status bar with panels.

#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

// ---- Tab controls -------------------------------------------------------------------------

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
template <> const TTypeInfo& TTypeInfoOf<TTabPosition>::Get();
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
template <> const TTypeInfo& TTypeInfoOf<TTabStyle>::Get();

class TCustomTabControl;
using TTabChangingEvent = TEvent<TObject*, bool&>;
// Draws one tab of an owner-drawn tab control: control, canvas, tab index, rectangle, active.
using TDrawTabEvent = TEvent<TCustomTabControl*, TCanvas&, int, const TRect&, bool>;

// A row of tabs above a client area. Tabs are counted among those shown.
// A user's change of tab (a click on a tab, Ctrl+Tab and Ctrl+Shift+Tab
// while the focus is inside, Left and Right while the control has the
// focus) asks OnChanging, which may refuse, and then raises OnChange; a
// change made by code raises neither.
class TCustomTabControl : public TWinControl {
public:
    explicit TCustomTabControl(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    virtual int TabCount() const = 0;
    virtual std::string TabCaption(int tabIndex) const = 0;
    // The active tab; -1 for none.
    virtual int TabIndex() const = 0;

    // The tab's rectangle in the control's client coordinates (each tab as
    // wide as its caption plus 12 pixels unless TabWidth is set).
    TRect TabRect(int tabIndex) const;
    // The tab at a point; -1 for none.
    int IndexOfTabAt(int x, int y) const;
    // The area below (beside) the tabs.
    TRect DisplayRect() const;

    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int height);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int width);
    // Tabs that do not fit the width start another row (top and bottom tabs).
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool multiLine);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition position);
    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle style) { style_ = style; Invalidate(); }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool hotTrack) { hotTrack_ = hotTrack; }
    // Tabs are drawn by DrawTab (OnDrawTab).
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool ownerDraw) { ownerDraw_ = ownerDraw; Invalidate(); }
    TCustomImageList* Images() const { return images_.Get(); }
    void SetImages(TCustomImageList* images) { images_.Set(images); Invalidate(); }

    bool DialogKey(WORD key, TShiftState shift) override;

    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

protected:
    // Asks OnChanging; true when the change may happen.
    virtual bool CanChange();
    // Makes the tab the active one (for a user's change, after CanChange);
    // false when the change did not happen.
    virtual bool ChangeToTab(int tabIndex) = 0;
    // A user's change to the tab: CanChange, the change, OnChange.
    void UserSelectTab(int tabIndex);
    // Draws one tab; owner-drawn controls raise OnDrawTab.
    virtual void DrawTab(TCanvas& canvas, int tabIndex, const TRect& rect, bool active);

    void AdjustClientRect(TRect& rect) const override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int RowHeight() const;
    int TabWidthOf(int tabIndex) const;
    std::vector<TRect> TabRects() const;
    int TabRowCount() const;

    int tabHeight_ = 0;
    int tabWidth_ = 0;
    bool multiLine_ = false;
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
    bool hotTrack_ = false;
    bool ownerDraw_ = false;
    TImageListLink images_;
};

class TPageControl;

// A page of a page control. Only the active page is visible; it raises
// OnShow when it becomes the active page and OnHide when it stops being it.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TPageControl* PageControl() const { return pageControl_; }
    // Places the page on the page control (as the last page) or takes it off.
    void SetPageControl(TPageControl* pageControl);
    // The position among the pages; setting it moves the page.
    int PageIndex() const;
    void SetPageIndex(int index);
    // The position among the shown tabs; -1 while the tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool highlighted) { highlighted_ = highlighted; }

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void ParentChanged() override;
    void VisibleChanged() override;
    void TextChanged() override;
    void BeforeDestruction() override;

private:
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
    bool highlighted_ = false;
};

// Pages on tabs: the tab sheets placed on the control, in page order. The
// first page placed becomes active. Hiding the active page's tab activates
// the next page with a tab. When the focus is on the page being left, it
// moves to the new page (its first tab stop), and a change is abandoned when
// the focused control keeps the focus (an exit check that fails).
class TPageControl : public TCustomTabControl {
public:
    explicit TPageControl(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
    void SetActivePageIndex(int index);

    // The page after (before) `current`, wrapping around; with checkTabVisible only pages with a tab.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    // A user's move to the next (previous) page: OnChanging, the change, OnChange.
    void SelectNextPage(bool goForward, bool checkTabVisible = true);

    int TabCount() const override;
    std::string TabCaption(int tabIndex) const override;
    int TabIndex() const override { return activePage_ ? activePage_->TabIndex() : -1; }
    // The page of a shown tab, or nullptr.
    TTabSheet* PageOfTab(int tabIndex) const;

protected:
    bool ChangeToTab(int tabIndex) override;
    void Resize() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void TabVisibilityChanged(TTabSheet* page);
    // Makes the page the active one; false when the focused control refused to leave.
    bool ShowPage(TTabSheet* page);
    void UserSelectPage(TTabSheet* page);

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
};

// Tabs without pages: the tabs are the lines of Tabs.
class TTabControl : public TCustomTabControl {
public:
    explicit TTabControl(TComponent* owner);
    ~TTabControl() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TStrings* Tabs() const { return tabs_.get(); }
    void SetTabs(TStrings* tabs) { tabs_->Assign(tabs); }
    int TabCount() const override { return tabs_->Count(); }
    std::string TabCaption(int tabIndex) const override { return tabs_->Get(tabIndex); }
    int TabIndex() const override { return tabIndex_; }
    // -1 .. tab count - 1; raises EInvalidOperation otherwise.
    void SetTabIndex(int index);

protected:
    bool ChangeToTab(int tabIndex) override;

private:
    void TabsChanged();

    std::unique_ptr<TListControlItems> tabs_;
    int tabIndex_ = -1;
};

using TTabChangeEvent = TEvent<TObject*, int, bool&>;

// A row of tabs at the bottom of a form. A user's change of tab (a click,
// SelectNext) asks OnChange with the new tab, which may refuse, and then
// raises OnClick.
class TTabSet : public TCustomControl {
public:
    explicit TTabSet(TComponent* owner);
    ~TTabSet() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TStrings* Tabs() const { return tabs_.get(); }
    void SetTabs(TStrings* tabs) { tabs_->Assign(tabs); }
    int TabIndex() const { return tabIndex_; }
    // -1 .. tab count - 1; raises EInvalidOperation otherwise. No events.
    void SetTabIndex(int index);
    TRect TabRect(int index) const;
    int ItemAtPos(TPoint point) const;
    void SelectNext(bool goForward);

    TTabChangeEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;

private:
    void UserSelectTab(int index);
    void TabsChanged();

    std::unique_ptr<TListControlItems> tabs_;
    int tabIndex_ = -1;
};

// ---- List view ------------------------------------------------------------------------------

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
template <> const TTypeInfo& TTypeInfoOf<TViewStyle>::Get();
enum TSortType { stNone, stData, stText, stBoth };
template <> const TTypeInfo& TTypeInfoOf<TSortType>::Get();
enum TItemChange { ctText, ctImage, ctState };
template <> const TTypeInfo& TTypeInfoOf<TItemChange>::Get();

// Column widths that follow the texts of the column (ColumnTextWidth) or its header.
constexpr int ColumnTextWidth = -1;
constexpr int ColumnHeaderWidth = -2;

class TCustomListView;
class TListItems;
class TItemEditor;

// A column of a list view in report style.
class TListColumn : public TCollectionItem {
public:
    explicit TListColumn(TCollection& collection) : TCollectionItem(collection) {}

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The width as set: pixels, ColumnTextWidth or ColumnHeaderWidth.
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // The column shares the width left over by the other columns.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width) { minWidth_ = std::max(0, width); Changed(false); }
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int width) { maxWidth_ = std::max(0, width); Changed(false); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; Changed(false); }

    void Assign(const TPersistent* source) override;

private:
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = false;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    int imageIndex_ = -1;
};

class TListColumns : public TCollectionOf<TListColumn> {
public:
    explicit TListColumns(TCustomListView& listView);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TCustomListView& ListView() const { return listView_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomListView& listView_;
};

// An item of a list view: a caption, the texts of the further columns
// (SubItems), a picture and a state.
class TListItem : public TPersistent {
public:
    explicit TListItem(TListItems& owner);
    ~TListItem() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TListItems* Owner() const { return owner_; }
    TCustomListView* ListView() const;
    int Index() const;

    const std::string& Caption() const { return caption_; }
    // Asks OnChanging (ctText), which may refuse, then raises OnChange.
    void SetCaption(const std::string& caption);
    TStrings* SubItems() const { return subItems_.get(); }
    void SetSubItems(TStrings* subItems) { subItems_->Assign(subItems); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index) { stateIndex_ = index; }
    void* Data() const { return data_; }
    void SetData(void* data);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // Selecting an item of a single-selection list view deselects the others.
    bool Selected() const { return selected_; }
    void SetSelected(bool selected);
    bool Focused() const;
    void SetFocused(bool focused);

    // Starts editing the caption in place (see TCustomListView::EditItem).
    bool EditCaption();
    void CancelEdit();
    // Removes and frees the item.
    void Delete();

    void Assign(const TPersistent* source) override;

private:
    friend class TCustomListView;
    TListItems* owner_;
    std::string caption_;
    std::unique_ptr<TStringList> subItems_;
    int imageIndex_ = -1;
    int stateIndex_ = -1;
    void* data_ = nullptr;
    bool checked_ = false;
    bool selected_ = false;
};

// The items of a list view, in display order.
class TListItems : public TPersistent {
public:
    explicit TListItems(TCustomListView& listView);
    ~TListItems() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    TListItem* operator[](int index) const { return Item(index); }
    // A new, empty item at the end (sorted lists place it by their order).
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    TCustomListView& Owner() const { return listView_; }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }
    void Assign(const TPersistent* source) override;

private:
    friend class TCustomListView;
    TCustomListView& listView_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updateCount_ = 0;
};

using TLVChangeEvent = TEvent<TObject*, TListItem*, TItemChange>;
using TLVChangingEvent = TEvent<TObject*, TListItem*, TItemChange, bool&>;
using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;
using TLVEditingEvent = TEvent<TObject*, TListItem*, bool&>;
using TLVEditedEvent = TEvent<TObject*, TListItem*, std::string&>;
using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;
using TLVDeletedEvent = TEvent<TObject*, TListItem*>;
// Compares two items: negative, zero or positive as the first sorts before, with or after the second.
using TLVCompareEvent = TEvent<TObject*, TListItem*, TListItem*, int, int&>;

// A list of items shown as icons, a list or a report with columns.
//
// The user selects items with the arrow keys and clicks (Ctrl toggles in a
// multi-selection list), clicks column headers (OnColumnClick), and edits a
// caption in place unless ReadOnly: F2 or EditItem opens an editor over the
// item (OnEditing may refuse); Enter or leaving the editor ends it with
// OnEdited, whose text (which the handler may change) becomes the caption;
// Esc ends it without change.
class TCustomListView : public TWinControl {
public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TListColumns* Columns() const { return columns_.get(); }
    void SetColumns(TListColumns* columns) { columns_->Assign(columns); }
    TListItems* Items() const { return items_.get(); }
    void SetItems(TListItems* items) { items_->Assign(items); }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style) { viewStyle_ = style; Invalidate(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multiSelect);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool rowSelect) { rowSelect_ = rowSelect; Invalidate(); }
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool show) { showColumnHeaders_ = show; Invalidate(); }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide) { hideSelection_ = hide; Invalidate(); }
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool checkboxes) { checkboxes_ = checkboxes; Invalidate(); }
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool gridLines) { gridLines_ = gridLines; Invalidate(); }
    // Sorted lists keep their items in order (OnCompare, or the captions without regard to case).
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType sortType);
    TCustomImageList* LargeImages() const { return largeImages_.Get(); }
    void SetLargeImages(TCustomImageList* images) { largeImages_.Set(images); Invalidate(); }
    TCustomImageList* SmallImages() const { return smallImages_.Get(); }
    void SetSmallImages(TCustomImageList* images) { smallImages_.Set(images); Invalidate(); }

    // The first selected item. Setting an item selects it (in a
    // single-selection list the others are deselected); nullptr deselects all.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int SelCount() const;
    void ClearSelection();
    void SelectAll();
    TListItem* ItemFocused() const { return focused_; }
    void SetItemFocused(TListItem* item);

    // The item at a point of the client area, or nullptr.
    TListItem* GetItemAt(int x, int y) const;
    TRect ItemRect(int index) const;
    // The width a column shows with (AutoSize and text widths resolved).
    int ColumnWidth(int column) const;
    // The first item whose caption is the text (without regard to case) from `start` on.
    TListItem* FindCaption(int start, std::string_view text) const;
    void AlphaSort();
    void CustomSort(const std::function<int(TListItem*, TListItem*)>& compare);

    // In-place editing of a caption.
    bool EditItem(TListItem* item);
    bool IsEditing() const { return editing_ != nullptr; }
    TListItem* EditingItem() const { return editing_; }
    // The editor while editing (a user types into it), or nullptr.
    TCustomEdit* Editor() const;
    // Ends editing: accepted as by Enter, or cancelled as by Esc.
    void EndEditing(bool accept);

    TLVChangeEvent OnChange;
    TLVChangingEvent OnChanging;
    TLVSelectItemEvent OnSelectItem;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVDeletedEvent OnDeletion;
    TLVDeletedEvent OnInsert;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    void PaintHeader(TCanvas& canvas) const;
    void PaintItem(TCanvas& canvas, int index) const;
    bool CanChange(TListItem* item, TItemChange change);
    void ItemChanged(TListItem* item, TItemChange change);
    void ChangeSelection(TListItem* item, bool selected);
    void ItemInserted(TListItem* item);
    void ItemDeleting(TListItem* item);
    void ItemsChanged();
    int CompareItems(TListItem* a, TListItem* b) const;
    void SortIfNeeded();
    void UserSelect(TListItem* item, TShiftState shift);
    int HeaderHeight() const;
    int RowHeight() const;
    int ColumnAt(int x) const;
    // The width as the column sets it, texts resolved; AutoSize not applied.
    int SetWidthOf(int column) const;
    void FinishEditing(bool accept);

    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    TViewStyle viewStyle_ = vsIcon;
    bool readOnly_ = false;
    bool multiSelect_ = false;
    bool rowSelect_ = false;
    bool showColumnHeaders_ = true;
    bool hideSelection_ = true;
    bool checkboxes_ = false;
    bool gridLines_ = false;
    TSortType sortType_ = stNone;
    TImageListLink largeImages_;
    TImageListLink smallImages_;
    TListItem* focused_ = nullptr;
    TListItem* editing_ = nullptr;
    TItemEditor* editor_ = nullptr;
    int topIndex_ = 0;
};

class TListView : public TCustomListView {
public:
    using TCustomListView::TCustomListView;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// ---- Tree view ------------------------------------------------------------------------------

class TCustomTreeView;
class TTreeNodes;

// A node of a tree view with its child nodes.
class TTreeNode : public TPersistent {
public:
    TTreeNode(TTreeNodes& owner, TTreeNode* parent);
    ~TTreeNode() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TTreeNodes* Owner() const { return owner_; }
    TCustomTreeView* TreeView() const;
    // nullptr for a node at the top level.
    TTreeNode* Parent() const;
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index) { selectedIndex_ = index; }
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index) { stateIndex_ = index; }

    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    // Shows an expand button even without children (filled on expanding).
    bool HasChildren() const { return hasChildren_ || !children_.empty(); }
    void SetHasChildren(bool has) { hasChildren_ = has; }
    // 0 at the top level.
    int Level() const;
    // The position among its siblings.
    int Index() const;
    // The position in the tree's flat list of nodes (depth first).
    int AbsoluteIndex() const;
    int IndexOf(const TTreeNode* child) const;

    TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next (previous) node depth first, or nullptr.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    // The next (previous) node that is shown (every parent expanded), or nullptr.
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    bool IsVisible() const;

    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    // OnExpanding may refuse; then OnExpanded. Recurse expands the whole branch.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void SetSelected(bool selected);
    bool Focused() const { return Selected(); }

    bool EditText();
    // Removes and frees the node with its children.
    void Delete();
    void DeleteChildren();

    void Assign(const TPersistent* source) override;

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::string text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    bool hasChildren_ = false;
    bool expanded_ = false;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

// The nodes of a tree view. Count and Item see every node in the flat,
// depth-first order.
class TTreeNodes : public TPersistent {
public:
    explicit TTreeNodes(TCustomTreeView& treeView);
    ~TTreeNodes() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Count() const;
    TTreeNode* Item(int index) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    TTreeNode* GetFirstNode() const;

    // A node after the last sibling of `sibling` (nullptr: at the top level).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A node just before `sibling` (nullptr: at the end of the top level).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    TCustomTreeView& Owner() const { return treeView_; }
    void Assign(const TPersistent* source) override;

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertNode(TTreeNode* parent, int index, const std::string& text);
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent);

    TCustomTreeView& treeView_;
    // The invisible parent of the top-level nodes.
    std::unique_ptr<TTreeNode> root_;
    int updateCount_ = 0;
};

using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;
using TTVChangingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVExpandingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVExpandedEvent = TEvent<TObject*, TTreeNode*>;
using TTVEditingEvent = TEvent<TObject*, TTreeNode*, bool&>;
using TTVEditedEvent = TEvent<TObject*, TTreeNode*, std::string&>;

// A tree of nodes. Selecting a node (by code too) asks OnChanging, which may
// refuse, then raises OnChange. The user moves with Up and Down among the
// shown nodes, Left collapses (or goes to the parent), Right expands (or
// goes to the first child), "+" and "-" expand and collapse, a click selects
// and a click left of the text (or a double click) toggles the node. F2
// edits the text in place as the list view does.
class TCustomTreeView : public TWinControl {
public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TTreeNodes* Items() const { return items_.get(); }
    void SetItems(TTreeNodes* items) { items_->Assign(items); }
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool show) { showLines_ = show; Invalidate(); }
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool show) { showRoot_ = show; Invalidate(); }
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool show) { showButtons_ = show; Invalidate(); }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide) { hideSelection_ = hide; Invalidate(); }
    // Selecting a node expands it and collapses the node selected before
    // (unless that one holds the new node).
    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool autoExpand) { autoExpand_ = autoExpand; }
    int Indent() const { return indent_; }
    void SetIndent(int indent) { indent_ = std::max(0, indent); Invalidate(); }
    TCustomImageList* Images() const { return images_.Get(); }
    void SetImages(TCustomImageList* images) { images_.Set(images); Invalidate(); }
    // Sorts every level by text (without regard to case).
    void AlphaSort();
    void FullExpand();
    void FullCollapse();

    // The shown node at a point, or nullptr.
    TTreeNode* GetNodeAt(int x, int y) const;
    TRect NodeRect(const TTreeNode* node) const;

    bool EditNode(TTreeNode* node);
    bool IsEditing() const { return editing_ != nullptr; }
    TCustomEdit* Editor() const;
    void EndEditing(bool accept);

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVExpandingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVExpandedEvent OnDeletion;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void Paint(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void NodeDeleting(TTreeNode* node);
    void NodesChanged();
    int RowHeight() const;
    // The shown nodes in display order.
    std::vector<TTreeNode*> VisibleNodes() const;
    void FinishEditing(bool accept);

    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    TTreeNode* editing_ = nullptr;
    TItemEditor* editor_ = nullptr;
    bool readOnly_ = false;
    bool showLines_ = true;
    bool showRoot_ = true;
    bool showButtons_ = true;
    bool hideSelection_ = true;
    bool autoExpand_ = false;
    int indent_ = 19;
    TImageListLink images_;
};

class TTreeView : public TCustomTreeView {
public:
    using TCustomTreeView::TCustomTreeView;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// ---- Tool bar ----------------------------------------------------------------------------------

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
template <> const TTypeInfo& TTypeInfoOf<TToolButtonStyle>::Get();

class TToolBar;

// A button of a tool bar. A click on a tbsCheck button toggles Down (within
// a run of adjacent Grouped check buttons only one is down; AllowAllUp lets
// it come up); a click on a tbsDropDown button pops up DropdownMenu under it.
// Then OnClick follows. Separators and dividers do not click.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TToolBar* ToolBar() const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; Invalidate(); }
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    bool Down() const { return down_; }
    void SetDown(bool down);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped) { grouped_ = grouped; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    bool Marked() const { return marked_; }
    void SetMarked(bool marked) { marked_ = marked; Invalidate(); }
    bool Indeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool indeterminate) { indeterminate_ = indeterminate; Invalidate(); }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* menu);
    // The position among the tool bar's buttons; -1 without tool bar.
    int Index() const;

    void Click() override;

protected:
    void ParentChanged() override;
    void VisibleChanged() override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint(TCanvas& canvas) override;

private:
    std::vector<TToolButton*> Group() const;

    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool marked_ = false;
    bool indeterminate_ = false;
    bool wrap_ = false;
    TPopupMenu* dropdownMenu_ = nullptr;
};

// A bar of tool buttons, placed left to right in the order they were put on
// it (ButtonWidth x ButtonHeight each, separators 8 wide), wrapping at Wrap
// buttons and, when Wrapable, where the width runs out.
class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    TCustomImageList* Images() const { return images_.Get(); }
    void SetImages(TCustomImageList* images) { images_.Set(images); Invalidate(); }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat) { flat_ = flat; Invalidate(); }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show) { showCaptions_ = show; ArrangeButtons(); Invalidate(); }
    bool List() const { return list_; }
    void SetList(bool list) { list_ = list; Invalidate(); }
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool wrapable);
    int Indent() const { return indent_; }
    void SetIndent(int indent);

    // Places the buttons again.
    void ArrangeButtons();

protected:
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    static constexpr int CaptionMargin = 8;
    int ButtonWidthOf(const TToolButton& button) const;

    TImageListLink images_;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool flat_ = false;
    bool showCaptions_ = false;
    bool list_ = false;
    bool wrapable_ = true;
    int indent_ = 0;
    bool arranging_ = false;
};

// ---- Status bar ----------------------------------------------------------------------------------

enum TStatusPanelStyle { psText, psOwnerDraw };
template <> const TTypeInfo& TTypeInfoOf<TStatusPanelStyle>::Get();
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
template <> const TTypeInfo& TTypeInfoOf<TStatusPanelBevel>::Get();

class TStatusBar;

class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection& collection) : TCollectionItem(collection) {}

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel bevel);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle style);

    void Assign(const TPersistent* source) override;

private:
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
    TStatusPanelStyle style_ = psText;
};

class TStatusPanels : public TCollectionOf<TStatusPanel> {
public:
    explicit TStatusPanels(TStatusBar& statusBar);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar& statusBar_;
};

// A bar at the bottom of a form with panels of text side by side (the last
// one takes the rest of the width), or one SimpleText with SimplePanel.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TStatusPanels* Panels() const { return panels_.get(); }
    void SetPanels(TStatusPanels* panels) { panels_->Assign(panels); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simple) { simplePanel_ = simple; Invalidate(); }
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text) { simpleText_ = text; Invalidate(); }
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool sizeGrip) { sizeGrip_ = sizeGrip; Invalidate(); }

    // The panel's rectangle in client coordinates.
    TRect PanelRect(int index) const;

protected:
    void Paint(TCanvas& canvas) override;

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    std::string simpleText_;
    bool sizeGrip_ = true;
};

}  // namespace vcl
