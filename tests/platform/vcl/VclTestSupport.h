/*
 * Supplies two small controls, a helper that creates and places a control, and a base fixture for
 * headless form tests. Each control publishes its properties through a class record that is built
 * on first use and chained to TWinControl's record. Make creates a control with an owner, gives it
 * a name and then sets its parent. VclTest resets the headless driver and the application's
 * exception handler around each test. At the end of each test it handles pending messages and
 * fails the test if any form is still on the screen.
 */
#pragma once
// Minimal controls and a fixture for driving forms headlessly in tests.

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vcltest {

// A one-line edit: typed characters are appended, backspace removes the last one.
class TTestEdit : public vcl::TWinControl {
public:
    explicit TTestEdit(vcl::TComponent* owner) : TWinControl(owner) {
        // A tab stop, so its form can give it focus on Show or on Tab.
        SetTabStop(true);
        SetBounds(0, 0, 100, 21);
    }

    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info = vcl::TClassInfo::Define<TTestEdit>(
            "TTestEdit", &TWinControl::StaticClass(), [](vcl::TPropertyTable<TTestEdit>& p) {
                p.Property("Text", &TTestEdit::Text, &TTestEdit::SetText);
                p.Property("OnChange", &TTestEdit::OnChange);
            });
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    // key is checked after the base call, so if that call clears it to 0 nothing is typed. Control
    // characters other than backspace are ignored, backspace on empty text does nothing, and
    // Change fires only after the text has been edited.
    void KeyPress(char32_t& key) override {
        TWinControl::KeyPress(key);
        if (key == 0x08 && !Text().empty()) {
            SetText(Text().substr(0, Text().size() - 1));
            Change();
        } else if (key >= 0x20) {
            SetText(Text() + vcl::CodePointToUtf8(key));
            Change();
        }
    }
};

// A container with a caption, not a tab stop.
class TTestPanel : public vcl::TWinControl {
public:
    explicit TTestPanel(vcl::TComponent* owner) : TWinControl(owner) {
        SetColor(vcl::clBtnFace);
        SetBounds(0, 0, 200, 100);
    }

    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info = vcl::TClassInfo::Define<TTestPanel>(
            "TTestPanel", &TWinControl::StaticClass(), [](vcl::TPropertyTable<TTestPanel>& p) {
                p.Property("Caption", &TTestPanel::Caption, &TTestPanel::SetCaption);
            });
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
};

template <class T>
T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const std::string& name) {
    auto* control = new T(owner);
    // The name is set before the parent is.
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

// Every test starts with an empty driver queue and record, and must free
// every form it makes.
class VclTest : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::HeadlessDriver().Reset();
        vcl::Application->OnException = nullptr;
    }
    void TearDown() override {
        // Pending messages are handled before forms are counted, so work the test posted runs
        // first.
        vcl::Application->ProcessMessages();
        EXPECT_EQ(vcl::Screen->FormCount(), 0) << "a test left a form behind";
        vcl::HeadlessDriver().Reset();
        vcl::Application->OnException = nullptr;
    }
    // Gives tests the same process-wide headless driver that SetUp and TearDown reset.
    vcl::THeadlessDriver& driver() { return vcl::HeadlessDriver(); }
};

}  // namespace vcltest
