#include "framework/BaseBatchCF.h"

#include "framework/Edition.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"
#include "support/LibXml.h"

#include <algorithm>

namespace {

// Code page of the texts of a request array.
constexpr int kRequestCodePage = 936;
// The host command that runs the program directly and closes the form.
constexpr int kDirectRunCommand = 5;
// Task message definitions written after a direct run.
constexpr const char* kTaskEvent = "6";

constexpr const char* kDefinitionsSql =
    " SELECT MD001, MD002, MD003, MD006, ISNULL(MD007, '') MD007  FROM $$TMCMD "
    " LEFT JOIN $$TMCMC ON MC001 = MD001 AND MC002 = MD002 "
    " WHERE UPPER(MC005) = :MC005  AND MD004 = :MD004 ";
constexpr const char* kTimeStampSql = " SELECT GETDATE() DATEX ";
constexpr const char* kInsertMessageSql =
    " INSERT INTO ADMTC (TC001, TC002, TC003, TC004, TC005, TC006, TC007, TC008, TC009, "
    " COMPANY, CREATOR, CREATE_DATE, FLAG) "
    " VALUES (:TC001, :TC002, :TC003, :TC004, :TC005, :TC006, :TC007, :TC008, :TC009,"
    ":COMPANY, :CREATOR, :CREATE_DATE, :FLAG) ";
constexpr const char* kReceiversHeader = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
constexpr const char* kBodyMarker = "[**********]";

// The next number of the day: one more than the highest of either message
// table for that day, else the day's first. `day` comes from the database's
// own clock ("yyyymmdd").
std::string NumberingSql(const std::string& day) {
    return " SELECT (SELECT CASE WHEN MAX(TC001) IS NULL THEN '" + day + "000001" + "' " +
           " ELSE CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1) END " + " FROM " +
           " (SELECT MAX(TC001) TC001 FROM ADMTC WHERE TC004 LIKE '" + day + "%' " + " UNION " +
           " SELECT MAX(TD001) TD001 FROM ADMTD WHERE TD004 LIKE '" + day + "%') B) SEQX ";
}

}  // namespace

// ---- The form resource ----------------------------------------------------------------------

const vcl::TClassInfo& TfrmBaseBatch::StaticClass() {
    static const vcl::TClassInfo info("TfrmBaseBatch", &TfrmBaseOpt::StaticClass());
    return info;
}

TfrmBaseBatch::TfrmBaseBatch(vcl::TComponent* owner) : TfrmBaseOpt(owner) {
    SetName("frmBaseBatch");
    BuildComponents();
}

void TfrmBaseBatch::BuildComponents() {
    lblToday->SetCaption("作业日期");
    grpGenTime->SetCaption("运行方式");
    btnOk->SetCaption("后台处理");
    btnOk->SetHint("后台处理");

    chkLog = new TBitCheckBox(this);
    chkLog->SetName("chkLog");
    chkLog->SetParent(tsOption2);
    chkLog->SetBounds(10, 162, 97, 17);
    chkLog->SetCaption("生成Log文档");
    chkLog->SetChecked(false);
    chkLog->SetTabOrder(2);

    btnQuery = new vcl::TBitBtn(this);
    btnQuery->SetName("btnQuery");
    btnQuery->SetParent(Panel1);
    btnQuery->SetBounds(btnOk->Left() - 92, btnOk->Top(), btnOk->Width(), btnOk->Height());
    btnQuery->SetCaption("直接处理");
    btnQuery->SetHint("直接处理");
    btnQuery->SetShowHint(true);
    btnQuery->SetTabOrder(2);
    btnQuery->OnClick = vcl::TNotifyEvent(this, &TfrmBaseBatch::btnQueryClick);
    btnPeriod->OnClick = vcl::TNotifyEvent(this, &TfrmBaseBatch::btnPeriodClick);
}

