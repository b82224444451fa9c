// Condition schemes of the generic program form: the scheme list, saving,
// opening, renaming and deleting schemes on the application server.

#include "framework/BaseGene.h"

#include "controls/SelectPnl.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibRTTI.h"
#include "support/LibStrs.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kFieldSeparator = "\3";  // fields of a line and of a relative-date entry
constexpr std::string_view kCellSeparator = "\1";  // cells of a list row
constexpr std::string_view kRowEnd = "\4";         // ends every list row
constexpr std::string_view kLineBreak = "\r\n";     // between the lines of a value text
// The limit for a renamed scheme is counted in bytes of the database code page, not in characters.
constexpr std::size_t kSchemeNameBytes = 20;

// The pieces of a text between separators (one piece for a text without any).
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    // An empty text gives one empty piece, and a trailing separator gives a trailing empty piece:
    // "a;" gives "a" and "".
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + separator.size())
        pieces.emplace_back(text.substr(start, end - start));
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// The items of a control list, trimmed; empty items are left out.
std::vector<std::string> ControlItems(std::string_view controlList) {
    // SaveScheme writes one value line per item in this order, and ApplyScheme pairs items with
    // lines by the same index.
    std::vector<std::string> items;
    for (const std::string& piece : Split(controlList, ";")) {
        std::string item = rtl::Trim(piece);
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

// "Component.Property" split at the first "."; false unless both are there.
bool SplitItem(const std::string& item, std::string& component, std::string& property) {
    // "edA.Text" gives edA and Text. "edA." or ".Text" is refused. "a.b.c" keeps "b.c" as the
    // property.
    const std::size_t dot = item.find('.');
    if (dot == std::string::npos) return false;
    component = rtl::Trim(std::string_view(item).substr(0, dot));
    property = rtl::Trim(std::string_view(item).substr(dot + 1));
    return !component.empty() && !property.empty();
}

std::string Field(std::string_view text, int index) {
    return vx::GetDelimitedField(text, kFieldSeparator, index);
}

// True when the name is an item of the comma list.
bool ListsName(std::string_view list, const std::string& name) {
    for (const std::string& item : Split(list, ",")) {
        // Items are trimmed and compared without regard to case.
        if (rtl::SameText(rtl::Trim(item), name)) return true;
    }
    return false;
}

// The rows of a panel's list: cells joined by #1, each row followed by #4.
std::string PanelRows(const TSelectPanel& panel) {
    std::string rows;
    for (int i = 0; i < panel.ListBox->Items()->Count(); ++i) {
        const std::vector<std::string> cells = panel.ListBox->RowTexts(i);
        // For rows (a, b) and (c), the result is a#1b#4c#4.
        for (std::size_t k = 0; k < cells.size(); ++k) rows += (k ? std::string(kCellSeparator) : "") + cells[k];
        rows += kRowEnd;
    }
    return rows;
}

void FillPanelRows(TSelectPanel& panel, std::string_view rows) {
    // Existing rows are cleared first. Empty pieces, including the one after the last row end, are
    // skipped. A row AddRow refuses throws, and ApplyScheme's catch reports it.
    panel.ListBox->ClearRows();
    for (const std::string& row : Split(rows, kRowEnd)) {
        if (row.empty()) continue;
        if (!panel.ListBox->AddRow(Split(row, kCellSeparator)))
            throw rtl::Exception("parse spSaveValue error");
    }
}

// A relative-date rule applies unless it is off or moves by nothing.
bool RuleMoves(const std::string& active, const std::string& count, const std::string& mode, const std::string& days) {
    // With active "Y" and count, mode and days all "0", the rule is skipped. Any active value
    // other than "Y" also means no move.
    return active == "Y" && !(count == "0" && mode == "0" && days == "0");
}

int CodePageNumber(const std::string& codePage) {
    // A code page text that is not a number falls back to GBK.
    return rtl::StrToIntDef(codePage, rtl::CP_GBK);
}

using FormHandler = void (TfrmBaseGene::*)(vcl::TObject*);
// The list's four views, by the tag of ToolButton1.
constexpr FormHandler kViews[] = {&TfrmBaseGene::ViewIconExecute, &TfrmBaseGene::ViewSmallIconExecute,
                                  &TfrmBaseGene::ViewListExecute, &TfrmBaseGene::ViewReportExecute};

}  // namespace

// ---- Components ---------------------------------------------------------------------------------

void TfrmBaseGene::BuildSchemeComponents() {
    ClientDataSet1 = new midas::TClientDataSet(this);
    ClientDataSet1->SetName("ClientDataSet1");
    ClientDataSet1->SetProviderName("pvdConSave");
    ClientDataSet1->SetRemoteServer(MainMidas);
    // The index order (name, creator, program) matches the element order SchemeKey builds, so
    // FindKey can locate one scheme.
    ClientDataSet1->SetIndexFieldNames("NCONDITION;CREATOR;PROGRAMME");

    // Each item is owned by the form, appended to the given menu, and routed to the given form
    // method.
    auto menuItem = [this](vcl::TMenu* menu, const char* name, const char* caption, FormHandler handler) {
        auto* item = new vcl::TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->OnClick = vcl::TNotifyEvent(this, handler);
        menu->Items()->Add(item);
        return item;
    };
    N2 = menuItem(muOperation, "N2", "开启(&O)", &TfrmBaseGene::btnOpenClick);
    N3 = menuItem(muOperation, "N3", "删除(&D)", &TfrmBaseGene::btnDeleteClick);
    N7 = menuItem(mnList, "N7", "大型图标(&G)", &TfrmBaseGene::ViewIconExecute);
    N8 = menuItem(mnList, "N8", "小型图标(&M)", &TfrmBaseGene::ViewSmallIconExecute);
    N9 = menuItem(mnList, "N9", "清单(&L)", &TfrmBaseGene::ViewListExecute);
    N10 = menuItem(mnList, "N10", "详细信息(&D)", &TfrmBaseGene::ViewReportExecute);
    // Radio items, so checking one view in ShowListView unchecks the other three.
    for (vcl::TMenuItem* view : {N7, N8, N9, N10}) view->SetRadioItem(true);

    btnInsert->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::btnInsertClick);
    btnOpen->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::btnOpenClick);
    btnDelete->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::btnDeleteClick);
    ToolButton1->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::ToolButton1Click);
    // Double-clicking a scheme opens it the same way the Open button does.
    lstCondition->OnDblClick = vcl::TNotifyEvent(this, &TfrmBaseGene::btnOpenClick);
    lstCondition->OnEdited = vcl::TLVEditedEvent(this, &TfrmBaseGene::lstConditionEdited);
}

