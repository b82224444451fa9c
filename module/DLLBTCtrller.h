#pragma once
// TDLLBTCtrller: the controller of batch programs. It owns at most one
// program form: creates it on Initialize, installs itself as the form's show,
// hide and destroy handler (calling the form's own handlers first), passes
// run parameters on, and keeps the form's request state and number when the
// form goes away.

#include "framework/BaseGene.h"
#include "module/DLLBaseCtrller.h"

#include <string>

class TDLLBTCtrller : public TDLLBaseController {
public:
    TfrmBaseGene* Form = nullptr;
    vcl::TNotifyEvent SavedOnShow;
    vcl::TNotifyEvent SavedOnHide;
    vcl::TNotifyEvent SavedOnDestroy;

    TDLLBTCtrller() = default;
    // A remaining form is freed first.
    ~TDLLBTCtrller() override;

    void GetVersion(std::string& version) override;
    std::int32_t GetVisible() override;
    void SetVisible(std::int16_t visible) override;
    vcl::HWND GetWindowHandle() override;
    int Initialize(const rtl::Variant& params) override;
    int SetParameters(const rtl::Variant& params) override;
    int SetParameter(int code, const rtl::Variant& ignored, const rtl::Variant& value) override;
    void ShowModal(rtl::Variant& modalResult) override;
    void FreeForm() override;
    int GetInformation(rtl::Variant& information) override;
    bool IsEmpty() override;

    void NotifyShown(vcl::TObject* sender) override;
    void NotifyHidden(vcl::TObject* sender) override;
    void NotifyDestroyed(vcl::TObject* sender) override;

private:
    void CreateForm();
    void InstallHandlers();
    int PassRunParameters(const rtl::Variant& params);
};

// A class reference of controllers: makes a new controller of its class.
using TDLLControllerClass = TDLLBaseController* (*)();
// The controller class GetController makes; the controller unit sets it to TDLLBTCtrller.
extern TDLLControllerClass DLLControllerClass;

// A class reference of program forms: makes a new form of its class (no
// owner, its OnCreate run).
using TProgramFormClass = TfrmBaseGene* (*)();
template <class TForm>
TfrmBaseGene* ProgramFormClass() {
    return vcl::CreateForm<TForm>(nullptr);
}
// The program form class the controller creates; the library's start code sets it.
extern TProgramFormClass frmBaseBatchClass;

// The full file name of the library (or program) this code is part of.
std::string LibraryFileName();
