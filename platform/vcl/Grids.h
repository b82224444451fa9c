#pragma once
// Grids: the draw grid, the string grid with its cells, and the string grid
// with per-cell alignment, colours, fonts, hints and cell editors.

#include "platform/vcl/StdCtrls.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
template <> const TTypeInfo& TTypeInfoOf<TGridOption>::Get();
template <> const TTypeInfo& TTypeInfoOf<TGridOptions>::Get();

enum TGridDrawStates { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStates>;

// How a cell is edited: a plain editor, an editor with a button
// (OnEditButtonClick), an editor with a pick list, or a check cell that
// toggles between two values.
enum TEditStyle { esSimple, esEllipsis, esPickList, esCheckBox };
template <> const TTypeInfo& TTypeInfoOf<TEditStyle>::Get();

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

// A block of cells, both corners included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
    bool operator==(const TGridRect&) const = default;
};

class TCustomGrid;

using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;
using TDrawCellEvent = TEvent<TObject*, TCanvas&, int, int, const TRect&, TGridDrawState>;
using TGetEditEvent = TEvent<TObject*, int, int, std::string&>;
using TSetEditEvent = TEvent<TObject*, int, int, const std::string&>;

// The editor a grid places over its current cell. Every change of its text
// goes to the cell at once; Esc puts the text back as it was and closes the
// editor. Up, Down, Page Up and Page Down, Tab (with goTabs), Left at the
// start and Right at the end move the grid's current cell. A pick-list
// editor opens its list with Alt+Down; while it is open Up and Down choose
// the previous and next item. Ctrl+Enter clicks an ellipsis editor's button.
class TInplaceEdit : public TCustomEdit {
public:
    TInplaceEdit(TCustomGrid& grid);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TCustomGrid& Grid() const { return grid_; }
    TEditStyle EditStyle() const { return editStyle_; }
    // The items of the pick list (not owned); nullptr for other styles.
    const TStrings* PickList() const { return pickList_; }
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool dropped);

    bool WantsKey(WORD key, TShiftState shift) const override;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void TextChanged() override;

private:
    friend class TCustomGrid;
    void Open(const std::string& text, const TRect& rect, TEditStyle style, const TStrings* pickList);
    void Close();
    void ChoosePickItem(int delta);
    // The keys that move the grid's current cell rather than the caret.
    bool ForwardsToGrid(WORD key, TShiftState shift) const;

    TCustomGrid& grid_;
    TEditStyle editStyle_ = esSimple;
    const TStrings* pickList_ = nullptr;
    bool droppedDown_ = false;
    bool opening_ = false;
    std::string original_;
};

// A grid of cells, with fixed rows and columns at the top and left, a
// current cell (Col, Row) and a selection. Moving the current cell (by code
// too) asks OnSelectCell, which may refuse. The user moves with the arrow
// keys, Home and End (Ctrl: first and last row), Page Up and Page Down, Tab
// and Shift+Tab (goTabs), and clicks. With goEditing, F2, Enter or a typed
// character opens the in-place editor (goAlwaysShowEditor keeps it open).
class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int count);
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int count);
    // Fewer than the columns (rows); raises EInvalidOperation otherwise.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    int DefaultColWidth() const { return defaultColWidth_; }
    // Sets every column to the width.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int width) { gridLineWidth_ = std::max(0, width); Invalidate(); }
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color) { fixedColor_ = color; Invalidate(); }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars) { scrollBars_ = scrollBars; }
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool defaultDrawing) { defaultDrawing_ = defaultDrawing; }
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(const std::string& name) { imeName_ = name; }

    // The current cell; raises EInvalidOperation "Grid index out of range" for a fixed or missing cell.
    int Col() const { return col_; }
    void SetCol(int col);
    int Row() const { return row_; }
    void SetRow(int row);
    void FocusCell(int col, int row);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& selection);
    // The first scrollable row (column) shown.
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The cell's rectangle in client coordinates; empty when it is scrolled out of sight.
    TRect CellRect(int col, int row) const;
    // The cell at a point; -1, -1 outside the cells.
    TGridCoord MouseToCell(int x, int y) const;

    // Rows and columns move with their contents.
    void InsertRow(int row);
    void DeleteRow(int row);
    void MoveRow(int from, int to);
    void InsertColumn(int col);
    void DeleteColumn(int col);
    void MoveColumn(int from, int to);

    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool editorMode);
    // The in-place editor once it was opened, or nullptr.
    TInplaceEdit* InplaceEditor() const { return editor_; }

    bool WantsKey(WORD key, TShiftState shift) const override;

    TSelectCellEvent OnSelectCell;
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnTopLeftChanged;