// The log switch takes the row below the run-mode group; the completion
// notice (in the earlier edition the notice-kind group) moves one row down.
void TfrmBaseBatch::ArrangeSystemPage() {
    TfrmBaseOpt::ArrangeSystemPage();
    constexpr int rowHeight = 20;
    SetHeight(std::max(Height(), 275 + rowHeight));
    chkLog->SetBounds(10, 162, chkLog->Width(), chkLog->Height());
    chkLog->SetTabOrder(2);
    const auto moveDown = [](vcl::TControl* control) {
        control->SetBounds(control->Left(), control->Top() + rowHeight, control->Width(), control->Height());
    };
    if constexpr (edition::kHasCompletionNotice) {
        moveDown(chkNotify);
        chkNotify->SetTabOrder(3);
        moveDown(btnNotify);
    } else {
        SetHeight(std::max(Height(), 275 + 2 * rowHeight));
        moveDown(grpAlarm);
        grpAlarm->SetTabOrder(3);
    }
}

// ---- Session ------------------------------------------------------------------------------------

void TfrmBaseBatch::ConfigureProgram() {
    TfrmBaseOpt::ConfigureProgram();
    ProgramKind = "B";
    ReservedOptionCount = 2;
    if constexpr (edition::kHasEndMessageSwitch) ShowEndMessage = true;
}

bool TfrmBaseBatch::Initialize(const rtl::Variant& params) {
    const bool initialized = TfrmBaseOpt::Initialize(params);
    if (initialized) UpdateDirectRunButton();
    return initialized;
}

void TfrmBaseBatch::UpdateDirectRunButton() {
    btnQuery->SetEnabled(LocalServer && !btnPeriod->Down());
    if (edition::kHasProgramCheck && DirectRunForbidden()) btnQuery->SetEnabled(false);
}

// The program master's flag "no direct run from the workstation".
bool TfrmBaseBatch::DirectRunForbidden() {
    rtl::Variant row;
    if (!CheckValue("ADMMB", "11", rtl::Variant::ArrayOf({rtl::UpperCase(ProgramId)}), row)) return false;
    if (row.IsEmptyOrNull() || !row.IsArray() || row.HighBound() < row.LowBound() + 3) return false;
    return rtl::VarToStr(row[row.LowBound() + 3]) == "Y";
}

void TfrmBaseBatch::btnPeriodClick(vcl::TObject* sender) {
    TfrmBaseOpt::btnPeriodClick(sender);
    UpdateDirectRunButton();
}

// ---- Options ------------------------------------------------------------------------------------

bool TfrmBaseBatch::GetOptionCaptions(rtl::Variant& captions, int offset) {
    const bool result = TfrmBaseOpt::GetOptionCaptions(captions, offset);
    captions[offset + 1] = rtl::Variant::ArrayOf({chkLog->Caption(), "chkLog"});
    return result;
}

bool TfrmBaseBatch::GetOptionValues(rtl::Variant& values, int offset) {
    const bool result = TfrmBaseOpt::GetOptionValues(values, offset);
    values[offset + 1] = chkLog->Checked() ? "Y" : "N";
    return result;
}

bool TfrmBaseBatch::ExecuteHostCommand(int command) {
    const bool result = TfrmBaseOpt::ExecuteHostCommand(command);
    if (command == kDirectRunCommand) btnQueryClick(btnQuery);
    Close();
    return result;
}

// ---- The direct run -----------------------------------------------------------------------------

// btnQuery stays disabled while the run lasts and gets its state back
// afterwards. The earlier edition enables it again and, unless the execution
// itself failed, gives it the focus.
void TfrmBaseBatch::btnQueryClick(vcl::TObject*) {
    const bool enabled = edition::kCurrent ? btnQuery->Enabled() : true;
    btnQuery->SetEnabled(false);
    bool executed = false;
    try {
        executed = RunDirectly();
    } catch (...) {
        btnQuery->SetEnabled(enabled);
        throw;
    }
    btnQuery->SetEnabled(enabled);
    if (!edition::kCurrent && executed && btnQuery->CanFocus()) btnQuery->SetFocus();
}

