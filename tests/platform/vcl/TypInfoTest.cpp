// Published properties by name: the one path for language packages, schemes
// and property paths; class chains; events as comparable values.

#include "VclTestSupport.h"

#include <gmock/gmock.h>

using namespace vcl;
using namespace vcltest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A form class chain like a program's: TProgramForm -> TBaseProgramForm -> TForm.
class TBaseProgramForm : public TForm {
public:
    using TForm::TForm;
    // Builds the class record once, on the first call, as a function-local static. Passing TForm's
    // record as the parent is what lets ClassParent and the property list walk up to the library
    // form.
    static const TClassInfo& StaticClass() {
        static const TClassInfo info = TClassInfo::Define<TBaseProgramForm>(
            "TBaseProgramForm", &TForm::StaticClass(), [](TPropertyTable<TBaseProgramForm>& p) {
                p.Property("WantLog", &TBaseProgramForm::wantLog);
                // The double field is reported as tkFloat. Because TProgramForm adds no new names,
                // Ratio is the last entry in the form's property list.
                p.Property("Ratio", &TBaseProgramForm::ratio);
            });
        return info;
    }
    // Virtual, so the class-chain walk and InheritsFrom start from the most derived record.
    const TClassInfo& ClassType() const override { return StaticClass(); }

    bool wantLog = false;
    double ratio = 0;
};

class TProgramForm : public TBaseProgramForm {
public:
    using TBaseProgramForm::TBaseProgramForm;
    static const TClassInfo& StaticClass() {
        // Publishes Hint again: a read-only view that replaces the inherited one.
        static const TClassInfo info = TClassInfo::Define<TProgramForm>(
            "TProgramForm", &TBaseProgramForm::StaticClass(), [](TPropertyTable<TProgramForm>& p) {
                // A getter with a null setter publishes Hint as read-only under the inherited
                // name. The tests expect it to appear once in the property list, at the inherited
                // place before Caption, and expect SetStrProp on it to throw EPropertyError.
                p.Property("Hint", [](const TProgramForm&) { return std::string("fixed"); }, nullptr);
            });
        return info;
    }
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Two distinct members with the same signature, so events built from them on the same form
    // compare unequal.
    void FormShow(TObject*) {}
    void FormHide(TObject*) {}
};

// Two classes whose object properties point at each other, as a page and its
// page control do: building either record needs the other's type.
class TPartnerB;
class TPartnerA : public TComponent {
public:
    using TComponent::TComponent;
    // Defined out of line, after both classes are complete, so each record can refer to the other
    // class's type.
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
    TPartnerB* partner = nullptr;
};
class TPartnerB : public TComponent {
public:
    using TComponent::TComponent;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
    TPartnerA* partner = nullptr;
};
const TClassInfo& TPartnerA::StaticClass() {
    // No record is built until its StaticClass is first called. The Partner property's type must
    // still resolve to the very record that TPartnerB::StaticClass returns.
    static const TClassInfo info = TClassInfo::Define<TPartnerA>(
        "TPartnerA", &TComponent::StaticClass(),
        [](TPropertyTable<TPartnerA>& p) { p.Property("Partner", &TPartnerA::partner); });
    return info;
}
const TClassInfo& TPartnerB::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TPartnerB>(
        "TPartnerB", &TComponent::StaticClass(),
        [](TPropertyTable<TPartnerB>& p) { p.Property("Partner", &TPartnerB::partner); });
    return info;
}

// The walk a property path takes: object properties up to the last part.
TObject* Target(TObject& root, std::string_view path, std::string& last) {
    // When the path has no dot the loop never runs, so a bare name such as "Text" is read or
    // written on the root itself.
    TObject* target = &root;
    std::size_t dot;
    // Each pass consumes one "Name." prefix. For "Font.Name", the first pass fetches the edit's
    // Font object and leaves "Name" as the last part.
    while ((dot = path.find('.')) != std::string_view::npos) {
        // Names match in any case, as the "font.name" row shows. Asking a non-object property such
        // as Text for an object throws EPropertyError.
        target = GetObjectProp(*target, path.substr(0, dot));
        path.remove_prefix(dot + 1);
    }
    // The last part is handed back separately because only it names a value property; the caller
    // reads or writes it as text on the object reached.
    last = std::string(path);
    return target;
}