protected:
    virtual bool SelectCell(int col, int row);
    virtual void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);
    // The text the editor starts with, and where its changes go.
    virtual std::string GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const std::string& value);
    virtual bool CanEditShow() const;
    // How the cell is edited, and the items of a pick list.
    virtual TEditStyle CellEditStyle(int col, int row) const { return esSimple; }
    virtual const TStrings* CellPickList(int col, int row) const { return nullptr; }
    // The button of an ellipsis editor, or a click on the current check cell.
    virtual void EditButtonClick() {}
    virtual void ToggleCheckCell(int col, int row) {}
    // The contents of a row (column) moved; a new one appears at the end.
    virtual void RowMoved(int from, int to) {}
    virtual void ColumnMoved(int from, int to) {}
    // The number of rows or columns changed.
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    // Shows the current cell's text anew in an open editor.
    void RefreshEditor();

    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void Paint(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TInplaceEdit;
    void CheckCell(int col, int row) const;
    // Moves the current cell; with `extend` the selection grows from its anchor.
    bool MoveCurrent(int col, int row, bool extend);
    void MakeVisible();
    // How many rows (columns) of the sizes fit into the extent from `first` on, after the fixed ones.
    int VisibleCount(const std::vector<int>& sizes, int fixed, int first, int extent) const;
    void ShowEditor();
    void HideEditor();
    void UpdateEditor();
    void Resized(int oldColCount, int oldRowCount);
    void ClampCurrent();
    // The user's key for moving the current cell; true when it was one.
    bool NavigationKey(WORD key, TShiftState shift);

    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor fixedColor_ = clBtnFace;
    TScrollStyle scrollBars_ = ssBoth;
    bool defaultDrawing_ = true;
    std::string imeName_;
    int col_ = 1;
    int row_ = 1;
    TGridCoord anchor_{1, 1};
    int topRow_ = 1;
    int leftCol_ = 1;
    bool editorMode_ = false;
    TInplaceEdit* editor_ = nullptr;
};

// A grid whose cells the program draws (OnDrawCell) and edits (OnGetEditText, OnSetEditText).
class TDrawGrid : public TCustomGrid {
public:
    using TCustomGrid::TCustomGrid;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;

protected:
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
};

// A grid of texts (Cells) with an object per cell. Cells move with inserted,
// deleted and moved rows and columns and survive changes of the size.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Raise EInvalidOperation "Grid index out of range" outside the grid.
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* object);

protected:
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) override;
    void RowMoved(int from, int to) override;
    void ColumnMoved(int from, int to) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    // Draws the text of a cell in the rectangle (taking the cell's alignment, colour and font).
    virtual void DrawCellText(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);

private:
    struct Cell {
        std::string text;
        TObject* object = nullptr;
    };
    void CheckIndex(int col, int row) const;

    // By row, then column.
    std::vector<std::vector<Cell>> cells_;
};

// Display settings of one cell, column or row of a TStringAlignGrid. A
// setting that is not made here comes from the next level: cell, then
// column, then row, then the grid.
class TCellProperties {
public:
    TCellProperties();
    ~TCellProperties();

