// The generic program form's option controls: required controls with their
// colours and the check before the run buttons act, and the request that
// packs every option for a run.

#include "framework/BaseGene.h"

#include "controls/SelectPnl.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Spin.h"
#include "support/LibRTTI.h"

#include <iterator>
#include <string_view>
#include <vector>

namespace {

// The run buttons whose clicks wait for the required check.
constexpr const char* kRunButtons[] = {"btnOk", "btnQuery", "btnDesign", "btnPeriod"};

// The parts of a panel a required item colours.
std::vector<vcl::TControl*> PanelParts(const TSelectPanel& panel, int part) {
    switch (part) {
    case 1: return {panel.edBegin};
    case 2: return {panel.edFinal};
    case 3: return {panel.ListBox};
    default: return {panel.edBegin, panel.edFinal, panel.ListBox};
    }
}

vcl::TControl* PanelPartNamed(const TSelectPanel& panel, std::string_view part) {
    if (part == "edBegin") return panel.edBegin;
    if (part == "edFinal") return panel.edFinal;
    if (part == "ListBox") return panel.ListBox;
    return nullptr;
}

// An edit holds nothing but what its mask shows when empty.
bool EditIsBlank(const vcl::TControl& control) {
    // A masked edit counts as blank when its trimmed text equals the mask applied to an empty
    // string, so literal mask characters alone still count as empty. Any other control is blank
    // only when its trimmed text is empty.
    const auto* masked = dynamic_cast<const vcl::TCustomMaskEdit*>(&control);
    const std::string blank = masked ? rtl::Trim(vcl::FormatMaskText(masked->EditMask(), "")) : std::string();
    return rtl::Trim(control.Text()) == blank;
}

// The option page (a page of pages) that holds the control, or nullptr.
vcl::TTabSheet* PageOf(vcl::TControl* control, const vcl::TPageControl* pages) {
    // Walks up the parent chain and returns the nearest tab sheet owned by this page control. A
    // sheet belonging to a nested page control is passed over.
    for (vcl::TWinControl* parent = control->Parent(); parent; parent = parent->Parent()) {
        auto* page = dynamic_cast<vcl::TTabSheet*>(parent);
        if (page && page->PageControl() == pages) return page;
    }
    return nullptr;
}

rtl::Variant NullArray(int high) {
    // Builds a one-based array with bounds 1..high and every slot set to Null, so
    // CompleteOptionArray can find any slot that no step filled. With high 3, the slots are 1, 2
    // and 3.
    rtl::Variant array = rtl::Variant::CreateArray({{1, high}});
    for (int i = 1; i <= high; ++i) array[i] = rtl::Variant::Null();
    return array;
}

}  // namespace

// ---- Colours -------------------------------------------------------------------------------------

void TfrmBaseGene::RecordControlColors() {
    // Starts from an empty map, so the snapshot holds only the colours the form has now.
    // RestoreRequiredMarks later sets these colours back.
    ControlColors.clear();
    RecordColors(this);
}

// Spin edits are not entered; a panel's parts are kept under its name.
void TfrmBaseGene::RecordColors(vcl::TWinControl* container) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        vcl::TControl* control = container->Controls(i);
        // Only named controls are kept, because RestoreRequiredMarks finds them again through
        // FindComponent by name.
        if (!control->Name().empty()) ControlColors[control->Name()] = control->Color();
        if (auto* panel = dynamic_cast<TSelectPanel*>(control)) {
            // Keys take the form "PanelName.part". RestoreRequiredMarks splits them at the first
            // dot. The panel's own colour is kept separately under its bare name on the line
            // above.
            ControlColors[panel->Name() + ".edBegin"] = panel->edBegin->Color();
            ControlColors[panel->Name() + ".edFinal"] = panel->edFinal->Color();
            ControlColors[panel->Name() + ".ListBox"] = panel->ListBox->Color();
            // The panel's children are not walked further, since its three parts are already
            // recorded.
            continue;
        }
        auto* inner = dynamic_cast<vcl::TWinControl*>(control);
        // Other windowed controls are walked recursively. Spin edits are skipped even though they
        // are containers.
        if (inner && !dynamic_cast<vcl::TSpinEdit*>(control)) RecordColors(inner);
    }
}

