/*
 * Builds, in code, a dialog that names a scheme and sets, for each date option of the owning
 * program form, rules that move the option's date from the scheduled run day. The rules live in
 * the owner's RelativeDateList as one ETX-separated entry per offered option. SetDateEnv fills
 * that list and the option combo in step, so a combo index is also an entry index. Choosing an
 * option loads its entry into the rule editors and writes it straight back, and later edits are
 * written back by StoreEntry. btnOkClick checks the scheme name before closing with OK, and
 * ShowGeneCondition shows the dialog modally and returns the name, DateFields() and Replace().
 */
#include "framework/GeneConditionCF.h"

#include "controls/SelectPnl.h"
#include "framework/BaseGene.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibRTTI.h"
#include "support/LibStrs.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

// Fields of an entry are read from index 1: field 1 is the kind ("0" for a range, "1" for a single
// date) and field 2 is the control name.
constexpr char kFieldSeparator[] = "\x03";
// An inactive rule: off, count 0, weeks, add days, day count 0.
constexpr char kFreshRule[] = "N\x03" "0\x03" "0\x03" "0\x03" "0";
// A byte limit, checked by btnOkClick in the database code page, while the edit's MaxLength counts
// characters: a name of ten two-byte characters (20 bytes) passes, but one of eleven (22 bytes) is
// refused.
constexpr std::size_t kSchemeNameBytes = 20;
constexpr auto kNameColor = static_cast<vcl::TColor>(0xAFFFFF);

std::string Field(const std::string& entry, int index) {
    return vx::GetDelimitedField(entry, kFieldSeparator, index);
}

// The separator goes only between fields, so a joined piece such as kFreshRule is spliced in flat:
// a range entry then has 13 fields (kind, name, five begin-rule fields, five end-rule fields, "D")
// and a single entry has 8.
std::string JoinFields(std::initializer_list<std::string> fields) {
    std::string joined;
    for (const std::string& field : fields) joined += (joined.empty() ? "" : kFieldSeparator) + field;
    return joined;
}

// The trimmed, non-empty names of a comma list.
std::vector<std::string> ListNames(const std::string& list) {
    // Example: "A, ,B " gives A and B; blank names between commas are dropped.
    std::vector<std::string> names;
    std::string rest = list;
    while (!rest.empty()) {
        std::string name = rtl::Trim(vx::CutFirstField(rest, ","));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}


// A drop-down list accepts only the listed items, so a rule list's ItemIndex is always one of them
// once it is set.
vcl::TComboBox* PlaceList(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top,
                          int width, std::initializer_list<const char*> items) {
    auto* combo = PlaceControl<vcl::TComboBox>(owner, parent, name, left, top, width, 21);
    combo->SetStyle(vcl::csDropDownList);
    for (const char* item : items) combo->Items()->Add(item);
    return combo;
}

// The range is -limit..limit, and maxLength leaves room for the sign: limit 99 with 3 characters
// fits "-99", and limit 999 with 4 fits "-999".
vcl::TSpinEdit* PlaceSpin(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top,
                          int limit, int maxLength) {
    auto* spin = PlaceControl<vcl::TSpinEdit>(owner, parent, name, left, top, 45, 21);
    spin->SetMinValue(-limit);
    spin->SetMaxValue(limit);
    spin->SetValue(0);
    spin->SetMaxLength(maxLength);
    return spin;
}

}  // namespace

// ---- The form resource ---------------------------------------------------------------------------

const vcl::TClassInfo& TfrmGeneCondition::StaticClass() {
    // Made once, on the first call, with TVXForm's class info as its parent.
    static const vcl::TClassInfo info("TfrmGeneCondition", &TVXForm::StaticClass());
    return info;
}

