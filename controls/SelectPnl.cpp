/*
 * Implements a group-box panel that takes either a range (begin and end masked edits with lookup
 * buttons), a set of discrete values (a report-style list with lookup, remove and clear buttons),
 * or either of the two chosen by a check box in the user-choice style. The constructor creates the
 * child parts, wires their events to panel handlers and only then marks them ready, so LayOut
 * places nothing before every part exists. Setters that change geometry call LayOut, which gives
 * both pages one rectangle and arranges the page of the current style; ApplyVisibility decides
 * which page shows. On exit the panel trims the range texts and swaps them when the value type
 * says the begin lies after the end. Part events are passed on through the panel's own events: the
 * edits and the list report as themselves, other parts report as the panel with converted
 * coordinates.
 */
#include "controls/SelectPnl.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <exception>
#include <utility>

using namespace vcl;

// ---- Enumerations ---------------------------------------------------------------------------

template <>
const TTypeInfo& vcl::TTypeInfoOf<TSelectStyle>::Get() {
    // Built once, on the first call; every later call returns the same record, which holds the
    // enumeration's name and the names of its values.
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TSelectStyle", {"sp_Range", "sp_Discrete", "sp_UserChoice"});
    return info;
}

template <>
const TTypeInfo& vcl::TTypeInfoOf<TValueType>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TValueType", {"vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask"});
    return info;
}

template <>
const TTypeInfo& vcl::TTypeInfoOf<TDateType>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TDateType", {"dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY", "dt_YYMMDD", "dt_YYYMMDD"});
    return info;
}

template <>
const TTypeInfo& vcl::TTypeInfoOf<TCheckDuplicate>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TCheckDuplicate", {"cd_None", "cd_CheckCase", "cd_CaseInsensitive"});
    return info;
}

