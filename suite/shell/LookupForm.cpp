/*
 * Builds the lookup dialog in code and keeps its list in step with the filter text. FillList fills
 * the list view with the table rows that match the trimmed filter. It also records in shown_ which
 * table row each list item came from, and ChosenRows and ChooseFromScript both go through that
 * mapping. Typing in the filter refills the list and Down moves the focus into it. A double click
 * on a row, or OK, closes the form with mrOk.
 */
#include "suite/shell/LookupForm.h"

#include "platform/rtl/StrUtils.h"
#include "suite/shell/ShellTexts.h"

namespace shell {
namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// The 1-based row numbers of a choice such as "2" or "1,3".
std::vector<int> ParseRowNumbers(std::string_view choice) {
    std::vector<int> numbers;
    std::size_t start = 0;
    // Each pass takes the text up to the next comma or to the end. For "1,3" it reads "1", then
    // "3", and then start is 4, past the end, so the loop stops. An empty choice, or an empty part
    // as in "1,", fails the integer check and throws.
    while (start <= choice.size()) {
        const std::size_t comma = std::min(choice.find(',', start), choice.size());
        const std::string_view part = choice.substr(start, comma - start);
        int number = 0;
        if (!rtl::TryStrToInt(rtl::Trim(part), number))
            throw EScriptError("\"" + std::string(choice) + "\" is not a row number or a list of them");
        numbers.push_back(number);
        start = comma + 1;
    }
    return numbers;
}

}  // namespace

TfrmLookup::TfrmLookup(const TLookupTable& table, const std::string& filter, bool multiSelect, TLanguage language)
    : vcl::TForm(nullptr), table_(table) {
    SetName("frmLookup");
    SetCaption(table.Title);
    SetPosition(vcl::poScreenCenter);
    // The client size is set before CreateControls because the controls are placed from
    // ClientWidth and ClientHeight.
    SetClientWidth(480);
    SetClientHeight(320);
    CreateControls(language);
    // This comes after CreateControls because lvRows exists only from then on.
    lvRows->SetMultiSelect(multiSelect);
    AddColumns();
    edFilter->SetText(filter);
    // The handler is attached after the initial text is set, so setting that text cannot run
    // edFilterChange. The list is filled once, just below.
    edFilter->OnChange = vcl::TNotifyEvent(this, &TfrmLookup::edFilterChange);
    FillList();
    SetActiveControl(lvRows);
}

const vcl::TClassInfo& TfrmLookup::StaticClass() {
    static const vcl::TClassInfo info("TfrmLookup", &vcl::TForm::StaticClass());
    return info;
}

