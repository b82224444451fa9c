/*
 * Drives a string grid with alignment settings through its public calls, simulated keys and mouse
 * messages, and checks what can be observed afterwards. The fixture builds one form holding a 4 x
 * 3 grid whose cells read "col,row" and an edit after it. Each test therefore starts from the same
 * cell texts, with {1,1} as the current cell, the first cell outside the fixed row and column.
 * Edit turns on editing, shows the form and focuses the grid. Keys sent afterwards through the
 * form reach whichever control is active, either the grid or its in-place editor.
 */
#include "platform/vcl/Grids.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class GridsTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 400);
        grid = Make<TStringAlignGrid>(form, form, "grReceive");
        grid->SetBounds(0, 0, 400, 200);
        grid->SetColCount(4);
        grid->SetRowCount(3);
        // Every cell holds its own coordinates, so later checks can see where a text moved. For
        // example, after row 1 is deleted the text "2,2" is found at (2,1).
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) grid->SetCells(col, row, std::to_string(col) + "," + std::to_string(row));
        }
        after = Make<TEdit>(form, form, "edAfter");
    }
    void TearDown() override {
        // The form owns the grid and the edit, so freeing it ends all three.
        form->Free();
        VclTest::TearDown();
    }
    void Edit(TGridOptions extra = {}) {
        // The flags are added to the current options instead of replacing them, so a test can pass
        // extra flags such as goTabs.
        grid->SetOptions(grid->Options() + TGridOptions{goEditing} + extra);
        form->Show();
        grid->SetFocus();
    }
    TGridCoord Current() const { return {grid->Col(), grid->Row()}; }

    TForm* form = nullptr;
    TStringAlignGrid* grid = nullptr;
    TEdit* after = nullptr;
};

TEST_F(GridsTest, CellsFollowTheirRowsAndColumns) {
    EXPECT_EQ(Current(), (TGridCoord{1, 1}));
    EXPECT_THROW(grid->SetCol(0), EInvalidOperation) << "fixed columns are not current cells";
    EXPECT_THROW(grid->Cells(4, 0), EInvalidOperation);
    // Deleting row 1 shifts row 2 up, so RowCount drops from 3 to 2 and "2,2" now sits in row 1.
    grid->DeleteRow(1);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(2, 1), "2,2");
    // The inserted row is blank, and it pushes the former row 2 back down to row 2.
    grid->InsertRow(1);
    EXPECT_EQ(grid->Cells(2, 1), "");
    EXPECT_EQ(grid->Cells(2, 2), "2,2");
    // MoveColumn(3, 1) takes column 3 out and puts it at index 1, so header cell (1,0) now holds
    // the text that was "3,0".
    grid->MoveColumn(3, 1);
    EXPECT_EQ(grid->Cells(1, 0), "3,0");
    grid->SetRowCount(2);
    grid->SetRowCount(4);
    EXPECT_EQ(grid->Cells(1, 0), "3,0") << "cells inside survive a change of size";
    // Growing the grid from 2 rows back to 4 brings row 3 back blank.
    EXPECT_EQ(grid->Cells(1, 3), "");
    // With 4 rows, asking for 4 fixed rows is refused with an exception.
    EXPECT_THROW(grid->SetFixedRows(4), EInvalidOperation);
    grid->SetRowCount(1);
    EXPECT_EQ(grid->FixedRows(), 0) << "fewer rows take fixed rows with them";
}

TEST_F(GridsTest, KeysMoveTheCurrentCellAndTabWrapsWithGoTabs) {
    Edit({goTabs});
    // The first two Right presses reach columns 2 and 3. The third stays at column 3, because
    // Right does not wrap at the last column the way Tab does below.
    PressKey(*form, VK_RIGHT);
    PressKey(*form, VK_RIGHT);
    PressKey(*form, VK_RIGHT);
    EXPECT_EQ(Current(), (TGridCoord{3, 1}));
    PressKey(*form, VK_TAB);
    EXPECT_EQ(Current(), (TGridCoord{1, 2})) << "Tab from the last column goes to the next row";
    // Shift+Tab from the first non-fixed column wraps back to the last column of the previous row.
    PressKey(*form, VK_TAB, {ssShift});
    EXPECT_EQ(Current(), (TGridCoord{3, 1}));
    // Ctrl+End goes to the last cell of the grid, which is column 3 of row 2.
    PressKey(*form, VK_END, {ssCtrl});
    EXPECT_EQ(Current(), (TGridCoord{3, 2}));

    grid->SetOptions(grid->Options() - TGridOptions{goTabs});
    PressKey(*form, VK_TAB);
    EXPECT_EQ(form->ActiveControl(), after) << "without goTabs Tab leaves the grid";
}

