// Forms shown in real Qt windows on the offscreen platform, worked through
// Qt's own key and mouse events.

#include "platform/vcl-qt/QtDriver.h"
#include "tests/platform/vcl-qt/QtTestApp.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QFontInfo>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <memory>

using namespace vcl;
using vcl::qt::TQtDriver;

// fontconfig keeps its configuration cache for the life of the process; the
// leak checker is told that this is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    // Suppression rules read by LeakSanitizer, one pattern per line.
    return "leak:libfontconfig.so\n";
}

namespace {

// A label, two edits, an OK (default) and a Cancel button.
class TAskForm : public TForm {
public:
    // Both edits are 190 wide from x 60; OK is the default button with mrOk and Cancel the cancel
    // button with mrCancel, which is what Enter and Escape rely on in the tests below.
    explicit TAskForm(TComponent* owner) : TForm(owner) {
        SetName("frmAsk");
        SetCaption("Ask");
        SetBorderStyle(bsDialog);
        SetClientWidth(260);
        SetClientHeight(110);
        lblName = Add<TLabel>("lblName", 8, 12);
        lblName->SetCaption("Name:");
        edName = Add<TEdit>("edName", 60, 8);
        edName->SetWidth(190);
        edNote = Add<TEdit>("edNote", 60, 40);
        edNote->SetWidth(190);
        btnOk = Add<TButton>("btnOk", 90, 76);
        btnOk->SetCaption("OK");
        btnOk->SetDefault(true);
        btnOk->SetModalResult(mrOk);
        btnCancel = Add<TButton>("btnCancel", 175, 76);
        btnCancel->SetCaption("Cancel");
        btnCancel->SetCancel(true);
        btnCancel->SetModalResult(mrCancel);
    }

    TLabel* lblName;
    TEdit* edName;
    TEdit* edNote;
    TButton* btnOk;
    TButton* btnCancel;

private:
    // Places the control by its top-left corner only, leaving its size to the control's defaults.
    template <class T>
    T* Add(const std::string& name, int left, int top) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }
};

class QtDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartOffscreenApplication(); }
    // The Qt driver is installed before the form is created; the headless driver is reset here and
    // in TearDown so its state does not carry between tests.
    void SetUp() override {
        driver = std::make_unique<TQtDriver>();
        SetUIDriver(driver.get());
        HeadlessDriver().Reset();
        form = CreateForm<TAskForm>(nullptr);
    }
    void TearDown() override {
        // form is null when a test has already released it.
        if (form) form->Free();
        Application->ProcessMessages();
        QCoreApplication::processEvents();
        EXPECT_EQ(Screen->FormCount(), 0) << "a test left a form behind";
        SetUIDriver(nullptr);
        driver.reset();
        HeadlessDriver().Reset();
    }

    // Runs the steps inside the form's modal loop, once its window is exposed.
    TModalResult ShowModalAnd(std::function<void(QWidget&)> steps) {
        // A zero timer fires only once an event loop runs, which here is the modal loop ShowModal
        // starts; the steps are expected to end that loop by a key or a click, or ShowModal does
        // not return.
        QTimer::singleShot(0, [this, steps] {
            QWidget* window = driver->Window(*form);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            steps(*window);
        });
        return form->ShowModal();
    }

    static QPoint CentreOf(const TControl& control) {
        // QTest clicks are sent to the top-level window, so the control's centre is given in that
        // window's coordinates.
        const TPoint origin = control.ClientToTopLevel({0, 0});
        return {origin.X + control.Width() / 2, origin.Y + control.Height() / 2};
    }

    std::unique_ptr<TQtDriver> driver;
    TAskForm* form = nullptr;
};