bool TfrmBaseBatch::RunDirectly() {
    if (!AppServerAvailable() || !BuildRequest()) return true;
    const rtl::Variant request = vx::VariantToAnsi(Request, kRequestCodePage);
    const std::string answer = RegisterDirectRun(request);
    if (rtl::SameText(answer, "ERROR")) {
        ReportMessage(ForDisplayText("E;000013;" + ServerErrorDescription()));
        ReportEnd("ERROR");
        return true;
    }
    const rtl::Variant optionValues = vx::VariantToWide(request, kRequestCodePage)[2];
    if (!ExecuteRequest(answer, optionValues)) {
        MessageBox(GetText("TfrmBaseBatch", "sReason", true, "有问题! 原因: ") + "\r" + ForDisplayText(MessageTexts),
                   vcl::mtError, {vcl::mbOK});
        // A run that failed in ExecSvrDLL was ended by the server, which
        // alone knows whether it ran; one that failed here is ended here.
        if (LocalServer) ReportEnd(answer, true);
        return false;
    }
    // Only a run that went through counts as issued for the host: a failed
    // one left the data as it was and ended failed on the server.
    RequestState = 1;
    RequestNumber = answer;
    if constexpr (edition::kHasTaskMessages) WriteTaskMessages();
    if (!edition::kHasEndMessageSwitch || ShowEndMessage)
        MessageBox(GetText("TfrmBaseBatch", "sOver", true, "处理完毕! ") + ForDisplayText(MessageTexts),
                   vcl::mtInformation, {vcl::mbOK});
    ReportEnd(answer);
    return true;
}

std::string TfrmBaseBatch::RegisterDirectRun(const rtl::Variant& request) {
    const vcl::TScreenCursor hourglass(vcl::crHourGlass);
    try {
        return rtl::VarToStr(AppServer.AsObject()->Call("Request1", {request, ComputerName()}));
    } catch (const std::exception&) {
        return "ERROR";
    }
}

std::string TfrmBaseBatch::ServerErrorDescription() {
    try {
        return rtl::VarToStr(AppServer.AsObject()->Call("ErrorDescript"));
    } catch (const std::exception& error) {
        return error.what();
    }
}

// The in-process run puts the server part's summary and its failures into
// the message log and answers false on failure; the server's ExecSvrDLL
// answers the summary, or raises with the reason, which joins the log the same way.
bool TfrmBaseBatch::ExecuteRequest(const std::string& requestNumber, const rtl::Variant& optionValues) {
    const std::string subRequest = rtl::Copy(requestNumber, 1, 8) + "0001";
    const vcl::TScreenCursor hourglass(vcl::crHourGlass);
    try {
        if (LocalServer)
            return RunServerPartInProcess(requestNumber, ProgramId, "", CompanyId, UserId, ServerClassName,
                                          ProgramKind, DatabaseName, optionValues, 1, subRequest);
        const rtl::Variant summary = AppServer.AsObject()->Call(
            "ExecSvrDLL", {requestNumber, ProgramId, 0, CompanyId, UserId, ServerClassName, ProgramKind, DatabaseName,
                           optionValues, 1, subRequest, ProductCode});
        // An empty text would clear the log.
        if (!rtl::Trim(rtl::VarToStr(summary)).empty()) ReportFreeText(rtl::VarToStr(summary));
        return true;
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        return false;
    }
}

// The end of the run goes to the server with the message log, with the flag
// "succeeded" = false for a run that failed in this process. A failure of the
// call changes nothing for the user.
void TfrmBaseBatch::ReportEnd(const std::string& requestNumber, bool runFailed) {
    std::vector<rtl::Variant> arguments{requestNumber, VxConverter->UIToDB(rtl::Variant(MessageTexts)), rtl::Now()};
    if (runFailed) arguments.push_back(false);  // not succeeded
    try {
        AppServer.AsObject()->Call("UpdateStatus1", arguments);
    } catch (const std::exception&) {
    }
}

std::string TfrmBaseBatch::ForDisplayText(const std::string& text) const {
    return rtl::VarToStr(VxConverter->DBToUI(rtl::Variant(text)));
}