TEST_F(GridsTest, OnSelectCellCanRefuseAMoveByCodeOrByKey) {
    // The handler refuses any move onto column 2 by clearing can. It is asked both for moves made
    // by SetCol and for moves made by keys.
    grid->OnSelectCell = TSelectCellEvent(grid, "gate", [](TObject*, int col, int, bool& can) { can = col != 2; });
    // SetCol(2) is refused and the grid stays on column 1. Column 3 can still be reached directly.
    grid->SetCol(2);
    EXPECT_EQ(grid->Col(), 1);
    grid->SetCol(3);
    EXPECT_EQ(grid->Col(), 3);
    Edit();
    // Left from column 3 would land on column 2. The refusal keeps the grid at column 3 instead of
    // going on to column 1.
    PressKey(*form, VK_LEFT);
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(GridsTest, TheEditorWritesEveryChangeToItsCellAndEscapeRestores) {
    std::vector<std::string> set;
    grid->OnSetEditText = TSetEditEvent(&set, "log", [&set](TObject*, int, int, const std::string& v) { set.push_back(v); });
    Edit();
    // The first typed character opens the editor and already goes into it. The handler is
    // therefore called once per keystroke with the text so far: "a", then "ab".
    TypeText(*form, "ab");
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(form->ActiveControl(), grid->InplaceEditor());
    EXPECT_EQ(grid->Cells(1, 1), "ab");
    EXPECT_EQ(set, (std::vector<std::string>{"a", "ab"}));
    // Escape undoes every change made since the editor opened, restoring "1,1", and gives the
    // focus back to the grid.
    PressKey(*form, VK_ESCAPE);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "1,1");
    EXPECT_EQ(form->ActiveControl(), grid);

    // F2 opens the editor on the current text. End moves the caret to its end, so "x" is appended
    // and the cell becomes "1,1x".
    PressKey(*form, VK_F2);
    PressKey(*form, VK_END);
    TypeText(*form, "x");
    PressKey(*form, VK_RETURN);
    EXPECT_FALSE(grid->EditorMode()) << "Enter closes the editor when no default button takes it";
    EXPECT_EQ(grid->Cells(1, 1), "1,1x");
}

TEST_F(GridsTest, MovingTheCellClosesTheEditorUnlessItIsAlwaysShown) {
    Edit();
    TypeText(*form, "q");
    // Moving down closes the editor and keeps the typed text in the cell it left.
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(Current(), (TGridCoord{1, 2}));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "q");

    grid->SetOptions(grid->Options() + TGridOptions{goAlwaysShowEditor});
    // Leaving the grid and entering it again with goAlwaysShowEditor set opens the editor without
    // any key, as the assert checks.
    after->SetFocus();
    grid->SetFocus();
    ASSERT_TRUE(grid->EditorMode());
    // With the option on, moving up keeps an editor open on cell (1,1). It holds that cell's text
    // "q" and lies exactly over the cell's rectangle.
    PressKey(*form, VK_UP);
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "q");
    EXPECT_EQ(grid->InplaceEditor()->BoundsRect(), grid->CellRect(1, 1));
}

TEST_F(GridsTest, TheGridScrollsToKeepTheCurrentCellInSight) {
    grid->SetRowCount(40);
    grid->SetDefaultRowHeight(18);
    // The count is read from the grid instead of being hard-coded, since only the scroll rule
    // below is checked.
    const int visible = grid->VisibleRowCount();
    ASSERT_GT(visible, 0);
    // Selecting row 30 scrolls just far enough to make it the last visible row. With 10 visible
    // rows, TopRow would be 30 - 10 + 1 = 21.
    grid->SetRow(30);
    EXPECT_EQ(grid->TopRow(), 30 - visible + 1);
    // Row 1 has scrolled out of view, so its cell rectangle is empty.
    EXPECT_TRUE(grid->CellRect(1, 1).IsEmpty());
    const TRect cell = grid->CellRect(2, 30);
    // A point one pixel inside the cell maps back to (2,30), so MouseToCell undoes CellRect.
    EXPECT_EQ(grid->MouseToCell(cell.Left + 1, cell.Top + 1), (TGridCoord{2, 30}));
    EXPECT_EQ(grid->MouseToCell(1, 1), (TGridCoord{0, 0})) << "the fixed row stays at the top";
}