// The controls are built before SetDateEnv, which fills them and selects the first option, and
// ConvertForm runs only after every control exists.
TfrmGeneCondition::TfrmGeneCondition(TfrmBaseGene* owner, const std::string& dateFields, int leaveOut)
    : TVXForm(owner), form_(*owner), dateFields_(dateFields), leaveOut_(leaveOut) {
    SetName("frmGeneCondition");
    SetCaption(owner->Caption());
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons({vcl::biSystemMenu});
    SetBounds(Left(), Top(), 450, 270);
    BuildNameRow();
    BuildDateFields();
    BuildButtons();
    OnKeyPress = vcl::TKeyPressEvent(this, &TfrmGeneCondition::FormKeyPress);
    SetDateEnv();
    ConvertForm();
}

void TfrmGeneCondition::BuildNameRow() {
    edConName = PlaceControl<vcl::TEdit>(this, this, "edConName", 96, 12, 170, 21);
    edConName->SetMaxLength(static_cast<int>(kSchemeNameBytes));
    edConName->SetColor(kNameColor);
    lblCondition = PlaceControl<TDBLabel>(this, this, "lblCondition", 8, 16, 0, 0);
    lblCondition->SetAutoSize(true);
    lblCondition->SetCaption("         方案名");
    lblCondition->SetPos(psLeft);
    lblCondition->SetGap(4);
    lblCondition->SetFocusControl(edConName);
}

void TfrmGeneCondition::BuildDateFields() {
    gbDateFields = PlaceControl<vcl::TGroupBox>(this, this, "gbDateFields", 8, 44, 426, 140);
    gbDateFields->SetCaption("日期字段");
    lblPeriod13 = PlaceLabel(this, gbDateFields, "lblPeriod13", "      条件", 8, 22);
    cbodatecondition = PlaceList(this, gbDateFields, "cbodatecondition", 88, 18, 200, {});
    cbodatecondition->OnChange = vcl::TNotifyEvent(this, &TfrmGeneCondition::cbodateconditionChange);

    pnEdit = PlaceControl<vcl::TPanel>(this, gbDateFields, "pnEdit", 6, 48, 414, 30);
    pnEdit->SetCaption("");
    // pnEdit and pnSp sit at the same place in the group, and ShowRulePanel shows only one of
    // them: pnEdit for a single date, pnSp for a range.
    std::tie(edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2) =
        BuildRuleRow(pnEdit, 4, "edSetDate", "变动日期", "seSetDay1", "cboSetDay1", "cboSetDay2", "seSetDay2").Tie();
    seSetDay2->SetHint("时间: 时");
    lblPeriod15 = PlaceLabel(this, pnEdit, "lblPeriod15", "=预定运行日", 88, 8);
    lblPeriod16 = PlaceLabel(this, pnEdit, "lblPeriod16", "天", 398, 8);

    pnSp = PlaceControl<vcl::TPanel>(this, gbDateFields, "pnSp", 6, 48, 414, 62);
    pnSp->SetCaption("");
    pnSp->Hide();
    // The range panel holds two rule rows, 30 pixels apart, one for each end of the range.
    std::tie(spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2) =
        BuildRuleRow(pnSp, 4, "spDate_B", "起始日期", "seSetDay_B1", "cboSetDay_B1", "cboSetDay_B2", "seSetDay_B2").Tie();
    lblPeriodB = PlaceLabel(this, pnSp, "lblPeriodB", "        =预定运行日", 40, 8);
    lblPeriodB1 = PlaceLabel(this, pnSp, "lblPeriodB1", "天", 398, 8);
    std::tie(spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2) =
        BuildRuleRow(pnSp, 34, "spDate_E", "截止日期", "seSetDay_E1", "cboSetDay_E1", "cboSetDay_E2", "seSetDay_E2").Tie();
    lblPeriodE = PlaceLabel(this, pnSp, "lblPeriodE", "        =预定运行日", 40, 38);
    lblPeriodE1 = PlaceLabel(this, pnSp, "lblPeriodE1", "天", 398, 38);
}

