/*
 * Edits the list of notice receivers in a grid and converts it to and from the receivers XML text.
 * EditReceivers loads the text into the grid and runs the dialog modally. On OK it returns
 * ReceiversXml, which BitBtn1Click builds only after rejecting duplicate ids. The hidden memo me01
 * holds the receiver type lines; FormCreate and ApplyLanguage trim it to the single offered type,
 * and that one line is what the type column offers and what lookups write. F2 in the grid, or the
 * grid's edit button, looks a receiver up either in the shell's lookup window or through the
 * portal web service and TfrmPortalUser.
 */
#include "notify/VxNotify.h"

#include "notify/PortalUser.h"
#include "notify/VXDialogCF.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/XmlText.h"
#include "support/LibStrs.h"
#include "support/LibXml.h"

#include <array>

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// ReceiversToXml returns this when no row has an id, and LoadReceivers reads it as text without a
// root element.
constexpr const char* kNoReceivers = "N";

// Grid columns.
constexpr int kIdCol = 0;
constexpr int kNameCol = 1;
constexpr int kMobileCol = 2;
constexpr int kMailCol = 3;
constexpr int kTypeCol = 4;
// Columns 5, 6 and 7 are check boxes holding "Y" or "N", in the order of the Msg attribute's
// letters.
constexpr int kFirstFlagCol = 5;  // message, short message, mail
constexpr int kFlagCount = 3;

struct TColumn {
    const char* header;
    int width;
};
// The receiver types, each line starting with its one-character code.
constexpr const char* kSystemUserType = "1.系统用户";
constexpr const char* kPortalUserType = "5.Portal用户";

// There is one entry per grid column, in column order, and PrepareGrid takes the column count from
// the size of this array.
constexpr std::array<TColumn, 8> kColumns{{{"收件人", 47},
                                           {"姓名", 50},
                                           {"手机号码", 80},
                                           {"邮箱地址", 133},
                                           {"类型", 68},
                                           {"消息", 33},
                                           {"短信", 32},
                                           {"邮件", 32}}};

// The first character of a UTF-8 text (a whole multi-byte sequence), or "".
std::string FirstCharacter(const std::string& text) {
    if (text.empty()) return {};
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    return text.substr(0, length);
}

std::string FirstLine(const vcl::TStrings& lines) { return lines.Count() > 0 ? lines.Strings(0) : std::string(); }

}  // namespace

// ---- TfrmNotify -------------------------------------------------------------------------------

const vcl::TClassInfo& TfrmNotify::StaticClass() {
    static const vcl::TClassInfo info("TfrmNotify", &TVXForm::StaticClass());
    return info;
}

TfrmNotify::TfrmNotify(TfrmBaseGene* owner, const std::string& portalStartup, const std::string& portalServiceUrl)
    : TVXForm(owner), PortalStartup(portalStartup), PortalServiceUrl(portalServiceUrl), ownerForm_(owner) {
    SetName("frmNotify");
    SetCaption("被通知人");
    // Only the size changes; the form keeps its position.
    SetBounds(Left(), Top(), 539, 234);

    grReceive = PlaceControl<vcl::TStringAlignGrid>(this, this, "grReceive", 4, 4, 523, 160);
    grReceive->OnKeyDown = vcl::TKeyEvent(this, &TfrmNotify::grReceiveKeyDown);
    grReceive->OnShowHintCell = vcl::TShowHintCellEvent(this, &TfrmNotify::grReceiveShowHintCell);
    grReceive->OnEditButtonClick = vcl::TNotifyEvent(this, &TfrmNotify::grReceiveEditButtonClick);

    BitBtn1 = PlaceControl<vcl::TBitBtn>(this, this, "BitBtn1", 352, 172, 75, 25);
    BitBtn1->SetCaption("确定");
    BitBtn1->SetDefault(true);
    BitBtn1->SetModalResult(vcl::mrOk);
    BitBtn1->OnClick = vcl::TNotifyEvent(this, &TfrmNotify::BitBtn1Click);
    BitBtn2 = PlaceControl<vcl::TBitBtn>(this, this, "BitBtn2", 440, 172, 75, 25);
    BitBtn2->SetCaption("取消");
    BitBtn2->SetCancel(true);
    BitBtn2->SetModalResult(vcl::mrCancel);

    me01 = PlaceControl<vcl::TMemo>(this, this, "me01", 8, 172, 100, 25);
    me01->SetVisible(false);
    // Both built-in type lines are added here, and FormCreate keeps only the one the mode offers.
    me01->Lines()->Add(kSystemUserType);
    me01->Lines()->Add(kPortalUserType);
    me04 = PlaceControl<vcl::TMemo>(this, this, "me04", 112, 172, 100, 25);
    me04->SetVisible(false);
    // me04's first line becomes the hint of the id column.
    me04->Lines()->Add("[F2]系统用户开窗");

    // This runs in the constructor, so the grid has its columns and header before FormCreate sets
    // the column editors.
    PrepareGrid();
    OnCreate = vcl::TNotifyEvent(this, &TfrmNotify::FormCreate);
    OnKeyDown = vcl::TKeyEvent(this, &TfrmNotify::FormKeyDown);
}