TEST_F(QtDriverTest, TypedKeysAndEnterGoThroughTheModelAndCloseTheModalForm) {
    const std::string png = ::testing::TempDir() + "ask_form.png";
    QSize pictured;
    const TModalResult result = ShowModalAnd([&](QWidget& window) {
        // The focus starts in edName, so the typed text lands there; the screenshot is taken while
        // the form is open and must match its 260 by 110 client size.
        QTest::keyClicks(&window, "abc");
        driver->SaveScreenshot(*form, png);
        pictured = QImage(QString::fromStdString(png)).size();
        QTest::keyClick(&window, Qt::Key_Return);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form->edName->Text(), "abc");
    EXPECT_EQ(form->edNote->Text(), "");
    EXPECT_EQ(pictured, QSize(260, 110));
    EXPECT_FALSE(driver->Window(*form)->isVisible());
}

TEST_F(QtDriverTest, TabMovesOnAndEscapeCancels) {
    const TModalResult result = ShowModalAnd([&](QWidget& window) {
        // Tab moves to edNote and Shift+Tab back to edName, so each edit gets one letter before
        // Escape cancels.
        QTest::keyClick(&window, Qt::Key_Tab);
        QTest::keyClicks(&window, "x");
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClicks(&window, "y");
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(form->edNote->Text(), "x");
    EXPECT_EQ(form->edName->Text(), "y");
}

TEST_F(QtDriverTest, RealTabPressesVisitEveryTabStopInTabOrder) {
    std::vector<std::string> expected;
    std::vector<TWinControl*> order;
    // The expected order comes from the model's tab order list, keeping only tab stops, so the
    // test names no controls itself.
    form->GetTabOrderList(order);
    for (TWinControl* control : order)
        if (control->TabStop()) expected.push_back(control->Name());
    std::vector<std::string> visited;
    ShowModalAnd([&](QWidget& window) {
        // One record before each Tab, plus one after the last press, which must have wrapped back
        // to the first stop.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            visited.push_back(Screen->ActiveControl() ? Screen->ActiveControl()->Name() : "-");
            QTest::keyClick(&window, Qt::Key_Tab);
        }
        visited.push_back(Screen->ActiveControl() ? Screen->ActiveControl()->Name() : "-");
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    expected.push_back(expected.front());
    EXPECT_EQ(visited, expected);
}

TEST_F(QtDriverTest, AClickFocusesTheEditUnderTheMouseAndClicksTheButtonUnderIt) {
    int labelClicks = 0;
    // The label click must reach OnClick exactly once; the later click on Cancel ends the loop
    // with mrCancel.
    form->lblName->OnClick = TNotifyEvent(&labelClicks, "count", [&labelClicks](TObject*) { ++labelClicks; });
    const TModalResult result = ShowModalAnd([&](QWidget& window) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, CentreOf(*form->edNote));
        QTest::keyClicks(&window, "note");
        QTest::mouseClick(&window, Qt::LeftButton, {}, CentreOf(*form->lblName));
        QTest::mouseClick(&window, Qt::LeftButton, {}, CentreOf(*form->btnCancel));
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(form->edNote->Text(), "note");
    EXPECT_EQ(labelClicks, 1);
}

TEST_F(QtDriverTest, AMessageBoxFromAnExitCheckTakesTheInputAndTheClickThatLeftIsNotCarriedOut) {
    // Refuses to leave edName while it is empty: shows a box and takes the focus back.
    form->edName->OnExit = TNotifyEvent(form, "required", [this](TObject*) {
        if (!form->edName->Text().empty()) return;
        ShowMessage("A name is required");
        form->edName->SetFocus();
    });
    std::string boxTitle;
    TModalResult afterClick = mrNone;
    const TModalResult result = ShowModalAnd([&](QWidget& window) {
        // The box opens inside the click; it is answered from its own modal loop.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box, &window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            boxTitle = box->windowTitle().toStdString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(&window, Qt::LeftButton, {}, CentreOf(*form->btnCancel));
        // mrNone here shows that the Cancel click that set off the exit check was not carried out.
        afterClick = form->ModalResult();
        // The focus is back in edName, so the typed name lands there and Return now closes the
        // form with OK.
        QTest::keyClicks(&window, "Li");
        QTest::keyClick(&window, Qt::Key_Return);
    });
    EXPECT_FALSE(boxTitle.empty());
    EXPECT_EQ(afterClick, mrNone);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form->edName->Text(), "Li");
}

TEST_F(QtDriverTest, ClosingTheWindowAsksTheForm) {
    bool mayClose = false;
    // Closing the window asks OnCloseQuery; while it refuses, both the form and the Qt window stay
    // visible.
    form->OnCloseQuery = TCloseQueryEvent(&mayClose, "query", [&mayClose](TObject*, bool& canClose) {
        canClose = mayClose;
    });
    form->Show();
    QWidget* window = driver->Window(*form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->close();
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(window->isVisible());
    mayClose = true;
    window->close();
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtDriverTest, PostedMessagesAreDeliveredByTheQtLoop) {
    form->Show();
    const HWND handle = form->Handle();
    // Release defers freeing to a posted message, so the handle still resolves until the Qt loop
    // delivers it.
    form->Release();
    EXPECT_NE(FindControl(handle), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(FindControl(handle), nullptr);
    // Already freed, so TearDown must not free it again.
    form = nullptr;
}

TEST_F(QtDriverTest, LayoutUsesTheRealPinnedFonts) {
    // The driver maps VCL fonts to the pinned installed families, so the label's size can be
    // checked against the metrics of that exact font.
    const QFont& latin = driver->Fonts().Font(*form->lblName->Font());
    EXPECT_EQ(QFontInfo(latin).family(), "DejaVu Sans");
    TFont chinese;
    chinese.SetName("宋体");
    EXPECT_EQ(QFontInfo(driver->Fonts().Font(chinese)).family(), "WenQuanYi Zen Hei");
    // A longer caption makes the label resize to the text's advance width and line height in that
    // font.
    form->lblName->SetCaption("Name of the receiver:");
    EXPECT_EQ(form->lblName->Width(), QFontMetrics(latin).horizontalAdvance("Name of the receiver:"));
    EXPECT_EQ(form->lblName->Height(), QFontMetrics(latin).height());
}

}  // namespace
