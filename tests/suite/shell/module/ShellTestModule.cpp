// A tiny program module for the shell's tests: its controller drives a form
// with a name entry, a button that issues a request, a close button and a
// list of two rows. It
// reports through the shell's session object as a program module does.

#include "module/DLLBaseCtrller.h"
#include "platform/rtl/AutoObject.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

namespace {

// Builds a form, TfrmShellTest, and a controller, TShellTestController, which the exported
// GetController creates. The controller's Initialize copies its SessionObject into the form; the
// form then asks that session for message texts, help and F2 lookups through Com_F2Window. The
// form's show, hide and destroy events are forwarded to the controller's Notify methods. When the
// form is destroyed, NotifyDestroyed copies its RequestState and RequestNumber into ResultFlag and
// ResultValue and then clears form_. Closing the form frees it through caFree, so form_ is cleared
// only through that notification.
class TfrmShellTest : public vcl::TForm {
public:
    TfrmShellTest() : vcl::TForm(nullptr) {
        SetName("frmShellTest");
        SetCaption("Shell test");
        // Key preview lets FormKeyDown see F1 to F3 before the focused control does.
        SetKeyPreview(true);
        edName = AddControl<vcl::TEdit>("edName", 0);
        btnIssue = AddControl<vcl::TButton>("btnIssue", 1);
        btnIssue->SetCaption("Issue");
        btnIssue->OnClick = vcl::TNotifyEvent(this, &TfrmShellTest::btnIssueClick);
        btnClose = AddControl<vcl::TButton>("btnClose", 2);
        btnClose->SetCaption("Close");
        btnClose->OnClick = vcl::TNotifyEvent(this, &TfrmShellTest::btnCloseClick);
        lvItems = AddControl<vcl::TListView>("lvItems", 3);
        lvItems->SetViewStyle(vcl::vsReport);
        for (const char* caption : {"Item", "Note"}) lvItems->Columns()->Add()->SetCaption(caption);
        for (const char* item : {"first", "second"}) {
            vcl::TListItem* row = lvItems->Items()->Add();
            row->SetCaption(item);
            // The second column holds the item's name, a tab and "note".
            row->SubItems()->Add(std::string(item) + "\tnote");
        }
        OnClose = vcl::TCloseEvent(this, &TfrmShellTest::FormClose);
        OnKeyDown = vcl::TKeyEvent(this, &TfrmShellTest::FormKeyDown);
    }

    static const vcl::TClassInfo& StaticClass() {
        // Registered with TForm as its parent class, so ClassType answers this class.
        static const vcl::TClassInfo info("TfrmShellTest", &vcl::TForm::StaticClass());
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The session's message of a type and number, its "%s" filled with the argument.
    std::string Message(const std::string& type, const std::string& number, const std::string& argument) const {
        // SessionObject must already hold the session, or AsObject has nothing to call.
        const std::string text = rtl::VarToStr(SessionObject.AsObject()->Call("GetMessage", {type, number}));
        return rtl::Format(text, argument);
    }

    // Set by the controller's Initialize right after the form is created.
    rtl::Variant SessionObject;
    // 0 until a request is issued, then 1.
    int RequestState = 0;
    rtl::Variant RequestNumber;
    vcl::TEdit* edName;
    vcl::TButton* btnIssue;
    vcl::TButton* btnClose;
    vcl::TListView* lvItems;

private:
    template <class T>
    T* AddControl(const std::string& name, int tabOrder) {
        T* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        // Each control sits 30 pixels below the one before it: tab order 2 puts the close button
        // at top 68.
        control->SetBounds(8, 8 + 30 * tabOrder, 120, 24);
        control->SetTabOrder(tabOrder);
        return control;
    }

    // Issues a request named after the entry; an empty entry is refused.
    void btnIssueClick(vcl::TObject*) {
        if (edName->Text().empty()) {
            // An empty entry shows E 000001 with "name" filled in and issues nothing.
            vcl::MessageDlg(Message("E", "000001", "name"), vcl::mtError, {vcl::mbOK});
            return;
        }
        RequestState = 1;
        // An entry of "Bo" gives the number "REQ-Bo".
        RequestNumber = "REQ-" + edName->Text();
        vcl::MessageDlg(Message("I", "000004", RequestNumber.AsString()), vcl::mtInformation, {vcl::mbOK});
    }

    void btnCloseClick(vcl::TObject*) { Close(); }

    // caFree makes closing destroy the form, which fires OnDestroy and so the controller's
    // NotifyDestroyed.
    void FormClose(vcl::TObject*, vcl::TCloseAction& action) { action = vcl::caFree; }

    // F1 asks for help, F2 looks an item up, F3 picks a date; each answer goes into edName.
    void FormKeyDown(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
        if (key == vcl::VK_F1) SessionObject.AsObject()->Call("CallHelp", {rtl::Variant::ArrayOf({"TST", "10010000"})});
        if (key == vcl::VK_F2) LookUpItem();
        if (key == vcl::VK_F3) PickDate();
    }

    void LookUpItem() {
        const rtl::Variant lookup = SessionObject.AsObject()->GetProperty("Com_F2Window");
        // Table TSTITEM, definition 01, and the value "Y" for its parameter; the entry's text,
        // company, database, window handle, session and user go in fixed positions.
        std::vector<rtl::Variant> request{"TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}), false, edName->Text(),
                                          "TESTCO", "DEMO", static_cast<int>(Handle()), 1, false, 0, "", "", "",
                                          "", true, true, SessionObject, "DS"};
        const rtl::Variant rows = lookup.AsObject()->Call("F2GetData", {rtl::Variant::ArrayOf(std::move(request))});
        // Only an array answer fills the entry, with the first column of the first row; any other
        // answer leaves it as it was.
        if (rows.IsArray()) edName->SetText(rows[0][0].AsString());
    }

    void PickDate() {
        const rtl::Variant lookup = SessionObject.AsObject()->GetProperty("Com_F2Window");
        const rtl::Variant request = rtl::Variant::ArrayOf({false, "20240501", "DEMO"});
        const std::string date = rtl::VarToStr(lookup.AsObject()->Call("ShowInputDay", {request}));
        // An empty answer leaves the entry unchanged.
        if (!date.empty()) edName->SetText(date);
    }
};

class TShellTestController : public TDLLBaseController {
public:
    // Destroying the controller also frees a form that still exists.
    ~TShellTestController() override { FreeForm(); }