// The columns of the list, then the schemes; a list that cannot be read is
// logged and stays empty.
void TfrmBaseGene::PrepareSchemeList() {
    vcl::TListColumns& columns = *lstCondition->Columns();
    columns.Clear();
    vcl::TListColumn* name = columns.Add();
    name->SetCaption(GetText("TfrmBaseGene", "sProjectName", true, "方案名称"));
    name->SetAutoSize(true);
    name->SetAlignment(vcl::taRightJustify);
    vcl::TListColumn* created = columns.Add();
    created->SetCaption(GetText("TfrmBaseGene", "sCreateTime", true, "创建时间"));
    created->SetAutoSize(true);
    created->SetAlignment(vcl::taLeftJustify);
    // A failure to read the list is logged. The columns stay in place and the list stays empty.
    try {
        LoadSchemeList();
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
    }
}

// ---- The scheme list ------------------------------------------------------------------------------

bool TfrmBaseGene::LoadSchemeList() {
    // Without an application server object, nothing is loaded and false is returned.
    if (!AppServer.IsObject()) return false;
    const vcl::TScreenCursor hourglass(vcl::crHourGlass);
    vcl::TListItems& items = *lstCondition->Items();
    const vcl::TViewStyle style = lstCondition->ViewStyle();
    // Runs on every exit, including an exception from the server call or the data set. It puts
    // back the caller's view style and ends the update block begun below.
    struct Restore {
        vcl::TCustomListView& list;
        vcl::TViewStyle style;
        ~Restore() {
            list.SetViewStyle(style);
            list.Items()->EndUpdate();
        }
    };
    items.BeginUpdate();
    const Restore restore{*lstCondition, style};
    // The list is filled in vsList style, and the saved style is restored on exit.
    lstCondition->SetViewStyle(vcl::vsList);
    items.Clear();
    // The server call comes before Close and Open, so the reopened data set is read after it.
    AppServer.AsObject()->Call("LoadTable", {rtl::Variant::ArrayOf({UserId, ProgramId})});
    ClientDataSet1->Close();
    ClientDataSet1->Open();
    const std::string& dateFormat = rtl::GetFormatSettings().ShortDateFormat;
    for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
        vcl::TListItem* item = items.Add();
        item->SetCaption(rtl::VarToStr(ForDisplay(ClientDataSet1->FieldValues("NCONDITION"))));
        item->SetImageIndex(0);
        const rtl::TDateTime created = StoredToDate(ClientDataSet1->FieldByName("CREATE_DATE")->AsString());
        // A stored date that StoredToDate turns into 0 is shown as an empty cell instead of the
        // zero date.
        item->SubItems()->Add(created.value == 0 ? std::string() : rtl::FormatDateTime(dateFormat, created));
    }
    return true;
}