void TfrmNotify::PrepareGrid() {
    grReceive->SetColCount(static_cast<int>(kColumns.size()));
    // The starting size is the header plus one data row.
    grReceive->SetRowCount(2);
    grReceive->SetFixedCols(0);
    grReceive->SetFixedRows(1);
    grReceive->SetDefaultRowHeight(18);
    grReceive->SetOptions(grReceive->Options() +
                          vcl::TGridOptions{vcl::goEditing, vcl::goAlwaysShowEditor, vcl::goColSizing, vcl::goRangeSelect});
    for (int col = 0; col < static_cast<int>(kColumns.size()); ++col) {
        grReceive->SetColWidths(col, kColumns[col].width);
        grReceive->SetCells(col, 0, kColumns[col].header);
    }
}

// The type list keeps the one type the dialog offers; the columns get their
// editors; the headers come from the language package.
void TfrmNotify::FormCreate(vcl::TObject* sender) {
    TVXForm::FormCreate(sender);
    // At this point me01 holds both built-in lines, so this keeps the one whose code matches the
    // mode, with the built-in line as the fallback.
    KeepOfferedType(OfferedTypeLine());

    grReceive->SetColEditStyle(kIdCol, vcl::esEllipsis);
    grReceive->SetColEditStyle(kTypeCol, vcl::esPickList);
    // The pick list gets the single trimmed line, so only the offered type can be chosen.
    grReceive->ColProperties(kTypeCol).Strings()->Assign(me01->Lines());
    for (int col = kFirstFlagCol; col < kFirstFlagCol + kFlagCount; ++col) {
        grReceive->SetColEditStyle(col, vcl::esCheckBox);
        // A checked box holds "Y" and an unchecked one "N", which are the values LoadReceiver
        // writes and ReceiversToXml reads.
        grReceive->ColProperties(col).SetCheckValues("Y", "N");
    }
    // The header loop runs after ConvertForm, so its titles replace whatever the conversion put
    // there; without a package entry, the built-in title is used.
    ConvertForm();
    for (int col = 0; col < static_cast<int>(kColumns.size()); ++col)
        grReceive->SetCells(col, 0, GetText("TfrmNotify", "Cells" + std::to_string(col) + "0", false,
                                            kColumns[col].header));
}

std::string TfrmNotify::TypeLine() const { return FirstLine(*me01->Lines()); }

std::string TfrmNotify::OfferedTypeLine() const { return PortalMode() ? kPortalUserType : kSystemUserType; }

std::string TfrmNotify::OfferedTypeCode() const { return FirstCharacter(OfferedTypeLine()); }

