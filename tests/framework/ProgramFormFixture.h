#pragma once
// A generic program form under the name of program TRQB58, recording what
// the levels above it would be asked, and a fixture that makes it with the
// fake session of FrameworkTestSupport.h.

#include "framework/BaseGene.h"

#include "FrameworkTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace frameworktest {

class TTestProgramForm : public TfrmBaseGene {
public:
    explicit TTestProgramForm(vcl::TComponent* owner) : TfrmBaseGene(owner) { SetName("frmTRQB58"); }

    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info("TTestProgramForm", &TfrmBaseGene::StaticClass());
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    std::string ServerName;          // set on the connection when not empty
    bool AcceptValues = false;       // the answer to preset option values
    std::vector<rtl::Variant> HostValues;
    std::vector<int> Commands;
    int OkClicks = 0;
    int RightsNotices = 0;

    void ConnectionPrepared(midas::TSocketConnection* connection) override {
        TfrmBaseGene::ConnectionPrepared(connection);
        if (!ServerName.empty()) connection->SetServerName(ServerName);
    }
    bool ApplyHostOptionValues(const rtl::Variant& values) override {
        HostValues.push_back(values);
        return AcceptValues;
    }
    bool ExecuteHostCommand(int command) override {
        Commands.push_back(command);
        return true;
    }
    void btnOkClick(vcl::TObject*) override { ++OkClicks; }
    void RightsReceived() override { ++RightsNotices; }
};

// Watches a form that may free itself; frees it at the end unless it is gone.
template <class T>
class TFormHolder : public vcl::TComponent {
public:
    explicit TFormHolder(T* form) : TComponent(nullptr), form_(form) { FreeNotification(form); }
    ~TFormHolder() override {
        if (form_) form_->Free();
    }
    T* Get() const { return form_; }

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override {
        if (operation == vcl::opRemove && component == form_) form_ = nullptr;
        TComponent::Notification(component, operation);
    }

private:
    T* form_;
};

class ProgramFormTest : public FrameworkTest {
protected:
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();

    void SetUp() override {
        FrameworkTest::SetUp();
        session->Counter->Settings = {{"Sys001", "1"}, {"Sys002", "/"}, {"VXR002", "示范公司"}, {"sys021", "200305"}};
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "Y");
    }
    void TearDown() override {
        holders_.clear();
        FrameworkTest::TearDown();
    }

    // A new form of the module TRQB58C.so with the fake session, not yet
    // initialised; freed at the end of the test unless it freed itself.
    TTestProgramForm* NewForm(const std::string& moduleFile = "/opt/vx/TRQB58C.so") {
        return NewFormOf<TTestProgramForm>(moduleFile);
    }
    // The same for a test form derived from TTestProgramForm.
    template <class T>
    T* NewFormOf(const std::string& moduleFile = "/opt/vx/TRQB58C.so") {
        auto* form = vcl::CreateForm<T>(nullptr);
        holders_.push_back(std::make_unique<TFormHolder<TTestProgramForm>>(form));
        form->SetModuleFileName(moduleFile);
        form->SessionObject = TFakeSession::AsVariant(session);
        return form;
    }
    // False once the form has freed itself.
    bool Alive(const TTestProgramForm* form) const {
        for (const auto& holder : holders_) {
            if (holder->Get() == form) return true;
        }
        return false;
    }

    static rtl::Variant FullSession() { return rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 4711, ""}); }

    // A form initialised with the full session array.
    TTestProgramForm* InitializedForm() {
        TTestProgramForm* form = NewForm();
        EXPECT_TRUE(form->Initialize(FullSession()));
        return form;
    }

private:
    std::vector<std::unique_ptr<TFormHolder<TTestProgramForm>>> holders_;
};

}  // namespace frameworktest