void TfrmBaseGene::ToolButton1Click(vcl::TObject* sender) {
    // The tag cycles 0, 1, 2, 3, 0. A click at tag 3 goes back to 0, the icon view, and kViews is
    // indexed by the new tag.
    ToolButton1->SetTag((ToolButton1->Tag() + 1) % 4);
    (this->*kViews[ToolButton1->Tag()])(sender);
}

void TfrmBaseGene::ViewIconExecute(vcl::TObject*) {
    ShowListView(vcl::vsIcon, N7);
}

void TfrmBaseGene::ViewSmallIconExecute(vcl::TObject*) {
    ShowListView(vcl::vsSmallIcon, N8);
}

void TfrmBaseGene::ViewListExecute(vcl::TObject*) {
    ShowListView(vcl::vsList, N9);
}

void TfrmBaseGene::ViewReportExecute(vcl::TObject*) {
    ShowListView(vcl::vsReport, N10);
}

void TfrmBaseGene::ShowListView(vcl::TViewStyle style, vcl::TMenuItem* item) {
    lstCondition->SetViewStyle(style);
    // Checking the radio item keeps the menu in step with the view chosen from either the menu or
    // the tool button.
    item->SetChecked(true);
}

// ---- Saving --------------------------------------------------------------------------------------

void TfrmBaseGene::btnInsertClick(vcl::TObject*) {
    // Leaving the active control runs its exit check.
    if (pnlCondition->CanFocus()) pnlCondition->SetFocus();
}

bool TfrmBaseGene::SaveScheme(const std::string& controlList, const std::string& schemeName, bool replace) {
    if (!AppServer.IsObject()) return false;
    try {
        std::string valueText;
        const std::vector<std::string> items = ControlItems(controlList);
        // Lines are joined by CR LF. An item that cannot be read still adds an empty line, which
        // keeps the pairing by index intact.
        for (std::size_t i = 0; i < items.size(); ++i) valueText += (i ? std::string(kLineBreak) : "") + SchemeLine(items[i]);
        const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
        // The scheme name and value text go through UIToDB, while the control list is sent as it
        // is. An empty answer means success; any other text is a refusal.
        const std::string refusal = rtl::VarToStr(AppServer.AsObject()->Call(
            "InsertConTable", {rtl::Variant::ArrayOf({VxConverter->UIToDB(schemeName), UserId, today, ProgramId,
                                                      controlList, VxConverter->UIToDB(valueText), replace})}));
        if (refusal.empty()) return true;
        ReportServerRefusal(refusal);
    } catch (const std::exception& error) {
        // Any exception is shown in an error box, and false is returned.
        MessageBox(error.what(), vcl::mtError, {vcl::mbOK});
    }
    return false;
}

