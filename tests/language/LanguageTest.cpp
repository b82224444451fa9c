// Language packages: the folder of the user-interface language, the reader's
// property paths, exclusions, the controller's states, events and errors,
// and message texts by key.
#include "language/LanguageController.h"

#include "platform/rtl/CodePage.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "support/LibRTTI.h"

#include "tests/framework/FrameworkTestSupport.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vcl;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A form with one control of every kind a package reaches into.
struct TPackageForm {
    // The form is declared first because members are initialised in declaration order, and every
    // Make call below needs form.get().
    TOwnedPtr<TForm> form{CreateForm<TForm>(nullptr)};
    TLabel* label = Make<TLabel>("lblTitle");
    TComboBox* combo = Make<TComboBox>("cboKind");
    TListBox* list = Make<TListBox>("lstNames");
    TMemo* memo = Make<TMemo>("meNote");
    TListView* listView = Make<TListView>("lvSchemes");
    TTreeView* tree = Make<TTreeView>("tvMenu");
    TStatusBar* status = Make<TStatusBar>("sbInfo");
    TPanel* panel = Make<TPanel>("pnlTop");
    TButton* button = Make<TButton>("btnOk");

    // The button is owned by the form but parented by the panel, so the tests can show that lookup
    // goes by ownership. The tree holds n0, its child n1 and a second root n2, so in flat order
    // Items 1 and 2 are n1 and n2.
    TPackageForm() {
        form->SetName("frmPackage");
        combo->Items()->SetText("one\ntwo\n");
        combo->SetItemIndex(1);
        list->Items()->SetText("a\nb\n");
        for (const char* caption : {"c0", "c1", "c2"}) listView->Columns()->Add()->SetCaption(caption);
        for (const char* caption : {"i0", "i1"}) listView->Items()->Add()->SetCaption(caption);
        TTreeNode* root = tree->Items()->Add(nullptr, "n0");
        tree->Items()->AddChild(root, "n1");
        tree->Items()->Add(nullptr, "n2");
        status->Panels()->Add()->SetText("p0");
        button->SetParent(panel);
    }

    template <class T>
    T* Make(const char* name) {
        // Each control is owned and parented by the form and named, so a package element can reach
        // it by that name.
        auto* control = new T(form.get());
        control->SetName(name);
        control->SetParent(form.get());
        return control;
    }
};

class LanguageTest : public frameworktest::FrameworkTest {
protected:
    // A controller on the package of that name in the CHS folder.
    TOwnedPtr<TVxLangController> Controller(const std::string& packageName) {
        // The package name is set before activation; FileName is derived from it.
        TOwnedPtr<TVxLangController> controller(new TVxLangController(nullptr));
        controller->SetLangPackageName(packageName);
        return controller;
    }
    // Applies the package text to the form as the base form does.
    void Apply(TPackageForm& f, const std::string& xml) {
        // The package is written to the CHS folder under the form's class name, the controller is
        // opened, and the whole form is read once.
        WritePackage("CHS", "TPackageForm", xml);
        const auto controller = Controller("TPackageForm");
        controller->SetActive(true);
        controller->Reader().ReadComponent(f.form.get());
    }
};

// ---- Property paths ---------------------------------------------------------------------------

TEST_F(LanguageTest, TheRootElementAndTheElementNamedAfterTheFormBothRetitleIt) {
    // The root element's attributes apply to the form, then the element named frmPackage overrides
    // Caption. Hint comes only from the root.
    TPackageForm f;
    Apply(f, R"(<TPackageForm Caption="root" Hint="root hint"><frmPackage Caption="named"/></TPackageForm>)");
    EXPECT_EQ(f.form->Caption(), "named");
    EXPECT_EQ(f.form->Hint(), "root hint");
}

