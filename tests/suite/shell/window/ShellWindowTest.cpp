// The shell's own window in a real (offscreen) window: the keyboard alone
// signs in and opens a program of the list, whose form gets a window too.

#include "../ShellTestFixture.h"

#include "platform/os/DynLib.h"
#include "platform/vcl-qt/QtDriver.h"
#include "suite/shell/ShellForm.h"
#include "suite/shell/SignIn.h"
#include "tests/platform/vcl-qt/QtTestApp.h"

#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

// fontconfig keeps its configuration cache for the life of the process; the
// leak checker is told that this is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace shell::test {
namespace {

class ShellWindowTest : public ShellModuleTest {
protected:
    static void SetUpTestSuite() {
        StartOffscreenApplication();
        ShellModuleTest::SetUpTestSuite();
    }

    void SetUp() override {
        ShellModuleTest::SetUp();
        SignOutProcess();
        ASSERT_TRUE(module_->Loaded()) << os::LastLibraryError();
        vcl::SetUIDriver(&driver_);
        form_ = std::make_unique<TfrmShell>(Context()->Installation, [](const std::string&) {
            return module_->Proc<TGetControllerProc>(GetControllerExportName);
        });
        form_->Show();
        window_ = WindowOf(*form_);
        ASSERT_NE(window_, nullptr);
    }

    void TearDown() override {
        form_.reset();
        vcl::Application->ProcessMessages();
        vcl::SetUIDriver(nullptr);
        SignOutProcess();
        ShellModuleTest::TearDown();
    }

    QWindow* WindowOf(const vcl::TCustomForm& form) {
        driver_.Flush();
        QWidget* widget = driver_.Window(form);
        if (!widget || !widget->isVisible() || !widget->windowHandle()) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget->windowHandle()));
        return widget->windowHandle();
    }

    void Keys(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(window_, *c);
    }
    void Key(Qt::Key key) { QTest::keyClick(window_, key); }

    vcl::qt::TQtDriver driver_;
    std::unique_ptr<TfrmShell> form_;
    QWindow* window_ = nullptr;
};

TEST_F(ShellWindowTest, KeysAloneSignInAndOpenTheProgramInAWindowOfItsOwn) {
    Keys("DS");
    Key(Qt::Key_Tab);
    Keys("ds-demo");
    Key(Qt::Key_Return);
    ASSERT_TRUE(form_->SignedIn());
    EXPECT_EQ(form_->edPassword->Text(), "");

    Key(Qt::Key_Return);
    ASSERT_NE(form_->Program(), nullptr);
    vcl::TCustomForm* program = form_->Program()->Form();
    ASSERT_NE(program, nullptr);
    EXPECT_NE(WindowOf(*program), nullptr);

    // Esc in the shell's window closes it; the program goes with the window.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form_->Visible());
}

TEST_F(ShellWindowTest, AWrongPasswordIsRefusedInAMessageBoxAndOpensNothing) {
    // The message box's loop waits for a person: Enter on it, once it shows, answers it.
    int answered = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->windowHandle()) return;
        ++answered;
        person.stop();
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    person.start(10);
    Keys("DS");
    Key(Qt::Key_Tab);
    Keys("guess-123");
    Key(Qt::Key_Return);
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(form_->SignedIn());
    EXPECT_EQ(form_->Program(), nullptr);
    EXPECT_EQ(form_->ActiveControl(), form_->edPassword);
}

}  // namespace
}  // namespace shell::test