// The value line of one item: the property as text, a date as its stored
// (or relative) date, a panel's style followed by its values.
std::string TfrmBaseGene::SchemeLine(const std::string& item) {
    std::string name;
    std::string property;
    // An item without both parts, or a name not on the form, gives an empty line.
    if (!SplitItem(item, name, property)) return {};
    vcl::TComponent* component = FindComponent(name);
    if (!component) return {};
    std::string line = PropertyLine(*component, property);
    auto* panel = dynamic_cast<TSelectPanel*>(component);
    // Only a panel's Style item gets the extra fields. Any other property of a panel is just its
    // property text.
    if (!panel || !rtl::SameText(property, "Style")) return line;
    const std::string separator(kFieldSeparator);
    // Layouts: a date range is style#3begin#3end with moved dates; a range is style#3begin#3final;
    // discrete is style#3rows; user choice is style#3choice, then rows or begin#3final.
    // ApplySchemeLine reads the same field positions.
    switch (panel->Style()) {
    case sp_Range:
        if (IsDateControl(*panel)) return line + separator + RelativeDateValue(*panel);
        return line + separator + panel->edBegin->Text() + separator + panel->edFinal->Text();
    case sp_Discrete:
        return line + separator + PanelRows(*panel);
    case sp_UserChoice:
        line += separator + vcl::GetPropText(*panel, "UserChoice");
        if (!panel->UserChoice()) return line + separator + PanelRows(*panel);
        return line + separator + panel->edBegin->Text() + separator + panel->edFinal->Text();
    }
    return line;
}

std::string TfrmBaseGene::PropertyLine(vcl::TComponent& component, const std::string& property) {
    const vcl::TPropInfo* prop = vcl::GetPropInfo(&component, property);
    if (!prop) {
        auto* combo = dynamic_cast<vcl::TCustomComboBox*>(&component);
        // Without published property info, only a combo box gives a value, its item index. Other
        // components give an empty line.
        return combo ? std::to_string(combo->ItemIndex()) : std::string();
    }
    switch (prop->Kind()) {
    case vcl::tkInteger:
    case vcl::tkSet:
        // Integers and sets are saved as their ordinal number, and enumerations and floats as
        // their text form.
        return std::to_string(prop->GetOrd(component));
    case vcl::tkEnumeration:
    case vcl::tkFloat:
        return vcl::GetPropText(component, *prop);
    case vcl::tkString:
        // Date controls store their converted, possibly moved date. Year-month controls store
        // their stored form, and other strings their text as it is.
        if (IsDateControl(component)) return RelativeDateValue(component);
        if (IsYearMonthControl(component)) {
            return DateFormat().DisplayYearMonthToStored(prop->GetStr(component));
        }
        return prop->GetStr(component);
    default:
        // Other property kinds give an empty line. When applied, such a kind ends the walk in
        // ApplySchemeLine.
        return {};
    }
}