TEST_F(LanguageTest, ElementsAnywhereInTheTreeReachComponentsByNameTheFirstOneWins) {
    TPackageForm f;
    // The first lblTitle in document order, even nested in group, is the one applied; "second" is
    // ignored. Dotted paths such as Font.Name reach sub-objects, and enums are set by name.
    Apply(f, R"(<TPackageForm>
                  <group><lblTitle Caption="first" Font.Name="SimHei" Font.Charset="GB2312_CHARSET"/></group>
                  <lblTitle Caption="second"/>
                  <btnOk Caption="确定"/>
                </TPackageForm>)");
    EXPECT_EQ(f.label->Caption(), "first");
    EXPECT_EQ(f.label->Font()->Name(), "SimHei");
    EXPECT_EQ(f.label->Font()->Charset(), GB2312_CHARSET);
    // The button is reached even though its parent is the panel, because it is owned by the form.
    EXPECT_EQ(f.button->Caption(), "确定");  // owned by the form, parented by the panel
}

TEST_F(LanguageTest, IndexedLinesOfStringLists) {
    TPackageForm f;
    Apply(f, R"(<TPackageForm>
                  <cboKind Items_0="甲" Items_5="己"/>
                  <lstNames Items_x="ignored" Items_1="乙"/>
                  <meNote Lines_2="第三行" Lines_2000000000="beyond any list"/>
                </TPackageForm>)");
    // Items_5 on a two-item combo pads the list to six lines with three empty ones between.
    // Items_x is not an index and is ignored. Lines_2000000000 is ignored rather than padding the
    // memo, and Lines_2 on the empty memo makes three lines. Text separates lines with \r\n.
    EXPECT_THAT(f.combo->Items()->Text(), "甲\r\ntwo\r\n\r\n\r\n\r\n己\r\n");
    // Replacing lines keeps the selection at 1.
    EXPECT_EQ(f.combo->ItemIndex(), 1);
    EXPECT_EQ(f.list->Items()->Text(), "a\r\n乙\r\n");
    EXPECT_EQ(f.memo->Lines()->Text(), "\r\n\r\n第三行\r\n");
}

TEST_F(LanguageTest, ListViewColumnsAndItemsTreeNodesAndCollectionItems) {
    TPackageForm f;
    Apply(f, R"(<TPackageForm>
                  <lvSchemes Columns_1.Caption="名称" Items_1.Caption="方案" Columns_9.Caption="x"
                             Items_9.Hint="not the list view's" Items.Items_0.Caption="unchanged"/>
                  <tvMenu Items_1.Text="子节点" Items_2.Text="节点"/>
                  <sbInfo Panels.Items_0.Text="就绪" Panels.Items_3.Text="x"/>
                </TPackageForm>)");
    // Columns_N and Items_N reach the list view's column and item captions. Index 9 is beyond
    // both, so Columns_9 and Items_9.Hint set nothing, not even on the list view itself.
    // Items.Items_0 does not reach item 0.
    EXPECT_EQ(f.listView->Columns()->Items(0)->Caption(), "c0");
    EXPECT_EQ(f.listView->Columns()->Items(1)->Caption(), "名称");
    EXPECT_EQ(f.listView->Columns()->Items(2)->Caption(), "c2");
    EXPECT_EQ(f.listView->Items()->Item(0)->Caption(), "i0");
    EXPECT_EQ(f.listView->Items()->Item(1)->Caption(), "方案");
    EXPECT_EQ(f.listView->Hint(), "");  // an index beyond the items leaves no target
    EXPECT_EQ(f.tree->Items()->Item(0)->Text(), "n0");
    EXPECT_EQ(f.tree->Items()->Item(1)->Text(), "子节点");
    EXPECT_EQ(f.tree->Items()->Item(2)->Text(), "节点");
    // Tree Items_N count nodes in flat order. Panels.Items_3 beyond the only panel neither sets
    // nor adds a panel.
    EXPECT_EQ(f.status->Panels()->Items(0)->Text(), "就绪");
    EXPECT_EQ(f.status->Panels()->Count(), 1);
}