void TfrmLookup::CreateControls(TLanguage language) {
    lblFilter = new vcl::TLabel(this);
    lblFilter->SetName("lblFilter");
    lblFilter->SetParent(this);
    lblFilter->SetBounds(kMargin, 12, 48, 13);
    lblFilter->SetCaption(ShellText(TShellText::Find, language));

    edFilter = new vcl::TEdit(this);
    edFilter->SetName("edFilter");
    edFilter->SetParent(this);
    edFilter->SetBounds(60, kMargin, ClientWidth() - 60 - kMargin, 21);
    edFilter->SetTabOrder(0);
    edFilter->OnKeyDown = vcl::TKeyEvent(this, &TfrmLookup::edFilterKeyDown);

    lvRows = new vcl::TListView(this);
    lvRows->SetName("lvRows");
    lvRows->SetParent(this);
    // With the 480 by 320 client area, the list is 464 wide and 320 - 36 - 25 - 16 = 243 high,
    // which ends one margin above the buttons.
    lvRows->SetBounds(kMargin, 36, ClientWidth() - 2 * kMargin, ClientHeight() - 36 - kButtonHeight - 2 * kMargin);
    lvRows->SetViewStyle(vcl::vsReport);
    lvRows->SetReadOnly(true);
    lvRows->SetRowSelect(true);
    lvRows->SetHideSelection(false);
    lvRows->SetTabOrder(1);
    lvRows->OnDblClick = vcl::TNotifyEvent(this, &TfrmLookup::lvRowsDblClick);

    // buttonTop = 320 - 25 - 8 = 287. OK's left edge is 480 - 2 * 83 = 314 and Cancel's is 480 -
    // 83 = 397, so both buttons sit at the right with one margin between them.
    const int buttonTop = ClientHeight() - kButtonHeight - kMargin;
    btnOk = new vcl::TButton(this);
    btnOk->SetName("btnOk");
    btnOk->SetParent(this);
    btnOk->SetBounds(ClientWidth() - 2 * (kButtonWidth + kMargin), buttonTop, kButtonWidth, kButtonHeight);
    btnOk->SetCaption(ShellText(TShellText::Ok, language));
    // Default and Cancel let Enter and Escape press these buttons, and their modal results close
    // the form with mrOk or mrCancel.
    btnOk->SetDefault(true);
    btnOk->SetModalResult(vcl::mrOk);
    btnOk->SetTabOrder(2);

    btnCancel = new vcl::TButton(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(this);
    btnCancel->SetBounds(ClientWidth() - kButtonWidth - kMargin, buttonTop, kButtonWidth, kButtonHeight);
    btnCancel->SetCaption(ShellText(TShellText::Cancel, language));
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
    btnCancel->SetTabOrder(3);
}

void TfrmLookup::AddColumns() {
    for (const std::string& caption : table_.Captions) {
        vcl::TListColumn* column = lvRows->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(vcl::ColumnTextWidth);
    }
}

// Shows the rows that match the filter and selects the first of them.
void TfrmLookup::FillList() {
    const std::string filter = rtl::Trim(edFilter->Text());
    vcl::TListItems& items = *lvRows->Items();
    items.BeginUpdate();
    items.Clear();
    // shown_ is cleared together with the items, so list item i always comes from table row
    // shown_[i].
    shown_.clear();
    for (std::size_t i = 0; i < table_.Rows.size(); ++i) {
        const std::vector<rtl::Variant>& row = table_.Rows[i];
        if (!RowMatches(row, filter)) continue;
        vcl::TListItem* item = items.Add();
        // The row's first value becomes the item's caption and the remaining values become
        // subitems, in the order of the columns.
        if (!row.empty()) item->SetCaption(rtl::VarToStr(row[0]));
        for (std::size_t column = 1; column < row.size(); ++column) item->SubItems()->Add(rtl::VarToStr(row[column]));
        shown_.push_back(static_cast<int>(i));
    }
    items.EndUpdate();
    // When no row matches, nothing is selected, and OK then gives no chosen rows.
    if (!shown_.empty()) lvRows->SetItemIndex(0);
}

// A row matches when one of its values holds the filter, without regard to case.
bool TfrmLookup::RowMatches(const std::vector<rtl::Variant>& row, const std::string& filter) const {
    // A filter that is empty after trimming shows every row. Otherwise "ab" matches a row holding
    // "Cab", because "AB" is found in "CAB".
    if (filter.empty()) return true;
    const std::string wanted = rtl::AnsiUpperCase(filter);
    for (const rtl::Variant& value : row)
        if (rtl::AnsiUpperCase(rtl::VarToStr(value)).find(wanted) != std::string::npos) return true;
    return false;
}

std::vector<std::vector<rtl::Variant>> TfrmLookup::ChosenRows() const {
    std::vector<std::vector<rtl::Variant>> rows;
    const vcl::TListItems& items = *lvRows->Items();
    // The list index maps through shown_ back to the table row, so each row comes back with all
    // its values even while the filter hides others.
    for (int i = 0; i < items.Count(); ++i)
        if (items[i]->Selected()) rows.push_back(table_.Rows[static_cast<std::size_t>(shown_[i])]);
    return rows;
}

void TfrmLookup::ChooseFromScript(std::string_view choice) {
    const std::vector<int> numbers = ParseRowNumbers(choice);
    // "2,2" counts as two numbers here and is refused in a single-select list.
    if (numbers.size() > 1 && !lvRows->MultiSelect())
        throw EScriptError("this lookup lets the user choose one row only");
    // Every number is checked before the selection is cleared, so a bad choice leaves the current
    // selection untouched. The numbers count the rows shown under the current filter, not the
    // table's rows.
    for (int number : numbers) {
        if (number < 1 || number > static_cast<int>(shown_.size()))
            throw EScriptError("there is no row " + std::to_string(number) + " in the lookup (it shows " +
                               std::to_string(shown_.size()) + ")");
    }
    lvRows->ClearSelection();
    for (int number : numbers) lvRows->Items()->Item(number - 1)->SetSelected(true);
}

void TfrmLookup::edFilterChange(vcl::TObject*) { FillList(); }

// Down in the filter moves on to the list.
void TfrmLookup::edFilterKeyDown(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
    if (key != vcl::VK_DOWN || !lvRows->CanFocus()) return;
    lvRows->SetFocus();
    // Setting key to 0 consumes the keystroke, so the edit does not act on Down as well.
    key = 0;
}

void TfrmLookup::lvRowsDblClick(vcl::TObject*) {
    // This acts only when a row is selected. Clicking OK then closes the form through OK's modal
    // result.
    if (lvRows->Selected()) btnOk->Click();
}

}  // namespace shell
