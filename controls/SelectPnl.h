#pragma once
// TSelectPanel: the option control that asks for one condition as a range
// (begin and end edits), as a list of discrete values, or as either at the
// user's choice. It is a group box with two pages, one shown at a time; it
// holds texts only, puts begin and end in order when the focus leaves it,
// keeps its list sorted and free of duplicates when asked, and sends its
// form the lookup message when one of its lookup buttons is clicked.

#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- Enumerations (their names are stored in forms and condition schemes) ----------------

enum TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
// How begin and end are compared when the panel puts them in order.
enum TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
// The order of the date parts; 1 to 5 are the company date styles in the same
// order, the last two counting Republic-of-China years.
enum TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };
// Removal of list rows whose captions equal their neighbour's.
enum TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };

namespace vcl {
template <> const TTypeInfo& TTypeInfoOf<TSelectStyle>::Get();
template <> const TTypeInfo& TTypeInfoOf<TValueType>::Get();
template <> const TTypeInfo& TTypeInfoOf<TDateType>::Get();
template <> const TTypeInfo& TTypeInfoOf<TCheckDuplicate>::Get();
}  // namespace vcl

// ---- Events -------------------------------------------------------------------------------

// SenderParent: the panel; Sender: the edit or list whose lookup was asked for.
using TOpenWinClickEvent = vcl::TEvent<vcl::TObject*, vcl::TObject*>;
// Accept (true on entry) may be cleared to keep the rows.
using TDeleteClickEvent = vcl::TEvent<vcl::TObject*, bool&>;
// The handler may change NewStyle or clear Accept (true on entry) to refuse.
using TStyleChangingEvent = vcl::TEvent<vcl::TObject*, TSelectStyle, TSelectStyle&, bool&>;
using TStyleChangeEvent = vcl::TEvent<vcl::TObject*, TSelectStyle, TSelectStyle>;
// The list, the row, its index, and whether it is now selected.
using TListViewSelectItemEvent = vcl::TEvent<vcl::TObject*, vcl::TListItem*, int, bool>;
using TListViewDataChangeEvent = vcl::TLVChangeEvent;
using TListViewDataChangingEvent = vcl::TLVChangingEvent;

// ---- Parts --------------------------------------------------------------------------------

// The check box that switches between range and list entry.
class TZelCheckBox : public TBitCheckBox {
public:
    using TBitCheckBox::TBitCheckBox;
    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
};

// A mask edit whose change notification can be held back (while the panel
// rebuilds the text under a new mask).
class TZelMaskEdit : public vcl::TMaskEdit {
public:
    using TMaskEdit::TMaskEdit;
    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    bool ChangeSuppressed() const { return changeSuppressed_; }
    void SetChangeSuppressed(bool suppressed) { changeSuppressed_ = suppressed; }

protected:
    void Change() override;

private:
    bool changeSuppressed_ = false;
};

// A list view whose rows are texts: the caption is column 0, further columns
// are sub-items. It takes a left click only when it could take the focus.
class TZelListView : public vcl::TListView {
public:
    explicit TZelListView(vcl::TComponent* owner);
    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // Appends a row (caption values[0], sub-items the rest), adding columns
    // "Data1", "Data2"... as needed, padding every row to the same number of
    // sub-items, removing duplicates and sizing the columns. False for no
    // values or a failure on the way (what was done stays).
    bool AddRow(const std::vector<std::string>& values);
    void ClearRows();
    // The texts of a row, caption first.
    std::vector<std::string> RowTexts(int index) const;

    // Columns are sized to their texts after every added row.
    bool ColumnsAutoSize() const { return columnsAutoSize_; }
    void SetColumnsAutoSize(bool autoSize) { columnsAutoSize_ = autoSize; }
    TCheckDuplicate CheckDuplicate() const { return checkDuplicate_; }
    void SetCheckDuplicate(TCheckDuplicate check) { checkDuplicate_ = check; }

    // Removes every row whose caption an earlier row already has (exactly or
    // without regard to case, as CheckDuplicate says).
    void RemoveDuplicates();
    // Sizes each column to the widest of its caption and texts.
    void SizeColumns();

protected:
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
    bool columnsAutoSize_ = true;
    TCheckDuplicate checkDuplicate_ = cd_None;
};

// ---- The panel ------------------------------------------------------------------------------