TEST_F(LanguageTest, AttributesThatCannotBeSetAreIgnoredAndTheRestStillApplies) {
    TPackageForm f;
    Apply(f, R"(<TPackageForm>
                  <lblTitle Missing="x" Font.Size="big" Font.Nothing.Name="x" Tag="7" Caption="ok"/>
                  <cboKind ItemIndex="9" Style="csNoSuchStyle" Text="two"/>
                  <pnlTop Font.="x" Hint="hint"/>
                </TPackageForm>)");
    // An unknown property, a non-numeric font size, a missing sub-object and a trailing dot are
    // each skipped. The next attribute on the same element still applies: Tag 7 and Caption "ok".
    EXPECT_EQ(f.label->Caption(), "ok");
    EXPECT_EQ(f.label->Tag(), 7);
    // ItemIndex 9 is beyond the two items and csNoSuchStyle is no style, so the selection and
    // style keep their designed values.
    EXPECT_EQ(f.combo->ItemIndex(), 1);
    EXPECT_EQ(f.combo->Style(), csDropDown);
    EXPECT_EQ(f.panel->Hint(), "hint");
}

// ---- Exclusions -------------------------------------------------------------------------------

TEST_F(LanguageTest, ExcludedComponentsKeepTheirTextsAndChangesReachTheActiveReader) {
    TPackageForm f;
    WritePackage("CHS", "TPackageForm", R"(<TPackageForm><pnlTop Hint="panel"/><btnOk Caption="ok"/></TPackageForm>)");
    const auto controller = Controller("TPackageForm");
    TStringList names;
    // The name carries spaces and a different case, yet it still excludes pnlTop.
    names.Add("  PNLTOP ");
    controller->SetExcludeControls(&names);
    controller->SetActive(true);
    // A name added to the controller's list after activation is still honoured by this read, so
    // the reader consults the live list.
    controller->ExcludeControls()->Add("btnOk");  // after activation
    controller->Reader().ReadComponent(f.form.get());
    EXPECT_EQ(f.panel->Hint(), "");
    EXPECT_EQ(f.button->Caption(), "");

    // Clearing the list with nullptr lets the same open package apply to both components on the
    // next read.
    controller->SetExcludeControls(nullptr);
    controller->Reader().ReadComponent(f.form.get());
    EXPECT_EQ(f.panel->Hint(), "panel");
    EXPECT_EQ(f.button->Caption(), "ok");
}

// Excluding pnlTop skips only the panel's own attributes. lblOwned is owned by the panel and has
// no parent, yet it is still read.
TEST_F(LanguageTest, AnExcludedContainerStillHasTheComponentsItOwnsRead) {
    TPackageForm f;
    auto* owned = new TLabel(f.panel);
    owned->SetName("lblOwned");
    WritePackage("CHS", "TPackageForm", R"(<TPackageForm><pnlTop Hint="x"/><lblOwned Caption="read"/></TPackageForm>)");
    const auto controller = Controller("TPackageForm");
    controller->ExcludeControls()->Add("pnlTop");
    controller->SetActive(true);
    controller->Reader().ReadComponent(f.form.get());
    EXPECT_EQ(f.panel->Hint(), "");
    EXPECT_EQ(owned->Caption(), "read");
}

// ---- Component readers ---------------------------------------------------------------------------

TEST_F(LanguageTest, ReadAttributeSelectsByPositionOrNameAndTheHandlerTakesOver) {
    TPackageForm f;
    xml::XmlDocument document;
    ASSERT_TRUE(document.LoadXml(R"(<lblTitle Caption="by name" Hint="by index"/>)"));
    TComponentRead reader(f.label, document.DocumentElement());
    // An int16 of 1 selects the second attribute, Hint, by position, and a string selects an
    // attribute by name. Variant(5), true and "Missing" change nothing.
    reader.ReadAttribute(rtl::Variant(std::int16_t{1}));
    reader.ReadAttribute(rtl::Variant("Caption"));
    reader.ReadAttribute(rtl::Variant(5));
    reader.ReadAttribute(rtl::Variant(true));
    reader.ReadAttribute(rtl::Variant("Missing"));
    EXPECT_EQ(f.label->Hint(), "by index");
    EXPECT_EQ(f.label->Caption(), "by name");

    std::vector<std::string> handled;
    // Once a handler is set, ReadAll hands it every attribute in document order instead of setting
    // properties, so the caption stays "kept".
    reader.SetAttributeHandler([&](const xml::XmlNode& attribute) { handled.push_back(attribute.NodeName()); });
    f.label->SetCaption("kept");
    reader.ReadAll();
    EXPECT_THAT(handled, ElementsAre("Caption", "Hint"));
    EXPECT_EQ(f.label->Caption(), "kept");
}