    std::optional<TAlignment> Alignment() const { return alignment_; }
    void SetAlignment(std::optional<TAlignment> alignment) { alignment_ = alignment; }
    std::optional<TColor> Color() const { return color_; }
    void SetColor(std::optional<TColor> color) { color_ = color; }
    // A font of its own, made on first use.
    TFont* Font();
    bool HasFont() const { return font_ != nullptr; }
    void ClearFont() { font_.reset(); }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    std::optional<TEditStyle> EditStyle() const { return editStyle_; }
    void SetEditStyle(std::optional<TEditStyle> style) { editStyle_ = style; }
    // The string list of the record (the items of a pick list), made on first use.
    TStrings* Strings();
    bool HasStrings() const { return strings_ != nullptr; }
    // The texts of a checked and an unchecked check cell ("Y" and "N" unless set).
    const std::string& CheckedValue() const { return checkedValue_; }
    const std::string& UncheckedValue() const { return uncheckedValue_; }
    void SetCheckValues(const std::string& checked, const std::string& unchecked);
    bool Empty() const;

private:
    std::optional<TAlignment> alignment_;
    std::optional<TColor> color_;
    std::unique_ptr<TFont> font_;
    std::string hint_;
    std::optional<TEditStyle> editStyle_;
    std::unique_ptr<TStringList> strings_;
    std::string checkedValue_ = "Y";
    std::string uncheckedValue_ = "N";
};

using TShowHintCellEvent = TEvent<TObject*, int, int, std::string&>;

// A string grid with display settings per cell, column and row (alignment,
// colour, font, hint) and an edit style per cell or column: a button that
// raises OnEditButtonClick, a pick list from the record's strings, or a
// check cell that a click or Space toggles between its two values. Rows
// and columns keep their records when they move.
class TStringAlignGrid : public TStringGrid {
public:
    explicit TStringAlignGrid(TComponent* owner);
    ~TStringAlignGrid() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // The records, made on first use; the Find... forms make none (nullptr when absent).
    TCellProperties& CellProperties(int col, int row);
    TCellProperties& ColProperties(int col);
    TCellProperties& RowProperties(int row);
    const TCellProperties* FindCellProperties(int col, int row) const;
    const TCellProperties* FindColProperties(int col) const;
    const TCellProperties* FindRowProperties(int row) const;

    // The grid's own settings, under every record.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }

    // Shorthands for the records.
    void SetAlignCell(int col, int row, TAlignment alignment) { CellProperties(col, row).SetAlignment(alignment); }
    void SetAlignCol(int col, TAlignment alignment) { ColProperties(col).SetAlignment(alignment); }
    void SetAlignRow(int row, TAlignment alignment) { RowProperties(row).SetAlignment(alignment); }
    void SetColorCell(int col, int row, TColor color) { CellProperties(col, row).SetColor(color); }
    void SetColorCol(int col, TColor color) { ColProperties(col).SetColor(color); }
    void SetColorRow(int row, TColor color) { RowProperties(row).SetColor(color); }
    // The record's own font, made from the grid's font on first use.
    TFont* FontCell(int col, int row) { return OwnFont(CellProperties(col, row)); }
    TFont* FontCol(int col) { return OwnFont(ColProperties(col)); }
    TFont* FontRow(int row) { return OwnFont(RowProperties(row)); }
    void SetHintCell(int col, int row, const std::string& hint) { CellProperties(col, row).SetHint(hint); }
    void SetColEditStyle(int col, TEditStyle style) { ColProperties(col).SetEditStyle(style); }

    // The settings a cell shows with.
    TAlignment CellAlignment(int col, int row) const;
    TColor CellColor(int col, int row) const;
    const TFont& CellFont(int col, int row) const;
    TEditStyle CellEditStyle(int col, int row) const override;
    const TStrings* CellPickList(int col, int row) const override;
    // The hint of a cell: its own hint, as OnShowHintCell leaves it.
    std::string CellHint(int col, int row);

    TShowHintCellEvent OnShowHintCell;
    TNotifyEvent OnEditButtonClick;

protected:
    void EditButtonClick() override;
    void ToggleCheckCell(int col, int row) override;
    void DrawCellText(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) override;
    void RowMoved(int from, int to) override;
    void ColumnMoved(int from, int to) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    // The record that decides a setting: the first of cell, column, row that has it.
    template <class Has>
    const TCellProperties* Deciding(int col, int row, Has has) const;
    const TCellProperties* CheckRecord(int col, int row) const;
    TFont* OwnFont(TCellProperties& record);

    TAlignment alignment_ = taLeftJustify;
    std::map<std::pair<int, int>, std::unique_ptr<TCellProperties>> cellProps_;
    std::map<int, std::unique_ptr<TCellProperties>> colProps_;
    std::map<int, std::unique_ptr<TCellProperties>> rowProps_;
};

}  // namespace vcl
