#pragma once
// The receivers dialog's tests: an owner program form with the fake session
// of the framework's tests, a lookup window standing in for the shell's, and
// dialogs made for that owner.

#include "notify/VxNotify.h"

#include "tests/framework/ProgramFormFixture.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace notifytest {

// The shell's lookup window: records the lookups and answers with Rows.
class TFakeLookup : public rtl::DispatchObject {
public:
    std::vector<rtl::Variant> Requests;
    rtl::Variant Rows;

    TFakeLookup() : DispatchObject("FakeLookup") {
        DefineMethod("F2GetData", 1, [this](Args& args) {
            Requests.push_back(args[0]);
            return Rows;
        });
    }
};

class NotifyTest : public frameworktest::ProgramFormTest {
protected:
    std::shared_ptr<TFakeLookup> lookup = std::make_shared<TFakeLookup>();
    frameworktest::TTestProgramForm* owner = nullptr;

    void SetUp() override {
        ProgramFormTest::SetUp();
        owner = NewForm();
        owner->UserId = "DS";
        owner->CompanyId = "VXDEMO";
        owner->LookupService = rtl::Variant(rtl::AutoObjectPtr(lookup));
    }

    // A receivers dialog of the owner (freed with it), not shown.
    TfrmNotify* NewDialog(const std::string& portalStartup = "", const std::string& portalServiceUrl = "") {
        return vcl::CreateForm<TfrmNotify>(owner, portalStartup, portalServiceUrl);
    }
    // The same, shown (not modally) with the focus on the receiver cell of row 1.
    TfrmNotify* ShownDialog(const std::string& portalStartup = "", const std::string& portalServiceUrl = "") {
        TfrmNotify* dialog = NewDialog(portalStartup, portalServiceUrl);
        dialog->Show();
        dialog->grReceive->SetFocus();
        dialog->grReceive->FocusCell(0, 1);
        return dialog;
    }

    // Writes the cells of a row from column 0 on, adding rows as needed.
    static void FillRow(TfrmNotify* dialog, int row, std::initializer_list<std::string> cells) {
        vcl::TStringAlignGrid* grid = dialog->grReceive;
        if (grid->RowCount() <= row) grid->SetRowCount(row + 1);
        int col = 0;
        for (const std::string& cell : cells) grid->SetCells(col++, row, cell);
    }
    // The cells of a data row.
    static std::vector<std::string> Row(const TfrmNotify* dialog, int row) {
        std::vector<std::string> cells;
        for (int col = 0; col < dialog->grReceive->ColCount(); ++col) cells.push_back(dialog->grReceive->Cells(col, row));
        return cells;
    }
};

}  // namespace notifytest