// The stored date of a date control, moved by its relative-date rule when it
// has an active one; for a range panel begin #3 end, each by its own rule.
std::string TfrmBaseGene::RelativeDateValue(const vcl::TComponent& control) {
    const TDateFormat format = DateFormat();
    std::string entry;
    // Takes the first entry whose field 2 is the control's name. If there is none, entry stays
    // empty and no rule applies.
    for (int i = 0; i < RelativeDateList.Count() && entry.empty(); ++i) {
        if (Field(RelativeDateList[i], 2) == control.Name()) entry = RelativeDateList[i];
    }
    // The begin rule uses fields 3 to 7 and the end rule fields 8 to 12. In each, the first is the
    // on flag, and the second, fourth and fifth are tested by RuleMoves. RelativeDate gets the
    // second, third, fifth and fourth, in that order.
    auto moved = [&entry](const std::string& stored, int first) {
        const auto f = [&entry, first](int offset) { return Field(entry, first + offset); };
        // An empty stored date is returned unchanged and never moved.
        if (stored.empty() || !RuleMoves(f(0), f(1), f(3), f(4))) return stored;
        return RelativeDate(stored, f(1), f(2), f(4), f(3));
    };
    if (const auto* panel = dynamic_cast<const TSelectPanel*>(&control)) {
        const std::string begin = format.DisplayDateToStored(panel->edBegin->Text());
        const std::string end = format.DisplayDateToStored(panel->edFinal->Text());
        // A range panel gives begin#3end, each part moved by its own rule.
        return moved(begin, 3) + std::string(kFieldSeparator) + moved(end, 8);
    }
    return moved(format.DisplayDateToStored(vx::GetStringProperty(&control, "Text")), 3);
}

bool TfrmBaseGene::IsDateControl(const vcl::TComponent& control) const {
    // DateControls is a comma list of names, matched by trimmed, case-insensitive comparison.
    return ListsName(DateControls, control.Name());
}

bool TfrmBaseGene::IsYearMonthControl(const vcl::TComponent& control) const {
    return ListsName(YearMonthControls, control.Name());
}

// ---- Opening ---------------------------------------------------------------------------------------

bool TfrmBaseGene::ApplyScheme(const std::string& controlList, const std::string& valueText) {
    const std::vector<std::string> items = ControlItems(controlList);
    const std::vector<std::string> lines = Split(valueText, kLineBreak);
    try {
        for (std::size_t i = 0; i < items.size(); ++i) {
            // An item with no matching value line gets an empty line.
            const std::string line = i < lines.size() ? lines[i] : std::string();
            std::string name;
            std::string property;
            if (!SplitItem(items[i], name, property)) continue;
            vcl::TComponent* component = FindComponent(name);
            if (!component) continue;
            // The hooks run around each value. BeforeSchemeValue sees the component before its
            // value is written.
            BeforeSchemeValue(component, line);
            bool walkEnds = false;
            ApplySchemeLine(*component, property, line, walkEnds);
            // An item whose property kind ApplySchemeLine does not handle ends the walk. The
            // remaining items are left as they are, AfterSchemeValue is skipped for it, and true
            // is still returned.
            if (walkEnds) return true;
            AfterSchemeValue(component, line);
        }
        return true;
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        return false;
    }
}