// One rule: [switch] = scheduled run day [count] [week/month] [mode] [days] days;
// every editor but the switch starts disabled.
TfrmGeneCondition::TRuleEditors TfrmGeneCondition::BuildRuleRow(vcl::TPanel* panel, int top, const char* switchName,
                                                                 const char* caption, const char* countName,
                                                                 const char* unitName, const char* modeName,
                                                                 const char* daysName) {
    TRuleEditors rule{};
    rule.active = PlaceControl<TBitCheckBox>(this, panel, switchName, 4, top + 2, 80, 17);
    rule.active->SetCaption(caption);
    rule.active->OnClick = vcl::TNotifyEvent(this, &TfrmGeneCondition::RuleSwitchClick);
    rule.count = PlaceSpin(this, panel, countName, 170, top, 99, 3);
    rule.unit = PlaceList(this, panel, unitName, 218, top, 45, {"周", "月"});
    rule.mode = PlaceList(this, panel, modeName, 266, top, 80, {"加/减", "第一天", "最后一天"});
    rule.days = PlaceSpin(this, panel, daysName, 349, top, 999, 4);
    // Entering any of these editors marks the user as editing, and only from then on are their
    // changes stored.
    for (vcl::TWinControl* editor : std::initializer_list<vcl::TWinControl*>{rule.count, rule.unit, rule.mode, rule.days}) {
        editor->SetEnabled(false);
        editor->OnEnter = vcl::TNotifyEvent(this, &TfrmGeneCondition::RuleEditorEnter);
    }
    for (vcl::TControl* editor : std::initializer_list<vcl::TControl*>{rule.count, rule.unit, rule.days})
        editor->OnChange = vcl::TNotifyEvent(this, &TfrmGeneCondition::RuleEditorChange);
    // The mode list has its own handler because a mode change also decides whether the day count
    // is enabled.
    rule.mode->OnChange = vcl::TNotifyEvent(this, &TfrmGeneCondition::RuleModeChange);
    rule.count->OnExit = vcl::TNotifyEvent(this, &TfrmGeneCondition::RuleCountExit);
    rule.days->OnExit = vcl::TNotifyEvent(this, &TfrmGeneCondition::RuleCountExit);
    return rule;
}

void TfrmGeneCondition::BuildButtons() {
    btnOk = PlaceControl<vcl::TButton>(this, this, "btnOk", 268, 198, 75, 25);
    btnOk->SetCaption("确定");
    btnOk->OnClick = vcl::TNotifyEvent(this, &TfrmGeneCondition::btnOkClick);
    btnCancel = PlaceControl<vcl::TButton>(this, this, "btnCancel", 354, 198, 75, 25);
    btnCancel->SetCaption("取消");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
}

TfrmGeneCondition::TRuleEditors TfrmGeneCondition::SingleRule() const {
    return {edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2};
}

TfrmGeneCondition::TRuleEditors TfrmGeneCondition::BeginRule() const {
    return {spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2};
}

TfrmGeneCondition::TRuleEditors TfrmGeneCondition::EndRule() const {
    return {spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2};
}

// Matches the control by pointer against every part of the single, begin and end rows, and returns
// false for any other sender.
bool TfrmGeneCondition::RuleOf(const vcl::TObject* control, TRuleEditors& rule) const {
    for (const TRuleEditors& candidate : {SingleRule(), BeginRule(), EndRule()}) {
        const vcl::TObject* parts[] = {candidate.active, candidate.count, candidate.unit, candidate.mode,
                                       candidate.days};
        for (const vcl::TObject* part : parts) {
            if (part != control) continue;
            rule = candidate;
            return true;
        }
    }
    return false;
}

// ---- The offered date options ----------------------------------------------------------------------