// The type list keeps only its line of the offered type; `fallback` when it
// has none (a language package that gives other types).
void TfrmNotify::KeepOfferedType(const std::string& fallback) {
    std::string offered = fallback;
    for (int i = 0; i < me01->Lines()->Count(); ++i) {
        // Only each line's first character is compared, so a translated line such as "5.Portal
        // users" still matches the code "5".
        if (FirstCharacter(me01->Lines()->Strings(i)) != OfferedTypeCode()) continue;
        offered = me01->Lines()->Strings(i);
        break;
    }
    // Clearing even when nothing matched leaves exactly one line, the fallback.
    me01->Lines()->Clear();
    me01->Lines()->Add(offered);
}

// A language package gives the type list one line per type, whatever the
// dialog offers: the list keeps the offered type's line again, and the type
// column's choices and the rows of that type show it in the new language.
void TfrmNotify::ApplyLanguage(vcl::TComponent* target, bool withAncestors) {
    // The line is read before the inherited call, which may replace me01's lines with the
    // package's list; the old line is the fallback when the package has no line with this code.
    const std::string offered = TypeLine();
    TVXForm::ApplyLanguage(target, withAncestors);
    // For any other target, only the inherited work is done.
    if (target != this) return;
    KeepOfferedType(offered);
    grReceive->ColProperties(kTypeCol).Strings()->Assign(me01->Lines());
    // Rows of any other type are left as they are.
    for (int row = grReceive->FixedRows(); row < grReceive->RowCount(); ++row)
        if (FirstCharacter(grReceive->Cells(kTypeCol, row)) == OfferedTypeCode())
            grReceive->SetCells(kTypeCol, row, TypeLine());
}

void TfrmNotify::ClearRow(int row) {
    // Every column is emptied, so the check boxes then read as unchecked.
    for (int col = 0; col < grReceive->ColCount(); ++col) grReceive->SetCells(col, row, "");
}

// ---- The receivers text --------------------------------------------------------------------------

void TfrmNotify::LoadReceivers(const std::string& text) {
    const xml::XmlDocument document = vx::LoadXmlText(text);
    // The grid is reset to one empty row before the root check, so a text without a root element
    // still replaces the earlier rows.
    grReceive->SetRowCount(2);
    ClearRow(1);
    const xml::XmlNode root = document.DocumentElement();
    if (root.IsNull()) return;
    // The number of child nodes sets the row count, but rows are filled by element name: with
    // three children, R1, R2 and R3 are looked up, and a missing one leaves its row empty.
    const int count = root.ChildNodes().Length();
    grReceive->SetRowCount(std::max(count, 1) + 1);
    for (int number = 1; number <= count; ++number) {
        ClearRow(number);
        const xml::XmlNode receiver = root.SelectSingleNode("R" + std::to_string(number));
        if (!receiver.IsNull()) LoadReceiver(number, receiver);
    }
}

void TfrmNotify::LoadReceiver(int row, const xml::XmlNode& receiver) {
    grReceive->SetCells(kIdCol, row, receiver.GetAttribute("ID"));
    grReceive->SetCells(kNameCol, row, receiver.GetAttribute("Name"));
    if (receiver.HasAttribute("Mob")) grReceive->SetCells(kMobileCol, row, receiver.GetAttribute("Mob"));
    if (receiver.HasAttribute("Mail")) grReceive->SetCells(kMailCol, row, receiver.GetAttribute("Mail"));
    const std::string type = receiver.GetAttribute("Type");
    // A type code other than the offered one leaves the type cell empty.
    if (!type.empty() && FirstCharacter(TypeLine()) == type) grReceive->SetCells(kTypeCol, row, TypeLine());
    if (!receiver.HasAttribute("Msg")) return;
    const std::string flags = receiver.GetAttribute("Msg");
    // Only as many flags as the text holds are read: "Y" sets only the message flag, and "YNY"
    // sets the message and mail flags.
    for (int i = 0; i < kFlagCount && i < static_cast<int>(flags.size()); ++i)
        if (flags[i] == 'Y') grReceive->SetCells(kFirstFlagCol + i, row, "Y");
}

