#pragma once
// TfrmGeneCondition: the dialog that names a condition scheme before it is
// saved and lets the user give each date option of the program form a rule
// that moves its date when the scheme is opened later: by a number of weeks
// or months, then by a number of days, or to the first or last day of that
// week or month. The rules go into the program form's RelativeDateList, one
// #3-separated entry per offered date option, in the order of
// cbodatecondition:
//   single date: "1", name, active "Y"/"N", count, unit (0 week, 1 month),
//                mode (0 add days, 1 first day, 2 last day), day count, "D"
//   range panel: "0", name, the five rule fields of the begin date, the five
//                of the end date, "D"

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "framework/VXForm.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"

#include <string>
#include <tuple>

class TfrmBaseGene;

class TfrmGeneCondition : public TVXForm {
public:
    // Offers the date options of the comma list but its last `leaveOut`
    // names (the framework's own date controls) and starts each with an
    // inactive rule.
    TfrmGeneCondition(TfrmBaseGene* owner, const std::string& dateFields, int leaveOut);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // ---- Components -----------------------------------------------------------------------------
    TDBLabel* lblCondition;
    vcl::TEdit* edConName;
    vcl::TGroupBox* gbDateFields;
    vcl::TLabel* lblPeriod13;
    vcl::TComboBox* cbodatecondition;
    // The rule of a single date.
    vcl::TPanel* pnEdit;
    TBitCheckBox* edSetDate;
    vcl::TLabel* lblPeriod15;
    vcl::TSpinEdit* seSetDay1;
    vcl::TComboBox* cboSetDay1;
    vcl::TComboBox* cboSetDay2;
    vcl::TSpinEdit* seSetDay2;
    vcl::TLabel* lblPeriod16;
    // The rules of the begin and the end of a range.
    vcl::TPanel* pnSp;
    TBitCheckBox* spDate_B;
    vcl::TLabel* lblPeriodB;
    vcl::TSpinEdit* seSetDay_B1;
    vcl::TComboBox* cboSetDay_B1;
    vcl::TComboBox* cboSetDay_B2;
    vcl::TSpinEdit* seSetDay_B2;
    vcl::TLabel* lblPeriodB1;
    TBitCheckBox* spDate_E;
    vcl::TLabel* lblPeriodE;
    vcl::TSpinEdit* seSetDay_E1;
    vcl::TComboBox* cboSetDay_E1;
    vcl::TComboBox* cboSetDay_E2;
    vcl::TSpinEdit* seSetDay_E2;
    vcl::TLabel* lblPeriodE1;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;

    // The date-field list the dialog was given.
    const std::string& DateFields() const { return dateFields_; }
    // The user agreed to replace the existing scheme of that name.
    bool Replace() const { return replace_; }

    // Offers the date options and empties the program form's relative-date
    // list into one fresh entry per option.
    void SetDateEnv();

    // ---- Event handlers -------------------------------------------------------------------------
    // Another date option chosen: its rule into the editors.
    void cbodateconditionChange(vcl::TObject* sender);
    // A rule's switch clicked: its editors follow, and the rule is kept.
    void RuleSwitchClick(vcl::TObject* sender);
    // A rule's mode chosen: its day count applies to "add days" only.
    void RuleModeChange(vcl::TObject* sender);
    // The user is in a rule editor: its changes are the user's.
    void RuleEditorEnter(vcl::TObject* sender);
    void RuleEditorChange(vcl::TObject* sender);
    // A count left without a non-zero whole number holds "0".
    void RuleCountExit(vcl::TObject* sender);
    // Checks the scheme name and closes with OK.
    void btnOkClick(vcl::TObject* sender);
    // Enter moves to the next control.
    void FormKeyPress(vcl::TObject* sender, char32_t& key);

private:
    struct TRuleEditors {
        TBitCheckBox* active;
        vcl::TSpinEdit* count;
        vcl::TComboBox* unit;
        vcl::TComboBox* mode;
        vcl::TSpinEdit* days;
        auto Tie() const { return std::make_tuple(active, count, unit, mode, days); }
    };
    TRuleEditors SingleRule() const;
    TRuleEditors BeginRule() const;
    TRuleEditors EndRule() const;
    // The rule whose editor or switch the control is; false for none.
    bool RuleOf(const vcl::TObject* control, TRuleEditors& rule) const;

    void BuildNameRow();
    void BuildDateFields();
    TRuleEditors BuildRuleRow(vcl::TPanel* panel, int top, const char* switchName, const char* caption,
                              const char* countName, const char* unitName, const char* modeName,
                              const char* daysName);
    void BuildButtons();

    // The caption a date edit is offered under.
    std::string EditCaption(const vcl::TControl& edit, const rtl::Variant& optionCaptions) const;
    rtl::Variant OwnerOptionCaptions() const;
    void OfferField(const std::string& name, const rtl::Variant& optionCaptions);

    void LoadEntry(const std::string& entry);
    static void LoadRule(const TRuleEditors& rule, const std::string& entry, int first);
    static void EnableRule(const TRuleEditors& rule);
    // Rebuilds the chosen option's entry from the editors.
    void StoreEntry();
    void ShowRulePanel();

    // Shows why the scheme name cannot be taken and puts the focus back into it.
    void RefuseName(const char* key, const char* fallback);

    TfrmBaseGene& form_;
    std::string dateFields_;
    int leaveOut_;
    bool replace_ = false;
    bool editing_ = false;  // rule editors change by the user's hand, not by loading
};

// Shows the dialog for the program form and answers [scheme name, the
// date-field list, replace flag] after OK, three empty texts after cancel.
rtl::Variant ShowGeneCondition(TfrmBaseGene& owner, const std::string& dateFields, int leaveOut);