void SetByPath(TObject& root, std::string_view path, std::string_view text) {
    std::string last;
    TObject* target = Target(root, path, last);
    SetPropText(*target, last, text);
}

std::string GetByPath(TObject& root, std::string_view path) {
    std::string last;
    TObject* target = Target(root, path, last);
    return GetPropText(*target, last);
}

class TypInfoTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        // Each test gets a fresh TProgramForm holding one TTestEdit named edAccount, which is both
        // owned by and parented to the form.
        form.reset(CreateForm<TProgramForm>(nullptr));
        edit = Make<TTestEdit>(form.get(), form.get(), "edAccount");
    }
    void TearDown() override {
        // The form must be gone before the base TearDown runs, because that check fails the test
        // if any form is still on the screen.
        form.reset();
        VclTest::TearDown();
    }
    TOwnedPtr<TProgramForm> form;
    TTestEdit* edit = nullptr;
};

struct TextCase {
    const char* path;
    const char* text;
    // The text expected back from GetPropText, which may differ from what was written:
    // identifiers, numbers and loosely spaced sets all come back in one canonical form.
    const char* readBack;
};

TEST_F(TypInfoTest, PropertiesAreWrittenAndReadAsTextByPath) {
    // Rows run in order on the same edit, so later rows overwrite earlier ones; the checks after
    // the loop rely on the last Font.Name (宋体) and the last Align ("2"). For example, "$00AFFFFF"
    // is hex AFFFFF, which is 175·65536 + 65535 = 11534335. Style "5" is binary 101, bits 0 and 2,
    // read back as fsBold and fsUnderline. Align "2" is the ordinal of alBottom.
    const TextCase cases[] = {
        {"Font.Name", "Tahoma", "Tahoma"},
        {"font.name", "宋体", "宋体"},
        {"Font.Charset", "GB2312_CHARSET", "134"},
        {"Font.Charset", "chinesebig5_charset", "136"},
        {"Font.Charset", "0", "0"},
        {"Font.Color", "clRed", "255"},
        {"Font.Color", "$00AFFFFF", "11534335"},
        {"Color", "clBtnFace", "-2147483633"},
        {"Font.Style", "[fsBold, fsItalic]", "[fsBold,fsItalic]"},
        {"Font.Style", " [ ] ", "[]"},
        {"Font.Style", "5", "[fsBold,fsUnderline]"},
        {"Font.Height", "-13", "-13"},
        {"Font.Size", "9", "9"},
        {"Align", "alClient", "alClient"},
        {"Align", "2", "alBottom"},
        {"Visible", "false", "False"},
        {"Cursor", "crHourGlass", "-11"},
        {"Hint", "[F2]日期快手", "[F2]日期快手"},
        {"Text", "", ""},
        {"Tag", "0x10", "16"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.path + std::string(" = ") + c.text);
        SetByPath(*edit, c.path, c.text);
        EXPECT_EQ(GetByPath(*edit, c.path), c.readBack);
    }
    EXPECT_EQ(edit->Font()->Name(), "宋体");
    EXPECT_EQ(edit->Align(), alBottom);
}

TEST_F(TypInfoTest, ValuesThatDoNotFitAreRefusedAndChangeNothing) {
    // Known values are set first so the checks after the loop can show that each refused write
    // left them untouched.
    edit->SetAlign(alTop);
    edit->Font()->SetStyle({fsBold});
    // Each row fails in a different way: an unknown identifier, an ordinal outside the enumeration
    // (7 or -1), an unknown set member, an unclosed set, a suffix after a number, an unknown
    // colour name, and a word that is not a boolean.
    const std::pair<const char*, const char*> cases[] = {
        {"Align", "alMiddle"}, {"Align", "7"},          {"Align", "-1"},          {"Font.Style", "[fsBold,fsHuge]"},
        {"Font.Style", "[fsBold"}, {"Left", "12px"},    {"Font.Color", "clPink"}, {"Visible", "maybe"},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(std::string(path) + " = " + text);
        EXPECT_THROW(SetByPath(*edit, path, text), EPropertyError);
    }
    EXPECT_EQ(edit->Align(), alTop);
    EXPECT_EQ(edit->Font()->Style(), TFontStyles{fsBold});
    EXPECT_TRUE(edit->Visible());
}