std::string TfrmNotify::ReceiversToXml() const {
    // The document starts from a fixed root, so there is always an element to append to.
    xml::XmlDocument document = vx::LoadXmlText(std::string(kDeclaration) + "<Root/>");
    xml::XmlNode root = document.DocumentElement();
    int written = 0;
    for (int row = grReceive->FixedRows(); row < grReceive->RowCount(); ++row) {
        const std::string id = grReceive->Cells(kIdCol, row);
        if (id.empty()) continue;
        // The numbering counts only written rows, so ids in rows 1 and 3 become R1 and R2.
        xml::XmlNode receiver = root.AppendChild(document.CreateElement("R" + std::to_string(++written)));
        receiver.SetAttribute("ID", id);
        receiver.SetAttribute("Name", grReceive->Cells(kNameCol, row));
        if (!grReceive->Cells(kMobileCol, row).empty()) receiver.SetAttribute("Mob", grReceive->Cells(kMobileCol, row));
        if (!grReceive->Cells(kMailCol, row).empty()) receiver.SetAttribute("Mail", grReceive->Cells(kMailCol, row));
        const std::string type = FirstCharacter(grReceive->Cells(kTypeCol, row));
        if (!type.empty()) receiver.SetAttribute("Type", type);
        std::string flags;
        for (int col = kFirstFlagCol; col < kFirstFlagCol + kFlagCount; ++col)
            flags += grReceive->Cells(col, row) == "Y" ? 'Y' : 'N';
        receiver.SetAttribute("Msg", flags);
    }
    // The declaration is put in front of the root's markup rather than taken from the document.
    return written > 0 ? kDeclaration + root.Xml() : kNoReceivers;
}

bool TfrmNotify::FindDuplicateReceiver(std::string& id, int& row) const {
    // Each row with an id is compared with every earlier row, so the row reported is the later one
    // of the pair; rows with an empty id are skipped. id and row are meaningful only when true is
    // returned.
    for (row = grReceive->FixedRows() + 1; row < grReceive->RowCount(); ++row) {
        id = grReceive->Cells(kIdCol, row);
        if (id.empty()) continue;
        for (int earlier = grReceive->FixedRows(); earlier < row; ++earlier)
            if (grReceive->Cells(kIdCol, earlier) == id) return true;
    }
    return false;
}

// A receiver named twice, or a text XML cannot hold, keeps the dialog open
// with every row as it was.
void TfrmNotify::BitBtn1Click(vcl::TObject*) {
    std::string id;
    int row = 0;
    if (FindDuplicateReceiver(id, row)) {
        // The OK button's modal result would close the dialog; setting it back to none keeps the
        // dialog open.
        SetModalResult(vcl::mrNone);
        grReceive->FocusCell(kIdCol, row);
        vcl::MessageDlg(GetText("TfrmNotify", "sDuplicate", true, "收件人重复: ") + id, vcl::mtWarning,
                        {vcl::mbOK});
        return;
    }
    try {
        // ReceiversXml changes only when the whole text was built; after an error it keeps its
        // earlier value.
        ReceiversXml = ReceiversToXml();
    } catch (const xml::EXmlError& error) {
        SetModalResult(vcl::mrNone);
        vcl::MessageDlg(error.Message(), vcl::mtError, {vcl::mbOK});
    }
}

// ---- Keys and lookups ------------------------------------------------------------------------------

void TfrmNotify::FormKeyDown(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
    if (key != vcl::VK_F2) return;
    vcl::TWinControl* active = ActiveControl();
    // F2 counts only when the grid or its cell editor has the focus, and the cleared key then goes
    // no further.
    if (active != grReceive && active != grReceive->InplaceEditor()) return;
    key = 0;
    LookupReceiver();
}