// ---- Task messages ---------------------------------------------------------------------------------

// The messages are written after the run has ended well, so a database that
// cannot be reached is told in the message log and the run still ends.
void TfrmBaseBatch::WriteTaskMessages() {
    try {
        ConnectTaskDatabase();
        Query2.SetSQL(vx::ReplaceText(kDefinitionsSql, "$$", DatabaseName + "..", false));
        Query2.Parameters().ParamByName("MC005").Value = rtl::UpperCase(ProgramId);
        Query2.Parameters().ParamByName("MD004").Value = kTaskEvent;
        for (Query2.Open(); !Query2.Eof(); Query2.Next()) {
            const std::string messageTemplate = Query2.FieldByName("MD007").AsString();
            if (rtl::Trim(messageTemplate).empty()) continue;
            const std::string definition = Query2.FieldByName("MD001").AsString() + "/" +
                                           Query2.FieldByName("MD002").AsString() + "/" +
                                           Query2.FieldByName("MD003").AsString();
            try {
                WriteTaskMessage(messageTemplate);
            } catch (const std::exception& error) {
                ReportFreeText("Task message " + definition + ": " + error.what());
            }
        }
        Query2.Close();
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
    }
}

void TfrmBaseBatch::ConnectTaskDatabase() {
    if (ADO1.Connected()) return;
    ADO1.SetConnectionString(rtl::VarToStr(CallCounter("ResultConnectString", rtl::Variant::ArrayOf({""}))));
    ADO1.Open();
}

// One message of a template "XML||body||text": the XML names the receivers
// (MD007/Receiver) and the subject (MD007/Title/@Value).
void TfrmBaseBatch::WriteTaskMessage(const std::string& messageTemplate) {
    const std::string stamp = DatabaseTimeStamp();
    const xml::XmlDocument document = vx::LoadXmlTextFixed(vx::GetDelimitedField(messageTemplate, "||", 1));
    const xml::XmlNode receivers = document.SelectSingleNode("//MD007/Receiver");
    const xml::XmlNode title = document.SelectSingleNode("//MD007/Title/@Value");
    if (receivers.IsNull()) throw rtl::Exception("the template names no receivers (MD007/Receiver)");
    if (title.IsNull()) throw rtl::Exception("the template has no subject (MD007/Title/@Value)");
    const std::string number = NextMessageNumber(stamp.substr(0, 8));

    Query3.SetSQL(kInsertMessageSql);
    const std::pair<const char*, rtl::Variant> parameters[] = {
        {"TC001", number},
        {"TC002", UserId},
        {"TC003", kReceiversHeader + vx::ReplaceText(receivers.Xml(), "Receiver>", "Root>", true)},
        {"TC004", stamp},
        {"TC005", "N"},
        {"TC006", title.Text()},
        {"TC007", vx::GetDelimitedField(messageTemplate, "||", 3)},
        {"TC008", vx::ReplaceText(vx::GetDelimitedField(messageTemplate, "||", 2), kBodyMarker, "", true)},
        {"TC009", "4"},
        {"COMPANY", CompanyId},
        {"CREATOR", UserId},
        {"CREATE_DATE", stamp},
        {"FLAG", 1},
    };
    for (const auto& [name, value] : parameters) Query3.Parameters().ParamByName(name).Value = value;
    Query3.ExecSQL();
}

// The database's time as "yyyymmddhhnnsszzz".
std::string TfrmBaseBatch::DatabaseTimeStamp() {
    Query3.SetSQL(kTimeStampSql);
    Query3.Open();
    const std::string stamp = rtl::FormatDateTime("yyyymmddhhnnsszzz", Query3.FieldByName("DATEX").AsDateTime());
    Query3.Close();
    return stamp;
}

std::string TfrmBaseBatch::NextMessageNumber(const std::string& day) {
    Query3.SetSQL(NumberingSql(day));
    Query3.Open();
    const std::string number = rtl::Trim(Query3.FieldByName("SEQX").AsString());
    Query3.Close();
    return number;
}