// ---- Controller states, events and errors ----------------------------------------------------

TEST_F(LanguageTest, OpeningAndClosingRaiseTheirEventsInOrder) {
    WritePackage("CHS", "TPackageForm", R"(<TPackageForm/>)");
    const auto controller = Controller("TPackageForm");
    std::vector<std::string> events;
    const auto record = [&](const char* name) {
        // The controller is captured by reference so each event records Active as it is at the
        // moment it fires.
        return TNotifyEvent(nullptr, name, [&events, name, &controller](TObject*) {
            events.push_back(std::string(name) + (controller->Active() ? " active" : " inactive"));
        });
    };
    controller->BeforeOpen = record("BeforeOpen");
    controller->AfterOpen = record("AfterOpen");
    controller->BeforeClose = record("BeforeClose");
    controller->AfterClose = record("AfterClose");
    // The repeated SetActive calls raise nothing, so exactly four events appear. Active is false
    // in BeforeOpen and AfterClose, and true in AfterOpen and BeforeClose.
    controller->SetActive(true);
    controller->SetActive(true);
    controller->SetActive(false);
    controller->SetActive(false);
    EXPECT_THAT(events, ElementsAre("BeforeOpen inactive", "AfterOpen active", "BeforeClose active",
                                    "AfterClose inactive"));
}

TEST_F(LanguageTest, LoadEventsAreToldOfEveryElementReadAndTakenWhenThePackageOpens) {
    TPackageForm f;
    WritePackage("CHS", "TPackageForm", R"(<TPackageForm Caption="x"><lblTitle Caption="y"/></TPackageForm>)");
    const auto controller = Controller("TPackageForm");
    std::vector<std::string> loads;
    controller->BeforeLoadComponent = TLoadComponentEvent(
        nullptr, "before", [&](TComponent* c, xml::XmlNode e) { loads.push_back("before " + c->Name() + " " + e.NodeName()); });
    controller->AfterLoadComponent = TLoadComponentEvent(nullptr, "after", [&](TComponent* c, xml::XmlNode) {
        loads.push_back("after " + c->Name() + " " + vx::GetStringProperty(c, "Caption"));
    });
    // The load events are taken when the package opens. Clearing BeforeLoadComponent afterwards
    // still leaves "before" in the record, and each applied element gives a before/after pair: the
    // form (as the root element) first, then the label.
    controller->SetActive(true);
    controller->BeforeLoadComponent = nullptr;  // the reader keeps what it took
    controller->Reader().ReadComponent(f.form.get());
    EXPECT_THAT(loads, ElementsAre("before frmPackage TPackageForm", "after frmPackage x",
                                   "before lblTitle lblTitle", "after lblTitle y"));
}

TEST_F(LanguageTest, PackageNamesTakeTheirFileAndAnotherFileDeactivates) {
    WritePackage("CHS", "TPackageForm", R"(<TPackageForm/>)");
    WritePackage("CHS", "TOther", R"(<TOther/>)");
    const auto controller = Controller("TPackageForm");
    // The file is the client folder, MultiLanguage, the language folder and the package name with
    // the .Lng extension.
    EXPECT_EQ(controller->FileName(), ClientFolder() + "MultiLanguage\\CHS\\TPackageForm.Lng");
    controller->SetActive(true);
    // Setting the same name keeps the controller active, while a different name closes it and
    // moves FileName to that package.
    controller->SetLangPackageName("TPackageForm");
    EXPECT_TRUE(controller->Active());
    controller->SetLangPackageName("TOther");
    EXPECT_FALSE(controller->Active());
    EXPECT_EQ(controller->FileName(), ClientFolder() + "MultiLanguage\\CHS\\TOther.Lng");
}

