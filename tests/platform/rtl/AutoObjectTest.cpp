/*
 * Tests the automation object layer and the ProgId registry. A DispatchObject subclass defines
 * methods and properties by name with lambdas. Callers reach them through Invoke, whose argument
 * vector is passed by reference so a method can write an out argument, through Call with arguments
 * by value, or through GetProperty and SetProperty. Names match without regard to case, and
 * failures surface as EOleError with set texts. ClassRegistration objects register a factory for
 * their lifetime, and CreateInProcessObject finds it in any case and builds a new object on each
 * call.
 */
#include "platform/rtl/AutoObject.h"
#include "platform/rtl/ComObj.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace rtl;

// A validator-like service: a method with an out argument, a method that
// fails, properties read-write, read-only and write-only.
class FakeValidator : public DispatchObject {
public:
    // Each DefineMethod takes a name, an argument count and a body. The count can be exact,
    // ArgCount::Any(), a range such as {1, 2}, or left out as for Second, whose reads of missing
    // arguments are checked instead. A property takes a getter and a setter: an empty getter {}
    // makes BaseLimited write-only, and leaving out the setter makes Version read-only.
    FakeValidator() : DispatchObject("FakeValidator") {
        DefineMethod("CheckValue", 5, [this](Args& a) { return CheckValue(a); });
        DefineMethod("Echo", ArgCount::Any(), [](Args& a) { return Variant(static_cast<int>(a.Count())); });
        DefineMethod("Second", [](Args& a) { return a[1]; });
        DefineMethod("Optional", ArgCount{1, 2}, [](Args& a) { return a[0]; });
        // The EConvertError thrown here reaches callers as an EOleError with the same message.
        DefineMethod("Fail", 0, [](Args&) -> Variant { throw EConvertError("Table ADMMB is missing"); });
        DefineProperty(
            "ProductID", [this] { return Variant(productId_); },
            [this](const Variant& v) { productId_ = v.AsInteger(); });
        DefineProperty("Version", [] { return Variant("9.0"); });
        DefineProperty("BaseLimited", {}, [this](const Variant& v) { limit_ = v.AsString(); });
    }

    // Public so that the test can read what the write-only property stored.
    std::string limit_;

private:
    // Finds the program "TRQB58" and returns its row through the fifth argument.
    Variant CheckValue(Args& a) {
        // The fourth argument is an array, and only its first element names the program to look
        // for.
        const bool found = a[3][0].AsString() == "TRQB58";
        // Writes the fifth argument in place: a five-element row when the program is found, an
        // empty Variant otherwise. Invoke hands it back through the caller's vector.
        a[4] = found ? Variant::ArrayOf({"Deposit batch", "", "", "", "Y"}) : Variant();
        return found;
    }

    int productId_ = 0;
};

// Builds the five arguments CheckValue expects, the last being an empty slot for the out value.
std::vector<Variant> CheckValueArgs(const char* program) {
    return {"ADMMB", "01", "DB01", Variant::ArrayOf({program}), Variant()};
}

TEST(AutoObject, OutArgumentComesBackInTheArguments) {
    FakeValidator validator;
    auto args = CheckValueArgs("TRQB58");
    EXPECT_EQ(validator.Invoke("CheckValue", args), Variant(true));
    EXPECT_EQ(args[4][0].AsString(), "Deposit batch");

    args = CheckValueArgs("NOPE");
    // A name in another case reaches the same method, and a miss leaves the out slot empty.
    EXPECT_EQ(validator.Invoke("checkvalue", args), Variant(false));
    EXPECT_TRUE(args[4].IsEmpty());
}

TEST(AutoObject, PropertiesAreReadAndWrittenByNameInAnyCase) {
    FakeValidator validator;
    validator.SetProperty("productid", 58);
    EXPECT_EQ(validator.GetProperty("PRODUCTID"), Variant(58));
    EXPECT_EQ(validator.GetProperty("Version").AsString(), "9.0");
    validator.SetProperty("BaseLimited", "R1");
    EXPECT_EQ(validator.limit_, "R1");
}

