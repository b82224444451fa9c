// Feeds arbitrary bytes to the reading of language packages: the bytes are
// loaded as a package file is, and a package that loads is read into a small
// headless form with a control of every kind a package reaches into (labels,
// string lists, list view columns and items, tree nodes, status panels,
// combo boxes). Paths that cannot be resolved or set are to be ignored.
#include "language/LanguageController.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UIDriver.h"
#include "platform/xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace vcl;

// The form a package is read into; named after the class the package's root is.
class TPackageForm : public TForm {
public:
    explicit TPackageForm(TComponent* owner) : TForm(owner) {
        SetName("frmPackage");
        Make<TLabel>("lblTitle");
        auto* combo = Make<TComboBox>("cboKind");
        combo->Items()->SetText("one\ntwo\n");
        combo->SetItemIndex(1);
        Make<TListBox>("lstNames")->Items()->SetText("a\nb\n");
        Make<TMemo>("meNote")->Lines()->SetText("first\n");
        auto* listView = Make<TListView>("lvSchemes");
        for (const char* caption : {"c0", "c1"}) listView->Columns()->Add()->SetCaption(caption);
        listView->Items()->Add()->SetCaption("i0");
        auto* tree = Make<TTreeView>("tvMenu");
        tree->Items()->AddChild(tree->Items()->Add(nullptr, "n0"), "n1");
        Make<TStatusBar>("sbInfo")->Panels()->Add()->SetText("p0");
        auto* panel = Make<TPanel>("pnlTop");
        Make<TButton>("btnOk")->SetParent(panel);
    }

private:
    template <class T>
    T* Make(const char* name) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        return control;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xml::XmlDocument document;
    if (!document.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    {
        TOwnedPtr<TPackageForm> form(CreateForm<TPackageForm>(nullptr));
        TLangReader reader(document);
        reader.ExcludeControls().Add("pnlTop");
        reader.ReadComponent(form.get());
    }
    Application->ProcessMessages();
    HeadlessDriver().Reset();
    return 0;
}
