/*
 * Converts values and whole forms between GB and Big5 through a translator that exists only when
 * the UI convert mode read at construction is not 0. Values go through ConvertValue, which sends
 * single texts to ConvertText and arrays to ConvertArray, which calls back into ConvertValue for
 * nested arrays; UIToDB and UIToRes run the reversed mode and give the input back on a
 * std::exception. ConvertForm sets the screen fonts, then passes each component the form owns to
 * ConvertComponent, which applies fonts, published texts, string lists, owner-drawn styles, status
 * panels and kind-specific steps in that order. Combo box and tab set selections are saved before
 * their lists change and restored while still in range.
 */
#include "language/CodeConverter.h"

#include "controls/SelectPnl.h"
#include "framework/Edition.h"
#include "language/TranslatorU.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "support/LibRTTI.h"

#include <algorithm>

namespace {

// Only these two directions change text in ConvertText; every other value passes text through
// unchanged.
bool IsTextDirection(int direction) { return direction == 1 || direction == 2; }

// A converted text in the string kind of the value it replaces; other values become wide texts.
rtl::Variant TextLike(const rtl::Variant& original, std::string text) {
    // Example: in a one-dimensional array converted in direction 3, the integer 5 becomes the wide
    // text "5", because the text comes back unchanged but is still rewrapped here.
    return original.IsAnsiString() ? rtl::Variant::Ansi(std::move(text)) : rtl::Variant(std::move(text));
}

// The published property of that name when it has the type, else nullptr.
template <class T>
T* PropertyObject(vcl::TObject& object, std::string_view name) {
    // Both a failed lookup and an object of another type give nullptr, so callers need only one
    // test.
    return dynamic_cast<T*>(vx::GetObjectProperty(&object, name));
}

// Sets a combo box's style; a selection that the change loses is restored.
void SetStyleKeepingSelection(vcl::TCustomComboBox& comboBox, vcl::TComboBoxStyle style) {
    // The index is read before the style change and put back only if the change cleared it and it
    // still fits: index 3 of 5 items returns, but not if only 2 items remain.
    const int itemIndex = comboBox.ItemIndex();
    comboBox.SetStyle(style);
    if (itemIndex >= 0 && comboBox.ItemIndex() < 0 && itemIndex < comboBox.Items()->Count())
        comboBox.SetItemIndex(itemIndex);
}

// csSimple and styles that are already owner-drawn come back unchanged, which is what stops
// SwitchStyleToOwnerDraw early.
vcl::TComboBoxStyle OwnerDrawnStyle(vcl::TComboBoxStyle style) {
    if (style == vcl::csDropDown) return vcl::csOwnerDrawVariable;
    if (style == vcl::csDropDownList) return vcl::csOwnerDrawFixed;
    return style;
}

}  // namespace

// Registers DesignType as a published property, so it can be read and set by name like other
// streamed properties.
const vcl::TClassInfo& TCodeConverter::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TCodeConverter>(
        "TCodeConverter", &vcl::TComponent::StaticClass(), [](vcl::TPropertyTable<TCodeConverter>& p) {
            p.Property("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType);
        });
    return info;
}