TEST_F(TypInfoTest, AMissingPropertyIsReportedAsMissing) {
    // GetPropInfo answers nullptr, rather than throwing, both for an unknown name and for a null
    // object. Only the text setter reports the missing property as EPropertyError, with the name
    // in its message.
    EXPECT_EQ(GetPropInfo(edit, "ImeName"), nullptr);
    EXPECT_FALSE(IsPublishedProp(edit, "Caption"));
    EXPECT_TRUE(IsPublishedProp(edit, "text"));
    EXPECT_EQ(GetPropInfo(static_cast<TObject*>(nullptr), "Text"), nullptr);
    try {
        SetPropText(*edit, "ImeName", "");
        FAIL() << "no error";
    } catch (const EPropertyError& error) {
        EXPECT_EQ(error.Message(), "Property ImeName does not exist");
    }
}

TEST_F(TypInfoTest, KindsAndTypesOfPropertiesAreKnown) {
    struct KindCase {
        const char* name;
        TTypeKind kind;
        const char* type;
    };
    // Color and Cursor are integer-kind properties with their own type names, and Visible is an
    // enumeration named Boolean. Code that branches on Kind therefore treats them as plain
    // integers and enumerations.
    const KindCase cases[] = {
        {"Left", tkInteger, "Integer"},   {"Color", tkInteger, "TColor"},    {"Cursor", tkInteger, "TCursor"},
        {"Visible", tkEnumeration, "Boolean"}, {"Align", tkEnumeration, "TAlign"}, {"Text", tkString, "String"},
        {"Font", tkClass, "TFont"},      {"OnChange", tkMethod, "TMethod"}, {"Name", tkString, "String"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPropInfo* prop = GetPropInfo(edit, c.name);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Kind(), c.kind);
        EXPECT_EQ(prop->PropType().Name(), c.type);
    }
    const TPropInfo* charset = GetPropInfo(edit->Font(), "Charset");
    std::string ident;
    // Maps a charset number back through the type's identifier table. The name comes back in upper
    // case even though writes accept "chinesebig5_charset".
    EXPECT_TRUE(IntToIdent(136, ident, charset->PropType().Identifiers()));
    EXPECT_EQ(ident, "CHINESEBIG5_CHARSET");
    EXPECT_EQ(GetPropInfo(form.get(), "Ratio")->Kind(), tkFloat);
}

TEST_F(TypInfoTest, ClassesMayPublishObjectPropertiesOfEachOthersType) {
    const TPropInfo* toB = GetPropInfo(TPartnerA::StaticClass(), "Partner");
    ASSERT_NE(toB, nullptr);
    EXPECT_EQ(toB->PropType().Name(), "TPartnerB");
    EXPECT_EQ(toB->PropType().ClassType(), &TPartnerB::StaticClass());
    EXPECT_EQ(GetPropInfo(TPartnerB::StaticClass(), "Partner")->PropType().ClassType(), &TPartnerA::StaticClass());

    TOwnedPtr<TPartnerA> a(new TPartnerA(nullptr));
    TOwnedPtr<TPartnerB> b(new TPartnerB(nullptr));
    // Each side accepts an object of the other class, but storing a TPartnerA in TPartnerA's own
    // Partner is refused.
    SetObjectProp(*a, "Partner", b.get());
    SetObjectProp(*b, "Partner", a.get());
    EXPECT_EQ(a->partner, b.get());
    EXPECT_EQ(GetObjectProp(*b, "Partner"), a.get());
    EXPECT_THROW(SetObjectProp(*a, "Partner", a.get()), EPropertyError) << "an object of the wrong class";
}