namespace {

// Subtracted along with the 2-pixel margins in LayOut, so the page stops short of the box's right
// and bottom edges in the range and discrete styles.
constexpr int PageBevelWidth = 1;
constexpr int RemoveGlyph = 47;
constexpr int ClearGlyph = 4;
// MakeButton gives every button this square size; the layouts read the width back instead of using
// the constant.
constexpr int ButtonSize = 23;
// Height of edBegin; CreateParts copies it to edFinal, and both range layouts derive their
// positions from it.
constexpr int EditHeight = 24;

// Copied in order into childHints_; HintsChanged gives the i-th hint to the i-th part of its own
// fixed list of nine parts.
const char* const DefaultHints[] = {
    "用户自定输入方式",     "区间选择-起始信息",   "区间选择-起始信息开窗", "区间选择-截止信息",
    "区间选择-截止信息开窗", "多选-己选择的信息", "多选-信息开窗",         "多选-删除一笔信息",
    "多选-删除己选信息",
};

// Case-insensitive by the locale's upper-case rules.
int CompareNoCase(std::string_view a, std::string_view b) {
    // The raw std::string::compare result is returned, which may be any negative or positive
    // value, so ListCompare passes it through Sign before negating it.
    return rtl::AnsiUpperCase(a).compare(rtl::AnsiUpperCase(b));
}

// The text of a row in a column: the caption for 0, else the sub-item (empty when missing).
std::string CellText(const TListItem& item, int column) {
    // Column 0 is the caption and column c is sub-item c-1; a row with fewer sub-items yields an
    // empty text, so sorting on a short row does not fail.
    if (column == 0) return item.Caption();
    const TStrings& subItems = *item.SubItems();
    return column - 1 < subItems.Count() ? subItems.Get(column - 1) : std::string();
}

int Sign(int value) {
    // 5 gives 1, -3 gives -1, 0 gives 0.
    return (value > 0) - (value < 0);
}

int CountOccurrences(std::string_view text, std::string_view part) {
    // An empty part would match at every position, so it counts as 0 instead of looping forever.
    if (part.empty()) return 0;
    int count = 0;
    // The search resumes after each match, so matches don't overlap: "aaa" holds "aa" once.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

int IntegerOrZero(std::string_view text) {
    // " 12 " gives 12; "", "12a" and other unreadable texts give 0.
    return rtl::StrToIntDef(rtl::Trim(text), 0);
}

// The number of days since the day before 1 January 0001, so that 0 lies
// before every real date; 0 for an impossible date.
int DayNumber(int year, int month, int day) {
    rtl::TDateTime date;
    // A month of 13 or a 30 February fails to encode and yields 0.
    if (!rtl::TryEncodeDate(year, month, day, date)) return 0;
    static const rtl::TDateTime firstDay = rtl::EncodeDate(1, 1, 1);
    // The +1 makes 1 January 0001 day 1 and 2 January day 2, leaving 0 free for failure.
    return static_cast<int>(date - firstDay) + 1;
}

// Ends an update of the list's rows also when the work inside fails.
class TRowsUpdate {
public:
    // BeginUpdate runs in the constructor and EndUpdate in the destructor; copying is deleted, so
    // each BeginUpdate is matched by exactly one EndUpdate.
    explicit TRowsUpdate(TListItems& items) : items_(items) { items_.BeginUpdate(); }
    ~TRowsUpdate() { items_.EndUpdate(); }
    TRowsUpdate(const TRowsUpdate&) = delete;
    TRowsUpdate& operator=(const TRowsUpdate&) = delete;

private:
    TListItems& items_;
};

}  // namespace

// ---- TZelCheckBox ----------------------------------------------------------------------------

const TClassInfo& TZelCheckBox::StaticClass() {
    static const TClassInfo info("TZelCheckBox", &TBitCheckBox::StaticClass());
    return info;
}

// ---- TZelMaskEdit ----------------------------------------------------------------------------

const TClassInfo& TZelMaskEdit::StaticClass() {
    static const TClassInfo info("TZelMaskEdit", &TMaskEdit::StaticClass());
    return info;
}

void TZelMaskEdit::Change() {
    // SetEditMask raises changeSuppressed_ while it rewrites the text, so those temporary texts
    // reach no change handler.
    if (!changeSuppressed_) TMaskEdit::Change();
}

// ---- TZelListView ----------------------------------------------------------------------------

const TClassInfo& TZelListView::StaticClass() {
    static const TClassInfo info("TZelListView", &TListView::StaticClass());
    return info;
}

TZelListView::TZelListView(TComponent* owner) : TListView(owner) {}

// Returns false for no values or when a step throws a std::exception. Missing columns are added as
// "Data" plus their number: with one column and three values, "Data2" and "Data3" appear. The
// first value becomes the caption and the rest become sub-items.
bool TZelListView::AddRow(const std::vector<std::string>& values) {
    if (values.empty()) return false;
    try {
        while (Columns()->Count() < static_cast<int>(values.size())) {
            const std::string caption = "Data" + std::to_string(Columns()->Count() + 1);
            Columns()->Add()->SetCaption(caption);
        }
        {
            // The inner block ends the update before the padding and the duplicate check run, and
            // also when adding the row throws.
            const TRowsUpdate update(*Items());
            TListItem* row = Items()->Add();
            row->SetCaption(values[0]);
            for (std::size_t i = 1; i < values.size(); ++i) row->SubItems()->Add(values[i]);
        }
        int widest = 0;
        // Every row is padded to the widest sub-item count, so a new wider row also widens the
        // older rows and each row ends up with the same number of cells.
        for (int i = 0; i < Items()->Count(); ++i) widest = std::max(widest, Items()->Item(i)->SubItems()->Count());
        for (int i = 0; i < Items()->Count(); ++i) {
            TStrings& subItems = *Items()->Item(i)->SubItems();
            while (subItems.Count() < widest) subItems.Add("");
        }
        // The new row may repeat an earlier caption; only the first row holding that caption is
        // kept.
        RemoveDuplicates();
        if (columnsAutoSize_) SizeColumns();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TZelListView::ClearRows() {
    // Only the rows go; the columns stay.
    Items()->Clear();
}

std::vector<std::string> TZelListView::RowTexts(int index) const {
    const TListItem& row = *Items()->Item(index);
    // The caption comes first, then each sub-item; the index must name an existing row.
    std::vector<std::string> texts{row.Caption()};
    for (int i = 0; i < row.SubItems()->Count(); ++i) texts.push_back(row.SubItems()->Get(i));
    return texts;
}

// Every row whose caption an earlier row already has is removed. Comparing
// with all earlier rows rather than the neighbour alone also catches equal
// captions that a case-insensitive sort has separated ("abc", "ABC", "abc").
void TZelListView::RemoveDuplicates() {
    // With cd_None nothing is removed.
    if (checkDuplicate_ == cd_None) return;
    std::set<std::string> seen;
    for (int i = 0; i < Items()->Count();) {
        const std::string& caption = Items()->Item(i)->Caption();
        // cd_CaseInsensitive compares upper-cased captions; cd_CheckCase compares them exactly.
        const std::string key = checkDuplicate_ == cd_CaseInsensitive ? rtl::AnsiUpperCase(caption) : caption;
        // The index advances only when the row is kept, because Delete moves the later rows down
        // onto i.
        if (seen.insert(key).second) ++i;
        else Items()->Delete(i);
    }
}

void TZelListView::SizeColumns() {
    // Each column is as wide as its longest text in bytes, counted in the system code page, times
    // the width of "W": a 5-byte caption "Data1" with "W" 9 pixels wide gives 45, and a
    // double-byte character counts as two units.
    const int unit = TextExtent(*Font(), "W").cx;
    const int codePage = rtl::SystemCodePage();
    auto length = [codePage](const std::string& text) { return static_cast<int>(rtl::ByteLength(text, codePage)); };
    for (int c = 0; c < Columns()->Count(); ++c) {
        TListColumn* column = Columns()->Items(c);
        int longest = length(column->Caption());
        for (int i = 0; i < Items()->Count(); ++i) longest = std::max(longest, length(CellText(*Items()->Item(i), c)));
        column->SetWidth(unit * longest);
    }
}

void TZelListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A left click is dropped while the list cannot take focus; other buttons always reach the
    // list.
    if (button == mbLeft && !CanFocus()) return;
    TListView::MouseDown(button, shift, x, y);
}

// ---- TSelectPanel: class record -----------------------------------------------------------------

const TClassInfo& TSelectPanel::StaticClass() {
    using P = TSelectPanel;
    // Each property is registered with its getter and setter, and each event only with its member;
    // the record names TGroupBox's record as its parent.
    static const TClassInfo info = TClassInfo::Define<P>("TSelectPanel", &TGroupBox::StaticClass(), [](
                                                                                   TPropertyTable<P>& p) {
        p.Property("AutoChangeDateSite", &P::AutoChangeDateSite, &P::SetAutoChangeDateSite);
        p.Property("BeginWords", &P::BeginWords, &P::SetBeginWords);
        p.Property("ColumnsAutoSize", &P::ColumnsAutoSize, &P::SetColumnsAutoSize);
        p.Property("CanOpenWin", &P::CanOpenWin, &P::SetCanOpenWin);
        p.Property("CheckDuplicate", &P::CheckDuplicate, &P::SetCheckDuplicate);
        p.Property("ChildHints", &P::ChildHints, &P::SetChildHints);
        p.Property("ColumnCaptions", &P::ColumnCaptions, &P::SetColumnCaptions);
        p.Property("Columns", &P::Columns, &P::SetColumns);
        p.Property("DateType", &P::DateType, &P::SetDateType);
        p.Property("DateSign", &P::DateSign, &P::SetDateSign);
        p.Property("Discard", &P::Discard, &P::SetDiscard);
        p.Property("EditMask", &P::EditMask, &P::SetEditMask);
        p.Property("FinalWords", &P::FinalWords, &P::SetFinalWords);
        p.Property("GlyphIndex", &P::GlyphIndex, &P::SetGlyphIndex);
        p.Property("HintWord", &P::HintWord, &P::SetHintWord);
        p.Property("HideSelection", &P::HideSelection, &P::SetHideSelection);
        p.Property("Items", &P::Items, &P::SetItems);
        p.Property("OtherHeight", &P::OtherHeight, &P::SetOtherHeight);
        p.Property("OtherWidth", &P::OtherWidth, &P::SetOtherWidth);
        p.Property("ShowColumnHeader", &P::ShowColumnHeader, &P::SetShowColumnHeader);
        p.Property("SortListBox", &P::SortListBox, &P::SetSortListBox);
        p.Property("Style", &P::Style, &P::SetStyle);
        p.Property("UseDiscard", &P::UseDiscard, &P::SetUseDiscard);
        p.Property("UserChoice", &P::UserChoice, &P::SetUserChoice);
        p.Property("UseVertical", &P::UseVertical, &P::SetUseVertical);
        p.Property("ValueType", &P::ValueType, &P::SetValueType);
        p.Property("OnOpenWinClick", &P::OnOpenWinClick);
        p.Property("OnClearClick", &P::OnClearClick);
        p.Property("OnDeleteClick", &P::OnDeleteClick);
        p.Property("OnTypeClick", &P::OnTypeClick);
        p.Property("OnStyleChanging", &P::OnStyleChanging);
        p.Property("OnStyleChange", &P::OnStyleChange);
        p.Property("OnItemSelect", &P::OnItemSelect);
        p.Property("OnItemChange", &P::OnItemChange);
        p.Property("OnItemChanging", &P::OnItemChanging);
    });
    return info;
}

// ---- TSelectPanel: creation -------------------------------------------------------------------

TSelectPanel::TSelectPanel(TComponent* owner)
    : TGroupBox(owner),
      beginWords_(std::make_unique<TStringList>()),
      finalWords_(std::make_unique<TStringList>()),
      childHints_(std::make_unique<TStringList>()),
      columnCaptions_(std::make_unique<TStringList>()),
      hintWord_("区间选择") {
    // Each words list holds two words: WordOf uses index 0 in the horizontal range and index 1 in
    // the vertical range.
    beginWords_->SetText("起\n起");
    finalWords_->SetText("止\n止");
    for (const char* hint : DefaultHints) childHints_->Add(hint);
    // The handlers are attached after the lists are filled, so filling them raises no change here.
    beginWords_->OnChange = TNotifyEvent(this, &TSelectPanel::WordsEdited);
    finalWords_->OnChange = TNotifyEvent(this, &TSelectPanel::WordsEdited);
    childHints_->OnChange = TNotifyEvent(this, &TSelectPanel::HintsChanged);
    // LayOut returns early until partsReady_ is set, so no layout request is carried out before
    // every part exists and is wired.
    CreateParts();
    WireParts();
    partsReady_ = true;
    ApplyVisibility(style_);
    SetBounds(Left(), Top(), 353, 45);
    LayOut();
}

TSelectPanel::~TSelectPanel() = default;

template <class T>
T* TSelectPanel::MakePart(TWinControl* parent, const char* name) {
    // The panel is the owner, so the part appears among the panel's components, which WireParts
    // and EnabledChanged walk.
    auto* part = new T(this);
    part->SetName(name);
    part->SetParent(parent);
    part->SetShowHint(ShowHint());
    return part;
}

template <class T>
T* TSelectPanel::MakeButton(TWinControl* parent, const char* name, int glyphIndex, int numGlyphs) {
    auto* button = MakePart<T>(parent, name);
    // The square ButtonSize is set first; the layouts move the button but keep this size.
    button->SetBounds(0, 0, ButtonSize, ButtonSize);
    button->SetFlat(true);
    button->SetGlyphIndex(glyphIndex);
    button->SetNumGlyphs(numGlyphs);
    return button;
}

void TSelectPanel::CreateParts() {
    chkChoice = MakePart<TZelCheckBox>(this, "chkChoice");
    // A starting position only; LayOut moves the check box in the user-choice style.
    chkChoice->SetBounds(16, 17, chkChoice->Width(), chkChoice->Height());
    chkChoice->SetCaption(hintWord_);
    // Ticked as UserChoice is, so that the range shows when the style becomes sp_UserChoice.
    chkChoice->SetChecked(userChoice_);

    pnRange = MakePart<TPanel>(this, "pnRange");
    pnRange->SetBevelOuter(bvNone);
    pnRange->SetBevelInner(bvNone);
    pnRange->SetCaption(" ");
    lblBegin = MakePart<TLabel>(pnRange, "lblBegin");
    edBegin = MakePart<TZelMaskEdit>(pnRange, "edBegin");
    edBegin->SetHeight(EditHeight);
    btnBegin = MakeButton<TF2Button>(pnRange, "btnBegin", glyphIndex_, 1);
    lblFinal = MakePart<TLabel>(pnRange, "lblFinal");
    edFinal = MakePart<TZelMaskEdit>(pnRange, "edFinal");
    edFinal->SetHeight(edBegin->Height());
    btnFinal = MakeButton<TF2Button>(pnRange, "btnFinal", glyphIndex_, 1);

    pnList = MakePart<TPanel>(this, "pnList");
    pnList->SetBevelOuter(bvNone);
    pnList->SetBevelInner(bvNone);
    pnList->SetCaption(" ");
    // Multi-select lets RemoveClick delete several rows at once; the list stays unsorted until
    // SetSortListBox or SetCheckDuplicate turns sorting on.
    ListBox = MakePart<TZelListView>(pnList, "ListBox");
    ListBox->SetViewStyle(vsReport);
    ListBox->SetMultiSelect(true);
    ListBox->SetRowSelect(true);
    ListBox->SetReadOnly(true);
    ListBox->SetShowColumnHeaders(false);
    ListBox->SetSortType(stNone);
    ListBox->SetHideSelection(false);
    ListBox->SetCursor(crHandPoint);
    btnList = MakeButton<TF2Button>(pnList, "btnList", glyphIndex_, 1);
    btnList->SetAutoAlign(false);
    // The remove and clear buttons keep fixed glyphs; only the three lookup buttons follow
    // glyphIndex_.
    btnRemove = MakeButton<TGSpeedButton>(pnList, "btnRemove", RemoveGlyph, 1);
    btnClear = MakeButton<TGSpeedButton>(pnList, "btnClear", ClearGlyph, 2);
}

void TSelectPanel::WireParts() {
    // The three lookup buttons share LookupClick, which picks the target part from the sender.
    chkChoice->OnClick = TNotifyEvent(this, &TSelectPanel::ChoiceClick);
    btnBegin->OnClick = TNotifyEvent(this, &TSelectPanel::LookupClick);
    btnFinal->OnClick = TNotifyEvent(this, &TSelectPanel::LookupClick);
    btnList->OnClick = TNotifyEvent(this, &TSelectPanel::LookupClick);
    btnRemove->OnClick = TNotifyEvent(this, &TSelectPanel::RemoveClick);
    btnClear->OnClick = TNotifyEvent(this, &TSelectPanel::ClearClick);

    // The check box's click goes to ChoiceClick, so only its double click is passed on.
    for (TControl* part : std::initializer_list<TControl*>{pnRange, pnList, lblBegin, lblFinal, edBegin, edFinal,
                                                           ListBox}) {
        part->OnClick = TNotifyEvent(this, &TSelectPanel::PartClick);
        part->OnDblClick = TNotifyEvent(this, &TSelectPanel::PartDblClick);
    }
    chkChoice->OnDblClick = TNotifyEvent(this, &TSelectPanel::PartDblClick);
    // Every control among the components gets the mouse handlers, buttons included; this works
    // only because every part was created before this point.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* part = dynamic_cast<TControl*>(Components(i));
        if (!part) continue;
        part->OnMouseDown = TMouseEvent(this, &TSelectPanel::PartMouseDown);
        part->OnMouseUp = TMouseEvent(this, &TSelectPanel::PartMouseUp);
    }
    // Key events are passed on only from these four parts.
    for (TWinControl* part : std::initializer_list<TWinControl*>{chkChoice, edBegin, edFinal, ListBox}) {
        part->OnKeyDown = TKeyEvent(this, &TSelectPanel::PartKeyDown);
        part->OnKeyUp = TKeyEvent(this, &TSelectPanel::PartKeyUp);
        part->OnKeyPress = TKeyPressEvent(this, &TSelectPanel::PartKeyPress);
    }
    ListBox->OnSelectItem = TLVSelectItemEvent(this, &TSelectPanel::ListSelectItem);
    ListBox->OnChange = TLVChangeEvent(this, &TSelectPanel::ListChange);
    ListBox->OnChanging = TLVChangingEvent(this, &TSelectPanel::ListChanging);
    ListBox->OnColumnClick = TLVColumnClickEvent(this, &TSelectPanel::ListColumnClick);
    // AlphaSort in SortByColumn orders the rows through this compare handler.
    ListBox->OnCompare = TLVCompareEvent(this, &TSelectPanel::ListCompare);
}

// ---- TSelectPanel: properties -------------------------------------------------------------------

void TSelectPanel::SetBeginWords(TStrings* words) {
    AssignWords(*beginWords_, words);
    // The vertical range uses word 1 and the horizontal range uses word 0; LayOut sets both
    // captions again for the layout it picks.
    lblBegin->SetCaption(WordOf(*beginWords_, style_ == sp_UserChoice ? 1 : 0));
    LayOut();
}

void TSelectPanel::SetFinalWords(TStrings* words) {
    AssignWords(*finalWords_, words);
    lblFinal->SetCaption(WordOf(*finalWords_, style_ == sp_UserChoice ? 1 : 0));
    LayOut();
}

// Keeps the first two words of the list given (none for an empty list).
void TSelectPanel::AssignWords(TStrings& stored, TStrings* words) {
    // TScopedValue holds assigningWords_ true until the method returns, so the change events
    // raised by Clear and Add are ignored by WordsEdited. Given three words, two are kept; given
    // null, the list stays empty.
    const TScopedValue assigning(assigningWords_, true);
    stored.Clear();
    if (!words) return;
    for (int i = 0; i < std::min(words->Count(), 2); ++i) stored.Add(words->Get(i));
}

void TSelectPanel::WordsEdited(TObject* sender) {
    if (assigningWords_) return;
    const auto* words = dynamic_cast<const TStrings*>(sender);
    // Only a direct edit of a words list that leaves at least two words lays the panel out again.
    if (words && words->Count() >= 2) LayOut();
}

void TSelectPanel::HintsChanged(TObject*) {
    TControl* const parts[] = {chkChoice, edBegin, btnBegin, edFinal, btnFinal, ListBox, btnList, btnRemove, btnClear};
    // Extra hints are ignored; with fewer than nine hints, the later parts keep their current
    // hints.
    const int count = std::min<int>(childHints_->Count(), std::size(parts));
    for (int i = 0; i < count; ++i) parts[i]->SetHint(childHints_->Get(i));
}

TStrings* TSelectPanel::ColumnCaptions() const {
    // Rebuilt from the list's columns on every read; the returned list is the panel's own, so
    // edits to it don't reach the columns.
    columnCaptions_->Clear();
    for (int i = 0; i < Columns()->Count(); ++i) columnCaptions_->Add(Columns()->Items(i)->Caption());
    return columnCaptions_.get();
}

void TSelectPanel::SetColumnCaptions(TStrings* captions) {
    // All columns go first; a null list leaves the list with none.
    Columns()->Clear();
    if (!captions) return;
    for (int i = 0; i < captions->Count(); ++i) {
        TListColumn* column = Columns()->Add();
        column->SetCaption(captions->Get(i));
        column->SetWidth(ColumnTextWidth);
    }
}

void TSelectPanel::SetCanOpenWin(bool value) {
    if (value == canOpenWin_) return;
    canOpenWin_ = value;
    // The three lookup buttons are shown or hidden together, and both range layouts size the edits
    // without room for them when hidden.
    for (TControl* button : {btnList, btnBegin, btnFinal}) button->SetVisible(value);
    LayOut();
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate value) {
    // Turning duplicate checking on also turns sorting on; setting cd_None later leaves sorting as
    // it is.
    if (value != cd_None) SetSortListBox(true);
    ListBox->SetCheckDuplicate(value);
    // Duplicates are removed now only while the list page is in use; otherwise the next AddRow
    // removes them.
    if (!RangeInUse()) ListBox->RemoveDuplicates();
}

void TSelectPanel::SetEditMask(const std::string& mask) {
    editMask_ = mask;
    const std::string remembered = edBegin->Text();
    // Clearing edBegin before the mask is applied lets emptyMaskText_ capture what the mask shows
    // with nothing typed; Excluded and DateTextToDays treat that text as blank. The typed text is
    // then put back.
    edBegin->SetChangeSuppressed(true);
    edBegin->SetText("");
    edBegin->SetEditMask(mask);
    edFinal->SetEditMask(mask);
    emptyMaskText_ = edBegin->Text();
    edBegin->SetText(remembered);
    edBegin->SetChangeSuppressed(false);
}

void TSelectPanel::SetGlyphIndex(int index) {
    if (index == glyphIndex_) return;
    // glyphIndex_ applies only to the lookup buttons.
    for (TF2Button* button : {btnBegin, btnFinal, btnList}) button->SetGlyphIndex(index);
    glyphIndex_ = index;
}

void TSelectPanel::SetHintWord(const std::string& word) {
    chkChoice->SetCaption(word);
    // The box is sized to the new caption before hintWord_ records it.
    SizeChoiceBox();
    hintWord_ = word;
}

void TSelectPanel::SetSortListBox(bool sorted) {
    sortListBox_ = sorted;
    // stText keeps the rows in text order as they are added; stNone leaves them in the order
    // added.
    ListBox->SetSortType(sorted ? stText : stNone);
}

void TSelectPanel::SetUserChoice(bool value) {
    // Ignored outside the user-choice style, so userChoice_ then stays unchanged.
    if (style_ != sp_UserChoice) return;
    // Setting the tick raises no click; the panel reacts as to one.
    chkChoice->SetChecked(value);
    // ChoiceClick copies the tick into userChoice_, lays out, sets the pages' visibility and
    // raises OnTypeClick.
    ChoiceClick(chkChoice);
}

void TSelectPanel::SetUseVertical(bool value) {
    // Only the range style knows a vertical form; switching it swaps in the remembered size, so
    // the vertical and horizontal forms each keep their own size.
    if (style_ != sp_Range || value == useVertical_) return;
    useVertical_ = value;
    ExchangeSize();
    LayOut();
}

void TSelectPanel::SetStyle(TSelectStyle style) {
    TSelectStyle newStyle = style;
    bool accept = true;
    // The handler may change newStyle or clear accept to refuse the change.
    OnStyleChanging(this, style_, newStyle, accept);
    if (!accept) return;
    ApplyVisibility(newStyle);
    // The size is swapped only when entering or leaving the horizontal range: discrete to range
    // swaps, discrete to user choice does not.
    if (newStyle != style_ && (newStyle == sp_Range || style_ == sp_Range) && !useVertical_) ExchangeSize();
    const TSelectStyle oldStyle = style_;
    {
        // LayOut runs with the new style, and TScopedValue then restores the old one, so
        // OnStyleChange still sees the old style_; the new one is stored last.
        const TScopedValue layingOut(style_, newStyle);
        LayOut();
    }
    OnStyleChange(this, oldStyle, newStyle);
    style_ = newStyle;
}

bool TSelectPanel::RangeInUse() const {
    // True when the range page is the one in use: the range style, or the user-choice style with
    // the box ticked.
    return style_ == sp_Range || (style_ == sp_UserChoice && chkChoice->Checked());
}

void TSelectPanel::SetFocus() {
    TGroupBox::SetFocus();
    // After the box is focused, focus moves on to the list whenever the list page is in use and
    // the list can take it.
    if (!RangeInUse() && ListBox->CanFocus()) ListBox->SetFocus();
}

void TSelectPanel::EnabledChanged() {
    TGroupBox::EnabledChanged();
    for (int i = 0; i < ComponentCount(); ++i) {
        // Every control part follows the panel's Enabled state.
        if (auto* part = dynamic_cast<TControl*>(Components(i))) part->SetEnabled(Enabled());
    }
}

// ---- TSelectPanel: layout ------------------------------------------------------------------------

void TSelectPanel::Resize() {
    TGroupBox::Resize();
    LayOut();
}

void TSelectPanel::FontChanged() {
    TGroupBox::FontChanged();
    LayOut();
}

int TSelectPanel::CaptionHeight() const {
    // The pages start below this height, so the box's caption stays uncovered.
    return TextExtent(*Font(), Caption()).cy;
}

// The word at the index; a shorter list gives its last word, an empty one nothing.
std::string TSelectPanel::WordOf(const TStrings& words, int index) const {
    if (words.Count() == 0) return "";
    // A shorter list gives its last word: {"a"} at index 1 gives "a".
    return words.Get(std::min(index, words.Count() - 1));
}

void TSelectPanel::LayOut() {
    if (!partsReady_) return;
    SizeChoiceBox();
    const int captionHeight = CaptionHeight();
    switch (style_) {
    case sp_Range: {
        chkChoice->SetVisible(false);
        const int top = captionHeight + 3;
        // With Width 353, Height 45 and a caption 15 high, top is 18 and the page is 348 by
        // 45-18-1-2 = 24.
        PlacePages(pnRange, Bounds(2, top, Width() - 2 - PageBevelWidth - 2, Height() - top - PageBevelWidth - 2));
        if (useVertical_) LayOutVerticalRange();
        else LayOutHorizontalRange();
        break;
    }
    case sp_Discrete: {
        chkChoice->SetVisible(false);
        const int top = captionHeight + 3;
        PlacePages(pnList, Bounds(2, top, Width() - 2 - PageBevelWidth - 2, Height() - top - PageBevelWidth - 2));
        LayOutList();
        break;
    }
    case sp_UserChoice: {
        chkChoice->SetVisible(true);
        chkChoice->SetBounds(16, captionHeight + 1, chkChoice->Width(), chkChoice->Height());
        const int top = chkChoice->Top() + TextExtent(*chkChoice->Font(), chkChoice->Caption()).cy + 2;
        // The page sits below the check box, and the tick chooses which page goes in front. Both
        // layouts run, so each page is arranged whichever one shows; the range is always vertical
        // in this style.
        PlacePages(userChoice_ ? pnRange : pnList, Bounds(2, top, Width() - 2 - 2, Height() - top - 2));
        LayOutVerticalRange();
        LayOutList();
        break;
    }
    }
}

void TSelectPanel::SizeChoiceBox() {
    const TSize text = TextExtent(*chkChoice->Font(), chkChoice->Caption());
    // Keeps the position; the box is the caption's width plus 24 and its height plus 2.
    chkChoice->SetBounds(chkChoice->Left(), chkChoice->Top(), text.cx + 24, text.cy + 2);
}

// Both pages take the rectangle; the front one is the page of the entry shown.
void TSelectPanel::PlacePages(TPanel* front, const TRect& rect) {
    // The front page is placed last; ApplyVisibility, not this order, decides which page shows.
    TPanel* back = front == pnRange ? pnList : pnRange;
    back->SetBoundsRect(rect);
    front->SetBoundsRect(rect);
}

void TSelectPanel::LayOutHorizontalRange() {
    const int width = pnRange->Width();
    const int height = pnRange->Height();
    lblBegin->SetCaption(WordOf(*beginWords_, 0));
    const int top = (height - edBegin->Height()) / 2;
    lblBegin->SetBounds(2, top, lblBegin->Width(), lblBegin->Height());
    const int labelRight = lblBegin->Left() + lblBegin->Width();
    int editWidth;
    // The edits share the width left after the begin label, both buttons, the final label and 8
    // pixels of gaps: with page width 348, label right 14, buttons 23 and final label 12, each
    // edit is (348-14-23-12-23-8)/2-1 = 133.
    if (canOpenWin_)
        editWidth =
            (width - labelRight - btnBegin->Width() - lblFinal->Width() - btnFinal->Width() - 8) / 2 - 1;
    else
        editWidth = (width - labelRight - lblFinal->Width() - 4) / 2 - 1;
    edBegin->SetBounds(labelRight + 1, top, editWidth, edBegin->Height());
    const int beginRight = edBegin->Left() + edBegin->Width();
    btnBegin->SetBounds(beginRight + 2, top, btnBegin->Width(), btnBegin->Height());
    lblFinal->SetCaption(WordOf(*finalWords_, 0));
    // With the buttons hidden, the final label follows the begin edit at a 4-pixel gap instead of
    // following the button.
    const int finalLeft = canOpenWin_ ? btnBegin->Left() + btnBegin->Width() + 2 : beginRight + 4;
    lblFinal->SetBounds(finalLeft, top, lblFinal->Width(), lblFinal->Height());
    edFinal->SetBounds(lblFinal->Left() + lblFinal->Width() + 2, top, editWidth, edFinal->Height());
    btnFinal->SetBounds(edFinal->Left() + edFinal->Width() + 2, top, btnFinal->Width(), btnFinal->Height());
}

void TSelectPanel::LayOutVerticalRange() {
    const int width = pnRange->Width();
    // A third of the height left over by the two edits: a page 70 high with edits 24 high gives 7.
    const int gap = (pnRange->Height() - edBegin->Height() - edFinal->Height()) / 3;
    lblBegin->SetCaption(WordOf(*beginWords_, 1));
    lblBegin->SetBounds(2, gap, lblBegin->Width(), lblBegin->Height());
    const int labelRight = lblBegin->Left() + lblBegin->Width();
    const int editWidth = canOpenWin_ ? width - labelRight - btnBegin->Width() - 4 : width - labelRight - 2;
    edBegin->SetBounds(labelRight + 2, gap, editWidth, edBegin->Height());
    btnBegin->SetBounds(edBegin->Left() + edBegin->Width() + 1, gap, btnBegin->Width(), btnBegin->Height());
    lblFinal->SetCaption(WordOf(*finalWords_, 1));
    // In that example the final row starts at 7+7+24 = 38.
    const int finalTop = gap + lblBegin->Top() + edBegin->Height();
    lblFinal->SetBounds(lblBegin->Left(), finalTop, lblFinal->Width(), lblFinal->Height());
    edFinal->SetBounds(edBegin->Left(), finalTop, editWidth, edFinal->Height());
    btnFinal->SetBounds(btnBegin->Left(), finalTop, btnFinal->Width(), btnFinal->Height());
}

void TSelectPanel::LayOutList() {
    // The list fills the page's height and leaves a right-hand column one button wide plus 3
    // pixels; lookup, remove and clear are stacked in that column from the top.
    const int listWidth = pnList->Width() - ListBox->Left() - btnList->Width() - 3;
    ListBox->SetBounds(0, 0, listWidth, pnList->Height());
    const int buttonsLeft = ListBox->Width() + 2;
    btnList->SetBounds(buttonsLeft, ListBox->Top(), btnList->Width(), btnList->Height());
    btnRemove->SetBounds(buttonsLeft, btnList->Top() + btnList->Height(), btnRemove->Width(), btnRemove->Height());
    btnClear->SetBounds(buttonsLeft, btnRemove->Top() + btnRemove->Height(), btnClear->Width(), btnClear->Height());
}

void TSelectPanel::ApplyVisibility(TSelectStyle style) {
    chkChoice->SetVisible(style == sp_UserChoice);
    // Exactly one page is visible: the range page in the range style or when the user-choice box
    // is ticked, otherwise the list page.
    const bool range = style == sp_Range || (chkChoice->Visible() && chkChoice->Checked());
    pnRange->SetVisible(range);
    pnList->SetVisible(!range);
}

// Swaps the panel's size with the remembered other one.
void TSelectPanel::ExchangeSize() {
    const int width = Width();
    const int height = Height();
    // Swapping twice restores the starting size.
    SetBounds(Left(), Top(), otherWidth_, otherHeight_);
    otherWidth_ = width;
    otherHeight_ = height;
}

// ---- TSelectPanel: leaving the panel ---------------------------------------------------------------

void TSelectPanel::DoExit() {
    // The texts are ordered before the inherited exit handling runs.
    OrderRange();
    TGroupBox::DoExit();
}

void TSelectPanel::OrderRange() {
    // Unless edBegin's mask begins with "!", both edits are trimmed.
    if (!rtl::StartsText("!", edBegin->EditMask())) {
        edBegin->SetText(rtl::Trim(edBegin->Text()));
        edFinal->SetText(rtl::Trim(edFinal->Text()));
    }
    const std::string begin = edBegin->Text();
    const std::string end = edFinal->Text();
    // A range with an empty end is never reordered.
    if (begin.empty() || end.empty()) return;
    if (!BeginAfterEnd(begin, end)) return;
    // The texts as they stand now (float texts have been rewritten).
    const std::string first = edBegin->Text();
    edBegin->SetText(edFinal->Text());
    edFinal->SetText(first);
}

// An empty-mask text, or the discard text when honoured, suspends the ordering.
bool TSelectPanel::Excluded(const std::string& begin, const std::string& end) const {
    // An untouched masked edit reads as emptyMaskText_; either text matching it, exactly or once
    // trimmed, suspends the ordering.
    const std::string blank = rtl::Trim(emptyMaskText_);
    for (const std::string& text : {begin, end}) {
        const std::string trimmed = rtl::Trim(text);
        if (text == emptyMaskText_ || trimmed == blank) return true;
        if (useDiscard_ && trimmed == discard_) return true;
    }
    return false;
}

bool TSelectPanel::BeginAfterEnd(const std::string& begin, const std::string& end) {
    switch (valueType_) {
    case vt_String:
    // Plain byte order: "10:5" sorts before "9:00", since '1' precedes '9', so that pair is not
    // swapped.
    case vt_Time: return !Excluded(begin, end) && begin.compare(end) > 0;
    // Unreadable texts count as 0, and empty-mask or discard texts are not excluded here.
    case vt_Number: return IntegerOrZero(begin) > IntegerOrZero(end);
    case vt_Date:
        // Dates are reordered only when autoChangeDateSite_ is set.
        if (!autoChangeDateSite_ || Excluded(begin, end)) return false;
        if (dateType_ == dt_NoneCare) return begin.compare(end) > 0;
        return DateTextToDays(begin) > DateTextToDays(end);
    case vt_Float: {
        // Both edits are rewritten in normal form even when no swap follows; a text that still
        // fails to parse counts as 0.
        edBegin->SetText(NormalizeFloatText(begin));
        edFinal->SetText(NormalizeFloatText(end));
        double first = 0;
        double second = 0;
        rtl::TryStrToFloat(rtl::Trim(edBegin->Text()), first);
        rtl::TryStrToFloat(rtl::Trim(edFinal->Text()), second);
        return first > second;
    }
    // Texts under another mask are never reordered.
    case vt_OtherMask: break;
    }
    return false;
}

// Integer part, ".", fraction digits: the integer part is the text before the
// first "." read as an integer (0 when unreadable, its sign kept), the
// fraction the digits that follow the "." (0 when there are none), so the
// value reads back unchanged.
std::string TSelectPanel::NormalizeFloatText(const std::string& text) const {
    const std::string trimmed = rtl::Trim(text);
    const auto dot = trimmed.find('.');
    const std::string integerText = rtl::Trim(trimmed.substr(0, dot));
    const int integerPart = IntegerOrZero(integerText);
    // "-0.5" reads as integer 0, so the leading "-" alone keeps the sign.
    const bool negative = integerPart < 0 || (integerPart == 0 && rtl::StartsText("-", integerText));
    std::string fraction;
    if (dot != std::string::npos) {
        const std::string rest = rtl::TrimLeft(trimmed.substr(dot + 1));
        for (char c : rest) {
            if (c < '0' || c > '9') break;
            fraction += c;
        }
    }
    // Examples: " -0.50 " gives "-0.50", "12" gives "12.0", "3.x" gives "3.0", "abc" gives "0.0".
    if (fraction.empty()) fraction = "0";
    return (negative ? "-" : "") + std::to_string(std::abs(static_cast<long long>(integerPart))) + "." + fraction;
}

int TSelectPanel::DateTextToDays(std::string_view text) const {
    std::string date = rtl::Trim(text);
    // Blank and empty-mask texts give 0, which lies before every real date.
    if (date.empty() || date == rtl::Trim(emptyMaskText_)) return 0;
    const std::string& sign = dateSign_;
    const int signs = CountOccurrences(date, sign);
    // A date needs one or two separators; with no separator, an empty sign or more than two, the
    // result is 0.
    if (signs < 1 || signs > 2) return 0;
    // A date with one separator gets day 1 added. With "/": "2024/03" becomes "2024/03/01",
    // "03/2024" under dt_DDMMYYYY becomes "01/03/2024", and under dt_MMDDYYYY becomes "03" + "/01"
    // + "/2024".
    if (signs == 1) {
        switch (dateType_) {
        case dt_YYYYMMDD:
        case dt_YYMMDD:
        case dt_YYYMMDD: date += sign + "01"; break;
        case dt_MMDDYYYY: date = date.substr(0, 2) + sign + "01" + date.substr(std::min<std::size_t>(2, date.size()), 5); break;
        case dt_DDMMYYYY: date = "01" + sign + date; break;
        case dt_NoneCare: return 0;
        }
    }
    const auto first = date.find(sign);
    const auto second = date.find(sign, first + sign.size());
    if (second == std::string::npos) return 0;
    const int p1 = IntegerOrZero(date.substr(0, first));
    const int p2 = IntegerOrZero(date.substr(first + sign.size(), second - first - sign.size()));
    const int p3 = IntegerOrZero(date.substr(second + sign.size()));
    switch (dateType_) {
    case dt_YYYYMMDD: return DayNumber(p1, p2, p3);
    case dt_MMDDYYYY: return DayNumber(p3, p1, p2);
    case dt_DDMMYYYY: return DayNumber(p3, p2, p1);
    case dt_YYMMDD:
    // Both short-year types add 1911 to the first part: "112/05/01" becomes 2023, 5, 1.
    case dt_YYYMMDD: return DayNumber(p1 + 1911, p2, p3);
    case dt_NoneCare: break;
    }
    return 0;
}

// ---- TSelectPanel: the list's order ------------------------------------------------------------------

void TSelectPanel::SortByColumn(int column) {
    // Clicking the sorted column again flips the direction; a new column starts ascending.
    if (column == sortColumn_) {
        sortDescending_ = !sortDescending_;
    } else {
        sortColumn_ = column;
        sortDescending_ = false;
    }
    ListBox->AlphaSort();
}

void TSelectPanel::ListColumnClick(TObject*, TListColumn* column) {
    SortByColumn(column->Index());
}

void TSelectPanel::ListCompare(TObject*, TListItem* a, TListItem* b, int, int& result) {
    // Upper-cased text of the sort column decides first.
    result = CompareNoCase(CellText(*a, sortColumn_), CellText(*b, sortColumn_));
    // On a tie in a sub-item column, the captions decide.
    if (result == 0 && sortColumn_ > 0) result = CompareNoCase(a->Caption(), b->Caption());
    // On a further tie, column 1 decides, unless column 1 is the one being sorted. Sorting column
    // 0 thus falls back to column 1, and column 2 falls back to the caption, then column 1.
    if (result == 0 && sortColumn_ != 1) result = CompareNoCase(CellText(*a, 1), CellText(*b, 1));
    // Reduced to -1, 0 or 1 so the negation for descending order is exact.
    result = Sign(result);
    if (sortDescending_) result = -result;
}

// ---- TSelectPanel: the parts' actions ----------------------------------------------------------------

void TSelectPanel::ChoiceClick(TObject*) {
    // Ignored outside the user-choice style.
    if (style_ != sp_UserChoice) return;
    userChoice_ = chkChoice->Checked();
    LayOut();
    ApplyVisibility(style_);
    OnTypeClick(this);
}

TWinControl* TSelectPanel::LookupTarget(TObject* button) const {
    if (button == btnBegin) return edBegin;
    if (button == btnFinal) return edFinal;
    // Any other sender, btnList included, looks up into the list.
    return ListBox;
}

// Focuses the button's part, asks the form for its lookup, then tells the owner.
void TSelectPanel::LookupClick(TObject* sender) {
    TWinControl* target = LookupTarget(sender);
    if (target->CanFocus()) target->SetFocus();
    // The form gets WM_F2LOOKUP with the target in lParam; OnOpenWinClick is raised even without a
    // parent form.
    if (TCustomForm* form = GetParentForm(this)) form->Perform(WM_F2LOOKUP, 0, ControlToLParam(target));
    OnOpenWinClick(this, target);
}

void TSelectPanel::RemoveClick(TObject*) {
    bool accept = true;
    // The handler, given btnRemove as sender, may clear accept to keep every row.
    OnDeleteClick(btnRemove, accept);
    if (!accept) return;
    const TRowsUpdate update(*Items());
    // Walking from the last row down keeps the indices of rows not yet visited valid as rows are
    // deleted.
    for (int i = Items()->Count() - 1; i >= 0; --i) {
        if (Items()->Item(i)->Selected()) Items()->Delete(i);
    }
}

void TSelectPanel::ClearClick(TObject*) {
    // Unlike removal, clearing asks no handler first; OnClearClick is only told afterwards.
    ListBox->ClearRows();
    if (ListBox->CanFocus()) ListBox->SetFocus();
    OnClearClick(btnClear);
}

// ---- TSelectPanel: the parts' events passed on ---------------------------------------------------------

// The edits and the list speak for themselves; other parts speak as the panel.
TObject* TSelectPanel::EventSender(TObject* part) {
    // The edits and the list report as themselves; every other part reports as the panel.
    if (part == edBegin || part == edFinal || part == ListBox) return part;
    return this;
}

TPoint TSelectPanel::ToPanel(TObject* part, int x, int y) const {
    const auto* control = static_cast<TControl*>(part);
    // Goes through screen coordinates to turn part coordinates into panel coordinates. The static
    // cast needs a control sender, which holds for every part wired in WireParts.
    return ScreenToClient(control->ClientToScreen({x, y}));
}

void TSelectPanel::PartClick(TObject* sender) {
    OnClick(EventSender(sender));
}

void TSelectPanel::PartDblClick(TObject* sender) {
    OnDblClick(EventSender(sender));
}

void TSelectPanel::PartMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    TObject* target = EventSender(sender);
    // Coordinates are converted only when the event reports as the panel; the edits and the list
    // keep their own.
    const TPoint at = target == this ? ToPanel(sender, x, y) : TPoint{x, y};
    OnMouseDown(target, button, shift, at.X, at.Y);
}

