/*
 * Exercises the name-based property helpers against TProbe, a TControl whose class info adds
 * string, float, object, read-only and event properties to the ones inherited from TControl. Names
 * are matched without regard to case. A null object, an empty or unknown name, or a property of
 * the wrong kind reads as the getter's empty value and makes a setter do nothing.
 * SetPropertyByPath walks a dotted path through object properties and converts a Variant by the
 * type of the final property, returning false when it cannot.
 */
#include "support/LibRTTI.h"

#include "platform/rtl/Variant.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vx;
using rtl::Variant;
using vcl::TClassInfo;
using vcl::TControl;
using vcl::TNotifyEvent;
using vcl::TObject;
using vcl::TPropertyTable;

// A control with a property of every kind the helpers treat differently.
class TProbe : public TControl {
public:
    explicit TProbe(vcl::TComponent* owner) : TControl(owner) {}

    // ClassType is overridden to return StaticClass, so a lookup through a TControl pointer still
    // reaches the TProbe table.
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    void Changed(TObject*) {}
    void Other(TObject*) {}

    // Backing store for the "Ratio" property, read and written through lambdas in the table.
    double ratio = 0;
    // Backing store for the object property "Buddy"; it stays null unless a test links a control,
    // so paths through it fail by default.
    TControl* buddy = nullptr;
    TNotifyEvent OnChange;
};

const TClassInfo& TProbe::StaticClass() {
    // Built once on first call. TControl's class info is the parent, which supplies the Width,
    // Align, Color, Visible and Font properties the tests use.
    static const TClassInfo info =
        TClassInfo::Define<TProbe>("TProbe", &TControl::StaticClass(), [](TPropertyTable<TProbe>& p) {
            p.Property("Caption", &TProbe::Caption, &TProbe::SetCaption);
            p.Property(
                "Ratio", [](const TProbe& probe) { return probe.ratio; }, [](TProbe& probe, double v) { probe.ratio = v; });
            p.Property(
                "Buddy", [](const TProbe& probe) { return probe.buddy; },
                [](TProbe& probe, TControl* buddy) { probe.buddy = buddy; });
            // A null setter makes "Fixed" read-only, so writes to it are dropped.
            p.Property("Fixed", [](const TProbe&) { return std::string("fixed"); }, nullptr);
            p.Property("OnChange", &TProbe::OnChange);
        });
    return info;
}

class LibRTTITest : public ::testing::Test {
protected:
    // Neither probe has an owner; buddy serves as a second bound object for events and as the
    // target of Buddy paths.
    TProbe probe{nullptr};
    TProbe buddy{nullptr};
};

TEST_F(LibRTTITest, ReadsAndWritesPropertiesByNameWithoutRegardToCase) {
    SetStringProperty(&probe, "caption", "总帐");
    EXPECT_EQ(GetStringProperty(&probe, "CAPTION"), "总帐");
    SetOrdinalProperty(&probe, "Width", 120);
    EXPECT_EQ(GetOrdinalProperty(&probe, "width"), 120);
    SetOrdinalProperty(&probe, "Align", vcl::alClient);
    EXPECT_EQ(GetOrdinalProperty(&probe, "Align"), vcl::alClient);
    EXPECT_TRUE(HasProperty(&probe, "fixed"));
    // Font is an object property of TControl, read back as the same pointer Font() returns.
    EXPECT_EQ(GetObjectProperty(&probe, "Font"), probe.Font());
}

TEST_F(LibRTTITest, MissingObjectNamePropertyOrKindGivesTheEmptyValue) {
    EXPECT_EQ(GetStringProperty(nullptr, "Caption"), "");
    EXPECT_EQ(GetStringProperty(&probe, ""), "");
    EXPECT_EQ(GetStringProperty(&probe, "NoSuch"), "");
    // Each getter returns its empty value for a property of another kind: text from Width, 0 from
    // Caption, null from Width.
    EXPECT_EQ(GetStringProperty(&probe, "Width"), "");
    EXPECT_EQ(GetOrdinalProperty(&probe, "Caption"), 0);
    EXPECT_EQ(GetOrdinalProperty(nullptr, "Width"), 0);
    EXPECT_EQ(GetObjectProperty(&probe, "Width"), nullptr);
    EXPECT_EQ(GetObjectProperty(&probe, "Buddy"), nullptr);
    EXPECT_FALSE(HasProperty(&probe, ""));
    EXPECT_FALSE(HasProperty(nullptr, "Caption"));
    // A missing event property yields an empty TMethod, with null Data and null Code.
    const vcl::TMethod missing = GetEventProperty(&probe, "OnNothing");
    EXPECT_EQ(missing.Data, nullptr);
    EXPECT_TRUE(missing.Code.IsNull());
    SetStringProperty(&probe, "Fixed", "changed");  // read-only: not written
    SetStringProperty(nullptr, "Caption", "x");
    SetOrdinalProperty(&probe, "Caption", 5);
    EXPECT_EQ(GetStringProperty(&probe, "Fixed"), "fixed");
    // Caption is still empty here, so writing an ordinal to it changed nothing.
    EXPECT_EQ(GetStringProperty(&probe, "Caption"), "");
}

