#pragma once
// TfrmPortalUser: the list of the portal's users, from which the receivers
// dialog takes one receiver.

#include "notify/VXDialogCF.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Grids.h"

class TfrmPortalUser : public TfrmVXDialog {
public:
    explicit TfrmPortalUser(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    vcl::TStringAlignGrid* grUser;  // "用户编号", "用户名称"
    vcl::TBitBtn* BitBtn1;          // OK
    vcl::TBitBtn* BitBtn2;          // Cancel

    // [user id, user name, empty]: the current row when the dialog closed.
    rtl::Variant ChosenUser;

    // Fills the list from the users array [0..n-1] of [id, name].
    void ShowUsers(const rtl::Variant& users);

    void FormCreate(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);
};

// Lets the user choose one of the users ([0..n-1] of [id, name]) in a
// TfrmPortalUser owned by `owner`. True on OK, with `chosen` the chosen
// user's [id, name, empty]; false on Cancel, with `chosen` the empty text.
bool ChoosePortalUser(vcl::TComponent* owner, const rtl::Variant& users, rtl::Variant& chosen);