TEST_F(TypInfoTest, ValuesGoInAndOutAsVariants) {
    // Variants are converted to the property's type on write: the string "12" becomes the integer
    // Left, the integer 2003 becomes the text "2003", and "1.5" becomes the double Ratio.
    SetPropValue(*edit, "Visible", rtl::Variant(false));
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(GetPropValue(*edit, "Visible"), rtl::Variant(false));
    SetPropValue(*edit, "Left", rtl::Variant("12"));
    EXPECT_EQ(edit->Left(), 12);
    SetPropValue(*edit->Font(), "Color", rtl::Variant("clRed"));
    EXPECT_EQ(edit->Font()->Color(), clRed);
    SetPropValue(*edit->Font(), "Charset", rtl::Variant(136));
    EXPECT_EQ(edit->Font()->Charset(), CHINESEBIG5_CHARSET);
    SetPropValue(*edit, "Text", rtl::Variant(2003));
    EXPECT_EQ(edit->Text(), "2003");
    SetPropValue(*form, "Ratio", rtl::Variant("1.5"));
    EXPECT_EQ(GetPropValue(*form, "Ratio"), rtl::Variant(1.5));
    // An enumeration comes out as its ordinal (0 here for the unchanged Align), and text comes out
    // as a varOleStr variant.
    EXPECT_EQ(GetPropValue(*edit, "Align"), rtl::Variant(0));
    EXPECT_EQ(GetPropValue(*edit, "Text").Type(), rtl::varOleStr);
    // These writes are refused because ordinal 9 is outside TAlign, a Null variant gives no
    // integer, and an integer cannot be stored in an object property.
    EXPECT_THROW(SetPropValue(*edit, "Align", rtl::Variant(9)), EPropertyError);
    EXPECT_THROW(SetPropValue(*edit, "Left", rtl::Variant::Null()), EPropertyError);
    EXPECT_THROW(SetPropValue(*edit, "Font", rtl::Variant(1)), EPropertyError);
}

TEST_F(TypInfoTest, EnumerationAndSetHelpersCheckTheKind) {
    SetEnumProp(*edit, "Align", "alLeft");
    EXPECT_EQ(GetEnumProp(*edit, "Align"), "alLeft");
    // The set helper takes members without brackets and returns them with brackets.
    SetSetProp(*edit->Font(), "Style", "fsUnderline,fsStrikeOut");
    EXPECT_EQ(GetSetProp(*edit->Font(), "Style"), "[fsUnderline,fsStrikeOut]");
    // The helpers check the property's kind first, so an integer or enumeration property passed to
    // the wrong helper throws.
    EXPECT_THROW(SetEnumProp(*edit, "Left", "alLeft"), EPropertyError);
    EXPECT_THROW(GetSetProp(*edit, "Align"), EPropertyError);
}

TEST_F(TypInfoTest, ObjectPropertiesReachSubObjects) {
    TObject* font = GetObjectProp(*edit, "Font");
    ASSERT_EQ(font, edit->Font());
    TFont other;
    other.SetName("SimSun");
    other.SetCharset(GB2312_CHARSET);
    // Writing the Font property copies the other font's values into the edit's existing font. The
    // pointer fetched earlier therefore stays valid and now names SimSun.
    SetObjectProp(*edit, "Font", &other);
    EXPECT_EQ(edit->Font()->Name(), "SimSun");
    EXPECT_EQ(GetObjectProp(*edit, "Font"), font) << "the font is assigned, not replaced";
    // An edit is not a TFont, so the write is refused.
    EXPECT_THROW(SetObjectProp(*edit, "Font", edit), EPropertyError);
    EXPECT_THROW(GetObjectProp(*edit, "Text"), EPropertyError);
}

TEST_F(TypInfoTest, ReadOnlyPropertiesRefuseWrites) {
    EXPECT_EQ(GetStrProp(*form, "Hint"), "fixed");
    EXPECT_FALSE(GetPropInfo(form.get(), "Hint")->IsWritable());
    EXPECT_THROW(SetStrProp(*form, "Hint", "x"), EPropertyError);
}

TEST_F(TypInfoTest, TheClassChainIsWalkableUpToTheLibraryForm) {
    std::vector<std::string> chain;
    // Walks ClassParent from the form's own record and stops at TForm, so only the program's two
    // classes are collected.
    for (const TClassInfo* info = &form->ClassType(); info && info->ClassName() != "TForm"; info = info->ClassParent())
        chain.push_back(info->ClassName());
    EXPECT_THAT(chain, ElementsAre("TProgramForm", "TBaseProgramForm"));
    // Ancestor lookup by name ignores case and reaches classes above TForm.
    EXPECT_TRUE(form->InheritsFrom("twincontrol"));
    EXPECT_TRUE(form->InheritsFrom(TCustomForm::StaticClass()));
    EXPECT_FALSE(edit->InheritsFrom("TCustomForm"));
    EXPECT_TRUE(edit->ClassNameIs("TTESTEDIT"));
    EXPECT_EQ(edit->ClassParent()->ClassName(), "TWinControl");
}