// Down on the last row adds a row; Ctrl+Delete deletes the current one (the
// last data row is emptied instead, as the grid keeps one).
void TfrmNotify::grReceiveKeyDown(vcl::TObject*, vcl::WORD& key, vcl::TShiftState shift) {
    const int row = grReceive->Row();
    // This applies only to an unshifted Down on the last row; anywhere else the grid moves as
    // usual.
    if (key == vcl::VK_DOWN && shift.Empty() && row == grReceive->RowCount() - 1) {
        grReceive->SetRowCount(grReceive->RowCount() + 1);
        grReceive->SetRow(row + 1);
        key = 0;
    } else if (key == vcl::VK_DELETE && shift.Contains(vcl::ssCtrl)) {
        // When one data row is left, deleting it would leave only the header, so the row is
        // emptied instead.
        if (grReceive->RowCount() > grReceive->FixedRows() + 1) grReceive->DeleteRow(row);
        else ClearRow(row);
        key = 0;
    }
}

void TfrmNotify::grReceiveShowHintCell(vcl::TObject*, int col, int, std::string& hint) {
    const bool editable = grReceive->Options().Contains(vcl::goEditing);
    // A hint is shown only for the id column while editing is on; every other cell gets none.
    hint = editable && col == kIdCol ? FirstLine(*me04->Lines()) : std::string();
}

void TfrmNotify::grReceiveEditButtonClick(vcl::TObject*) { LookupReceiver(); }

void TfrmNotify::LookupReceiver() {
    // The lookup runs only on the id column of a data row while editing is allowed; otherwise
    // nothing happens.
    if (!grReceive->Options().Contains(vcl::goEditing) || grReceive->Col() != kIdCol ||
        grReceive->Row() < grReceive->FixedRows())
        return;
    // The choice rests on PortalStartup alone; with no service address, FetchPortalUsers returns
    // "" and LookupPortalUser does nothing.
    if (PortalStartup == "Y") LookupPortalUser();
    else LookupSystemUser();
}

// The company's users in the shell's lookup window: id, name, mobile and mail.
void TfrmNotify::LookupSystemUser() {
    if (!ownerForm_) return;
    rtl::Variant rows;
    // The chosen rows come back in `rows`; nothing is written when the window returns no array or
    // an empty one.
    ownerForm_->OpenLookup("VXRMA", "04", rows, false, "", rtl::Variant(std::string()));
    if (!rows.IsArray() || rows.Length() == 0) return;
    const rtl::Variant& chosen = rows[rows.LowBound()];
    if (!chosen.IsArray()) return;
    const int row = grReceive->Row();
    // Columns 0 to 3 take the chosen row's elements in order, as far as it has them: a row of two
    // elements fills the id and name and leaves the mobile and mail cells as they were.
    for (int col = kIdCol; col <= kMailCol && col < chosen.Length(); ++col)
        grReceive->SetCells(col, row, chosen[chosen.LowBound() + col].AsString());
    // A looked-up receiver gets the offered type and the message flag; the short message and mail
    // flags keep their values.
    grReceive->SetCells(kTypeCol, row, TypeLine());
    grReceive->SetCells(kFirstFlagCol, row, "Y");
}

void TfrmNotify::LookupPortalUser() {
    const std::string answer = FetchPortalUsers();
    if (answer.empty()) return;
    rtl::Variant chosen;
    // Cancel leaves the row untouched.
    if (!ChoosePortalUser(this, PortalUsersOf(answer), chosen)) return;
    const std::string id = chosen[0].AsString();
    if (id.empty()) return;  // the empty row of an empty list
    const int row = grReceive->Row();
    grReceive->SetCells(kIdCol, row, id);
    grReceive->SetCells(kNameCol, row, chosen[1].AsString());
    grReceive->SetCells(kTypeCol, row, TypeLine());
    grReceive->SetCells(kFirstFlagCol, row, "Y");
}

// ---- The portal ------------------------------------------------------------------------------------