// ---- Required controls ------------------------------------------------------------------------------

void TfrmBaseGene::SetRequiredControls(const std::string& list) {
    const std::string items = rtl::Trim(list);
    // Restoring puts back the colours of the previous list and also hands the buttons their kept
    // handlers, then forgets them. Without this, the wrapping below would keep OnRequiredExit as
    // the "original" handler.
    if (!RequiredControls.empty()) RestoreRequiredMarks();
    RequiredControls = items;
    // Each parsed item is coloured by its name and part, where part selects which pieces of a
    // panel change colour.
    for (const TRequiredItem& item : ParseRequiredList(RequiredControls)) MarkRequired(item.Name, item.Part);
    for (const char* name : kRunButtons) {
        // A run button this form does not have is skipped.
        auto* button = dynamic_cast<vcl::TControl*>(FindComponent(name));
        if (!button) continue;
        // The first handler kept stays, so the check never becomes its own handler.
        RequiredHandlers.try_emplace(std::string(name) + ".OnClick", button->OnClick);
        // Every click on a found run button now goes through OnRequiredExit, which calls the kept
        // handler only when the check does not fail.
        button->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::OnRequiredExit);
    }
}

void TfrmBaseGene::MarkRequired(const std::string& name, int part) {
    // A name not found on the form is ignored, and nothing is coloured.
    auto* control = dynamic_cast<vcl::TControl*>(FindComponent(name));
    if (!control) return;
    const auto color = static_cast<vcl::TColor>(kRequiredColor);
    if (auto* panel = dynamic_cast<TSelectPanel*>(control)) {
        // The part number picks the pieces: 1 the begin edit, 2 the final edit, 3 the list box,
        // and any other number, such as 0, all three.
        for (vcl::TControl* panelPart : PanelParts(*panel, part)) panelPart->SetColor(color);
    } else {
        control->SetColor(color);
    }
}

void TfrmBaseGene::RestoreRequiredMarks() {
    // A plain key has no dot, so substr(0, npos) gives the whole name. For "pnlA.edFinal", the
    // panel pnlA is found first and its edFinal then takes its place.
    for (const auto& [key, color] : ControlColors) {
        const std::string::size_type dot = key.find('.');
        auto* control = dynamic_cast<vcl::TControl*>(FindComponent(key.substr(0, dot)));
        // Only a panel key with a dot is redirected to the part. An unknown suffix gives nullptr,
        // and that entry is skipped.
        if (auto* panel = dynamic_cast<TSelectPanel*>(control); panel && dot != std::string::npos)
            control = PanelPartNamed(*panel, key.substr(dot + 1));
        if (control) control->SetColor(color);
    }
    for (const char* name : kRunButtons) {
        const auto saved = RequiredHandlers.find(std::string(name) + ".OnClick");
        if (saved == RequiredHandlers.end()) continue;
        if (auto* button = dynamic_cast<vcl::TControl*>(FindComponent(name))) button->OnClick = saved->second;
        // The kept handler is erased after it is restored, so a later SetRequiredControls stores
        // whatever handler the button has then.
        RequiredHandlers.erase(saved);
    }
}

