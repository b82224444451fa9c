// Feeds arbitrary text to the opening of a condition scheme: the value text
// (lines at CR LF, select panel fields at #3, cells at #1, rows at #4) is put
// into a small headless program form with an edit, a check box, a combo box, a
// date and a year-month edit, and select panels of each style. Text before a
// first zero byte, when there is one, names the properties the items set
// (";"-separated, one per control in turn) instead of the usual ones, as a
// stored control list can.
#include "controls/SelectPnl.h"
#include "framework/BaseGene.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UIDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The controls of the form and the property a scheme usually keeps for each.
constexpr std::pair<const char*, const char*> kItems[] = {
    {"edText", "Text"},  {"chkFlag", "Checked"}, {"cboKind", "ItemIndex"}, {"edDay", "Text"},
    {"edMonth", "Text"}, {"spRange", "Style"},   {"spCodes", "Style"},     {"spChoice", "Style"},
};

// The form is made once (it is costly). Before a value text its controls get
// back their empty values; before a list of properties, which may change
// anything about them, they are made anew (freeing is costly too).
class TSchemeForm : public TfrmBaseGene {
public:
    explicit TSchemeForm(vcl::TComponent* owner) : TfrmBaseGene(owner) {
        SetName("frmFuzz");
        DateControls = "edDay,spRange";
        YearMonthControls = "edMonth";
        MakeControls();
    }

    void RenewControls() {
        for (vcl::TComponent* control : controls_) control->Free();
        controls_.clear();
        MakeControls();
        ClearMessages();
    }

    void ClearValues() {
        edText->SetText("");
        chkFlag->SetChecked(false);
        cboKind->SetItemIndex(-1);
        for (vcl::TMaskEdit* edit : {edDay, edMonth}) {
            edit->SetEditMask("");
            edit->SetText("");
        }
        for (TSelectPanel* panel : {spRange, spCodes, spChoice}) {
            panel->edBegin->SetText("");
            panel->edFinal->SetText("");
            panel->ListBox->ClearRows();
        }
        spChoice->SetUserChoice(false);
        ClearMessages();
    }

private:
    void MakeControls() {
        edText = Make<vcl::TEdit>("edText");
        chkFlag = Make<vcl::TCheckBox>("chkFlag");
        cboKind = Make<vcl::TComboBox>("cboKind");
        cboKind->Items()->SetText("first\nsecond\nthird");
        edDay = Make<vcl::TMaskEdit>("edDay");
        edMonth = Make<vcl::TMaskEdit>("edMonth");
        spRange = Make<TSelectPanel>("spRange");
        spCodes = Make<TSelectPanel>("spCodes");
        spCodes->SetStyle(sp_Discrete);
        spChoice = Make<TSelectPanel>("spChoice");
        spChoice->SetStyle(sp_UserChoice);
    }

    void ClearMessages() {
        MessageCodes.clear();
        MessageTexts.clear();
    }

    template <class T>
    T* Make(const char* name) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(tsOption1);
        controls_.push_back(control);
        return control;
    }

    vcl::TEdit* edText;
    vcl::TCheckBox* chkFlag;
    vcl::TComboBox* cboKind;
    vcl::TMaskEdit* edDay;
    vcl::TMaskEdit* edMonth;
    TSelectPanel* spRange;
    TSelectPanel* spCodes;
    TSelectPanel* spChoice;
    std::vector<vcl::TComponent*> controls_;
};

TSchemeForm& Form() {
    static TSchemeForm* const form = vcl::CreateForm<TSchemeForm>(nullptr);
    return *form;
}

// The control list: the usual properties, or the given ones in turn.
std::string ControlList(std::string_view properties, bool given) {
    std::string list;
    if (!given) {
        for (const auto& [control, property] : kItems) list += std::string(control) + "." + property + ";";
        return list;
    }
    std::size_t item = 0;
    for (std::size_t start = 0; start <= properties.size(); ++item) {
        const std::size_t end = std::min(properties.find(';', start), properties.size());
        list += std::string(kItems[item % std::size(kItems)].first) + "." +
                std::string(properties.substr(start, end - start)) + ";";
        start = end + 1;
    }
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const bool given = zero != std::string_view::npos;
    const std::string_view values = given ? input.substr(zero + 1) : input;
    TSchemeForm& form = Form();
    if (given) {
        form.RenewControls();
    } else {
        form.ClearValues();
    }
    form.ApplyScheme(ControlList(input.substr(0, given ? zero : 0), given), std::string(values));
    vcl::Application->ProcessMessages();
    vcl::HeadlessDriver().Reset();
    return 0;
}