TEST_F(GridsTest, CellSettingsComeFromTheCellThenColumnThenRowThenGrid) {
    // Alignments are set at all four levels, so each checked cell shows which level wins.
    grid->SetAlignRow(1, taCenter);
    grid->SetAlignCol(2, taRightJustify);
    grid->SetAlignCell(2, 1, taLeftJustify);
    grid->SetAlignment(taCenter);
    struct Case {
        int col, row;
        TAlignment expected;
    };
    // Cell (2,1) has its own setting and (2,2) falls back to column 2. (1,1) takes row 1's
    // setting, while (1,2) and (3,2) have none of their own and take the grid's.
    for (const Case& c : {Case{2, 1, taLeftJustify}, Case{2, 2, taRightJustify}, Case{1, 1, taCenter},
                          Case{1, 2, taCenter}, Case{3, 2, taCenter}}) {
        EXPECT_EQ(grid->CellAlignment(c.col, c.row), c.expected) << c.col << "," << c.row;
    }
    grid->Font()->SetName("SimSun");
    // Only column 3's record is made bold. Column 2 has no record and keeps the grid font's style.
    grid->FontCol(3)->SetStyle({fsBold});
    EXPECT_EQ(grid->CellFont(3, 2).Name(), "SimSun") << "a record's font starts as the grid's";
    EXPECT_TRUE(grid->CellFont(3, 2).Style().Contains(fsBold));
    EXPECT_FALSE(grid->CellFont(2, 2).Style().Contains(fsBold));
    grid->SetColorRow(2, clAqua);
    EXPECT_EQ(grid->CellColor(1, 2), clAqua);
    // A cell in the fixed row reports the grid's FixedColor.
    EXPECT_EQ(grid->CellColor(1, 0), grid->FixedColor());
    // The reads above did not create a record for column 1. FindColProperties only looks a record
    // up, so it returns nullptr here.
    EXPECT_EQ(grid->FindColProperties(1), nullptr);
}

TEST_F(GridsTest, CellHintsPassThroughOnShowHintCell) {
    grid->SetHintCell(2, 1, "own hint");
    EXPECT_EQ(grid->CellHint(2, 1), "own hint");
    // The handler gets the hint by reference and may replace it. Here it sets a hint for column 1
    // only.
    grid->OnShowHintCell = TShowHintCellEvent(grid, "hint", [](TObject*, int col, int, std::string& hint) {
        if (col == 1) hint = "[F2] lookup";
    });
    EXPECT_EQ(grid->CellHint(1, 2), "[F2] lookup");
    // Column 3 has no hint of its own and the handler leaves it alone, so the result is empty.
    EXPECT_EQ(grid->CellHint(3, 2), "");
}

TEST_F(GridsTest, CheckCellsToggleBetweenTheirValues) {
    // Column 3 becomes a column of check cells. Each cell toggles between a checked and an
    // unchecked value, "Y" and "N" until new values are set.
    grid->SetColEditStyle(3, esCheckBox);
    grid->SetCells(3, 1, "N");
    Edit();
    const TRect cell = grid->CellRect(3, 1);
    // A left-button press inside the cell toggles "N" to "Y" at once, without opening an editor.
    grid->Perform(WM_LBUTTONDOWN, 0, PointToLParam({cell.Left + 2, cell.Top + 2}));
    EXPECT_EQ(grid->Cells(3, 1), "Y");
    EXPECT_FALSE(grid->EditorMode()) << "check cells have no editor";
    PressKey(*form, VK_SPACE);
    EXPECT_EQ(grid->Cells(3, 1), "N");
    // After new check values are set, the cell's "N" matches neither of them, and Space turns it
    // into "1".
    grid->ColProperties(3).SetCheckValues("1", "0");
    PressKey(*form, VK_SPACE);
    EXPECT_EQ(grid->Cells(3, 1), "1");
}