TEST(AutoObject, CallTakesValueArgumentsThroughAVariant) {
    // A Variant can hold a shared object pointer. Call takes its arguments as a brace list of
    // values, so nothing written to them comes back.
    const Variant session(std::make_shared<FakeValidator>());
    // Echo counts its arguments: three here, the array counting as one.
    EXPECT_EQ(session.AsObject()->Call("Echo", {1, "two", Variant::ArrayOf({3})}), Variant(3));
    EXPECT_EQ(session.AsObject()->Call("Echo"), Variant(0));
    EXPECT_EQ(session.AsObject()->ClassName(), "FakeValidator");
    const Variant copy = session;
    EXPECT_EQ(copy.AsObject(), session.AsObject()) << "objects are shared, not copied";
}

struct CallErrorCase {
    const char* what;
    std::function<void(AutoObject&)> action;
    const char* message;
};

TEST(AutoObject, FailedCallsAreOleErrorsWithClearTexts) {
    // Each case runs one call and expects an EOleError with exactly this text. Property errors
    // quote the name as the caller spelled it, as in 'version', and a method name such as Echo
    // cannot be read as a property.
    const CallErrorCase cases[] = {
        {"unknown method", [](AutoObject& o) { o.Call("Foo"); }, "Method 'Foo' not supported by automation object"},
        {"unknown property read", [](AutoObject& o) { o.GetProperty("Foo"); }, "Unknown property 'Foo'"},
        {"unknown property write", [](AutoObject& o) { o.SetProperty("Foo", 1); }, "Unknown property 'Foo'"},
        {"method is not a property", [](AutoObject& o) { o.GetProperty("Echo"); }, "Unknown property 'Echo'"},
        {"too few", [](AutoObject& o) { o.Call("CheckValue", {1}); },
         "Method 'CheckValue' takes 5 arguments but was called with 1"},
        {"too many", [](AutoObject& o) { o.Call("Optional", {1, 2, 3}); },
         "Method 'Optional' takes 1 to 2 arguments but was called with 3"},
        {"missing argument read", [](AutoObject& o) { o.Call("Second", {1}); },
         "Method 'Second' needs argument 2 but was called with 1 argument"},
        {"method raises", [](AutoObject& o) { o.Call("Fail"); }, "Table ADMMB is missing"},
        {"setter raises", [](AutoObject& o) { o.SetProperty("ProductID", "abc"); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"read-only", [](AutoObject& o) { o.SetProperty("version", "1"); }, "Property 'version' is read-only"},
        {"write-only", [](AutoObject& o) { o.GetProperty("BaseLimited"); }, "Property 'BaseLimited' is write-only"},
    };
    FakeValidator validator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ADD_FAILURE is used rather than FAIL, so a case that raises nothing is reported and the
        // loop still goes on to the next case.
        try {
            c.action(validator);
            ADD_FAILURE() << "no error";
        } catch (const EOleError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(AutoObject, DerivedClassCanRedefineAName) {
    // The derived constructor runs after the base one, so its definition of a name that differs
    // only in case replaces the base Echo.
    struct Newer : FakeValidator {
        Newer() { DefineMethod("ECHO", 0, [](Args&) { return Variant("newer"); }); }
    };
    Newer newer;
    EXPECT_EQ(newer.Call("Echo").AsString(), "newer");
}

// ---- class factories ----

AutoObjectPtr MakeValidator() { return std::make_shared<FakeValidator>(); }

// Registered when the test program is loaded, as a library registers its classes.
const ClassRegistration staticRegistration("Test.StaticValidator", MakeValidator);

TEST(ClassFactory, StaticRegistrationIsFoundWhenLoaded) {
    // A registration made while the program loads is in place before any test runs, and a
    // lowercase lookup still finds it.
    EXPECT_TRUE(FindClassFactory("test.staticvalidator"));
    EXPECT_EQ(CreateInProcessObject("Test.StaticValidator")->ClassName(), "FakeValidator");
}

TEST(ClassFactory, CreatesByProgIdInAnyCase) {
    // This registration lasts only until the object goes out of scope at the end of the test.
    const ClassRegistration registration("ReportCounterS.dmReportCounter", MakeValidator);
    for (const char* progId : {"ReportCounterS.dmReportCounter", "reportcounters.DMREPORTCOUNTER"}) {
        const AutoObjectPtr object = CreateInProcessObject(progId);
        ASSERT_TRUE(object) << progId;
        EXPECT_EQ(object->ClassName(), "FakeValidator");
    }
    EXPECT_NE(CreateInProcessObject("ReportCounterS.dmReportCounter"),
              CreateInProcessObject("ReportCounterS.dmReportCounter"))
        << "each creation is a new object";
}

TEST(ClassFactory, UnknownProgIdIsInvalidClassString) {
    EXPECT_FALSE(FindClassFactory("No.Such"));
    try {
        CreateInProcessObject("No.Such");
        FAIL() << "expected an error";
    } catch (const EOleError& e) {
        // The message quotes the ProgId as it was passed.
        EXPECT_EQ(e.Message(), "Invalid class string 'No.Such'");
    }
}

// Registrations stack per ProgId regardless of case. The inner one, made later under an uppercase
// spelling, answers while it lives; its destructor revokes only itself, so the first answers
// again.
TEST(ClassFactory, LaterRegistrationCoversAndRevokingRestores) {
    const ClassRegistration real("Test.Layered", MakeValidator);
    {
        struct StandIn : DispatchObject {
            StandIn() : DispatchObject("StandIn") {}
        };
        const ClassRegistration standIn("TEST.LAYERED", [] { return std::make_shared<StandIn>(); });
        EXPECT_EQ(CreateInProcessObject("Test.Layered")->ClassName(), "StandIn");
    }
    EXPECT_EQ(CreateInProcessObject("Test.Layered")->ClassName(), "FakeValidator");
}

TEST(ClassFactory, UnregisterRemovesEveryRegistrationOfTheProgId) {
    // Plain registration has no guard object. Registering twice stacks two entries, and a single
    // unregister call in any case removes both.
    RegisterClassFactory("Test.Removed", MakeValidator);
    RegisterClassFactory("Test.Removed", MakeValidator);
    UnregisterClassFactory("test.removed");
    EXPECT_FALSE(FindClassFactory("Test.Removed"));
    // RevokeClassFactory takes the cookie of a single registration; a cookie that was never handed
    // out is ignored.
    RevokeClassFactory(987654321);  // unknown cookie: nothing happens
}

TEST(ClassFactory, FailingFactoriesAreOleErrors) {
    // A factory that throws EOSError is reported as an EOleError with the same message. One that
    // returns a null pointer gets a message of its own.
    const ClassRegistration throwing("Test.Throwing", []() -> AutoObjectPtr { throw EOSError("database locked"); });
    const ClassRegistration empty("Test.Nothing", [] { return AutoObjectPtr(); });
    try {
        CreateInProcessObject("Test.Throwing");
        ADD_FAILURE() << "expected an error";
    } catch (const EOleError& e) {
        EXPECT_EQ(e.Message(), "database locked");
    }
    try {
        CreateInProcessObject("Test.Nothing");
        ADD_FAILURE() << "expected an error";
    } catch (const EOleError& e) {
        EXPECT_EQ(e.Message(), "The class factory of 'Test.Nothing' created no object");
    }
    // An empty ProgId or an empty factory is refused when registering, rather than failing later
    // at creation.
    EXPECT_THROW(RegisterClassFactory("", MakeValidator), EOleError);
    EXPECT_THROW(RegisterClassFactory("Test.Empty", ClassFactory()), EOleError);
}

}  // namespace
