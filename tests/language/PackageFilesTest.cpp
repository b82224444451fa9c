// The language packages the demo installation lays out: every language has
// the same elements and attributes, the elements name components of their
// forms (or carry a message), and a workstation reads the packages of its
// user-interface language.
#include "framework/GeneConditionCF.h"
#include "language/LanguageController.h"
#include "notify/PortalUser.h"
#include "notify/VxNotify.h"
#include "program/Trqb58CF.h"
#include "suite/data/LanguagePackages.h"

#include "tests/framework/FrameworkTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using namespace vcl;

// Element name -> its attribute names, in document order.
using TPackageShape = std::map<std::string, std::vector<std::string>>;

// Every element in the document, the root included, adds its attribute names to the list of its
// element name, so elements sharing a name pile up in one vector: two elements named X, each with
// one attribute Caption, give X -> [Caption, Caption], and comparing shapes checks count and order
// as well as names.
TPackageShape ShapeOf(const xml::XmlDocument& document) {
    TPackageShape shape;
    for (const xml::XmlNode& element : document.SelectNodes("//*")) {
        std::vector<std::string>& attributes = shape[element.NodeName()];
        for (const xml::XmlNode& attribute : element.Attributes()) attributes.push_back(attribute.NodeName());
    }
    return shape;
}

xml::XmlDocument Parse(const suite::TLanguagePackage& package) {
    xml::XmlDocument document;
    // EXPECT rather than ASSERT because a fatal assertion cannot return from a function that
    // yields a value; a failed parse is recorded with the parser's reason and the document is
    // still returned.
    EXPECT_TRUE(document.LoadXml(package.text)) << document.ParseError().Reason;
    return document;
}

TEST(PackageFilesTest, EveryLanguageHasTheSameTextsAsTheSimplifiedChinesePackage) {
    // Shape of each class's simplified Chinese package, keyed by class name; it is the reference
    // for all languages.
    std::map<std::string, TPackageShape> chinese;
    for (const suite::TLanguagePackage& package : suite::LanguagePackages()) {
        if (package.language == "CHS") chinese[std::string(package.className)] = ShapeOf(Parse(package));
    }
    // Without any simplified Chinese package, every comparison below would be against an empty
    // shape.
    ASSERT_FALSE(chinese.empty());
    std::map<std::string, int> languagesOfClass;
    for (const suite::TLanguagePackage& package : suite::LanguagePackages()) {
        SCOPED_TRACE(std::string(package.language) + "/" + std::string(package.className));
        const xml::XmlDocument document = Parse(package);
        // A package's root element must be named after its class.
        EXPECT_EQ(document.DocumentElement().NodeName(), package.className);
        // operator[] yields an empty shape for a class with no simplified Chinese package, so such
        // a package fails here unless it has no elements.
        EXPECT_EQ(ShapeOf(document), chinese[std::string(package.className)]);
        ++languagesOfClass[std::string(package.className)];
    }
    // Each class must come in exactly three packages; a missing language or a second package of
    // one language both change the count.
    for (const auto& [className, count] : languagesOfClass) EXPECT_EQ(count, 3) << className;
}

class PackageFormsTest : public frameworktest::FrameworkTest {
protected:
    // Writes the packages of all languages, so a form created afterwards can find the ones for the
    // current code page.
    void InstallPackages() const {
        for (const suite::TLanguagePackage& package : suite::LanguagePackages()) {
            WritePackage(std::string(package.language), std::string(package.className), std::string(package.text));
        }
    }
};

// Each element of a package either carries a message or names a component of
// a form of that class, so that no text is lost to a misspelt name.
TEST_F(PackageFormsTest, ElementsNameComponentsOfTheirFormsOrCarryMessages) {
    const TOwnedPtr<TfrmTRQB58> program(CreateForm<TfrmTRQB58>(nullptr));
    const TOwnedPtr<TfrmGeneCondition> condition(CreateForm<TfrmGeneCondition>(program.get(), "", 0));
    const TOwnedPtr<TfrmNotify> notify(CreateForm<TfrmNotify>(program.get(), "", ""));
    const TOwnedPtr<TfrmPortalUser> portal(CreateForm<TfrmPortalUser>(nullptr));
    // Base-class packages are checked against the program form instance, since only it is created
    // for them.
    const std::map<std::string, TComponent*> formOfClass{
        {"TVXForm", program.get()},         {"TfrmBaseGene", program.get()},         {"TfrmBaseOpt", program.get()},
        {"TfrmBaseBatch", program.get()},   {"TfrmTRQB58", program.get()},           {"TfrmGeneCondition", condition.get()},
        {"TfrmNotify", notify.get()},       {"TfrmPortalUser", portal.get()},
    };
    for (const suite::TLanguagePackage& package : suite::LanguagePackages()) {
        // Only the simplified Chinese packages are checked; the first test ties the other
        // languages to their element names.
        if (package.language != "CHS") continue;
        SCOPED_TRACE(package.className);
        const auto form = formOfClass.find(std::string(package.className));
        // A package whose class has no form here fails.
        ASSERT_NE(form, formOfClass.end());
        const xml::XmlDocument document = Parse(package);
        // Only the root's direct children are checked, not deeper elements.
        for (const xml::XmlNode& element : document.DocumentElement().SelectNodes("*")) {
            const std::string name = element.NodeName();
            EXPECT_TRUE(element.HasAttribute("Msg") || form->second->FindComponent(name)) << name;
        }
    }
}

// The program form's class chain: the base classes' packages first, so that
// the batch form's captions of the OK button and the date label win.
TEST_F(PackageFormsTest, AWorkstationReadsThePackagesOfItsUserInterfaceLanguage) {
    InstallPackages();
    const struct {
        int systemCodePage;
        const char* cancel;
        const char* ok;
        const char* today;
        const char* realTime;
        const char* sunday;
        const char* deleteScheme;
    } cases[] = {
        {936, "取消", "后台处理", "作业日期", "实时生成信息", "星期日", "确实要删除此方案吗？"},
        {950, "取消", "後臺處理", "作業日期", "實時生成信息", "星期日", "確實要刪除此方案嗎？"},
        {1252, "Cancel", "Background", "Job date", "Run now", "Sunday", "Delete this scheme? "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemCodePage);
        // The system code page picks the user-interface language: 936 and 950 give the two Chinese
        // texts, 1252 English.
        rtl::SetSystemCodePage(c.systemCodePage);
        const TOwnedPtr<TfrmTRQB58> form(CreateForm<TfrmTRQB58>(nullptr));
        // An index is chosen before the texts are applied, so that the check below shows replacing
        // the items keeps it.
        form->cboDayofWeek->SetItemIndex(3);
        form->ApplyLanguage(form.get(), true);
        EXPECT_EQ(form->btnCancel->Caption(), c.cancel);
        EXPECT_EQ(form->btnOk->Caption(), c.ok);
        EXPECT_EQ(form->lblToday->Caption(), c.today);
        EXPECT_EQ(form->rdoRealTime->Caption(), c.realTime);
        EXPECT_EQ(form->cboDayofWeek->Items()->Get(0), c.sunday);
        EXPECT_EQ(form->cboDayofWeek->ItemIndex(), 3);
        // The last argument is the fallback text, and the expected value differs from it outside
        // 936, so the package text is what is returned.
        EXPECT_EQ(form->GetText("TfrmBaseGene", "sDeleteProj", true, "确实要删除此方案吗？"), c.deleteScheme);
        // Applying the language must not show any message.
        EXPECT_TRUE(Shown().empty());
    }
}

}  // namespace