TEST_F(GridsTest, PickListAndEllipsisEditors) {
    // Column 2 gets a pick list of two entries and column 1 an ellipsis button. The current cell
    // starts in column 1.
    grid->SetColEditStyle(2, esPickList);
    grid->ColProperties(2).Strings()->SetCommaText("1.System,5.Portal");
    grid->SetColEditStyle(1, esEllipsis);
    int buttonClicks = 0;
    grid->OnEditButtonClick = TNotifyEvent(grid, "button", [&buttonClicks](TObject*) { ++buttonClicks; });
    Edit();
    // With the editor open on the ellipsis cell, Ctrl+Enter raises OnEditButtonClick once and
    // leaves the editor open.
    PressKey(*form, VK_F2);
    PressKey(*form, VK_RETURN, {ssCtrl});
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_TRUE(grid->EditorMode());

    PressKey(*form, VK_ESCAPE);
    // Escape closes the editor so that Right can move to column 2, where F2 opens a pick-list
    // editor.
    PressKey(*form, VK_RIGHT);
    PressKey(*form, VK_F2);
    TInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_EQ(editor->EditStyle(), esPickList);
    PressKey(*form, VK_DOWN, {ssAlt});
    ASSERT_TRUE(editor->DroppedDown());
    // Two Down presses in the dropped list reach "5.Portal". It is already written to the cell
    // before Enter is pressed.
    PressKey(*form, VK_DOWN);
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(grid->Cells(2, 1), "5.Portal");
    // Enter closes the list without moving the current cell.
    PressKey(*form, VK_RETURN);
    EXPECT_FALSE(editor->DroppedDown());
    EXPECT_EQ(Current(), (TGridCoord{2, 1}));
}

TEST_F(GridsTest, KeysTypedIntoTheEditorReachTheGridsOnKeyDown) {
    std::vector<WORD> keys;
    // The handler records each key and swallows Ctrl+Delete by setting the key to 0.
    grid->OnKeyDown = TKeyEvent(grid, "keys", [&keys](TObject*, WORD& key, TShiftState shift) {
        keys.push_back(key);
        if (key == VK_DELETE && shift.Contains(ssCtrl)) key = 0;
    });
    Edit();
    // Typed text brings no key-down, so "z" is not recorded. The key press 'Q' is recorded, and
    // without Shift it types "q".
    TypeText(*form, "z");
    PressKey(*form, 'Q');
    // The swallowed Ctrl+Delete is recorded but deletes nothing, so the cell stays "zq".
    PressKey(*form, VK_DELETE, {ssCtrl});
    EXPECT_EQ(keys, (std::vector<WORD>{'Q', VK_DELETE}));
    EXPECT_EQ(grid->Cells(1, 1), "zq");
}

TEST_F(GridsTest, RecordsMoveWithTheirRowsAndGoWithDeletedOnes) {
    grid->SetAlignCell(1, 2, taRightJustify);
    grid->SetColorRow(2, clYellow);
    // Deleting row 1 moves the cell record of (1,2) and the row record of row 2 up to row 1.
    grid->DeleteRow(1);
    EXPECT_EQ(grid->CellAlignment(1, 1), taRightJustify);
    EXPECT_EQ(grid->CellColor(1, 1), clYellow);
    // Deleting row 1 again removes the row those records now belong to, and the records go with
    // it.
    grid->DeleteRow(1);
    EXPECT_EQ(grid->FindRowProperties(1), nullptr);
    EXPECT_EQ(grid->FindCellProperties(1, 1), nullptr);
}

TEST_F(GridsTest, GridPropertiesByName) {
    // Set names are accepted in any order. The text read back lists them in its own order, which
    // differs from the one given.
    SetPropText(*grid, "Options", "[goEditing,goTabs,goFixedHorzLine]");
    EXPECT_EQ(grid->Options(), (TGridOptions{goEditing, goTabs, goFixedHorzLine}));
    EXPECT_EQ(GetPropText(*grid, "Options"), "[goFixedHorzLine,goEditing,goTabs]");
    SetPropText(*grid, "DefaultRowHeight", "18");
    // A new default height also applies to rows that already exist, such as row 2.
    EXPECT_EQ(grid->RowHeights(2), 18);
    SetPropText(*grid, "FixedCols", "0");
    EXPECT_EQ(grid->FixedCols(), 0);
    // With 3 rows, 9 fixed rows is out of range and the setter throws.
    EXPECT_THROW(SetPropText(*grid, "FixedRows", "9"), EInvalidOperation);
    EXPECT_TRUE(IsPublishedProp(grid, "ImeName"));
    EXPECT_TRUE(IsPublishedProp(grid, "OnShowHintCell"));
    EXPECT_TRUE(grid->InheritsFrom("TStringGrid"));
}

}  // namespace
