#pragma once
// The lookup window: the rows of a lookup table in a list, narrowed by a
// text, from which the user chooses one row (or, when allowed, several) and
// confirms with OK.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "suite/shell/ShellDatabase.h"
#include "suite/shell/ScriptSyntax.h"
#include "suite/shell/ShellInstallation.h"

#include <string>
#include <vector>

namespace shell {

// What the lookup window shows: a title, the column captions and the rows.
struct TLookupTable {
    std::string Title;
    std::vector<std::string> Captions;
    std::vector<std::vector<rtl::Variant>> Rows;
};

class TfrmLookup : public vcl::TForm, public TScriptChoice {
public:
    // The table must outlive the form.
    TfrmLookup(const TLookupTable& table, const std::string& filter, bool multiSelect, TLanguage language);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The rows of the table the user chose, in list order.
    std::vector<std::vector<rtl::Variant>> ChosenRows() const;
    // The rows shown for the current filter (indexes into the table's rows).
    const std::vector<int>& ShownRows() const { return shown_; }

    // "2" chooses the second row shown, "1,3" the first and the third (when
    // several may be chosen).
    void ChooseFromScript(std::string_view choice) override;

    vcl::TLabel* lblFilter;
    vcl::TEdit* edFilter;
    vcl::TListView* lvRows;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;

private:
    void CreateControls(TLanguage language);
    void AddColumns();
    void FillList();
    bool RowMatches(const std::vector<rtl::Variant>& row, const std::string& filter) const;
    void edFilterChange(vcl::TObject* sender);
    void edFilterKeyDown(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void lvRowsDblClick(vcl::TObject* sender);

    const TLookupTable& table_;
    std::vector<int> shown_;
};

}  // namespace shell