TEST_F(LanguageTest, PackagesThatDoNotLoadRaiseAndLeaveTheControllerInactive) {
    WritePackage("CHS", "TBroken", "<TBroken Caption=");
    WritePackage("CHS", "TGood", "<TGood/>");
    std::filesystem::create_directories(ClientFolder() + "MultiLanguage/CHS/TFolder.Lng");
    const struct {
        const char* packageName;
        const char* message;
    } cases[] = {{"TBroken", ""}, {"TMissing", "Cannot open file"}, {"TFolder", "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packageName);
        const auto controller = Controller("TGood");
        // The controller is first opened on a good package, so the test proves that a failed
        // reopen leaves it inactive. Reader then raises as well.
        controller->SetActive(true);
        controller->SetLangPackageName(c.packageName);
        try {
            controller->SetActive(true);
            ADD_FAILURE() << "no error";
        } catch (const LanguageControllerError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
            EXPECT_STRNE(error.what(), "");
        }
        EXPECT_FALSE(controller->Active());
        EXPECT_THROW(controller->Reader(), LanguageControllerError);
    }
}

TEST_F(LanguageTest, PackageBytesAreReadInTheirDeclaredEncodingOrTheSystemCodePage) {
    // Without a declared encoding, the bytes are read in the system code page. A declared GB2312
    // wins over system 950, and a declaration without an encoding reads UTF-8. GetLangMessage
    // reads the same file the same way.
    const struct {
        int systemCodePage;
        const char* declaration;
        int codePage;  // of the file's bytes
        const char* caption;
    } cases[] = {
        {936, "", 936, "银行存款"},
        {950, "", 950, "銀行存款"},
        {1252, "", 1252, "Dépôt"},
        {950, R"(<?xml version="1.0" encoding="GB2312"?>)", 936, "银行存款"},
        {936, R"(<?xml version="1.0"?>)", rtl::CP_UTF8, "银行存款"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        rtl::SetSystemCodePage(c.systemCodePage);
        // The UI code page "936" keeps the folder at CHS even on systems 950 and 1252.
        WriteClientIni("127.0.0.1", "936");
        const std::string xml = std::string(c.declaration) + "<TPackageForm><lblTitle Caption=\"" + c.caption +
                                "\"/><sKey Msg=\"" + c.caption + "\"/></TPackageForm>";
        // ToCodePage produces the bytes of that page; the UTF-8 case is written as the literal
        // already is.
        WritePackage("CHS", "TPackageForm", c.codePage == rtl::CP_UTF8 ? xml : rtl::ToCodePage(xml, c.codePage, true));
        TPackageForm f;
        const auto controller = Controller("TPackageForm");
        controller->SetActive(true);
        controller->Reader().ReadComponent(f.form.get());
        EXPECT_EQ(f.label->Caption(), c.caption);
        EXPECT_EQ(GetLangMessage(dtClient, "TPackageForm", "sKey", ""), c.caption);
    }
}

TEST_F(LanguageTest, BytesTheSystemCodePageCannotDecodeRaiseWithTheReason) {
    // Bytes the system code page cannot decode make activation raise, and the controller stays
    // closed.
    WritePackage("CHS", "TPackageForm", "<TPackageForm Caption=\"\x81\x20\"/>");
    const auto controller = Controller("TPackageForm");
    EXPECT_THROW(controller->SetActive(true), LanguageControllerError);
    EXPECT_FALSE(controller->Active());
}

// A controller with no package name raises "Cannot Find File !" on activation. Asking an inactive
// controller for its Reader raises "No active LanguageController!".
TEST_F(LanguageTest, AnEmptyFileNameAndAnInactiveReaderHaveTheirOwnErrors) {
    const TOwnedPtr<TLanguageController> controller(new TLanguageController(nullptr));
    try {
        controller->SetActive(true);
        ADD_FAILURE() << "no error";
    } catch (const LanguageControllerError& error) {
        EXPECT_STREQ(error.what(), "Cannot Find File !");
    }
    try {
        controller->Reader();
        ADD_FAILURE() << "no error";
    } catch (const LanguageControllerError& error) {
        EXPECT_STREQ(error.what(), "No active LanguageController!");
    }
}

TEST_F(LanguageTest, TheControllerPublishesItsProperties) {
    const auto controller = Controller("TPackageForm");
    for (const char* name : {"Active", "AfterClose", "AfterOpen", "BeforeClose", "BeforeOpen", "AfterLoadComponent",
                             "BeforeLoadComponent", "ExcludeControls", "LangPackageName", "DesignType"}) {
        // Each name must be published so that RTTI can reach it; DesignType can then be set from
        // the enum's name.
        EXPECT_TRUE(IsPublishedProp(controller.get(), name)) << name;
    }
    SetEnumProp(*controller, "DesignType", "dtServer");
    EXPECT_EQ(controller->DesignType(), dtServer);
}

// ---- Folders and message texts ------------------------------------------------------------------

TEST_F(LanguageTest, TheFolderFollowsTheUserInterfaceCodePage) {
    // With no UI setting, system 936 maps to CHS, 950 to CHT and 1252 to ENG. A UI setting
    // overrides the system: "437" gives ENG, and "1251" gives no folder.
    const struct {
        int systemCodePage;
        const char* uiCodePage;
        const char* folder;  // "" when none
    } cases[] = {
        {936, "", "CHS"}, {950, "", "CHT"}, {1252, "", "ENG"}, {936, "437", "ENG"}, {936, "1251", ""},
    };
    // All three folders exist, so only the code-page mapping decides the result.
    for (const char* language : {"CHS", "CHT", "ENG"}) WritePackage(language, "TPackageForm", "<TPackageForm/>");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.systemCodePage) + " " + c.uiCodePage);
        rtl::SetSystemCodePage(c.systemCodePage);
        WriteClientIni("127.0.0.1", c.uiCodePage);
        const std::string expected = *c.folder ? ClientFolder() + "MultiLanguage\\" + c.folder + "\\" : "";
        EXPECT_EQ(GetLanguageFolder(dtClient), expected);
    }
}