TEST_F(TypInfoTest, PropertyListsHaveAncestorsFirstAndOverridesInPlace) {
    std::vector<std::string> names;
    // Ancestors' properties come first, so Name is first. TProgramForm's Hint takes the inherited
    // slot rather than being appended, which leaves TBaseProgramForm's Ratio last.
    for (const TPropInfo* prop : GetPropList(form.get())) names.push_back(prop->Name());
    EXPECT_EQ(names.front(), "Name");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Hint"), 1);
    EXPECT_LT(std::find(names.begin(), names.end(), "Hint"), std::find(names.begin(), names.end(), "Caption"));
    EXPECT_EQ(names.back(), "Ratio");
    EXPECT_FALSE(GetPropInfo(form.get(), "Hint")->IsWritable());
}

// ---- Events ------------------------------------------------------------------------------

TEST_F(TypInfoTest, EventsCompareByTargetAndMember) {
    // The same object reached through a second pointer compares equal, because equality compares
    // the target object and the member, not the variable.
    TProgramForm* other = form.get();
    const TNotifyEvent show(form.get(), &TProgramForm::FormShow);
    EXPECT_EQ(show, TNotifyEvent(other, &TProgramForm::FormShow));
    EXPECT_NE(show, TNotifyEvent(form.get(), &TProgramForm::FormHide));
    TOwnedPtr<TProgramForm> second(CreateForm<TProgramForm>(nullptr));
    EXPECT_NE(show, TNotifyEvent(second.get(), &TProgramForm::FormShow));
    EXPECT_NE(show, TNotifyEvent());
    EXPECT_EQ(TNotifyEvent(), nullptr);
    // Two different lambdas with the same target and token compare equal, because callables
    // compare by target and token rather than by function.
    const TNotifyEvent a(form.get(), "lookup", [](TObject*) {});
    const TNotifyEvent b(form.get(), "lookup", [](TObject*) {});
    EXPECT_EQ(a, b) << "callables compare by target and token";
    EXPECT_NE(a, TNotifyEvent(form.get(), "other", [](TObject*) {}));
}

TEST_F(TypInfoTest, HandlersAreSavedReplacedAndRestoredThroughTheRegistry) {
    std::vector<std::string> calls;
    // The form's own handler logs "own". Its TMethod is saved so the controller can chain to it
    // and the form can restore it later.
    form->OnShow = TNotifyEvent(form.get(), "own", [&](TObject*) { calls.push_back("own"); });
    const TMethod saved = GetMethodProp(*form, "OnShow");
    ASSERT_TRUE(saved.Assigned());
    // A handler's Data holds its target object's address, as TargetAddress gives it.
    EXPECT_EQ(saved.Data, TargetAddress(form.get()));

    // Logs first, then rebuilds an event from the saved TMethod and calls it; this gives the
    // controller-then-own order checked below.
    const TNotifyEvent controller(form.get(), "controller", [&](TObject* sender) {
        calls.push_back("controller");
        TNotifyEvent::FromMethod(saved)(sender);
    });
    SetMethodProp(*form, "OnShow", controller.ToMethod());
    // Converting to a TMethod, storing it and reading it back yields an equal value, so a
    // controller can tell that its own handler is still installed.
    EXPECT_EQ(GetMethodProp(*form, "OnShow"), controller.ToMethod()) << "the controller recognises its own handler";
    form->Show();
    EXPECT_THAT(calls, ElementsAre("controller", "own"));

    SetMethodProp(*form, "OnShow", saved);
    EXPECT_EQ(GetMethodProp(*form, "OnShow"), saved);
    // An empty TMethod clears the event.
    SetMethodProp(*form, "OnShow", TMethod());
    EXPECT_FALSE(form->OnShow.Assigned());
}

TEST_F(TypInfoTest, AHandlerOfAnotherEventTypeIsRefused) {
    // A key event has a different signature from TNotifyEvent, so OnShow refuses it and stays
    // unassigned. Asking a non-event property such as Caption for a method also throws.
    const TKeyEvent keys(form.get(), "keys", [](TObject*, WORD&, TShiftState) {});
    EXPECT_THROW(SetMethodProp(*form, "OnShow", keys.ToMethod()), EPropertyError);
    EXPECT_FALSE(form->OnShow.Assigned());
    EXPECT_THROW(GetMethodProp(*form, "Caption"), EPropertyError);
}

}  // namespace