void TfrmGeneCondition::SetDateEnv() {
    // Starts out not editing, so values set while loading an entry are not taken for user edits.
    editing_ = false;
    for (vcl::TComboBox* list : {cboSetDay1, cboSetDay2, cboSetDay_B1, cboSetDay_B2, cboSetDay_E1, cboSetDay_E2})
        list->SetItemIndex(0);
    // The list and the combo are cleared together and refilled in step by OfferField, so item i of
    // the combo stays entry i of the list.
    form_.RelativeDateList.Clear();
    cbodatecondition->Items()->Clear();
    const rtl::Variant optionCaptions = OwnerOptionCaptions();
    std::vector<std::string> names = ListNames(dateFields_);
    // Drops the last leaveOut_ names: with names A, B, C and leaveOut_ 1, only A and B are
    // offered. A negative value drops none, and a value above the count drops all.
    const std::size_t leftOut = std::min(names.size(), static_cast<std::size_t>(std::max(leaveOut_, 0)));
    names.resize(names.size() - leftOut);
    for (const std::string& name : names) OfferField(name, optionCaptions);
    // With no option offered, the whole group is disabled and nothing is selected.
    if (cbodatecondition->Items()->Count() == 0) {
        gbDateFields->SetEnabled(false);
        return;
    }
    cbodatecondition->SetItemIndex(0);
    cbodateconditionChange(cbodatecondition);
    gbDateFields->SetEnabled(true);
}

// The program form's option captions, [caption, control name] per option;
// none when it cannot give them.
rtl::Variant TfrmGeneCondition::OwnerOptionCaptions() const {
    if (form_.OptionCount <= 0) return {};
    // The array is bounded 1..OptionCount, but the count asked for leaves out ReservedOptionCount
    // options.
    rtl::Variant captions = rtl::Variant::CreateArray({{1, form_.OptionCount}});
    try {
        if (form_.GetOptionCaptions(captions, form_.OptionCount - form_.ReservedOptionCount)) return captions;
    } catch (const std::exception&) {
        // Captions fall back to the controls' own texts and names.
    }
    return {};
}

// A range panel is offered under its caption, an edit under the best caption
// it has; other controls are not date options.
void TfrmGeneCondition::OfferField(const std::string& name, const rtl::Variant& optionCaptions) {
    // A name that is missing, or that names neither a range panel nor an edit, adds nothing, so
    // the combo can end up with fewer items than names.
    const auto* control = dynamic_cast<const vcl::TControl*>(form_.FindComponent(name));
    if (!control) return;
    if (const auto* panel = dynamic_cast<const TSelectPanel*>(control)) {
        cbodatecondition->Items()->Add(panel->Caption());
        form_.RelativeDateList.Add(JoinFields({"0", name, kFreshRule, kFreshRule, "D"}));
    } else if (control->InheritsFrom("TCustomEdit")) {
        cbodatecondition->Items()->Add(EditCaption(*control, optionCaptions));
        form_.RelativeDateList.Add(JoinFields({"1", name, kFreshRule, "D"}));
    }
}

// The option caption paired with the edit, its own caption (a labelled
// edit), the caption of a label of the form naming it, else its name.
std::string TfrmGeneCondition::EditCaption(const vcl::TControl& edit, const rtl::Variant& optionCaptions) const {
    if (optionCaptions.IsArray()) {
        for (int i = optionCaptions.LowBound(); i <= optionCaptions.HighBound(); ++i) {
            const rtl::Variant& option = optionCaptions[i];
            // Each option's second element, the control name, is compared with the edit's name.
            if (option.IsArray() && option.Length() >= 2 && rtl::VarToStr(option[option.LowBound() + 1]) == edit.Name())
                return rtl::VarToStr(option[option.LowBound()]);
        }
    }
    if (vx::HasProperty(&edit, "Caption")) return vx::GetStringProperty(&edit, "Caption");
    // Searches every component of the program form for a TDBLabel whose FocusControl is this edit.
    for (int i = 0; i < form_.ComponentCount(); ++i) {
        const auto* label = dynamic_cast<const TDBLabel*>(form_.Components(i));
        if (label && label->FocusControl() == &edit) return label->Caption();
    }
    return edit.Name();
}

// ---- Rules -------------------------------------------------------------------------------------------

