/*
 * Shows a two-column list of portal users in a modal dialog and reports the row that was current
 * when it closed. ChoosePortalUser creates the dialog, fills it through ShowUsers, runs it modally
 * and then reads ChosenUser, which FormCloseQuery sets as the dialog closes. FormCreate translates
 * the header titles after the inherited handler has converted the form.
 */
#include "notify/PortalUser.h"

#include <algorithm>
#include <string>

const vcl::TClassInfo& TfrmPortalUser::StaticClass() {
    // The class info is registered with TfrmVXDialog's class info as its parent, matching the C++
    // base class.
    static const vcl::TClassInfo info("TfrmPortalUser", &TfrmVXDialog::StaticClass());
    return info;
}

TfrmPortalUser::TfrmPortalUser(vcl::TComponent* owner) : TfrmVXDialog(owner) {
    SetName("frmPortalUser");
    SetCaption("Portal 用户信息查询");
    SetClientWidth(359);
    SetClientHeight(426);

    grUser = PlaceControl<vcl::TStringAlignGrid>(this, this, "grUser", 8, 8, 343, 370);
    grUser->SetColCount(2);
    grUser->SetFixedCols(0);
    // The one fixed row holds the titles, so user rows start at row 1.
    grUser->SetFixedRows(1);
    grUser->SetDefaultRowHeight(18);
    grUser->SetColWidths(0, 154);
    grUser->SetColWidths(1, 143);
    grUser->SetOptions(grUser->Options() + vcl::TGridOptions{vcl::goRowSelect});
    grUser->SetCells(0, 0, "用户编号");
    grUser->SetCells(1, 0, "用户名称");

    BitBtn1 = PlaceControl<vcl::TBitBtn>(this, this, "BitBtn1", 184, 392, 75, 25);
    BitBtn1->SetCaption("确定");
    BitBtn1->SetDefault(true);
    BitBtn1->SetModalResult(vcl::mrOk);
    BitBtn2 = PlaceControl<vcl::TBitBtn>(this, this, "BitBtn2", 272, 392, 75, 25);
    BitBtn2->SetCaption("取消");
    BitBtn2->SetCancel(true);
    BitBtn2->SetModalResult(vcl::mrCancel);

    OnCreate = vcl::TNotifyEvent(this, &TfrmPortalUser::FormCreate);
    OnCloseQuery = vcl::TCloseQueryEvent(this, &TfrmPortalUser::FormCloseQuery);
}

// The column titles come from the language package under the keys Cells00
// and Cells10; without them the titles stay as converted for display.
void TfrmPortalUser::FormCreate(vcl::TObject* sender) {
    // The inherited handler runs first, so the titles read back below are the ones already
    // converted for display.
    TfrmVXDialog::FormCreate(sender);
    for (int col = 0; col < grUser->ColCount(); ++col) {
        // For column 1 this builds "Cells10".
        const std::string key = "Cells" + std::to_string(col) + "0";
        grUser->SetCells(col, 0, GetText("TfrmPortalUser", key, false, grUser->Cells(col, 0)));
    }
}

// One row per user below the header; an empty list keeps one empty row.
void TfrmPortalUser::ShowUsers(const rtl::Variant& users) {
    const int count = users.IsArray() ? users.Length() : 0;
    // The count is the header row plus at least one data row: 3 users give 4 rows, and no users
    // give 2.
    grUser->SetRowCount(std::max(count, 1) + 1);
    for (int i = 0; i < count; ++i) {
        // Both the outer array and each user's array are read from their own low bound, so arrays
        // that do not start at 0 are read correctly too.
        const rtl::Variant& user = users[users.LowBound() + i];
        grUser->SetCells(0, i + 1, user[user.LowBound()].AsString());
        grUser->SetCells(1, i + 1, user[user.LowBound() + 1].AsString());
    }
}

// Closing is never refused; the current row is taken whichever way the dialog closes.
void TfrmPortalUser::FormCloseQuery(vcl::TObject*, bool&) {
    const int row = grUser->Row();
    ChosenUser = rtl::Variant::ArrayOf({grUser->Cells(0, row), grUser->Cells(1, row), rtl::Variant()});
}

bool ChoosePortalUser(vcl::TComponent* owner, const rtl::Variant& users, rtl::Variant& chosen) {
    // The owned pointer frees the dialog on every return path, after ChosenUser has been copied
    // out.
    const vcl::TOwnedPtr<TfrmPortalUser> dialog(vcl::CreateForm<TfrmPortalUser>(owner));
    dialog->ShowUsers(users);
    if (dialog->ShowModal() != vcl::mrOk) {
        chosen = rtl::Variant(std::string());
        return false;
    }
    chosen = dialog->ChosenUser;
    return true;
}