TEST_F(LanguageTest, AFolderThatDoesNotExistGivesNone) {
    // UI "950" maps to CHT, which was never written (only CHS), so the result is "" rather than
    // falling back to another folder.
    WriteClientIni("127.0.0.1", "950");
    WritePackage("CHS", "TPackageForm", "<TPackageForm/>");
    EXPECT_EQ(GetLanguageFolder(dtClient), "");
}

TEST_F(LanguageTest, MessageTextsComeFromTheMsgAttributeOfTheFirstElementOfTheKey) {
    WritePackage("CHS", "TfrmBaseGene", R"(<TfrmBaseGene>
                     <group><sDeleteProj Msg="删除方案？"/></group><sDeleteProj Msg="second"/>
                     <sNoMsg Text="x"/><sEmpty Msg=""/>
                   </TfrmBaseGene>)");
    WritePackage("CHS", "TBroken", "<TBroken><sKey Msg=");
    const struct {
        const char* packageName;
        const char* key;
        const char* expected;
    } cases[] = {
        {"TfrmBaseGene", "sDeleteProj", "删除方案？"}, {"TfrmBaseGene", "sEmpty", ""},
        {"TfrmBaseGene", "sNoMsg", "default"},        {"TfrmBaseGene", "sMissing", "default"},
        {"TfrmBaseGene", "not a key", "default"},     {"TBroken", "sKey", "default"},
        {"TMissing", "sDeleteProj", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.packageName) + " " + c.key);
        EXPECT_EQ(GetLangMessage(dtClient, c.packageName, c.key, "default"), c.expected);
    }
}

TEST_F(LanguageTest, AnEnglishWorkstationReadsTheEnglishPackages) {
    // System 1252 with no UI setting selects the ENG folder, so the English text replaces both the
    // default and the CHS text.
    rtl::SetSystemCodePage(1252);
    WriteClientIni("127.0.0.1", "");
    WritePackage("CHS", "TfrmBaseGene", R"(<TfrmBaseGene><sOption Msg="选择条件文字"/></TfrmBaseGene>)");
    WritePackage("ENG", "TfrmBaseGene", R"(<TfrmBaseGene><sOption Msg="Option text"/></TfrmBaseGene>)");
    EXPECT_EQ(GetLangMessage(dtClient, "TfrmBaseGene", "sOption", "选择条件文字"), "Option text");
}

}  // namespace