void TfrmGeneCondition::cbodateconditionChange(vcl::TObject*) {
    editing_ = false;
    const int index = cbodatecondition->ItemIndex();
    if (index < 0 || index >= form_.RelativeDateList.Count()) return;
    try {
        // StrToInt in LoadRule throws on a unit or mode field that is not a number. StoreEntry is
        // then skipped, so the stored entry is not rewritten from half-loaded editors.
        LoadEntry(form_.RelativeDateList[index]);
    } catch (const std::exception&) {
        // The editors keep what was loaded so far; the entry stays as it was.
        return;
    }
    // Rewrites the entry from the editors just loaded, so it matches what they show.
    StoreEntry();
}

void TfrmGeneCondition::LoadEntry(const std::string& entry) {
    // pnSp's visibility records whether the current entry is a range. ShowRulePanel and the branch
    // below both read it.
    pnSp->SetVisible(Field(entry, 1) == "0");
    ShowRulePanel();
    if (pnSp->Visible()) {
        LoadRule(BeginRule(), entry, 3);
        LoadRule(EndRule(), entry, 8);
    } else {
        LoadRule(SingleRule(), entry, 3);
    }
}

// The five fields from `first` on: switch, count, unit, mode, day count.
void TfrmGeneCondition::LoadRule(const TRuleEditors& rule, const std::string& entry, int first) {
    // Unit and mode are stored as item indexes of their lists: unit 0 is weeks and 1 is months;
    // mode 0 adds days, while 1 and 2 pick the first or last day.
    rule.active->SetChecked(Field(entry, first) == "Y");
    rule.count->SetText(Field(entry, first + 1));
    rule.unit->SetItemIndex(rtl::StrToInt(Field(entry, first + 2)));
    rule.mode->SetItemIndex(rtl::StrToInt(Field(entry, first + 3)));
    rule.days->SetText(Field(entry, first + 4));
    EnableRule(rule);
}

// A rule's editors work while its switch is on; the day count only for "add days".
void TfrmGeneCondition::EnableRule(const TRuleEditors& rule) {
    const bool on = rule.active->Checked();
    rule.count->SetEnabled(on);
    rule.unit->SetEnabled(on);
    rule.mode->SetEnabled(on);
    // Example: with the switch on and mode 1, the count, unit and mode editors are enabled but the
    // day count is not.
    rule.days->SetEnabled(on && rule.mode->ItemIndex() == 0);
}

void TfrmGeneCondition::StoreEntry() {
    const int index = cbodatecondition->ItemIndex();
    if (index < 0 || index >= form_.RelativeDateList.Count()) return;
    // Name and last field are copied from the old entry; only the rule fields come from the
    // editors.
    const std::string entry = form_.RelativeDateList[index];
    auto fields = [](const TRuleEditors& rule) {
        return JoinFields({rule.active->Checked() ? "Y" : "N", rule.count->Text(),
                           std::to_string(rule.unit->ItemIndex()), std::to_string(rule.mode->ItemIndex()),
                           rule.days->Text()});
    };
    // Range layout is kind, name, begin rule (fields 3 to 7), end rule (8 to 12), then field 13.
    // Single layout is kind, name, rule (3 to 7), then field 8.
    if (Field(entry, 1) == "0")
        form_.RelativeDateList.Put(index, JoinFields({"0", Field(entry, 2), fields(BeginRule()), fields(EndRule()),
                                                      Field(entry, 13)}));
    else
        form_.RelativeDateList.Put(index, JoinFields({"1", Field(entry, 2), fields(SingleRule()), Field(entry, 8)}));
    ShowRulePanel();
}

void TfrmGeneCondition::ShowRulePanel() {
    pnEdit->SetVisible(!pnSp->Visible());
}

void TfrmGeneCondition::RuleSwitchClick(vcl::TObject* sender) {
    TRuleEditors rule{};
    // Senders outside the three rule rows are ignored.
    if (!RuleOf(sender, rule)) return;
    EnableRule(rule);
    // A switch click is stored at once, whether or not editing_ is set.
    StoreEntry();
}