void TfrmBaseGene::ApplySchemeLine(vcl::TComponent& component, const std::string& property, const std::string& line,
                                   bool& walkEnds) {
    const TDateFormat format = DateFormat();
    // A stored date that the company's style cannot show is reported and
    // leaves the edit as it is.
    auto showDate = [this](vcl::TControl& edit, const std::string& stored) {
        std::string shown;
        if (ShowStoredDate(stored, shown)) edit.SetText(shown);
    };
    if (auto* panel = dynamic_cast<TSelectPanel*>(&component)) {
        // Field 1 holds the style text that SchemeLine wrote, such as "sp_Range".
        const std::string style = Field(line, 1);
        if (style == "sp_Range" && IsDateControl(*panel)) {
            // The company's date mask is set before the dates are written into the edits.
            panel->SetEditMask(format.DateMask());
            showDate(*panel->edBegin, Field(line, 2));
            showDate(*panel->edFinal, Field(line, 3));
        } else if (style == "sp_Range") {
            panel->edBegin->SetText(Field(line, 2));
            panel->edFinal->SetText(Field(line, 3));
        } else if (style == "sp_Discrete") {
            FillPanelRows(*panel, Field(line, 2));
        } else if (style == "sp_UserChoice") {
            // The choice field is compared to "True" exactly, so any other text turns user choice
            // off and reads rows.
            panel->SetUserChoice(Field(line, 2) == "True");
            if (!panel->UserChoice()) {
                FillPanelRows(*panel, Field(line, 3));
            } else {
                panel->edBegin->SetText(Field(line, 3));
                panel->edFinal->SetText(Field(line, 4));
            }
        }
        return;
    }
    const vcl::TPropInfo* prop = vcl::GetPropInfo(&component, property);
    if (!prop) {
        // Mirrors PropertyLine: without property info, only a combo box's item index is set. A
        // line StrToInt cannot read ends the whole apply through ApplyScheme's catch.
        if (auto* combo = dynamic_cast<vcl::TCustomComboBox*>(&component)) combo->SetItemIndex(rtl::StrToInt(line));
        return;
    }
    switch (prop->Kind()) {
    case vcl::tkInteger:
    case vcl::tkSet:
        prop->SetOrd(component, rtl::StrToInt(line));
        return;
    case vcl::tkEnumeration:
    case vcl::tkFloat:
        vcl::SetPropText(component, *prop, line);
        return;
    case vcl::tkString:
        if (IsDateControl(component)) {
            // The date mask is set only on components that have an EditMask property. A date
            // ShowStoredDate cannot show leaves the text as it is.
            if (vx::HasProperty(&component, "EditMask")) vx::SetStringProperty(&component, "EditMask", format.DateMask());
            std::string shown;
            if (ShowStoredDate(line, shown)) prop->SetStr(component, shown);
        } else if (IsYearMonthControl(component)) {
            if (vx::HasProperty(&component, "EditMask"))
                vx::SetStringProperty(&component, "EditMask", format.YearMonthMask());
            std::string shown;
            if (ShowStoredYearMonth(line, shown)) prop->SetStr(component, shown);
        } else {
            prop->SetStr(component, line);
        }
        return;
    default:
        // The caller stops applying any further items once this is set.
        walkEnds = true;
    }
}

bool TfrmBaseGene::SchemeOpened() {
    // The base always returns true, and btnOpenClick ignores the result.
    return true;
}

// Empty hooks, called with each component and its value line before and after it is applied.
void TfrmBaseGene::BeforeSchemeValue(vcl::TComponent*, const std::string&) {}

void TfrmBaseGene::AfterSchemeValue(vcl::TComponent*, const std::string&) {}

// The key of a scheme of this user and program in ClientDataSet1.
rtl::Variant TfrmBaseGene::SchemeKey(const std::string& name) const {
    // Elements are in the same order as ClientDataSet1's index fields, so the key works both for
    // FindKey and for the server calls.
    return rtl::Variant::ArrayOf({VxConverter->UIToDB(name), UserId, ProgramId});
}

// Moves ClientDataSet1 to the scheme selected in the list; false when none is.
bool TfrmBaseGene::FindSelectedScheme() {
    const vcl::TListItem* item = lstCondition->Selected();
    // With no selection or a closed data set there is nothing to look up.
    if (!item || !ClientDataSet1->Active()) return false;
    const rtl::Variant key = SchemeKey(item->Caption());
    return ClientDataSet1->FindKey(key.Elements());
}

void TfrmBaseGene::btnOpenClick(vcl::TObject*) {
    if (!FindSelectedScheme()) return;
    bool applied = false;
    {
        // The braces end the hourglass before any message box is shown.
        const vcl::TScreenCursor hourglass(vcl::crHourGlass);
        applied = ApplyScheme(ClientDataSet1->FieldByName("SCONDITION")->AsString(),
                              rtl::VarToStr(ForDisplay(ClientDataSet1->FieldValues("VCONDITION"))));
    }
    // A failed apply shows R 200235, and SchemeOpened runs in either case.
    if (!applied) ShowMessageCode("R", "200235", {}, {});
    SchemeOpened();
}

// ---- Deleting and renaming ----------------------------------------------------------------------

