/*
 * Implements a grid control family. TCustomGrid keeps per-column widths and per-row heights, the
 * current cell, a selection anchor and a scroll origin (leftCol_/topRow_), and from these it works
 * out visible cells, cell rectangles and mouse hits. A TInplaceEdit is created on demand and
 * opened over the current cell with text from GetEditText. Every text change is written back
 * through SetEditText, and navigation keys are forwarded to the grid. TDrawGrid routes edit text
 * through events, and TStringGrid stores a row-major text matrix that it keeps in step through the
 * SizeChanged/RowMoved/ColumnMoved hooks. TStringAlignGrid adds sparse cell, column and row
 * property records whose keys are remapped on moves and pruned when the grid shrinks.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>

namespace vcl {

namespace {

// Shared message for every index check in this file that throws EInvalidOperation.
const char* const IndexOutOfRange = "Grid index out of range";

template <class T>
void MoveElement(std::vector<T>& items, int from, int to) {
    T item = std::move(items[from]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(item));
}

// Where index i goes when the element at `from` moves to `to`.
int MovedIndex(int i, int from, int to) {
    // Mirrors MoveElement. With from=1 and to=3, index 1 becomes 3, 2 becomes 1 and 3 becomes 2,
    // while 0 and 4 stay put.
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (to < from && i >= to && i < from) return i + 1;
    return i;
}

}  // namespace

template <>
const TTypeInfo& TTypeInfoOf<TGridOption>::Get() {
    // The function-local static builds the info on the first call and returns the same object on
    // every later call.
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TGridOption", {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                        "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving",
                        "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TGridOptions>::Get() {
    // The element enumeration's info is fetched first, so it is built before the set info that
    // refers to it.
    static const TTypeInfo info = TTypeInfo::Set("TGridOptions", TTypeInfoOf<TGridOption>::Get());
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TEditStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TEditStyle", {"esSimple", "esEllipsis", "esPickList", "esCheckBox"});
    return info;
}

// ---- TInplaceEdit ------------------------------------------------------------------------------

const TClassInfo& TInplaceEdit::StaticClass() {
    // Registers TCustomEdit's class info as the parent.
    static const TClassInfo info("TInplaceEdit", &TCustomEdit::StaticClass());
    return info;
}

TInplaceEdit::TInplaceEdit(TCustomGrid& grid) : TCustomEdit(&grid), grid_(grid) {
    // Stays hidden until Open. With no tab stop and no auto size, its bounds come only from the
    // cell rectangle passed to Open.
    SetVisible(false);
    SetTabStop(false);
    SetAutoSize(false);
    SetBorderStyle(bsNone);
}

void TInplaceEdit::Open(const std::string& text, const TRect& rect, TEditStyle style, const TStrings* pickList) {
    // opening_ stays true across SetText so TextChanged does not write the initial text back to
    // the grid. original_ keeps that text for Escape, and a pick list is only kept for esPickList
    // cells.
    opening_ = true;
    original_ = text;
    editStyle_ = style;
    pickList_ = style == esPickList ? pickList : nullptr;
    droppedDown_ = false;
    SetBoundsRect(rect);
    SetText(text);
    SelectAll();
    SetVisible(true);
    opening_ = false;
}

void TInplaceEdit::Close() {
    // No text is written back here, because TextChanged already pushed every edit to the grid.
    droppedDown_ = false;
    SetVisible(false);
}

void TInplaceEdit::SetDroppedDown(bool dropped) {
    // Without a pick list the drop-down can never count as open.
    droppedDown_ = dropped && pickList_ != nullptr;
    Invalidate();
}

void TInplaceEdit::ChoosePickItem(int delta) {
    // Text that is not in the list jumps to the first item whatever the delta. Otherwise the step
    // is clamped, so with 3 items, index 2 plus 1 stays at 2.
    if (!pickList_ || pickList_->Count() == 0) return;
    const int current = pickList_->IndexOf(Text());
    const int index = current < 0 ? 0 : std::clamp(current + delta, 0, pickList_->Count() - 1);
    SetText(pickList_->Get(index));
    SelectAll();
}

bool TInplaceEdit::WantsKey(WORD key, TShiftState shift) const {
    // These are the keys the editor wants for itself. Tab only counts when the grid takes Tab
    // (goTabs without Ctrl), and Enter only counts for an open list or Ctrl+Enter on an ellipsis
    // cell.
    if (key == VK_ESCAPE) return true;
    if (key == VK_TAB) return grid_.WantsKey(key, shift);
    if (key == VK_RETURN) return droppedDown_ || (editStyle_ == esEllipsis && shift.Contains(ssCtrl));
    return false;
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
    // The order of these checks matters. Up/Down are also on the forward-to-grid list, so an open
    // drop-down has to claim them first.
    if (droppedDown_ && (key == VK_UP || key == VK_DOWN)) {
        ChoosePickItem(key == VK_UP ? -1 : 1);
        key = 0;
        return;
    }
    // Alt+Down toggles the list, but only for cells that have a pick list.
    if (key == VK_DOWN && shift.Contains(ssAlt) && pickList_) {
        SetDroppedDown(!droppedDown_);
        key = 0;
        return;
    }
    if (key == VK_RETURN && droppedDown_) {
        // The typed Enter closes the list (KeyPress).
        key = 0;
        return;
    }
    // Ctrl+Enter on an ellipsis cell raises the grid's edit-button action instead of being typed.
    if (key == VK_RETURN && editStyle_ == esEllipsis && shift.Contains(ssCtrl)) {
        key = 0;
        grid_.EditButtonClick();
        return;
    }
    if (key == VK_ESCAPE) {
        // Restoring original_ runs TextChanged with opening_ false, so the grid cell gets its old
        // text back before the editor hides.
        key = 0;
        SetText(original_);
        grid_.HideEditor();
        return;
    }
    // Forwarded keys run the grid's navigation, which may move the current cell and reopen or hide
    // this editor through UpdateEditor. key is zeroed so the edit does not act on the key as well.
    if (ForwardsToGrid(key, shift)) {
        grid_.KeyDown(key, shift);
        key = 0;
        return;
    }
    // The grid's OnKeyDown sees the keys typed into its editor too.
    grid_.OnKeyDown(&grid_, key, shift);
    // The OnKeyDown handler can zero key to suppress the edit's own handling.
    if (key != 0) TCustomEdit::KeyDown(key, shift);
}

bool TInplaceEdit::ForwardsToGrid(WORD key, TShiftState shift) const {
    const bool ctrl = shift.Contains(ssCtrl);
    // The caret is at an edge only when nothing is selected. Example: text "abc" with the caret at
    // 3, so Right moves to the next cell, while Ctrl+Left/Right always leaves the editor.
    const bool atStart = SelLength() == 0 && SelStart() == 0;
    const bool atEnd = SelLength() == 0 && SelStart() == Buffer().Length();
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: return true;
    case VK_TAB: return !shift.Contains(ssAlt);
    case VK_LEFT: return ctrl || atStart;
    case VK_RIGHT: return ctrl || atEnd;
    case VK_HOME:
    case VK_END:
    case VK_DELETE: return ctrl;
    default: return false;
    }
}

void TInplaceEdit::KeyPress(char32_t& key) {
    // The Enter that commits a list choice only closes the list; it does not end editing.
    if (key == U'\r' && droppedDown_) {
        SetDroppedDown(false);
        key = 0;
        return;
    }
    // Enter, Tab and Escape characters must never enter the text. Only Enter goes on to the grid,
    // which toggles editor mode unless goAlwaysShowEditor is set.
    if (key == U'\r' || key == U'\t' || key == 0x1B) {
        if (key == U'\r') grid_.KeyPress(key);
        key = 0;
        return;
    }
    TCustomEdit::KeyPress(key);
}

void TInplaceEdit::TextChanged() {
    TCustomEdit::TextChanged();
    // Every change is written at the grid's current cell, except while Open or RefreshEditor set
    // opening_.
    if (!opening_) grid_.SetEditText(grid_.Col(), grid_.Row(), Text());
}

// ---- TCustomGrid -------------------------------------------------------------------------------

const TClassInfo& TCustomGrid::StaticClass() {
    static const TClassInfo info("TCustomGrid", &TCustomControl::StaticClass());
    return info;
}

// Initial layout is five columns 64 wide and five rows 24 high.
TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner), colWidths_(5, 64), rowHeights_(5, 24) {
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
}

void TCustomGrid::CheckCell(int col, int row) const {
    // Only non-fixed cells pass, so focusing or selecting a fixed header cell throws.
    if (col < fixedCols_ || col >= ColCount() || row < fixedRows_ || row >= RowCount())
        throw EInvalidOperation(IndexOutOfRange);
}

void TCustomGrid::SetColCount(int count) {
    // At least one column is kept. fixedCols_ drops to count - 1 so one scrollable column remains:
    // with 2 fixed columns, shrinking to 2 leaves 1 fixed.
    count = std::max(1, count);
    if (count == ColCount()) return;
    const int oldCols = ColCount();
    if (count <= fixedCols_) fixedCols_ = count - 1;
    // New columns take defaultColWidth_, and existing widths are kept.
    colWidths_.resize(count, defaultColWidth_);
    Resized(oldCols, RowCount());
}

void TCustomGrid::SetRowCount(int count) {
    count = std::max(1, count);
    if (count == RowCount()) return;
    const int oldRows = RowCount();
    if (count <= fixedRows_) fixedRows_ = count - 1;
    rowHeights_.resize(count, defaultRowHeight_);
    Resized(ColCount(), oldRows);
}

void TCustomGrid::Resized(int oldColCount, int oldRowCount) {
    // SizeChanged runs first so subclass cell storage matches the new counts before ClampCurrent
    // and UpdateEditor read cells through GetEditText.
    SizeChanged(oldColCount, oldRowCount);
    ClampCurrent();
    UpdateEditor();
    Invalidate();
}

void TCustomGrid::ClampCurrent() {
    // Every position is pulled into the non-fixed range. The range is never empty, because the
    // fixed count stays below the total.
    col_ = std::clamp(col_, fixedCols_, ColCount() - 1);
    row_ = std::clamp(row_, fixedRows_, RowCount() - 1);
    anchor_ = {std::clamp(anchor_.X, fixedCols_, ColCount() - 1), std::clamp(anchor_.Y, fixedRows_, RowCount() - 1)};
    leftCol_ = std::clamp(leftCol_, fixedCols_, ColCount() - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, RowCount() - 1);
}

void TCustomGrid::SetFixedCols(int count) {
    // At least one non-fixed column must remain. ClampCurrent then moves the current cell out of
    // the new fixed area.
    if (count < 0 || count >= ColCount()) throw EInvalidOperation("Fixed column count must be less than column count");
    fixedCols_ = count;
    ClampCurrent();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int count) {
    if (count < 0 || count >= RowCount()) throw EInvalidOperation("Fixed row count must be less than row count");
    fixedRows_ = count;
    ClampCurrent();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = std::max(0, width);
    // Overwrites every existing width, so individual widths set earlier are lost.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(0, height);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const {
    // Indices here cover fixed columns too, unlike CheckCell.
    if (col < 0 || col >= ColCount()) throw EInvalidOperation(IndexOutOfRange);
    return colWidths_[col];
}

void TCustomGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= ColCount()) throw EInvalidOperation(IndexOutOfRange);
    colWidths_[col] = std::max(0, width);
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const {
    if (row < 0 || row >= RowCount()) throw EInvalidOperation(IndexOutOfRange);
    return rowHeights_[row];
}

void TCustomGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= RowCount()) throw EInvalidOperation(IndexOutOfRange);
    rowHeights_[row] = std::max(0, height);
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions options) {
    options_ = options;
    // Turning goEditing off, turning goRowSelect on or being disabled closes an open editor.
    if (!CanEditShow()) HideEditor();
    Invalidate();
}

void TCustomGrid::SetCol(int col) {
    FocusCell(col, row_);
}

void TCustomGrid::SetRow(int row) {
    FocusCell(col_, row);
}

void TCustomGrid::FocusCell(int col, int row) {
    // Validates first, then moves without extending, so the selection collapses to this cell.
    CheckCell(col, row);
    MoveCurrent(col, row, false);
}

bool TCustomGrid::SelectCell(int col, int row) {
    bool canSelect = true;
    // OnSelectCell can veto the move by clearing canSelect, which starts out true.
    OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

bool TCustomGrid::MoveCurrent(int col, int row, bool extend) {
    // The handler is only asked, and the editor only updated, when the cell really changes. On a
    // veto nothing is modified and false is returned.
    const bool moves = col != col_ || row != row_;
    if (moves && !SelectCell(col, row)) return false;
    col_ = col;
    row_ = row;
    // The anchor stays put only for an extending move with goRangeSelect set, and otherwise
    // follows the current cell.
    if (!extend || !options_.Contains(goRangeSelect)) anchor_ = {col, row};
    MakeVisible();
    if (moves) UpdateEditor();
    Invalidate();
    return true;
}

TGridRect TCustomGrid::Selection() const {
    // Normalises anchor and current cell: anchor (3,5) with current (1,2) gives Left 1, Top 2,
    // Right 3, Bottom 5. Row select widens it to every non-fixed column.
    TGridRect selection{std::min(anchor_.X, col_), std::min(anchor_.Y, row_), std::max(anchor_.X, col_),
                        std::max(anchor_.Y, row_)};
    if (options_.Contains(goRowSelect)) {
        selection.Left = fixedCols_;
        selection.Right = ColCount() - 1;
    }
    return selection;
}

void TCustomGrid::SetSelection(const TGridRect& selection) {
    // Both corners must be non-fixed cells. Left/Top becomes the anchor and Right/Bottom the
    // current cell, and OnSelectCell is not consulted.
    CheckCell(selection.Left, selection.Top);
    CheckCell(selection.Right, selection.Bottom);
    anchor_ = {selection.Left, selection.Top};
    col_ = selection.Right;
    row_ = selection.Bottom;
    MakeVisible();
    UpdateEditor();
    Invalidate();
}

void TCustomGrid::SetTopRow(int row) {
    // OnTopLeftChanged fires only when the clamped value actually changes.
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    if (row == topRow_) return;
    topRow_ = row;
    OnTopLeftChanged(this);
    Invalidate();
}

void TCustomGrid::SetLeftCol(int col) {
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    if (col == leftCol_) return;
    leftCol_ = col;
    OnTopLeftChanged(this);
    Invalidate();
}

int TCustomGrid::VisibleRowCount() const {
    return VisibleCount(rowHeights_, fixedRows_, topRow_, ClientHeight());
}

int TCustomGrid::VisibleColCount() const {
    return VisibleCount(colWidths_, fixedCols_, leftCol_, ClientWidth());
}

int TCustomGrid::VisibleCount(const std::vector<int>& sizes, int fixed, int first, int extent) const {
    // Fixed cells use up space first, then only whole cells from `first` are counted. Example with
    // line width 1, client 100, one fixed row and rows of 24: 100-25=75, then three rows fit,
    // giving 3.
    for (int i = 0; i < fixed; ++i) extent -= sizes[i] + gridLineWidth_;
    int count = 0;
    for (int i = first; i < static_cast<int>(sizes.size()) && extent >= sizes[i]; ++i, ++count)
        extent -= sizes[i] + gridLineWidth_;
    return count;
}

void TCustomGrid::MakeVisible() {
    // Starting at min(topRow_, row_) scrolls up so a current row above the view becomes the top.
    // max(1, …) keeps the loop advancing when nothing fits. Example: top 1, row 10, 3 visible
    // gives top 8, showing rows 8 to 10.
    int top = std::min(topRow_, row_);
    while (row_ >= top + std::max(1, VisibleCount(rowHeights_, fixedRows_, top, ClientHeight()))) ++top;
    SetTopRow(top);
    int left = std::min(leftCol_, col_);
    while (col_ >= left + std::max(1, VisibleCount(colWidths_, fixedCols_, left, ClientWidth()))) ++left;
    SetLeftCol(left);
}

TRect TCustomGrid::CellRect(int col, int row) const {
    // Returns an empty rect for out-of-range cells and for non-fixed cells scrolled off before
    // leftCol_/topRow_.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    if ((col >= fixedCols_ && col < leftCol_) || (row >= fixedRows_ && row < topRow_)) return {};
    // Sums the fixed sizes before index, then the scrolled cells from `first` up to index.
    // Example: one fixed column of 64, leftCol 3, column 4, widths 64 and line width 1 give
    // 65+65=130.
    auto offset = [this](const std::vector<int>& sizes, int fixed, int first, int index) {
        int position = 0;
        for (int i = 0; i < std::min(index, fixed); ++i) position += sizes[i] + gridLineWidth_;
        for (int i = first; i < index; ++i) position += sizes[i] + gridLineWidth_;
        return position;
    };
    const int left = offset(colWidths_, fixedCols_, leftCol_, col);
    const int top = offset(rowHeights_, fixedRows_, topRow_, row);
    // Cells that start past the client edge are empty, while a partly visible cell keeps its full
    // size.
    if (left >= ClientWidth() || top >= ClientHeight()) return {};
    return Bounds(left, top, colWidths_[col], rowHeights_[row]);
}

TGridCoord TCustomGrid::MouseToCell(int x, int y) const {
    // Walks cells in display order, skipping scrolled-off ones. Each cell claims its size plus the
    // grid line after it, and a point past the last cell gives -1.
    auto find = [this](const std::vector<int>& sizes, int fixed, int first, int at) {
        int position = 0;
        for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
            if (i >= fixed && i < first) continue;
            position += sizes[i] + gridLineWidth_;
            if (at < position) return i;
        }
        return -1;
    };
    const int col = x < 0 ? -1 : find(colWidths_, fixedCols_, leftCol_, x);
    const int row = y < 0 ? -1 : find(rowHeights_, fixedRows_, topRow_, y);
    // A miss on either axis yields (-1,-1), which MouseDown treats as a fixed or outside click.
    if (col < 0 || row < 0) return {-1, -1};
    return {col, row};
}

void TCustomGrid::MoveRow(int from, int to) {
    // Only the height list and subclass data move. col_/row_ keep their indices, so RefreshEditor
    // reloads the editor text from whatever now sits at the current cell.
    if (from < 0 || from >= RowCount() || to < 0 || to >= RowCount()) throw EInvalidOperation(IndexOutOfRange);
    if (from == to) return;
    MoveElement(rowHeights_, from, to);
    RowMoved(from, to);
    RefreshEditor();
    Invalidate();
}

void TCustomGrid::InsertRow(int row) {
    // row may equal RowCount to append. Example: 5 rows and InsertRow(2) grows to 6, then moves
    // row 5 to 2, so old rows 2 to 4 become 3 to 5.
    if (row < 0 || row > RowCount()) throw EInvalidOperation(IndexOutOfRange);
    SetRowCount(RowCount() + 1);
    MoveRow(RowCount() - 1, row);
}

void TCustomGrid::DeleteRow(int row) {
    // Moves the row to the end, then drops the last row, and MoveRow does the bounds check. With a
    // single row, SetRowCount clamps back to 1, so the row remains.
    MoveRow(row, RowCount() - 1);
    SetRowCount(RowCount() - 1);
}

void TCustomGrid::MoveColumn(int from, int to) {
    if (from < 0 || from >= ColCount() || to < 0 || to >= ColCount()) throw EInvalidOperation(IndexOutOfRange);
    if (from == to) return;
    MoveElement(colWidths_, from, to);
    ColumnMoved(from, to);
    RefreshEditor();
    Invalidate();
}

void TCustomGrid::InsertColumn(int col) {
    // Same append-then-move scheme as InsertRow, applied to columns.
    if (col < 0 || col > ColCount()) throw EInvalidOperation(IndexOutOfRange);
    SetColCount(ColCount() + 1);
    MoveColumn(ColCount() - 1, col);
}

void TCustomGrid::DeleteColumn(int col) {
    MoveColumn(col, ColCount() - 1);
    SetColCount(ColCount() - 1);
}

bool TCustomGrid::CanEditShow() const {
    // Row-select grids and disabled grids never show the editor, even with goEditing.
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && Enabled();
}

std::string TCustomGrid::GetEditText(int, int) {
    // The base grid stores no text: edits start empty and SetEditText discards them.
    return {};
}

void TCustomGrid::SetEditText(int, int, const std::string&) {}

void TCustomGrid::SetEditorMode(bool editorMode) {
    if (editorMode) ShowEditor();
    else HideEditor();
}

void TCustomGrid::ShowEditor() {
    // Check-box cells are toggled instead of edited, so they never get the text editor.
    if (!CanEditShow() || CellEditStyle(col_, row_) == esCheckBox) {
        HideEditor();
        return;
    }
    // Created on first use. Later calls reuse it and Open moves it over the current cell each
    // time.
    if (!editor_) {
        editor_ = new TInplaceEdit(*this);
        editor_->SetParent(this);
    }
    editor_->Open(GetEditText(col_, row_), CellRect(col_, row_), CellEditStyle(col_, row_), CellPickList(col_, row_));
    editorMode_ = true;
    const TCustomForm* form = GetParentForm(this);
    // Focus moves into the editor only when the form's active control is within this grid, so
    // showing the editor from code does not pull focus from other controls.
    if (form && ContainsControl(form->ActiveControl()) && editor_->CanFocus()) editor_->SetFocus();
}

void TCustomGrid::HideEditor() {
    // Editor mode ends even when no editor exists. Focus goes back to the grid before the focused
    // editor hides, so it stays on the grid.
    editorMode_ = false;
    if (!editor_ || !editor_->Visible()) return;
    if (editor_->Focused() && CanFocus()) SetFocus();
    editor_->Close();
}

void TCustomGrid::UpdateEditor() {
    // Called after the current cell changes. With goAlwaysShowEditor the editor reopens at the new
    // cell; otherwise editing ends, and nothing is lost since edits were already written.
    if (!editorMode_) return;
    if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
    else HideEditor();
}

void TCustomGrid::RefreshEditor() {
    // Reloads the editor from the cell without triggering write-back, using the opening_ guard.
    // Equal text is skipped, which also ends the SetCells → RefreshEditor loop started by typing.
    if (!editorMode_ || !editor_) return;
    const std::string text = GetEditText(col_, row_);
    if (text == editor_->Text()) return;
    editor_->opening_ = true;
    editor_->SetText(text);
    editor_->opening_ = false;
}

bool TCustomGrid::WantsKey(WORD key, TShiftState shift) const {
    // Tab is claimed only with goTabs set and Ctrl up, so Ctrl+Tab still leaves the grid.
    return key == VK_TAB && options_.Contains(goTabs) && !shift.Contains(ssCtrl);
}

bool TCustomGrid::NavigationKey(WORD key, TShiftState shift) {
    // Builds a target cell, then clamps it. Page keys step by the visible row count (at least 1),
    // and Home/End jump to row ends with Ctrl, otherwise to column ends.
    const bool ctrl = shift.Contains(ssCtrl);
    int col = col_;
    int row = row_;
    switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT: --col; break;
    case VK_RIGHT: ++col; break;
    case VK_HOME:
        if (ctrl) row = fixedRows_;
        else col = fixedCols_;
        break;
    case VK_END:
        if (ctrl) row = RowCount() - 1;
        else col = ColCount() - 1;
        break;
    case VK_PRIOR: row -= std::max(1, VisibleRowCount()); break;
    case VK_NEXT: row += std::max(1, VisibleRowCount()); break;
    case VK_TAB:
        if (!options_.Contains(goTabs)) return false;
        if (shift.Contains(ssShift)) {
            // Tab wraps to the next row: with 5 columns, 1 fixed, Tab at (4,2) goes to (1,3). On
            // the last row there is no wrap, and the clamp keeps the last cell.
            if (--col < fixedCols_ && row > fixedRows_) {
                col = ColCount() - 1;
                --row;
            }
        } else if (++col >= ColCount() && row < RowCount() - 1) {
            col = fixedCols_;
            ++row;
        }
        break;
    default: return false;
    }
    col = std::clamp(col, fixedCols_, ColCount() - 1);
    row = std::clamp(row, fixedRows_, RowCount() - 1);
    // Shift extends the selection for every navigation key except Tab, where it only reverses
    // direction.
    MoveCurrent(col, row, shift.Contains(ssShift) && key != VK_TAB);
    return true;
}

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
    // The base handler runs first. A key it sets to 0 stops all grid handling, and F2 only opens
    // the editor for keys that did not navigate.
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || NavigationKey(key, shift)) return;
    if (key == VK_F2) SetEditorMode(true);
}

void TCustomGrid::KeyPress(char32_t& key) {
    TCustomControl::KeyPress(key);
    // Characters are ignored entirely unless goEditing is set.
    if (key == 0 || !options_.Contains(goEditing)) return;
    const bool checkCell = CellEditStyle(col_, row_) == esCheckBox;
    if (key == U'\r') {
        // Enter toggles editing, except when the editor is always shown.
        if (!options_.Contains(goAlwaysShowEditor)) SetEditorMode(!editorMode_);
        return;
    }
    if (key == U' ' && checkCell) {
        ToggleCheckCell(col_, row_);
        return;
    }
    // Control characters, DEL, check cells and an editor already open do not start typing-to-edit.
    if (key < 0x20 || key == 0x7F || checkCell || editorMode_) return;
    ShowEditor();
    // ShowEditor can refuse, leaving editorMode_ false. Otherwise the typed character replaces the
    // whole selected cell text.
    if (!editorMode_ || !editor_) return;
    editor_->SelectAll();
    editor_->HandleEditChar(key);
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    const TGridCoord cell = MouseToCell(x, y);
    // Clicks outside the cells give -1 and are dropped here together with clicks on fixed headers.
    if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
    const bool current = cell.X == col_ && cell.Y == row_;
    // A vetoed move stops everything, including toggling or editing.
    if (!MoveCurrent(cell.X, cell.Y, shift.Contains(ssShift))) return;
    if (!options_.Contains(goEditing)) return;
    // A check cell toggles on every click, even the one that first selects it, while other cells
    // open the editor only when clicked while already current.
    if (CellEditStyle(cell.X, cell.Y) == esCheckBox) ToggleCheckCell(cell.X, cell.Y);
    else if (current) ShowEditor();
}

void TCustomGrid::DoEnter() {
    TCustomControl::DoEnter();
    // On focus entry the editor opens at once when it is always shown.
    if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
}

void TCustomGrid::DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
    // The base draw only raises OnDrawCell, on top of whatever default fill Paint did.
    OnDrawCell(this, canvas, col, row, rect, state);
}

void TCustomGrid::Paint(TCanvas& canvas) {
    // Every cell is visited, and those with an empty CellRect (scrolled off or past the client
    // edge) are skipped.
    canvas.FillRect(ClientRect());
    const TGridRect selection = Selection();
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            const TRect rect = CellRect(col, row);
            if (rect.IsEmpty()) continue;
            TGridDrawState state;
            const bool fixed = col < fixedCols_ || row < fixedRows_;
            if (fixed) state.Include(gdFixed);
            else if (selection.Contains(col, row)) state.Include(gdSelected);
            if (col == col_ && row == row_) state.Include(gdFocused);
            if (defaultDrawing_) {
                canvas.Brush().SetStyle(bsSolid);
                // The focused cell keeps the normal colour even inside a selection. Only the other
                // selected cells get the highlight fill.
                canvas.Brush().SetColor(fixed ? fixedColor_ : state.Contains(gdSelected) && !state.Contains(gdFocused)
                                                                  ? clHighlight
                                                                  : Color());
                canvas.FillRect(rect);
            }
            // The cell hook runs even with default drawing off.
            DrawCell(canvas, col, row, rect, state);
        }
    }
}

void TCustomGrid::Notification(TComponent* component, TOperation operation) {
    // The editor is going away, so the pointer is cleared and the next ShowEditor creates a new
    // one.
    if (operation == opRemove && component == editor_) {
        editor_ = nullptr;
        editorMode_ = false;
    }
    TCustomControl::Notification(component, operation);
}

// ---- TDrawGrid ------------------------------------------------------------------------------------

namespace {

template <class C>
void PublishGridProperties(TPropertyTable<C>& p) {
    p.Property("ColCount", &C::ColCount, &C::SetColCount);
    p.Property("DefaultColWidth", &C::DefaultColWidth, &C::SetDefaultColWidth);
    p.Property("DefaultDrawing", &C::DefaultDrawing, &C::SetDefaultDrawing);
    p.Property("DefaultRowHeight", &C::DefaultRowHeight, &C::SetDefaultRowHeight);
    p.Property("FixedColor", &C::FixedColor, &C::SetFixedColor);
    p.Property("FixedCols", &C::FixedCols, &C::SetFixedCols);
    p.Property("FixedRows", &C::FixedRows, &C::SetFixedRows);
    p.Property("GridLineWidth", &C::GridLineWidth, &C::SetGridLineWidth);
    p.Property("ImeName", &C::ImeName, &C::SetImeName);
    p.Property("Options", &C::Options, &C::SetOptions);
    p.Property("RowCount", &C::RowCount, &C::SetRowCount);
    p.Property("ScrollBars", &C::ScrollBars, &C::SetScrollBars);
    p.Property("OnDrawCell", &C::OnDrawCell);
    p.Property("OnGetEditText", &C::OnGetEditText);
    p.Property("OnSelectCell", &C::OnSelectCell);
    p.Property("OnSetEditText", &C::OnSetEditText);
    p.Property("OnTopLeftChanged", &C::OnTopLeftChanged);
}

}  // namespace

const TClassInfo& TDrawGrid::StaticClass() {
    // TDrawGrid is the first class to publish the grid properties.
    static const TClassInfo info = TClassInfo::Define<TDrawGrid>(
        "TDrawGrid", &TCustomGrid::StaticClass(), [](TPropertyTable<TDrawGrid>& p) { PublishGridProperties(p); });
    return info;
}

std::string TDrawGrid::GetEditText(int col, int row) {
    // The text comes only from OnGetEditText, and stays empty if the handler does not set it.
    std::string value;
    OnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(int col, int row, const std::string& value) {
    OnSetEditText(this, col, row, value);
}

// ---- TStringGrid -----------------------------------------------------------------------------------

const TClassInfo& TStringGrid::StaticClass() {
    // Adds no published properties of its own.
    static const TClassInfo info("TStringGrid", &TDrawGrid::StaticClass());
    return info;
}

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {
    // Sizes the cell matrix to the initial counts, since the base constructor sets them without
    // going through Resized.
    SizeChanged(0, 0);
}

void TStringGrid::CheckIndex(int col, int row) const {
    // Unlike CheckCell, fixed cells are valid here, so header text can be stored.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) throw EInvalidOperation(IndexOutOfRange);
}

const std::string& TStringGrid::Cells(int col, int row) const {
    CheckIndex(col, row);
    // cells_ is row-major: the outer index is the row.
    return cells_[row][col].text;
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    CheckIndex(col, row);
    // Unchanged text causes no repaint. For the current cell, RefreshEditor copies the new text
    // into an open editor.
    if (cells_[row][col].text == text) return;
    cells_[row][col].text = text;
    if (col == Col() && row == Row()) RefreshEditor();
    Invalidate();
}

TObject* TStringGrid::Objects(int col, int row) const {
    CheckIndex(col, row);
    return cells_[row][col].object;
}

void TStringGrid::SetObjects(int col, int row, TObject* object) {
    CheckIndex(col, row);
    // Storing an object does not repaint.
    cells_[row][col].object = object;
}

std::string TStringGrid::GetEditText(int col, int row) {
    // The stored text is the default, and the handler may replace it.
    std::string value = Cells(col, row);
    OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
    // Stores first, so OnSetEditText sees the cell already updated.
    SetCells(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}

void TStringGrid::RowMoved(int from, int to) {
    // Moves whole row vectors, matching MoveElement on the height list.
    MoveElement(cells_, from, to);
}

void TStringGrid::ColumnMoved(int from, int to) {
    // Each row's vector moves its element the same way, keeping columns aligned.
    for (auto& row : cells_) MoveElement(row, from, to);
}

void TStringGrid::SizeChanged(int, int) {
    // Resizing keeps existing cells at their indices. New cells are empty and cells beyond the new
    // bounds are dropped.
    cells_.resize(RowCount());
    for (auto& row : cells_) row.resize(ColCount());
}

void TStringGrid::DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
    // Text is drawn before OnDrawCell, so the handler can paint over it.
    if (DefaultDrawing()) DrawCellText(canvas, col, row, rect, state);
    TDrawGrid::DrawCell(canvas, col, row, rect, state);
}

void TStringGrid::DrawCellText(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
    // A clear brush keeps the background Paint already filled, and the text is inset 2 pixels.
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(state.Contains(gdSelected) && !state.Contains(gdFocused) ? clHighlightText : Font()->Color());
    canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
}

// ---- TCellProperties ----------------------------------------------------------------------------------

TCellProperties::TCellProperties() = default;
TCellProperties::~TCellProperties() = default;

TFont* TCellProperties::Font() {
    // Created lazily. Empty() tests the pointer, so merely calling Font() makes the record
    // non-empty.
    if (!font_) font_ = std::make_unique<TFont>();
    return font_.get();
}

TStrings* TCellProperties::Strings() {
    // Same lazy scheme as Font(), and calling it likewise makes the record non-empty.
    if (!strings_) strings_ = std::make_unique<TStringList>();
    return strings_.get();
}

void TCellProperties::SetCheckValues(const std::string& checked, const std::string& unchecked) {
    // The check values are not part of Empty(), so a record holding only them still reports empty.
    checkedValue_ = checked;
    uncheckedValue_ = unchecked;
}

bool TCellProperties::Empty() const {
    // True only when no optional attribute, font, list or hint has been set.
    return !alignment_ && !color_ && !font_ && hint_.empty() && !editStyle_ && !strings_;
}

// ---- TStringAlignGrid -----------------------------------------------------------------------------------

const TClassInfo& TStringAlignGrid::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TStringAlignGrid>(
        "TStringAlignGrid", &TStringGrid::StaticClass(), [](TPropertyTable<TStringAlignGrid>& p) {
            p.Property("Alignment", &TStringAlignGrid::Alignment, &TStringAlignGrid::SetAlignment);
            p.Property("OnEditButtonClick", &TStringAlignGrid::OnEditButtonClick);
            p.Property("OnShowHintCell", &TStringAlignGrid::OnShowHintCell);
        });
    return info;
}

TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) {}

TStringAlignGrid::~TStringAlignGrid() = default;

TCellProperties& TStringAlignGrid::CellProperties(int col, int row) {
    // Records are created on demand and fixed cells are allowed. The reference stays valid through
    // row/column moves, since only the unique_ptrs change keys, but not after a shrink erases the
    // entry.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) throw EInvalidOperation(IndexOutOfRange);
    auto& record = cellProps_[{col, row}];
    if (!record) record = std::make_unique<TCellProperties>();
    return *record;
}

TCellProperties& TStringAlignGrid::ColProperties(int col) {
    if (col < 0 || col >= ColCount()) throw EInvalidOperation(IndexOutOfRange);
    // Column records are created on demand, like cell records.
    auto& record = colProps_[col];
    if (!record) record = std::make_unique<TCellProperties>();
    return *record;
}

TCellProperties& TStringAlignGrid::RowProperties(int row) {
    if (row < 0 || row >= RowCount()) throw EInvalidOperation(IndexOutOfRange);
    // Row records are created on demand, like cell records.
    auto& record = rowProps_[row];
    if (!record) record = std::make_unique<TCellProperties>();
    return *record;
}

const TCellProperties* TStringAlignGrid::FindCellProperties(int col, int row) const {
    // Lookups never create records and do no bounds check, so they return nullptr when nothing is
    // stored.
    const auto it = cellProps_.find({col, row});
    return it == cellProps_.end() ? nullptr : it->second.get();
}

const TCellProperties* TStringAlignGrid::FindColProperties(int col) const {
    const auto it = colProps_.find(col);
    return it == colProps_.end() ? nullptr : it->second.get();
}

const TCellProperties* TStringAlignGrid::FindRowProperties(int row) const {
    const auto it = rowProps_.find(row);
    return it == rowProps_.end() ? nullptr : it->second.get();
}

TFont* TStringAlignGrid::OwnFont(TCellProperties& record) {
    // Checked before Font() creates the font, so a new font copies the grid's font once, and later
    // calls leave edits alone.
    const bool made = !record.HasFont();
    TFont* font = record.Font();
    if (made) font->Assign(Font());
    return font;
}

template <class Has>
const TCellProperties* TStringAlignGrid::Deciding(int col, int row, Has has) const {
    // Precedence is cell, then column, then row. The first record that has the attribute wins, so
    // a cell record without it does not hide a column's value.
    for (const TCellProperties* record : {FindCellProperties(col, row), FindColProperties(col), FindRowProperties(row)}) {
        if (record && has(*record)) return record;
    }
    return nullptr;
}

TAlignment TStringAlignGrid::CellAlignment(int col, int row) const {
    const TCellProperties* record = Deciding(col, row, [](const TCellProperties& p) { return p.Alignment().has_value(); });
    // Falls back to the grid-wide alignment_.
    return record ? *record->Alignment() : alignment_;
}

TColor TStringAlignGrid::CellColor(int col, int row) const {
    const TCellProperties* record = Deciding(col, row, [](const TCellProperties& p) { return p.Color().has_value(); });
    if (record) return *record->Color();
    // Without a record, fixed cells use FixedColor and others the grid colour.
    return col < FixedCols() || row < FixedRows() ? FixedColor() : Color();
}

const TFont& TStringAlignGrid::CellFont(int col, int row) const {
    const TCellProperties* record = Deciding(col, row, [](const TCellProperties& p) { return p.HasFont(); });
    // The chosen record already has a font, so the non-const Font() creates nothing.
    return record ? *const_cast<TCellProperties*>(record)->Font() : *Font();
}

TEditStyle TStringAlignGrid::CellEditStyle(int col, int row) const {
    const TCellProperties* record = CheckRecord(col, row);
    // CheckRecord only returns records whose edit style is set, so dereferencing is always valid
    // here.
    return record ? *record->EditStyle() : esSimple;
}

const TCellProperties* TStringAlignGrid::CheckRecord(int col, int row) const {
    return Deciding(col, row, [](const TCellProperties& p) { return p.EditStyle().has_value(); });
}

const TStrings* TStringAlignGrid::CellPickList(int col, int row) const {
    const TCellProperties* record = CheckRecord(col, row);
    // Strings must sit on the same record that decides the edit style. A lower-precedence record's
    // list is ignored.
    if (!record || record->EditStyle() != esPickList || !record->HasStrings()) return nullptr;
    return const_cast<TCellProperties*>(record)->Strings();
}

std::string TStringAlignGrid::CellHint(int col, int row) {
    // Only the cell's own record gives a hint, with no column or row fallback, and OnShowHintCell
    // may rewrite it.
    const TCellProperties* record = FindCellProperties(col, row);
    std::string hint = record ? record->Hint() : std::string();
    OnShowHintCell(this, col, row, hint);
    return hint;
}

void TStringAlignGrid::EditButtonClick() {
    OnEditButtonClick(this);
}

void TStringAlignGrid::ToggleCheckCell(int col, int row) {
    const TCellProperties* record = CheckRecord(col, row);
    if (!record) return;
    // Any text other than the checked value counts as unchecked, so an empty cell becomes checked
    // on the first toggle.
    const bool checked = Cells(col, row) == record->CheckedValue();
    // Going through SetEditText stores the value, fires OnSetEditText and refreshes an open
    // editor.
    SetEditText(col, row, checked ? record->UncheckedValue() : record->CheckedValue());
}

void TStringAlignGrid::DrawCellText(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
    const bool highlighted = state.Contains(gdSelected) && !state.Contains(gdFocused);
    // Highlighted cells keep the highlight fill from Paint. Others are refilled with the resolved
    // cell colour, which replaces Paint's fill.
    if (!highlighted) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(CellColor(col, row));
        canvas.FillRect(rect);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().Assign(&CellFont(col, row));
    if (highlighted) canvas.Font().SetColor(clHighlightText);
    // Text is always vertically centred on one line, and left-aligned unless the cell says centre
    // or right.
    TTextFormat format{tfVerticalCenter, tfSingleLine};
    if (CellAlignment(col, row) == taCenter) format.Include(tfCenter);
    if (CellAlignment(col, row) == taRightJustify) format.Include(tfRight);
    // The 2-pixel inset is horizontal only.
    canvas.DrawText(rect.Inflate(-2, 0), Cells(col, row), format);
}

void TStringAlignGrid::RowMoved(int from, int to) {
    TStringGrid::RowMoved(from, to);
    // Keys change, so the maps are rebuilt with MovedIndex and swapped in. Records move by
    // unique_ptr, and cell keys keep their column.
    std::map<int, std::unique_ptr<TCellProperties>> rows;
    for (auto& [row, record] : rowProps_) rows[MovedIndex(row, from, to)] = std::move(record);
    rowProps_.swap(rows);
    std::map<std::pair<int, int>, std::unique_ptr<TCellProperties>> cells;
    for (auto& [key, record] : cellProps_) cells[{key.first, MovedIndex(key.second, from, to)}] = std::move(record);
    cellProps_.swap(cells);
}

void TStringAlignGrid::ColumnMoved(int from, int to) {
    TStringGrid::ColumnMoved(from, to);
    // Same rebuild as RowMoved, remapping column keys while cell keys keep their row.
    std::map<int, std::unique_ptr<TCellProperties>> cols;
    for (auto& [col, record] : colProps_) cols[MovedIndex(col, from, to)] = std::move(record);
    colProps_.swap(cols);
    std::map<std::pair<int, int>, std::unique_ptr<TCellProperties>> cells;
    for (auto& [key, record] : cellProps_) cells[{MovedIndex(key.first, from, to), key.second}] = std::move(record);
    cellProps_.swap(cells);
}

void TStringAlignGrid::SizeChanged(int oldColCount, int oldRowCount) {
    TStringGrid::SizeChanged(oldColCount, oldRowCount);
    // Only records beyond the new bounds are dropped. Shrinking and then growing does not bring
    // them back.
    std::erase_if(colProps_, [this](const auto& entry) { return entry.first >= ColCount(); });
    std::erase_if(rowProps_, [this](const auto& entry) { return entry.first >= RowCount(); });
    std::erase_if(cellProps_, [this](const auto& entry) {
        return entry.first.first >= ColCount() || entry.first.second >= RowCount();
    });
}

}  // namespace vcl