void TfrmGeneCondition::RuleModeChange(vcl::TObject* sender) {
    TRuleEditors rule{};
    if (!RuleOf(sender, rule)) return;
    EnableRule(rule);
    // Stored only once the user has entered an editor, so mode changes made while loading are not
    // written back.
    if (editing_) StoreEntry();
}

void TfrmGeneCondition::RuleEditorEnter(vcl::TObject*) {
    // Set on entering any rule editor, and cleared again by each option change.
    editing_ = true;
}

void TfrmGeneCondition::RuleEditorChange(vcl::TObject*) {
    if (editing_) StoreEntry();
}

// An empty or unreadable count would keep the rule from moving the date
// when the scheme is saved.
void TfrmGeneCondition::RuleCountExit(vcl::TObject* sender) {
    auto* count = dynamic_cast<vcl::TSpinEdit*>(sender);
    if (!count) return;
    int value = 0;
    // Example: "", "abc", "00" and " 0" all become "0". A nonzero count such as " 5" is left as
    // typed.
    if (!rtl::TryStrToInt(rtl::Trim(count->Text()), value) || value == 0) {
        if (count->Text() != "0") count->SetText("0");
    }
}

// ---- OK ------------------------------------------------------------------------------------------------

void TfrmGeneCondition::btnOkClick(vcl::TObject*) {
    const std::string name = rtl::Trim(edConName->Text());
    // Returning early leaves ModalResult unset, so the dialog stays open.
    if (name.empty()) return RefuseName("sEmptyProjName", "方案名不可空白!");
    // Counted in bytes after conversion to the database code page, with GBK used when DBCodePage
    // is not a number.
    if (rtl::ByteLength(rtl::VarToStr(VxConverter->UIToDB(name)),
                        rtl::StrToIntDef(VxConverter->DBCodePage(), rtl::CP_GBK)) > kSchemeNameBytes)
        return RefuseName("sProjNameError", "方案名长度不可大于20!");
    rtl::Variant row;
    // A GENES row found for this name, user and program means the scheme already exists, and OK
    // then needs the user to confirm replacing it.
    if (form_.CheckValue("GENES", "01", rtl::Variant::ArrayOf({name, form_.UserId, form_.ProgramId}), row)) {
        const std::string question = GetText("TfrmGeneCondition", "sReplaceProj", true,
                                             "此方案名已存在！是否将原来的方案替换为此方案?");
        if (ShowMessageBox(question, vcl::mtConfirmation, {vcl::mbOK, vcl::mbCancel}) != vcl::mrOk) {
            if (edConName->CanFocus()) edConName->SetFocus();
            return;
        }
        // ShowGeneCondition returns this flag as its third element.
        replace_ = true;
    }
    SetModalResult(vcl::mrOk);
}

void TfrmGeneCondition::RefuseName(const char* key, const char* fallback) {
    ShowMessageBox(GetText("TfrmGeneCondition", key, true, fallback), vcl::mtError, {vcl::mbOK});
    if (edConName->CanFocus()) edConName->SetFocus();
}

void TfrmGeneCondition::FormKeyPress(vcl::TObject*, char32_t& key) {
    if (key != U'\r' || !ActiveControl()) return;
    // Clearing the key swallows Enter, so it moves focus to the next control instead of reaching
    // the active one.
    key = 0;
    SelectNext(ActiveControl(), true, true);
}

// ---- The dialog ------------------------------------------------------------------------------------

rtl::Variant ShowGeneCondition(TfrmBaseGene& owner, const std::string& dateFields, int leaveOut) {
    const vcl::TOwnedPtr<TfrmGeneCondition> dialog(vcl::CreateForm<TfrmGeneCondition>(&owner, dateFields, leaveOut));
    // Cancel, Esc or closing the window gives three empty strings. Only OK gives the trimmed name,
    // DateFields() and Replace().
    if (dialog->ShowModal() != vcl::mrOk) return rtl::Variant::ArrayOf({"", "", ""});
    return rtl::Variant::ArrayOf({rtl::Trim(dialog->edConName->Text()), dialog->DateFields(), dialog->Replace()});
}
