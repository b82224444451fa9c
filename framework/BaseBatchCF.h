#pragma once
// TfrmBaseBatch: the form of batch programs. On top of the option form it
// offers:
//  - the log switch (chkLog), which travels as a reserved option of every
//    request, just before the job date;
//  - the direct run (btnQuery, "直接处理"): the request is registered with the
//    application server ("Request1") and the program's server part runs at
//    once, in this process when the application server is the local machine
//    and through "ExecSvrDLL" otherwise; the background submit (btnOk,
//    "后台处理") stays as the option form has it;
//  - after a direct run, one outgoing task message in ADMTC for every message
//    definition the company keeps for the program, written through the form's
//    own database connection (ADO1); the earlier edition writes none.

#include "controls/BtChkBox.h"
#include "framework/BaseOpt.h"
#include "platform/ado/VxADO.h"
#include "platform/vcl/Buttons.h"

#include <string>

class TfrmBaseBatch : public TfrmBaseOpt {
public:
    explicit TfrmBaseBatch(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // ---- Components ------------------------------------------------------------------------------
    TBitCheckBox* chkLog;  // system page: write a log of the run
    vcl::TBitBtn* btnQuery;  // bottom panel, left of btnOk: the direct run
    // The company database, connected on the first direct run from the
    // connection string the counter service gives.
    ado::TVxADOConnection ADO1;
    ado::TVxADOQuery Query2{&ADO1};  // the task message definitions
    ado::TVxADOQuery Query3{&ADO1};  // time stamp, numbering and insert of one message

    // Show the end message after a direct run (current edition; the earlier
    // one always shows it).
    bool ShowEndMessage = false;

    // ---- Framework operations --------------------------------------------------------------------
    void ConfigureProgram() override;
    // The direct run is offered only when the application server is the local
    // machine and the program master does not forbid it.
    bool Initialize(const rtl::Variant& params) override;
    void ArrangeSystemPage() override;
    bool GetOptionCaptions(rtl::Variant& captions, int offset) override;
    bool GetOptionValues(rtl::Variant& values, int offset) override;
    // Command 5 runs the program directly, whether or not btnQuery is
    // enabled; every command then closes the form.
    bool ExecuteHostCommand(int command) override;

    // ---- Event handlers --------------------------------------------------------------------------
    // A periodic request cannot run directly: btnQuery follows the switch.
    void btnPeriodClick(vcl::TObject* sender);
    // The direct run: register, execute, write the task messages, report the end.
    void btnQueryClick(vcl::TObject* sender);

protected:
    // Writes one task message for every definition of the program with a
    // template; a definition that cannot be written is logged and skipped.
    virtual void WriteTaskMessages();

private:
    void BuildComponents();
    // btnQuery enabled for a local server with the periodic switch up, then
    // disabled when the program master's no-direct-run flag is "Y".
    void UpdateDirectRunButton();
    bool DirectRunForbidden();

    // False when the execution step itself failed.
    bool RunDirectly();
    // "Request1" with the converted request; "ERROR" when the call fails.
    std::string RegisterDirectRun(const rtl::Variant& request);
    std::string ServerErrorDescription();
    // The server part run in process or on the server; false when it failed.
    bool ExecuteRequest(const std::string& requestNumber, const rtl::Variant& optionValues);
    // "UpdateStatus1" with the message log; a registered run that failed adds
    // the flag "succeeded" = false, so the server ends it as failed.
    void ReportEnd(const std::string& requestNumber, bool runFailed = false);
    std::string ForDisplayText(const std::string& text) const;

    void ConnectTaskDatabase();
    void WriteTaskMessage(const std::string& messageTemplate);
    std::string DatabaseTimeStamp();
    std::string NextMessageNumber(const std::string& day);
};