// With a periodic switch, OK and a switch turned on are checked; a failed
// check turns the switch off again and hides the periodic page unless the
// empty control is on it.
void TfrmBaseGene::OnRequiredExit(vcl::TObject* sender) {
    auto* period = dynamic_cast<vcl::TSpeedButton*>(FindComponent("btnPeriod"));
    const vcl::TComponent* query = FindComponent("btnQuery");
    const vcl::TComponent* design = FindComponent("btnDesign");
    // The periodic switch being down turns the check on for any sender, not only the four run
    // buttons.
    const bool check = sender == btnOk || (period && period->Down()) || (query && sender == query) ||
                       (design && sender == design);
    bool failed = false;
    // A click that did not bring the focus to the button (a click by code)
    // runs the focused control's check first: a refused value runs nothing.
    if (check)
        CheckFailed = failed = (sender != ActiveControl() && !FocusedControlPassesExitCheck()) ||
                               RequiredEmpty(RequiredControls);
    if (period && failed) {
        // The periodic page is taken to be pgOption's last page. If ShowEmptyRequired has just
        // made it the active page, the switch stays down and the page stays visible.
        vcl::TTabSheet* last = pgOption->PageCount() > 0 ? pgOption->Pages(pgOption->PageCount() - 1) : nullptr;
        if (last && pgOption->ActivePage() != last) {
            period->SetDown(false);
            last->SetTabVisible(false);
        }
    }
    // Only a click that was not checked, or that passed the check, goes on to RunSavedHandler with
    // the kept handlers.
    if (!failed) RunSavedHandler(RequiredHandlers, sender, "OnClick");
}

bool TfrmBaseGene::RequiredEmpty(const std::string& list) {
    // Stops at the first checked item whose control is empty: message E 000037 is reported, the
    // control is shown and focused, and true is returned. Unchecked items and names not on the
    // form are skipped.
    for (const TRequiredItem& item : ParseRequiredList(list)) {
        if (!item.Checked) continue;
        auto* control = dynamic_cast<vcl::TControl*>(FindComponent(item.Name));
        if (!control || !IsEmptyRequired(*control)) continue;
        ReportMessage("E;000037");
        ShowEmptyRequired(*control);
        return true;
    }
    return false;
}

bool TfrmBaseGene::IsEmptyRequired(const vcl::TControl& control) {
    if (const auto* panel = dynamic_cast<const TSelectPanel*>(&control)) {
        // A panel in range use needs both edits filled. Otherwise its list needs at least one row.
        if (panel->RangeInUse()) return EditIsBlank(*panel->edBegin) || EditIsBlank(*panel->edFinal);
        return panel->ListBox->Items()->Count() == 0;
    }
    // A control without a Text property never counts as empty.
    return vx::HasProperty(&control, "Text") && EditIsBlank(control);
}

void TfrmBaseGene::ShowEmptyRequired(vcl::TControl& control) {
    // The option page is activated first so the control can be focused. CanFocus still guards
    // against a target that cannot take focus.
    if (vcl::TTabSheet* page = PageOf(&control, pgOption)) pgOption->SetActivePage(page);
    vcl::TWinControl* target = dynamic_cast<vcl::TWinControl*>(&control);
    if (auto* panel = dynamic_cast<TSelectPanel*>(&control))
        target = panel->RangeInUse() ? static_cast<vcl::TWinControl*>(panel->edBegin) : panel->ListBox;
    if (target && target->CanFocus()) target->SetFocus();
}

// ---- Request ---------------------------------------------------------------------------------------------