// The code pages and modes are read once here and kept for the converter's lifetime. The
// translator exists only for a non-zero UI mode, so a DB mode without a UI mode converts nothing.
TCodeConverter::TCodeConverter(vcl::TComponent* owner) : TComponent(owner) {
    const edition::TClientIni ini;
    systemCodePage_ = ini.SystemCodePage;
    uiCodePage_ = ini.UICodePage;
    dbCodePage_ = ini.DBCodePage;
    uiConvertMode_ = ini.UIConvertMode;
    dbConvertMode_ = ini.DBConvertMode;
    if (uiConvertMode_ != 0) translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

// ---- Values ------------------------------------------------------------------------------

rtl::Variant TCodeConverter::ConvertValue(int direction, const rtl::Variant& value) const {
    // The translator test comes before the array test, so without a translator arrays stay as they
    // are.
    if (direction == 0 || !translator_ || value.IsEmptyOrNull()) return value;
    // Arrays are handled before the direction test, so any direction still turns the elements of a
    // one-dimensional array into texts.
    if (value.IsArray()) return ConvertArray(direction, value);
    if (!IsTextDirection(direction)) return value;
    return TextLike(value, ConvertText(direction, value.AsString()));
}

// Works on a copy. Arrays of three or more dimensions come back as that unchanged copy.
rtl::Variant TCodeConverter::ConvertArray(int direction, const rtl::Variant& array) const {
    rtl::Variant result = array;
    const int dimensions = array.DimCount();
    if (dimensions == 1) {
        for (rtl::Variant& element : result.Elements()) {
            if (element.IsArray()) element = ConvertValue(direction, element);
            else if (!element.IsNull()) element = TextLike(element, ConvertText(direction, rtl::VarToStr(element)));
        }
    } else if (dimensions == 2) {
        // Unlike the one-dimensional case, each element passes through ConvertValue, so nulls,
        // empties and non-text directions leave it as it was.
        for (rtl::Variant& element : result.Elements()) element = ConvertValue(direction, element);
    }
    return result;
}

std::string TCodeConverter::ConvertText(int direction, const std::string& text) const {
    if (text.empty() || !translator_) return text;
    if (direction == 1) return translator_->Big5ToGB(text);
    if (direction == 2) return translator_->GBToBig5(text);
    return text;
}

// Example: a DB mode of 2 (GB to Big5 for display) reverses to 1 (Big5 to GB) for storing. Modes 3
// and 4 reverse to 0, which converts nothing.
int TCodeConverter::Reversed(int direction) {
    if (direction == 1) return 2;
    if (direction == 2) return 1;
    return 0;
}

rtl::Variant TCodeConverter::UIToDB(const rtl::Variant& value) const {
    try {
        return ConvertValue(Reversed(dbConvertMode_), value);
    } catch (const std::exception&) {
        return value;
    }
}

rtl::Variant TCodeConverter::UIToRes(const rtl::Variant& value) const {
    try {
        return ConvertValue(Reversed(uiConvertMode_), value);
    } catch (const std::exception&) {
        return value;
    }
}

std::string TCodeConverter::Big5ToGB(const std::string& text) const {
    return ConvertText(1, text);
}

std::string TCodeConverter::GBToBig5(const std::string& text) const {
    return ConvertText(2, text);
}

// Mode 0 is included, so fonts are switched to the GB character set even when nothing is
// converted.
void TCodeConverter::ApplyModeFont(int mode, vcl::TFont& font) {
    switch (mode) {
    case 0:
    case 1:
    case 4:
        font.SetName("SimSun");
        font.SetCharset(vcl::GB2312_CHARSET);
        break;
    case 2:
    case 3:
        font.SetName("SimSun");
        font.SetCharset(vcl::CHINESEBIG5_CHARSET);
        break;
    default: break;
    }
}

// ---- Forms -------------------------------------------------------------------------------

void TCodeConverter::ConvertForm(vcl::TCustomForm& form) const {
    // Without a translator neither texts nor fonts are touched.
    if (!translator_) return;
    // The caption bar of a Big5 system shows traditional characters, whatever the UI language.
    if (systemCodePage_ == "950") form.SetCaption(GBToBig5(form.Caption()));
    ConvertTextProperty(form, "Hint");
    ConvertTextProperty(form, "ButtonHint");
    // The screen fonts are global, so every call changes them for all forms.
    ApplyModeFont(uiConvertMode_, *vcl::Screen->IconFont());
    ApplyModeFont(uiConvertMode_, *vcl::Screen->HintFont());
    ApplyModeFont(uiConvertMode_, *vcl::Screen->MenuFont());
    // Switching the hints off and on again makes the hint window take the new hint font.
    const bool showHint = vcl::Application->ShowHint();
    vcl::Application->SetShowHint(!showHint);
    vcl::Application->SetShowHint(showHint);
    // Only components the form owns are visited; ConvertComponent does not descend into the
    // components they own.
    for (int i = 0; i < form.ComponentCount(); ++i) ConvertComponent(*form.Components(i));
}

void TCodeConverter::ConvertComponent(vcl::TComponent& component) const {
    // Example: in mode 1 or 2, a csDropDown combo box becomes csOwnerDrawVariable in
    // SwitchStyleToOwnerDraw and then csOwnerDrawFixed in ConvertByKind.
    ApplyFontProperty(component, "Font");
    ApplyFontProperty(component, "TitleFont");
    ConvertTextProperty(component, "Caption");
    ConvertTextProperty(component, "Hint");
    ConvertTextProperty(component, "ButtonHint");
    ConvertStringsProperty(component, "Items");
    ConvertStringsProperty(component, "Lines");
    SwitchStyleToOwnerDraw(component);
    ConvertStatusPanels(component);
    ConvertByKind(component);
}

void TCodeConverter::ConvertTextProperty(vcl::TObject& object, std::string_view name) const {
    const vcl::TPropInfo* prop = vcl::GetPropInfo(&object, name);
    // Missing, non-string and read-only properties are skipped without an error.
    if (!prop || prop->Kind() != vcl::tkString || !prop->IsWritable()) return;
    const std::string text = prop->GetStr(object);
    if (!text.empty()) prop->SetStr(object, ToUI(text));
}

// Line by line, so that the objects of the lines stay with them; a sorted
// list is sorted again by the converted texts.
void TCodeConverter::ConvertLines(vcl::TStrings& lines) const {
    // Only a TStringList can be sorted, so only it has sorting switched off and on again.
    auto* list = dynamic_cast<vcl::TStringList*>(&lines);
    const bool sorted = list && list->Sorted();
    // The update bracket holds back change notifications until every line has been rewritten.
    lines.BeginUpdate();
    // Put replaces lines in place, which would not keep a sorted list in order. Sorting stays off
    // during the loop and is turned on again afterwards, so the list is sorted by the converted
    // texts.
    if (sorted) list->SetSorted(false);
    for (int i = 0; i < lines.Count(); ++i) lines.Put(i, ToUI(lines.Get(i)));
    if (sorted) list->SetSorted(true);
    lines.EndUpdate();
}

void TCodeConverter::ConvertStringsProperty(vcl::TComponent& component, std::string_view name) const {
    auto* lines = PropertyObject<vcl::TStrings>(component, name);
    if (!lines) return;
    auto* comboBox = dynamic_cast<vcl::TCustomComboBox*>(&component);
    // -1 for other components, which then skip the restore.
    const int itemIndex = comboBox ? comboBox->ItemIndex() : -1;
    ConvertLines(*lines);
    // An index of -1 also counts as in range here, so a combo box whose conversion selected an
    // item goes back to no selection.
    if (comboBox && comboBox->ItemIndex() != itemIndex && itemIndex < comboBox->Items()->Count())
        comboBox->SetItemIndex(itemIndex);
}

void TCodeConverter::ApplyFontProperty(vcl::TComponent& component, std::string_view name) const {
    if (auto* font = PropertyObject<vcl::TFont>(component, name)) ApplyModeFont(uiConvertMode_, *font);
}

// Owner-drawn lists draw their items with the control's font in the display code page.
void TCodeConverter::SwitchStyleToOwnerDraw(vcl::TComponent& component) const {
    // Applies to any component with a writable Style property; its type info decides which style
    // enumeration it is.
    const vcl::TPropInfo* style = vcl::GetPropInfo(&component, "Style");
    if (!style || !style->IsWritable()) return;
    const auto value = style->GetOrd(component);
    // The two kinds of style are told apart by comparing the addresses of their type info.
    if (&style->PropType() == &vcl::TTypeInfoOf<vcl::TComboBoxStyle>::Get()) {
        const auto ownerDrawn = OwnerDrawnStyle(static_cast<vcl::TComboBoxStyle>(value));
        if (ownerDrawn == value) return;
        if (auto* comboBox = dynamic_cast<vcl::TCustomComboBox*>(&component))
            SetStyleKeepingSelection(*comboBox, ownerDrawn);
        else style->SetOrd(component, ownerDrawn);
    } else if (&style->PropType() == &vcl::TTypeInfoOf<vcl::TListBoxStyle>::Get() && value == vcl::lbStandard) {
        style->SetOrd(component, vcl::lbOwnerDrawFixed);
    }
}

void TCodeConverter::ConvertStatusPanels(vcl::TComponent& component) const {
    auto* panels = PropertyObject<vcl::TStatusPanels>(component, "Panels");
    if (!panels) return;
    for (int i = 0; i < panels->Count(); ++i) panels->Items(i)->SetText(ToUI(panels->Items(i)->Text()));
}

// The conversions a kind of component needs beyond its published texts; menus
// are drawn by the program in every mode, the others convert only texts.
void TCodeConverter::ConvertByKind(vcl::TComponent& component) const {
    // The return means menus never reach the kind-specific conversions, although their published
    // texts were converted earlier.
    if (auto* menu = dynamic_cast<vcl::TMenu*>(&component)) {
        menu->SetOwnerDraw(true);
        return;
    }
    if (!IsTextDirection(uiConvertMode_)) return;
    // The first matching kind wins. The align grid is tested before the plain string grid, so a
    // component that is both gets the align grid's conversion.
    if (auto* listView = dynamic_cast<vcl::TCustomListView*>(&component)) ConvertListView(*listView);
    else if (auto* tabSet = dynamic_cast<vcl::TTabSet*>(&component)) ConvertTabSet(*tabSet);
    else if (auto* selectPanel = dynamic_cast<TSelectPanel*>(&component)) ConvertSelectPanel(*selectPanel);
    else if (auto* comboBox = dynamic_cast<vcl::TCustomComboBox*>(&component)) ConvertComboBox(*comboBox);
    else if (auto* treeView = dynamic_cast<vcl::TCustomTreeView*>(&component)) ConvertTreeView(*treeView);
    else if (auto* alignGrid = dynamic_cast<vcl::TStringAlignGrid*>(&component)) ConvertAlignGrid(*alignGrid);
    else if (auto* grid = dynamic_cast<vcl::TStringGrid*>(&component)) ConvertStringGrid(*grid);
}

// Column captions, item captions, and each sub-item that has a column (sub-item k shows in column k + 1).
void TCodeConverter::ConvertListView(vcl::TCustomListView& listView) const {
    vcl::TListColumns& columns = *listView.Columns();
    for (int i = 0; i < columns.Count(); ++i) columns.Items(i)->SetCaption(ToUI(columns.Items(i)->Caption()));
    vcl::TListItems& items = *listView.Items();
    for (int i = 0; i < items.Count(); ++i) {
        vcl::TListItem& item = *items.Item(i);
        item.SetCaption(ToUI(item.Caption()));
        vcl::TStrings& subItems = *item.SubItems();
        // Example: with 3 columns and 5 sub-items, shown is 2, so sub-items 0 and 1 are converted.
        // With no columns shown is -1, and none are.
        const int shown = std::min(subItems.Count(), columns.Count() - 1);
        for (int k = 0; k < shown; ++k) subItems.Put(k, ToUI(subItems.Get(k)));
    }
}

void TCodeConverter::ConvertTabSet(vcl::TTabSet& tabSet) const {
    const int tabIndex = tabSet.TabIndex();
    ConvertLines(*tabSet.Tabs());
    // An index of -1 or one that still fits is restored.
    if (tabIndex < tabSet.Tabs()->Count()) tabSet.SetTabIndex(tabIndex);
}

// The hints of the parts, the range captions, the choice caption and the list.
void TCodeConverter::ConvertSelectPanel(TSelectPanel& panel) const {
    ConvertLines(*panel.ChildHints());
    // These lists are converted on a copy that goes back through the setter. The copy is freed
    // when the statement ends, so the setter has it only during the call.
    panel.SetBeginWords(ConvertedCopy(*panel.BeginWords()).get());
    panel.SetFinalWords(ConvertedCopy(*panel.FinalWords()).get());
    panel.SetHintWord(ToUI(panel.HintWord()));
    ConvertListView(*panel.ListBox);
}

std::unique_ptr<vcl::TStringList> TCodeConverter::ConvertedCopy(const vcl::TStrings& lines) const {
    auto copy = std::make_unique<vcl::TStringList>();
    copy->Assign(&lines);
    ConvertLines(*copy);
    return copy;
}

void TCodeConverter::ConvertComboBox(vcl::TCustomComboBox& comboBox) const {
    // Every style except csSimple ends up fixed owner-drawn, including the variable style set
    // earlier by SwitchStyleToOwnerDraw.
    if (comboBox.Style() != vcl::csSimple) SetStyleKeepingSelection(comboBox, vcl::csOwnerDrawFixed);
    // A non-empty list with no selection gets its first item selected.
    if (comboBox.ItemIndex() < 0 && comboBox.Items()->Count() > 0) comboBox.SetItemIndex(0);
}

void TCodeConverter::ConvertTreeView(vcl::TCustomTreeView& treeView) const {
    // GetNext walks the whole tree in order, children included, so nested nodes are converted too.
    for (vcl::TTreeNode* node = treeView.Items()->GetFirstNode(); node; node = node->GetNext())
        node->SetText(ToUI(node->Text()));
}

// Every cell with its own record, then the records of the columns and of the rows.
void TCodeConverter::ConvertAlignGrid(vcl::TStringAlignGrid& grid) const {
    for (int col = 0; col < grid.ColCount(); ++col) {
        for (int row = 0; row < grid.RowCount(); ++row) {
            grid.SetCells(col, row, ToUI(grid.Cells(col, row)));
            // Cell texts are converted for every cell, but hints and records only where
            // FindCellProperties reports a record of the cell's own.
            if (!grid.FindCellProperties(col, row)) continue;
            vcl::TCellProperties& record = grid.CellProperties(col, row);
            record.SetHint(ToUI(record.Hint()));
            ConvertCellRecord(record);
        }
    }
    // Column and row records carry no hint here, only their font and string list.
    for (int col = 0; col < grid.ColCount(); ++col)
        if (grid.FindColProperties(col)) ConvertCellRecord(grid.ColProperties(col));
    for (int row = 0; row < grid.RowCount(); ++row)
        if (grid.FindRowProperties(row)) ConvertCellRecord(grid.RowProperties(row));
}

// A record's own font and string list.
void TCodeConverter::ConvertCellRecord(vcl::TCellProperties& record) const {
    if (record.HasFont()) ApplyModeFont(uiConvertMode_, *record.Font());
    if (record.HasStrings()) ConvertLines(*record.Strings());
}

void TCodeConverter::ConvertStringGrid(vcl::TStringGrid& grid) const {
    // Every cell is converted, including fixed rows and columns.
    for (int col = 0; col < grid.ColCount(); ++col)
        for (int row = 0; row < grid.RowCount(); ++row) grid.SetCells(col, row, ToUI(grid.Cells(col, row)));
}

vcl::TModalResult TCodeConverter::ShowConvertedDialog(const std::string& text, vcl::TMsgDlgType type,
                                                      vcl::TMsgDlgButtons buttons) const {
    // An empty text creates no dialog.
    if (text.empty()) return vcl::mrNone;
    // A GB workstation is one whose UI or system code page is 936; six spaces are then appended to
    // the text.
    const bool gbWorkstation = uiCodePage_ == "936" || systemCodePage_ == "936";
    // The owned pointer frees the dialog when the method returns.
    const vcl::TOwnedPtr<vcl::TMessageForm> dialog(
        vcl::CreateMessageDialog(gbWorkstation ? text + "      " : text, type, buttons));
    // When the owner is not a form, the dialog keeps its own caption and no window state changes.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) {
        if (form->WindowState() == vcl::wsMinimized) form->SetWindowState(vcl::wsNormal);
        dialog->SetCaption(form->Caption());
    }
    ApplyModeFont(uiConvertMode_, *dialog->Font());
    return dialog->ShowModal();
}