void TSelectPanel::PartMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    TObject* target = EventSender(sender);
    const TPoint at = target == this ? ToPanel(sender, x, y) : TPoint{x, y};
    OnMouseUp(target, button, shift, at.X, at.Y);
}

void TSelectPanel::PartKeyDown(TObject* sender, WORD& key, TShiftState shift) {
    // Key events keep the part as sender, and the key passes by reference, so the panel's handler
    // can change it for the part.
    OnKeyDown(sender, key, shift);
}

void TSelectPanel::PartKeyUp(TObject* sender, WORD& key, TShiftState shift) {
    OnKeyUp(sender, key, shift);
}

void TSelectPanel::PartKeyPress(TObject* sender, char32_t& key) {
    OnKeyPress(sender, key);
}

void TSelectPanel::ListSelectItem(TObject* sender, TListItem* item, bool selected) {
    // The row's index is added to what the list reports.
    OnItemSelect(sender, item, item->Index(), selected);
}

void TSelectPanel::ListChange(TObject* sender, TListItem* item, TItemChange change) {
    OnItemChange(sender, item, change);
}

void TSelectPanel::ListChanging(TObject* sender, TListItem* item, TItemChange change, bool& allow) {
    // allow passes by reference, so the panel's handler can refuse the list's change.
    OnItemChanging(sender, item, change, allow);
}