TEST_F(LibRTTITest, EventsCanBeSavedReplacedAndRestored) {
    probe.OnChange = TNotifyEvent(&probe, &TProbe::Changed);
    // The saved TMethod carries the bound object as Data, so writing it back later restores the
    // original handler.
    const vcl::TMethod saved = GetEventProperty(&probe, "OnChange");
    EXPECT_EQ(saved.Data, &probe);
    SetEventProperty(&probe, "OnChange", TNotifyEvent(&buddy, &TProbe::Other).ToMethod());
    EXPECT_EQ(probe.OnChange, TNotifyEvent(&buddy, &TProbe::Other));
    SetEventProperty(&probe, "OnChange", saved);
    EXPECT_EQ(probe.OnChange, TNotifyEvent(&probe, &TProbe::Changed));
    // Writing an empty TMethod clears the event.
    SetEventProperty(&probe, "OnChange", vcl::TMethod());
    EXPECT_FALSE(probe.OnChange.Assigned());
}

TEST_F(LibRTTITest, SetPropertyByPathTakesTheValueByThePropertysType) {
    struct Case {
        const char* path;
        Variant value;
        const char* property;  // read back as text (integers in decimal)
        const char* expected;
    };
    // Each value is converted by the target property's type. Charset, color and enum names become
    // numbers, and "$FF0000" is read as hex, giving 16711680. An enum name is trimmed before
    // lookup, and the number 2 reads back as alBottom. Set text is reparsed, and numbers are
    // written to a string property as text.
    const Case cases[] = {
        {"Font.Name", Variant("宋体"), "Font.Name", "宋体"},
        {"font.charset", Variant("GB2312_CHARSET"), "Font.Charset", "134"},
        {"Font.Charset", Variant(136), "Font.Charset", "136"},
        {"Color", Variant("clRed"), "Color", "255"},
        {"Color", Variant("$FF0000"), "Color", "16711680"},
        {"Align", Variant(" alClient "), "Align", "alClient"},
        {"Align", Variant(2), "Align", "alBottom"},
        {"Font.Style", Variant("[fsBold, fsItalic]"), "Font.Style", "[fsBold,fsItalic]"},
        {"Visible", Variant("False"), "Visible", "False"},
        {"Ratio", Variant("1.5"), "Ratio", "1.5"},
        {"Width", Variant(2.0), "Width", "2"},
        {"Caption", Variant(12), "Caption", "12"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SetPropertyByPath(&probe, c.path, c.value)) << c.path;
        std::string property = c.property;
        // GetPropText takes one property name on one object, so a dotted name is read from the
        // object property named before the dot.
        const TObject* holder = &probe;
        if (std::size_t dot = property.find('.'); dot != std::string::npos) {
            holder = GetObjectProperty(&probe, property.substr(0, dot));
            property = property.substr(dot + 1);
        }
        EXPECT_EQ(vcl::GetPropText(*holder, property), c.expected) << c.path;
    }
}

TEST_F(LibRTTITest, SetPropertyByPathFailsWithoutChangingAnything) {
    probe.SetCaption("kept");
    struct Case {
        TObject* object;
        const char* path;
        Variant value;
    };
    // Every case must return false; afterwards Caption still holds "kept" and Align is still
    // alNone, so the failed "alNowhere" write left it unchanged.
    const Case cases[] = {
        {nullptr, "Caption", Variant("x")},
        {&probe, "NoSuch.Name", Variant("x")},   // a missing first part
        {&probe, "Caption.Name", Variant("x")},  // not an object property
        {&probe, "Buddy.Caption", Variant("x")}, // an empty object property
        {&probe, "Align", Variant("alNowhere")},
        {&probe, "Color", Variant("reddish")},
        {&probe, "Width", Variant("wide")},
        {&probe, "Fixed", Variant("x")},          // read-only
        {&probe, "Font", Variant("Arial")},       // an object takes no value
        {&probe, "OnChange", Variant("x")},
    };
    for (const auto& c : cases) EXPECT_FALSE(SetPropertyByPath(c.object, c.path, c.value)) << c.path;
    EXPECT_EQ(probe.Caption(), "kept");
    EXPECT_EQ(probe.Align(), vcl::alNone);
}

TEST_F(LibRTTITest, SetPropertyByPathFollowsObjectsAndIgnoresAMissingLastProperty) {
    probe.buddy = &buddy;
    EXPECT_TRUE(SetPropertyByPath(&probe, "Buddy.Font.Name", Variant("Arial")));
    EXPECT_EQ(buddy.Font()->Name(), "Arial");
    // A missing last property still returns true, unlike a missing first part in the test above,
    // which fails.
    EXPECT_TRUE(SetPropertyByPath(&probe, "Buddy.NoSuch", Variant("x")));
    EXPECT_TRUE(SetPropertyByPath(&probe, "Font.NoSuch", Variant(1)));
}

}  // namespace