std::string TfrmNotify::FetchPortalUsers() {
    if (PortalServiceUrl.empty()) return {};
    // Without an owner form, the request goes out with an empty user id and an empty company id.
    const std::string userId = ownerForm_ ? ownerForm_->UserId : std::string();
    const std::string companyId = ownerForm_ ? ownerForm_->CompanyId : std::string();
    std::string answer;
    try {
        vx::CallWebService(PortalServiceUrl, "PORTAL.getAllUser",
                           PortalUsersRequest(userId, companyId, PortalLanguage(GetSystemCodePage())), answer);
    } catch (const std::exception& error) {
        // answer may hold part of a reply from the failed call, and it is shown after the error
        // text.
        vcl::ShowMessage("Call portal webservice error! " + std::string(error.what()) + "\n\rResult:" + answer);
        return {};
    }
    if (answer.empty()) return {};
    const xml::XmlDocument document = vx::LoadXmlText(answer);
    // The status element is searched for anywhere in the answer; any code other than "0" is shown
    // with the status's description and gives "".
    if (vx::GetAttributeText(document.SelectSingleNode("//Status[@code]"), "code") != "0") {
        vcl::ShowMessage("Call portal webservice error! \n\r" +
                         vx::GetAttributeText(document.SelectSingleNode("//Status[@Description]"), "Description"));
        return {};
    }
    // The raw answer is returned, and PortalUsersOf parses it again.
    return answer;
}

std::string PortalLanguage(const std::string& systemCodePage) {
    if (systemCodePage == "936") return "zh_CN";
    if (systemCodePage == "950") return "zh_TW";
    return "ch_US";
}

// The user and company are quoted, so that no id can change the request's structure.
std::string PortalUsersRequest(const std::string& userId, const std::string& companyId, const std::string& language) {
    using xml::detail::QuoteAttributeValue;
    // QuoteAttributeValue has to supply the quotation marks itself, since none come before it in
    // the literal.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=" +
           QuoteAttributeValue(userId) +
           " password=\"\"/>     <Connection application=\"TARVO\" source=\"\"/>     <Organization name=" +
           QuoteAttributeValue(companyId) + "/>     <Locale language=" + QuoteAttributeValue(language) +
           "/>   </Access>   <RequestContent/> </Request>";
}

rtl::Variant PortalUsersOf(const std::string& answer) {
    const xml::XmlDocument document = vx::LoadXmlText(answer);
    std::vector<rtl::Variant> users;
    // Each Record becomes [id, name], taken from the value attributes of its Field elements named
    // Id and Name.
    for (const xml::XmlNode& record : document.SelectNodes("//Record"))
        users.push_back(rtl::Variant::ArrayOf(
            {vx::GetAttributeText(record.SelectSingleNode("Field[@name='Id']"), "value"),
             vx::GetAttributeText(record.SelectSingleNode("Field[@name='Name']"), "value")}));
    // With no records, the result is an empty Variant, which ShowUsers treats as zero users and
    // shows as one empty row.
    return users.empty() ? rtl::Variant() : rtl::Variant::ArrayOf(std::move(users));
}

// ---- Editing the receivers ---------------------------------------------------------------------------

std::string EditReceivers(TfrmBaseGene* owner, const std::string& receivers, const std::string& portalStartup,
                          const std::string& portalServiceUrl) {
    // The owned pointer frees the dialog when EditReceivers returns, after ReceiversXml has been
    // copied.
    const vcl::TOwnedPtr<TfrmNotify> dialog(vcl::CreateForm<TfrmNotify>(owner, portalStartup, portalServiceUrl));
    dialog->LoadReceivers(receivers);
    // ShowModal returns OK only when BitBtn1Click has already filled ReceiversXml, because it
    // resets the modal result on every path that leaves the text unbuilt.
    return dialog->ShowModal() == vcl::mrOk ? dialog->ReceiversXml : receivers;
}