bool TfrmBaseGene::BuildRequest() {
    const int environmentCount = EnvironmentCount;
    const int optionCount = OptionCount;
    // Both counts must be positive, except that an AutoRun form may have no options. Otherwise
    // message I 000003 is shown and no request is built.
    if (environmentCount <= 0 || (optionCount <= 0 && !AutoRun)) {
        ShowMessageCode("I", "000003", {}, {});
        return false;
    }
    rtl::Variant environment = NullArray(environmentCount);
    rtl::Variant captions = NullArray(optionCount);
    rtl::Variant values = NullArray(optionCount);
    // The reserved slots sit at the end of the option arrays. With 10 options and 1 reserved,
    // offset is 9, so the print date is written at offset + 1 = slot 10.
    const int offset = optionCount - ReservedOptionCount;

    // Each array is filled and then checked for size and for empty slots. The first failure stops
    // the build, and Request is left unchanged.
    if (!GetOptionCaptions(captions, offset) ||
        !CompleteOptionArray(captions, optionCount, "sOption", "选择条件文字"))
        return false;
    if (!GetOptionValues(values, offset) || !CompleteOptionArray(values, optionCount, "sOptionInf", "选择条件信息"))
        return false;
    if (!GetEnvironment(environment, environmentCount) ||
        !CompleteOptionArray(environment, environmentCount, "sEnvSetting", "环境设置"))
        return false;
    // Request holds three elements in order: the environment as it is, then captions and values
    // converted by UIToDB.
    Request = rtl::Variant::ArrayOf({environment, VxConverter->UIToDB(captions), VxConverter->UIToDB(values)});
    return true;
}

// W 000002 when a level changed the array's size, W 000003 for the first
// element no level wrote.
bool TfrmBaseGene::CompleteOptionArray(const rtl::Variant& array, int expected, const char* key,
                                       const char* fallback) {
    // The message arguments are the array's localized title, the expected count, and either the
    // actual size or the index of the first empty slot.
    auto refuse = [&](const char* type, const char* number, int actual) {
        const std::string what = GetText("TfrmBaseGene", key, true, fallback);
        ShowMessageCode(type, number, {what, rtl::IntToStr(expected), rtl::IntToStr(actual)}, {});
        return false;
    };
    // A value that is not an array counts as size 0, so it fails whenever expected is positive.
    const int high = array.IsArray() ? array.HighBound() : 0;
    if (high != expected) return refuse("W", "000002", high);
    for (int k = 1; k <= expected; ++k) {
        // For example, with expected 3 and slot 2 still Null, W 000003 reports 2.
        if (array[k].IsEmptyOrNull()) return refuse("W", "000003", k);
    }
    return true;
}

bool TfrmBaseGene::GetOptionCaptions(rtl::Variant& captions, int offset) {
    // The flag is set before the write, so it stays true even when the write throws.
    OptionCaptionsBuilt = true;
    try {
        // The last slot pairs the print date label's caption with the name of its edit.
        captions[offset + ReservedOptionCount] = rtl::Variant::ArrayOf({lblToday->Caption(), "edPrintDate"});
    } catch (const std::exception&) {
        ReportMessage("E;000030;" + GetMessageText("I", "000011"));
        return false;
    }
    return true;
}

bool TfrmBaseGene::GetOptionValues(rtl::Variant& values, int offset) {
    try {
        // Empty when the print date is blank or incomplete.
        values[offset + ReservedOptionCount] = PrintDateValue();
    } catch (const std::exception&) {
        ReportMessage("E;000030");
        return false;
    }
    return true;
}

bool TfrmBaseGene::GetEnvironment(rtl::Variant& environment, int count) {
    // Nine values go to slots 1 to 9 in this order. Slot 2 is the count passed in, and slot 7 is
    // the current time.
    const rtl::Variant items[] = {rtl::UpperCase(ProgramId), count,        OptionCount,
                                  CompanyId,                 UserId,       DatabaseName,
                                  rtl::Now(),                ServerClassName, rtl::UpperCase(ProgramKind)};
    for (int i = 0; i < static_cast<int>(std::size(items)); ++i) environment[i + 1] = items[i];
    return true;
}

// An incomplete date (a separator at either end) is no date.
std::string TfrmBaseGene::PrintDateValue() {
    const std::string text = rtl::Trim(edPrintDate->Text());
    // For example, a year followed by the separator, with nothing after it, is refused before any
    // conversion.
    const std::string separator = DateFormat().Separator();
    if (text.empty() || text.starts_with(separator) || text.ends_with(separator)) return {};
    return DisplayDateToStored(text);
}