void TfrmBaseGene::btnDeleteClick(vcl::TObject*) {
    const vcl::TListItem* item = lstCondition->Selected();
    if (!item || !AppServer.IsObject()) return;
    // The caption follows the question text directly.
    const std::string question = GetText("TfrmBaseGene", "sDeleteProj", true, "确实要删除此方案吗？") + item->Caption();
    if (ShowMessageBox(question, vcl::mtConfirmation, {vcl::mbYes, vcl::mbNo}) != vcl::mrYes) return;
    const std::string refusal =
        rtl::VarToStr(AppServer.AsObject()->Call("DeleteConTable", {SchemeKey(item->Caption())}));
    if (!refusal.empty()) {
        ReportServerRefusal(refusal);
        return;
    }
    LoadSchemeList();
}

// The server answers a refusal as a message code of the catalogue, shown in
// the user's language; a server that answers a text has it shown as it is.
void TfrmBaseGene::ReportServerRefusal(const std::string& answer) {
    // ForDisplay is applied before the text is tested as a message code.
    const std::string shown = rtl::VarToStr(ForDisplay(answer));
    if (IsMessageCode(shown)) ReportMessage(shown);
    else MessageBox(shown, vcl::mtError, {vcl::mbOK});
}

// The message key of the reason the name cannot replace the item's, or "".
std::string TfrmBaseGene::SchemeNameRefusal(const vcl::TListItem& item, const std::string& name) const {
    // Checked in order: blank, then byte length, then duplicate. The first that fails gives the
    // key.
    if (rtl::Trim(name).empty()) return "sProjNameEmpty";
    const std::string stored = rtl::VarToStr(VxConverter->UIToDB(name));
    // The length is counted after UIToDB conversion, in the database code page. Anything over 20
    // bytes is refused.
    if (rtl::ByteLength(stored, CodePageNumber(VxConverter->DBCodePage())) > kSchemeNameBytes) return "sProjNameError";
    const vcl::TListItems& items = *lstCondition->Items();
    for (int i = 0; i < items.Count(); ++i) {
        // Compared exactly and case-sensitively with the other captions. The item itself is
        // skipped, so keeping its own name passes.
        if (items[i] != &item && items[i]->Caption() == name) return "sProjNameExist";
    }
    return {};
}

void TfrmBaseGene::lstConditionEdited(vcl::TObject*, vcl::TListItem* item, std::string& text) {
    const std::string old = item->Caption();
    const std::string refusal = SchemeNameRefusal(*item, text);
    if (!refusal.empty()) {
        // The fallback text matches the refusal key, and the duplicate message covers the
        // remaining case.
        const std::string fallback = refusal == "sProjNameEmpty"   ? "方案名不可空白!"
                                     : refusal == "sProjNameError" ? "方案名长度不可大于20!"
                                                                   : "此方案名称已经存在！";
        ShowMessageBox(GetText("TfrmBaseGene", refusal, true, fallback), vcl::mtError, {vcl::mbOK});
        // text is passed by reference, so setting it back to old keeps the original caption.
        text = old;
        return;
    }
    // An unchanged name makes no server call.
    if (text == old) return;
    if (!AppServer.IsObject()) {
        text = old;
        return;
    }
    const std::string answer =
        rtl::VarToStr(AppServer.AsObject()->Call("ChangeConName", {SchemeKey(old), SchemeKey(text)}));
    if (!answer.empty()) {
        // A generic failure box comes first, then the server's own refusal.
        ShowMessageBox(GetText("TfrmBaseGene", "sFailedRename", true, "更改方案名失败!"), vcl::mtError, {vcl::mbOK});
        text = old;
        ReportServerRefusal(answer);
        return;
    }
    // The cached row is renamed locally, so FindSelectedScheme finds it by the new caption without
    // reloading the list.
    if (ClientDataSet1->Active() && ClientDataSet1->FindKey(SchemeKey(old).Elements())) {
        ClientDataSet1->Edit();
        ClientDataSet1->FieldByName("NCONDITION")->SetAsString(rtl::VarToStr(VxConverter->UIToDB(text)));
        ClientDataSet1->Post();
    }
}