class TSelectPanel : public vcl::TGroupBox {
public:
    explicit TSelectPanel(vcl::TComponent* owner);
    ~TSelectPanel() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // ---- Parts (created and owned by the panel) -------------------------------------------
    TZelCheckBox* chkChoice;
    vcl::TPanel* pnRange;
    vcl::TLabel* lblBegin;
    TZelMaskEdit* edBegin;
    TF2Button* btnBegin;
    vcl::TLabel* lblFinal;
    TZelMaskEdit* edFinal;
    TF2Button* btnFinal;
    vcl::TPanel* pnList;
    TZelListView* ListBox;
    TF2Button* btnList;
    TGSpeedButton* btnRemove;
    TGSpeedButton* btnClear;

    // ---- Published properties -----------------------------------------------------------
    bool AutoChangeDateSite() const { return autoChangeDateSite_; }
    void SetAutoChangeDateSite(bool value) { autoChangeDateSite_ = value; }
    // [0]: caption of lblBegin in the one-row range layout; [1]: in the two-row one.
    vcl::TStrings* BeginWords() const { return beginWords_.get(); }
    void SetBeginWords(vcl::TStrings* words);
    bool ColumnsAutoSize() const { return ListBox->ColumnsAutoSize(); }
    void SetColumnsAutoSize(bool value) { ListBox->SetColumnsAutoSize(value); }
    // The three lookup buttons are shown.
    bool CanOpenWin() const { return canOpenWin_; }
    void SetCanOpenWin(bool value);
    TCheckDuplicate CheckDuplicate() const { return ListBox->CheckDuplicate(); }
    void SetCheckDuplicate(TCheckDuplicate value);
    // Hints of the nine parts, in the order chkChoice, edBegin, btnBegin,
    // edFinal, btnFinal, ListBox, btnList, btnRemove, btnClear.
    vcl::TStrings* ChildHints() const { return childHints_.get(); }
    void SetChildHints(vcl::TStrings* hints) { childHints_->Assign(hints); }
    // Read: the captions of the list's columns; write: one column per line.
    vcl::TStrings* ColumnCaptions() const;
    void SetColumnCaptions(vcl::TStrings* captions);
    vcl::TListColumns* Columns() const { return ListBox->Columns(); }
    void SetColumns(vcl::TListColumns* columns) { ListBox->SetColumns(columns); }
    TDateType DateType() const { return dateType_; }
    void SetDateType(TDateType value) { dateType_ = value; }
    // The separator of the date parts.
    const std::string& DateSign() const { return dateSign_; }
    void SetDateSign(const std::string& value) { dateSign_ = value; }
    // A text that, in either edit, suspends the ordering on exit (with UseDiscard).
    const std::string& Discard() const { return discard_; }
    void SetDiscard(const std::string& value) { discard_ = value; }
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& mask);
    vcl::TStrings* FinalWords() const { return finalWords_.get(); }
    void SetFinalWords(vcl::TStrings* words);
    // The glyph of the three lookup buttons.
    int GlyphIndex() const { return glyphIndex_; }
    void SetGlyphIndex(int index);
    // The caption of chkChoice.
    const std::string& HintWord() const { return hintWord_; }
    void SetHintWord(const std::string& word);
    bool HideSelection() const { return ListBox->HideSelection(); }
    void SetHideSelection(bool hide) { ListBox->SetHideSelection(hide); }
    vcl::TListItems* Items() const { return ListBox->Items(); }
    void SetItems(vcl::TListItems* items) { ListBox->SetItems(items); }
    // The other of the two remembered sizes (see the size exchange of Style).
    int OtherHeight() const { return otherHeight_; }
    void SetOtherHeight(int value) { otherHeight_ = value; }
    int OtherWidth() const { return otherWidth_; }
    void SetOtherWidth(int value) { otherWidth_ = value; }
    bool ShowColumnHeader() const { return ListBox->ShowColumnHeaders(); }
    void SetShowColumnHeader(bool show) { ListBox->SetShowColumnHeaders(show); }
    // The list keeps itself sorted.
    bool SortListBox() const { return sortListBox_; }
    void SetSortListBox(bool sorted);
    TSelectStyle Style() const { return style_; }
    void SetStyle(TSelectStyle style);
    bool UseDiscard() const { return useDiscard_; }
    void SetUseDiscard(bool value) { useDiscard_ = value; }
    // In sp_UserChoice: range entry (true) or list entry (false); ignored in other styles.
    bool UserChoice() const { return userChoice_; }
    void SetUserChoice(bool value);
    // The range entry in two rows (sp_Range only).
    bool UseVertical() const { return useVertical_; }
    void SetUseVertical(bool value);
    TValueType ValueType() const { return valueType_; }
    void SetValueType(TValueType value) { valueType_ = value; }

    // ---- Values and state ---------------------------------------------------------------
    // The range is the entry in use (sp_Range, or sp_UserChoice with chkChoice ticked).
    bool RangeInUse() const;
    // What edBegin shows when empty under the current mask.
    const std::string& EmptyMaskText() const { return emptyMaskText_; }
    // The list's sort column and direction (a header click changes them).
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    // Sorts the list by the column: the current sort column reverses the
    // direction, another column becomes the sort column, ascending.
    void SortByColumn(int column);
    // Reads a date text as the exit ordering does: a day count where 0 (an
    // empty or unreadable text) lies before every real date.
    int DateTextToDays(std::string_view text) const;
    // Puts begin and end in order as leaving the panel does.
    void OrderRange();

    // Focuses the panel and, when the list is in use, the list.
    void SetFocus() override;

    // ---- Events ---------------------------------------------------------------------------
    TOpenWinClickEvent OnOpenWinClick;
    vcl::TNotifyEvent OnClearClick;
    TDeleteClickEvent OnDeleteClick;
    vcl::TNotifyEvent OnTypeClick;
    TStyleChangingEvent OnStyleChanging;
    TStyleChangeEvent OnStyleChange;
    TListViewSelectItemEvent OnItemSelect;
    TListViewDataChangeEvent OnItemChange;
    TListViewDataChangingEvent OnItemChanging;

