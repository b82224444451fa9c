#pragma once
// TfrmNotify: the receivers of the notice sent when a background request has
// run. The receivers travel with the request as an XML text:
//   <?xml version="1.0" encoding="GB2312"?><Root><R1 ID=".." Name=".." Mob=".." Mail=".." Type="1" Msg="YNN"/>...</Root>
// one element R1, R2, ... per receiver in grid order (Mob, Mail and Type only
// when they are set), or "N" for no receivers. Receivers are looked up among
// the company's system users or, when the company runs the portal, among the
// portal's users through its web service.

#include "framework/BaseGene.h"
#include "framework/VXForm.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDocument.h"

#include <string>

class TfrmNotify : public TVXForm {
public:
    // The portal settings: the company's 'StartupPortal' ("Y" when it runs
    // the portal) and the address of the portal's web service ('Portal WS').
    TfrmNotify(TfrmBaseGene* owner, const std::string& portalStartup, const std::string& portalServiceUrl);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // Receiver id, name, mobile, mail, type, and the message, short message and mail flags.
    vcl::TStringAlignGrid* grReceive;
    vcl::TBitBtn* BitBtn1;  // OK
    vcl::TBitBtn* BitBtn2;  // Cancel
    vcl::TMemo* me01;       // the receiver types the dialog offers
    vcl::TMemo* me04;       // the hint of the receiver column

    std::string PortalStartup;
    std::string PortalServiceUrl;
    std::string ReceiversXml;  // the receivers on OK

    // Portal mode: the company runs the portal and its service has an address.
    bool PortalMode() const { return PortalStartup == "Y" && !PortalServiceUrl.empty(); }

    // Shows the receivers of the text in the grid; a text that is not XML
    // with a root element (such as "N") gives one empty row.
    void LoadReceivers(const std::string& text);
    // The receivers text of the rows with a receiver id; "N" when there are none.
    std::string ReceiversToXml() const;
    // The portal's answer to "PORTAL.getAllUser": "" without a service
    // address, for an empty answer, and after a failed call or a status code
    // other than "0" (which the user is shown).
    std::string FetchPortalUsers();

    // After the packages, the type list, the type column's choices and the
    // rows of the offered type show the offered type's line of the package.
    void ApplyLanguage(vcl::TComponent* target, bool withAncestors) override;

    void FormCreate(vcl::TObject* sender);
    void FormKeyDown(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void grReceiveKeyDown(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void grReceiveShowHintCell(vcl::TObject* sender, int col, int row, std::string& hint);
    void grReceiveEditButtonClick(vcl::TObject* sender);
    void BitBtn1Click(vcl::TObject* sender);

private:
    TfrmBaseGene* ownerForm_;

    // The one line of the type list.
    std::string TypeLine() const;
    // The built-in line of the offered type: portal users in portal mode,
    // else system users; its code is the first character ("5" or "1").
    std::string OfferedTypeLine() const;
    std::string OfferedTypeCode() const;
    void KeepOfferedType(const std::string& fallback);
    void PrepareGrid();
    void ClearRow(int row);
    void LoadReceiver(int row, const xml::XmlNode& receiver);
    // Looks up the receiver of the current row when it is the id cell of a data row.
    void LookupReceiver();
    void LookupSystemUser();
    void LookupPortalUser();
    // The first id that two rows share, with the later row; false when every id is unique.
    bool FindDuplicateReceiver(std::string& id, int& row) const;
};

// Lets the user edit the receivers text in a TfrmNotify owned by `owner`:
// the edited text on OK, the text given on Cancel.
std::string EditReceivers(TfrmBaseGene* owner, const std::string& receivers, const std::string& portalStartup,
                          const std::string& portalServiceUrl);

// The locale the portal is asked in: "zh_CN" for the system code page
// "936", "zh_TW" for "950", else "ch_US".
std::string PortalLanguage(const std::string& systemCodePage);
// The request of "PORTAL.getAllUser" for the user of the company in the language.
std::string PortalUsersRequest(const std::string& userId, const std::string& companyId, const std::string& language);
// The users of the portal's answer, [0..n-1] of [id, name], in the order of its records.
rtl::Variant PortalUsersOf(const std::string& answer);