    void GetVersion(std::string& version) override {
        // Answers a version only while the form exists; otherwise the argument is left untouched.
        if (form_) version = "1.0.0";
    }
    // -1 while the form exists and is visible, 0 otherwise.
    std::int32_t GetVisible() override { return form_ && form_->Visible() ? -1 : 0; }
    void SetVisible(std::int16_t visible) override {
        if (!form_) return;
        if (visible) form_->Show();
        else form_->Hide();
    }
    vcl::HWND GetWindowHandle() override { return form_ ? form_->Handle() : 0; }

    // Creates the form; a session array without its fifth element is
    // reported (E 000038) and the form closes once messages are handled.
    int Initialize(const rtl::Variant& params) override {
        // A second Initialize on the same controller is refused with -1.
        if (form_) return -1;
        form_ = vcl::CreateForm<TfrmShellTest>();
        form_->SessionObject = SessionObject;
        // The handlers are hooked only after this call, so the form's first showing is reported
        // through NotifyShown.
        NotifyCreated();
        form_->OnShow = vcl::TNotifyEvent(this, &TDLLBaseController::NotifyShown);
        form_->OnHide = vcl::TNotifyEvent(this, &TDLLBaseController::NotifyHidden);
        form_->OnDestroy = vcl::TNotifyEvent(this, &TDLLBaseController::NotifyDestroyed);
        // With fewer than five elements, E 000038 is shown and a close is posted, yet 0 is still
        // returned; the form goes once messages are handled.
        if (!params.IsArray() || params.Length() < 5) {
            vcl::MessageDlg(form_->Message("E", "000038", ""), vcl::mtError, {vcl::mbOK});
            vcl::PostMessage(form_->Handle(), vcl::WM_CLOSE);
            return 0;
        }
        // Elements 0 and 1 are the user and company that GetInformation reports back.
        user_ = params[0].AsString();
        company_ = params[1].AsString();
        return 0;
    }

    // [mode, [false, [name, value]]] as element [1]: the named control gets the value.
    int SetParameters(const rtl::Variant& params) override {
        // For example, [mode, [false, ["edName", "Bo"]]] sets edName to "Bo"; anything without an
        // array at index 1 answers -1.
        if (!form_ || !params.IsArray() || params.Length() < 2 || !params[1].IsArray()) return -1;
        const rtl::Variant& request = params[1];
        // A request with fewer than two elements sets nothing and still answers 0.
        if (request.Length() < 2) return 0;
        const rtl::Variant& pairs = request[1][1];
        auto* control = dynamic_cast<vcl::TControl*>(form_->FindComponent(pairs[0].AsString()));
        // A name that matches no control answers -1.
        if (!control) return -1;
        control->SetText(pairs[1].AsString());
        return 0;
    }
    // Single parameters are always refused.
    int SetParameter(int, const rtl::Variant&, const rtl::Variant&) override { return -1; }
    // Without a form the modal result is mrCancel.
    void ShowModal(rtl::Variant& modalResult) override { modalResult = form_ ? form_->ShowModal() : vcl::mrCancel; }
    void FreeForm() override {
        // A form already in the middle of being destroyed is not freed a second time.
        if (form_ && !form_->Destroying()) form_->Free();
    }
    int GetInformation(rtl::Variant& information) override {
        if (!form_) return -1;
        // The program id and caption are fixed; only the user and company come from Initialize.
        information = rtl::Variant::ArrayOf({user_, company_, "SHELLT", "Shell test"});
        return 0;
    }
    bool IsEmpty() override { return form_ == nullptr; }

    void NotifyDestroyed(vcl::TObject* sender) override {
        if (form_) {
            // The results are copied before the base notification and while the form is still
            // reachable.
            ResultFlag = form_->RequestState;
            ResultValue = form_->RequestNumber;
        }
        TDLLBaseController::NotifyDestroyed(sender);
        // Cleared afterwards, so every later call sees that there is no form.
        form_ = nullptr;
    }

private:
    TfrmShellTest* form_ = nullptr;
    std::string user_;
    std::string company_;
};

}  // namespace

// C linkage and default visibility let the shell find this symbol by name; each call creates a new
// controller.
extern "C" __attribute__((visibility("default"))) TDLLBaseController* GetController() {
    return new TShellTestController;
}
