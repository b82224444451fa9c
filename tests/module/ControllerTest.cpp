// The export and the batch controller without a program form: class
// references, neutral answers and notifications.

#include "module/DLLBTCtrller.h"
#include "module/DLLFunc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Sets a class reference for the test and restores it afterwards.
template <class T>
class ScopedValue {
public:
    // The reference member keeps the caller's variable and saved_ copies its value before it is
    // overwritten, so the destructor puts the old value back even when an assertion ends the test
    // early.
    ScopedValue(T& variable, T value) : variable_(variable), saved_(variable) { variable_ = value; }
    ~ScopedValue() { variable_ = saved_; }
    // Copying is deleted so that exactly one object restores the variable; a copy's destructor
    // would write the saved value back a second time.
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T saved_;
};

// Returns the message of the rtl::Exception the action raises, or "no error" when it returns
// normally; other exception types pass through to the test.
std::string MessageOf(void (*action)()) {
    try {
        action();
    } catch (const rtl::Exception& error) {
        return error.Message();
    }
    return "no error";
}

TEST(GetControllerTest, WithoutAControllerClassTheInternalErrorIsRaised) {
    // The delete in the lambda only matters if a controller comes back; the expected message,
    // carriage return and spelling included, is compared character for character.
    const ScopedValue<TDLLControllerClass> unset(DLLControllerClass, nullptr);
    EXPECT_EQ(MessageOf([] { delete GetController(); }),
              "VXR DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
}

TEST(GetControllerTest, MakesANewBatchControllerWithEveryFieldEmpty) {
    const std::unique_ptr<TDLLBaseController> controller(GetController());
    // The dynamic_cast yields null unless the export really made a batch controller, and ASSERT
    // then stops before Form is read through it.
    const auto* batch = dynamic_cast<const TDLLBTCtrller*>(controller.get());
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(controller->SessionObject.IsEmpty());
    EXPECT_EQ(controller->ResultFlag, 0);
    EXPECT_TRUE(controller->ResultValue.IsEmpty());
    EXPECT_FALSE(controller->OnNotify.Assigned());
    EXPECT_EQ(batch->Form, nullptr);
    // A second call gives a distinct object, so each caller owns its own controller.
    const std::unique_ptr<TDLLBaseController> another(GetController());
    EXPECT_NE(another.get(), controller.get());
}

TEST(ControllerTest, WithoutAFormClassInitializeRaisesTheInternalError) {
    // Clearing frmBaseBatchClass makes Initialize fail even with the five-element session array
    // that opens a form in the library tests.
    const ScopedValue<TProgramFormClass> unset(frmBaseBatchClass, nullptr);
    EXPECT_EQ(MessageOf([] {
                  TDLLBTCtrller controller;
                  controller.Initialize(rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""}));
              }),
              "VXR DLL Internal Error :\rNot Assign \"frmBaseBatchClass\" varible");
}

// No Initialize runs, so no form exists: out-parameters stay untouched, visibility and handle are
// 0, parameter calls and GetInformation answer -1, and ShowModal reports 2.
TEST(ControllerTest, WithoutAFormEveryOperationGivesItsNeutralAnswer) {
    TDLLBTCtrller controller;
    std::vector<int> notified;
    controller.OnNotify = TControllerNotifyEvent(
        &notified, "record", [&notified](int code, TDLLBaseController*) { notified.push_back(code); });

    std::string version = "unchanged";
    controller.GetVersion(version);
    EXPECT_EQ(version, "unchanged");
    EXPECT_EQ(controller.GetVisible(), 0);
    controller.SetVisible(-1);
    EXPECT_EQ(controller.GetWindowHandle(), 0);
    // A first element false followed by a nested array is the shape SetParameters accepts
    // elsewhere; here it is refused anyway because no form can take it.
    const rtl::Variant params = rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf({1})});
    EXPECT_EQ(controller.SetParameters(params), -1);
    EXPECT_EQ(controller.SetParameter(5, rtl::Variant(), params), -1);
    rtl::Variant modalResult;
    controller.ShowModal(modalResult);
    EXPECT_EQ(modalResult, rtl::Variant(2));
    controller.FreeForm();
    rtl::Variant information = "unchanged";
    EXPECT_EQ(controller.GetInformation(information), -1);
    EXPECT_EQ(information, rtl::Variant("unchanged"));
    EXPECT_TRUE(controller.IsEmpty());

    // Without a form the destroy notification has nothing to hand over.
    controller.NotifyDestroyed(nullptr);
    // After Reserved as well the record is still empty, so none of these calls reached the handler
    // while no form existed.
    controller.Reserved();
    EXPECT_TRUE(notified.empty());
}

TEST(ControllerTest, NotificationsReachTheShellWithTheController) {
    TDLLBTCtrller controller;
    std::vector<std::pair<int, TDLLBaseController*>> notified;
    controller.NotifyCreated();  // no handler: dropped
    // The handler keeps each code together with the controller pointer it receives, so the check
    // below proves the controller passes itself.
    controller.OnNotify = TControllerNotifyEvent(&notified, "record", [&notified](int code, TDLLBaseController* c) {
        notified.emplace_back(code, c);
    });
    controller.NotifyCreated();
    controller.NotifyShown(nullptr);
    controller.NotifyHidden(nullptr);
    controller.NotifyClosed();
    // Notify hands a raw code through unchanged; it arrives as 0x150 with the same controller.
    controller.Notify(0x150);
    // ElementsAre also checks order and proves the earlier NotifyCreated without a handler left no
    // entry.
    EXPECT_THAT(notified, ElementsAre(std::pair<int, TDLLBaseController*>{NOTIFY_CREATED, &controller},
                                      std::pair<int, TDLLBaseController*>{NOTIFY_SHOWN, &controller},
                                      std::pair<int, TDLLBaseController*>{NOTIFY_HIDDEN, &controller},
                                      std::pair<int, TDLLBaseController*>{NOTIFY_CLOSED, &controller},
                                      std::pair<int, TDLLBaseController*>{0x150, &controller}));
}

}  // namespace