protected:
    void DoExit() override;
    void Resize() override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    void CreateParts();
    void WireParts();
    template <class T>
    T* MakePart(vcl::TWinControl* parent, const char* name);
    template <class T>
    T* MakeButton(vcl::TWinControl* parent, const char* name, int glyphIndex, int numGlyphs);

    // Layout.
    void LayOut();
    void SizeChoiceBox();
    void PlacePages(vcl::TPanel* front, const vcl::TRect& rect);
    void LayOutHorizontalRange();
    void LayOutVerticalRange();
    void LayOutList();
    void ApplyVisibility(TSelectStyle style);
    void ExchangeSize();
    int CaptionHeight() const;
    std::string WordOf(const vcl::TStrings& words, int index) const;

    // Word and hint lists.
    void AssignWords(vcl::TStrings& stored, vcl::TStrings* words);
    void WordsEdited(vcl::TObject* sender);
    void HintsChanged(vcl::TObject* sender);

    // Exit ordering.
    bool Excluded(const std::string& begin, const std::string& end) const;
    bool BeginAfterEnd(const std::string& begin, const std::string& end);
    std::string NormalizeFloatText(const std::string& text) const;

    // Part handlers.
    void ChoiceClick(vcl::TObject* sender);
    void LookupClick(vcl::TObject* sender);
    void RemoveClick(vcl::TObject* sender);
    void ClearClick(vcl::TObject* sender);
    void PartClick(vcl::TObject* sender);
    void PartDblClick(vcl::TObject* sender);
    void PartMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PartMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void PartKeyDown(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void PartKeyUp(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void PartKeyPress(vcl::TObject* sender, char32_t& key);
    void ListSelectItem(vcl::TObject* sender, vcl::TListItem* item, bool selected);
    void ListChange(vcl::TObject* sender, vcl::TListItem* item, vcl::TItemChange change);
    void ListChanging(vcl::TObject* sender, vcl::TListItem* item, vcl::TItemChange change, bool& allow);
    void ListColumnClick(vcl::TObject* sender, vcl::TListColumn* column);
    void ListCompare(vcl::TObject* sender, vcl::TListItem* a, vcl::TListItem* b, int data, int& result);
    vcl::TObject* EventSender(vcl::TObject* part);
    vcl::TPoint ToPanel(vcl::TObject* part, int x, int y) const;
    vcl::TWinControl* LookupTarget(vcl::TObject* button) const;

    bool autoChangeDateSite_ = true;
    std::unique_ptr<vcl::TStringList> beginWords_;
    std::unique_ptr<vcl::TStringList> finalWords_;
    std::unique_ptr<vcl::TStringList> childHints_;
    mutable std::unique_ptr<vcl::TStringList> columnCaptions_;
    bool canOpenWin_ = true;
    TDateType dateType_ = dt_NoneCare;
    std::string dateSign_ = "/";
    std::string discard_;
    std::string editMask_;
    int glyphIndex_ = 8;
    std::string hintWord_;
    int otherHeight_ = 105;
    int otherWidth_ = 200;
    bool sortListBox_ = false;
    TSelectStyle style_ = sp_Range;
    bool useDiscard_ = false;
    bool userChoice_ = true;
    bool useVertical_ = false;
    TValueType valueType_ = vt_String;

    std::string emptyMaskText_;
    int sortColumn_ = 0;
    bool sortDescending_ = false;
    bool partsReady_ = false;
    bool assigningWords_ = false;
};
