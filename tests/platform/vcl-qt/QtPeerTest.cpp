// The child peers of windowed controls on the offscreen platform: they follow
// the model's controls, paint them, take input for them and leave with them;
// Qt's focus follows the model's; input-method text reaches the edits; the
// screen cursor shows over the windows.

#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl-qt/QtPaint.h"
#include "platform/vcl-qt/QtPeer.h"
#include "platform/rtl/CodePage.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl-qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vcl;
using vcl::qt::TQtDriver;
using vcl::qt::TQtPeer;

namespace {

// A panel holding an edit and a label, a page control with an edit on each
// of its two pages, a name edit, a password edit, an OK button (default) and
// a combo box.
class TPeerForm : public TForm {
public:
    // Order matters: AddSheet reads pgc, so the page control must exist first, and the sheets must
    // exist before the edits placed on them. The focus test relies on Tab moving from edPassword
    // to btnOk.
    explicit TPeerForm(TComponent* owner) : TForm(owner) {
        SetName("frmPeers");
        SetCaption("Peers");
        SetBorderStyle(bsDialog);
        SetClientWidth(300);
        SetClientHeight(260);
        edName = Add<TEdit>("edName", this, 8, 8);
        pnl = Add<TPanel>("pnl", this, 8, 40);
        // Add sets only the position, so the panel and the page control get their full bounds
        // here; the panel's 280×50 leaves room for edInner at x 100.
        pnl->SetBounds(8, 40, 280, 50);
        lblInner = Add<TLabel>("lblInner", pnl, 6, 6);
        lblInner->SetCaption("Inner:");
        edInner = Add<TEdit>("edInner", pnl, 100, 4);
        pgc = Add<TPageControl>("pgc", this, 8, 96);
        pgc->SetBounds(8, 96, 280, 100);
        sheet1 = AddSheet("sheet1", "One");
        sheet2 = AddSheet("sheet2", "Two");
        edPage1 = Add<TEdit>("edPage1", sheet1, 8, 8);
        edPage2 = Add<TEdit>("edPage2", sheet2, 8, 8);
        // With sheet1 active, sheet2's peer starts hidden, which the first test checks.
        pgc->SetActivePage(sheet1);
        edPassword = Add<TEdit>("edPassword", this, 8, 200);
        edPassword->SetPasswordChar(U'*');
        btnOk = Add<TButton>("btnOk", this, 200, 228);
        btnOk->SetCaption("OK");
        // Being the default, btnOk is pressed by Enter in an edit; it ends the modal loop with
        // mrOk and fires the OnClick that the freeing test hooks.
        btnOk->SetDefault(true);
        btnOk->SetModalResult(mrOk);
        cbo = Add<TComboBox>("cbo", this, 150, 8);
        // Four items; the combo test picks the third row, index 2, "three".
        for (const char* item : {"one", "two", "three", "four"}) cbo->Items()->Add(item);
    }

    TEdit* edName;
    TPanel* pnl;
    TLabel* lblInner;
    TEdit* edInner;
    TPageControl* pgc;
    TTabSheet* sheet1;
    TTabSheet* sheet2;
    TEdit* edPage1;
    TEdit* edPage2;
    TEdit* edPassword;
    TButton* btnOk;
    TComboBox* cbo;

private:
    // The form always owns the control, so freeing the form frees it, while the parent can be the
    // panel or a sheet.
    template <class T>
    T* Add(const std::string& name, TWinControl* parent, int left, int top) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(parent);
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }
    TTabSheet* AddSheet(const std::string& name, const std::string& caption) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(name);
        sheet->SetCaption(caption);
        sheet->SetPageControl(pgc);
        return sheet;
    }
};

class QtPeerTest : public ::testing::Test {
protected:
    // StartOffscreenApplication makes the QApplication only if none exists, so every test in the
    // suite shares one.
    static void SetUpTestSuite() { StartOffscreenApplication(); }
    // The driver is installed before the form is made, so this driver creates the form's peers;
    // the headless driver's recorded state is cleared first.
    void SetUp() override {
        driver = std::make_unique<TQtDriver>();
        SetUIDriver(driver.get());
        HeadlessDriver().Reset();
        form = CreateForm<TPeerForm>(nullptr);
    }
    // The form is freed and both message loops drained while the driver is still installed, so
    // deferred peer deletions and posted events run against it; only then is the driver removed
    // and destroyed.
    void TearDown() override {
        if (form) form->Free();
        Application->ProcessMessages();
        QCoreApplication::processEvents();
        SetUIDriver(nullptr);
        driver.reset();
        HeadlessDriver().Reset();
    }

    // Shows the form and waits until its window is on the screen.
    QWidget& ShowForm() {
        form->Show();
        QWidget* window = driver->Window(*form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Flush pushes pending model changes to the peers so the checks see them.
        driver->Flush();
        return *window;
    }

    // Runs the steps inside the form's modal loop, once its window is exposed.
    TModalResult ShowModalAnd(std::function<void(QWidget&)> steps) {
        // A zero-time timer fires only once ShowModal's loop processes events, so the steps run
        // inside the modal loop; a failed ASSERT here returns only from the lambda.
        QTimer::singleShot(0, [this, steps] {
            QWidget* window = driver->Window(*form);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            steps(*window);
        });
        return form->ShowModal();
    }

    // The peer shows on the screen.
    bool Shows(const TWinControl& control) const {
        const QWidget* peer = driver->Peer(control);
        // False both for a control without a peer and for a hidden one; isVisible is false
        // whenever an ancestor is hidden, so hiding the panel hides edInner too.
        return peer && peer->isVisible();
    }

    // The name of the control whose peer has Qt's focus ("-" for none).
    std::string QtFocus() {
        // Pending events are processed first, so focus changes Qt has queued are counted. The
        // form's window is checked before the owned components, and components that are not
        // TWinControl are skipped.
        QCoreApplication::processEvents();
        const QWidget* focused = QApplication::focusWidget();
        if (focused && focused == driver->Window(*form)) return form->Name();
        for (int i = 0; i < form->ComponentCount(); ++i) {
            const auto* control = dynamic_cast<const TWinControl*>(form->Components(i));
            if (control && focused && driver->Peer(*control) == focused) return control->Name();
        }
        return "-";
    }
    static std::string ModelFocus() {
        return Screen->ActiveControl() ? Screen->ActiveControl()->Name() : "-";
    }

    static QPoint CentreOf(const TControl& control) {
        // Top-level client coordinates: a 100×24 control whose origin is (8, 200) gives (58, 212).
        const TPoint origin = control.ClientToTopLevel({0, 0});
        return {origin.X + control.Width() / 2, origin.Y + control.Height() / 2};
    }

    std::unique_ptr<TQtDriver> driver;
    TPeerForm* form = nullptr;
};

// ---- Peers follow the model ---------------------------------------------------------------------

TEST_F(QtPeerTest, PeersAreParentedPlacedAndShownLikeTheirControls) {
    QWidget& window = ShowForm();
    ASSERT_NE(driver->Peer(*form->edInner), nullptr);
    EXPECT_EQ(driver->Peer(*form->pnl)->parentWidget(), &window);
    EXPECT_EQ(driver->Peer(*form->edInner)->parentWidget(), driver->Peer(*form->pnl));
    EXPECT_EQ(driver->Peer(*form->edPage1)->parentWidget(), driver->Peer(*form->sheet1));
    // The peer's geometry is relative to the panel's peer, at the (100, 4) set in the constructor.
    EXPECT_EQ(driver->Peer(*form->edInner)->geometry(),
              QRect(100, 4, form->edInner->Width(), form->edInner->Height()));
    // A graphic control has no peer: its parent's paints it.
    EXPECT_EQ(driver->Peer(*form->lblInner), driver->Peer(*form->pnl));
    EXPECT_TRUE(Shows(*form->sheet1));
    EXPECT_FALSE(Shows(*form->sheet2));

    // New bounds reach the peer only after Flush.
    form->edInner->SetBounds(120, 10, 120, 30);
    driver->Flush();
    EXPECT_EQ(driver->Peer(*form->edInner)->geometry(), QRect(120, 10, 120, 30));

    form->pnl->Hide();
    driver->Flush();
    EXPECT_FALSE(Shows(*form->pnl));
    EXPECT_FALSE(Shows(*form->edInner));
    form->pnl->Show();
    driver->Flush();
    EXPECT_TRUE(Shows(*form->edInner));

    form->edInner->SetParent(form);
    driver->Flush();
    EXPECT_EQ(driver->Peer(*form->edInner)->parentWidget(), &window);
    EXPECT_TRUE(Shows(*form->edInner));
    // Without a parent the peer is hidden, not destroyed; putting it back in pnl restores the
    // layout.
    form->edInner->SetParent(nullptr);
    driver->Flush();
    EXPECT_FALSE(Shows(*form->edInner));
    form->edInner->SetParent(form->pnl);

    // Taken off and put back at once: last in the model's order, so on top.
    form->edName->SetParent(nullptr);
    form->edName->SetParent(form);
    driver->Flush();
    QWidget* top = nullptr;
    // The last visible child is the top of Qt's stacking order, so edName, re-parented last, must
    // be on top.
    for (QObject* child : window.children())
        if (auto* widget = dynamic_cast<QWidget*>(child); widget && !widget->isHidden()) top = widget;
    EXPECT_EQ(top, driver->Peer(*form->edName));

    form->pgc->SetActivePage(form->sheet2);
    driver->Flush();
    EXPECT_FALSE(Shows(*form->sheet1));
    EXPECT_TRUE(Shows(*form->sheet2));
    EXPECT_TRUE(Shows(*form->edPage2));
    EXPECT_FALSE(Shows(*form->edPage1));

    // Hiding and showing the form again keeps sheet2 as the active page, so its edit still shows.
    form->Hide();
    driver->Flush();
    EXPECT_FALSE(window.isVisible());
    form->Show();
    driver->Flush();
    EXPECT_TRUE(Shows(*form->edPage2));
}

TEST_F(QtPeerTest, AControlMadeAfterShowingGetsAPeerAndAFreedOneLosesItsPeer) {
    ShowForm();
    // The form owns the edit, so TearDown would free it, but it is parented only after the window
    // is shown.
    auto* late = new TEdit(form);
    late->SetParent(form->pnl);
    late->SetBounds(150, 4, 100, 24);
    driver->Flush();
    ASSERT_TRUE(Shows(*late));
    // A QPointer becomes null when Qt deletes the widget, which shows when the deletion happens.
    const QPointer<QWidget> peer = driver->Peer(*late);
    EXPECT_EQ(peer->parentWidget(), driver->Peer(*form->pnl));

    late->Free();
    // Free hides the peer at once and only schedules its deletion; sending the deferred-delete
    // events runs it.
    ASSERT_FALSE(peer.isNull()) << "freed by Qt's loop, not at once";
    EXPECT_TRUE(peer->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(peer.isNull());
}

// One paint of the whole model into an image the size of the grab must match the composed peers
// pixel for pixel; when they differ, both images are saved to the temp dir.
TEST_F(QtPeerTest, ThePeersTogetherShowWhatTheWholeFormPaints) {
    form->lblInner->SetCaption("Inner text:");
    form->edInner->SetText("inside");
    form->edPage1->SetText("on the page");
    ShowForm();
    // A focused edit's caret is the window's, not the model's: keep it out of the picture.
    form->btnOk->SetFocus();
    driver->Flush();
    const QImage shown = driver->Grab(*form).convertToFormat(QImage::Format_RGB32);

    // Both images are RGB32, so the comparison is not affected by a difference in format.
    QImage whole(shown.size(), QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        vcl::qt::PaintControl(*form, painter, driver->Fonts(), whole.width(), whole.height());
    }
    if (shown != whole) {
        shown.save(QString::fromStdString(::testing::TempDir() + "peers_shown.png"));
        whole.save(QString::fromStdString(::testing::TempDir() + "peers_whole.png"));
        ADD_FAILURE() << "the peers' picture differs from the form's; both saved in " << ::testing::TempDir();
    }
}

TEST_F(QtPeerTest, TheFocusedEditShowsItsSelectionAndCaret) {
    form->edName->SetText("abc");
    ShowForm();
    form->edName->SetFocus();
    // With the caret before the first letter, CaretRect gives where the text starts; the selection
    // is made only afterwards.
    form->edName->SetSelStart(0);
    const TRect caret = form->edName->CaretRect();
    form->edName->SelectAll();
    driver->Flush();
    QWidget* peer = driver->Peer(*form->edName);
    const QColor highlight = peer->palette().color(QPalette::Active, QPalette::Highlight);
    // Each call grabs the peer again, so it shows the latest flush.
    const auto pixel = [&](int x, int y) { return peer->grab().toImage().pixelColor(x, y); };
    // The selection's left edge lies under the first letter, where the text starts.
    EXPECT_EQ(pixel(caret.Left + 1, caret.Top + 1), highlight);

    // Moving the caret to after "abc" collapses the selection, so the first letter's pixel loses
    // the highlight.
    form->edName->SetSelStart(3);
    driver->Flush();
    EXPECT_NE(pixel(caret.Left + 1, caret.Top + 1), highlight);
    const TRect end = form->edName->CaretRect();
    // The caret is drawn black at its left edge, checked at mid-height.
    EXPECT_EQ(pixel(end.Left, end.Top + end.Height() / 2), QColor(Qt::black));
}

// ---- Input through the peers --------------------------------------------------------------------

TEST_F(QtPeerTest, KeysAtAnyPeerGoToTheModelsFocusedControl) {
    QWidget& window = ShowForm();
    form->edInner->SetFocus();
    // The panel's peer is not the focused one: the key still goes to the model's focus.
    QTest::keyClicks(driver->Peer(*form->pnl), "ab");
    QTest::keyClicks(&window, "c");
    QTest::keyClicks(QApplication::focusWidget(), "d");
    EXPECT_EQ(form->edInner->Text(), "abcd");
}

TEST_F(QtPeerTest, AClickOnAChildPeerReachesTheControlOrGraphicChildUnderIt) {
    int labelClicks = 0;
    form->lblInner->OnClick = TNotifyEvent(&labelClicks, "count", [&labelClicks](TObject*) { ++labelClicks; });
    ShowForm();
    QWidget* panel = driver->Peer(*form->pnl);
    // The point is in the panel peer's coordinates, and the label's Left and Top are relative to
    // the panel; the +2 lands inside the label.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(form->lblInner->Left() + 2, form->lblInner->Top() + 2));
    EXPECT_EQ(labelClicks, 1);
    // A press on the edit's peer moves the model's focus to it.
    QTest::mouseClick(driver->Peer(*form->edInner), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(Screen->ActiveControl(), form->edInner);
}

TEST_F(QtPeerTest, AControlFreedByTheKeyItsPeerIsHandlingIsDroppedSafely) {
    // The click handler frees edName while its own peer is still inside its key handling.
    form->btnOk->OnClick = TNotifyEvent(form, "free", [this](TObject*) { form->edName->Free(); });
    ShowForm();
    form->edName->SetFocus();
    // The handle is kept so FindControl can show afterwards that no control answers to it.
    const HWND handle = form->edName->Handle();
    const QPointer<QWidget> peer = driver->Peer(*form->edName);
    ASSERT_FALSE(peer.isNull());
    // Enter presses the default button while the edit's peer handles the key.
    QTest::keyClick(peer.data(), Qt::Key_Return);
    EXPECT_EQ(FindControl(handle), nullptr);
    // The peer outlives the control until the deferred deletes run; a key sent meanwhile must not
    // reach the freed edit.
    ASSERT_FALSE(peer.isNull());
    QTest::keyClicks(peer.data(), "x");  // a late key for the gone control goes nowhere
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(peer.isNull());
    // The field is cleared because the edit no longer exists.
    form->edName = nullptr;
}

TEST_F(QtPeerTest, AComboBoxsListDropsDownAsAPopupThatChoosesAndClosesWithTheModel) {
    ShowForm();
    form->cbo->SetFocus();
    QWidget* peer = driver->Peer(*form->cbo);
    // F4 opens the list in the model, and the driver then shows the list as a popup.
    QTest::keyClick(peer, Qt::Key_F4);  // the model opens the list
    QWidget* list = driver->DropDown(*form->cbo);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->windowFlags().testFlag(Qt::Popup));
    // The popup's top-left corner is just below the combo's peer, in global coordinates.
    EXPECT_EQ(list->geometry().topLeft(), peer->mapToGlobal(QPoint(0, peer->height())));
    // y = ItemHeight*2+3 lies in row 2 counting from 0: with 16-pixel items it is 35, inside
    // 32–47, so "three" is chosen and the list closes.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(5, form->cbo->ItemHeight() * 2 + 3));
    EXPECT_EQ(form->cbo->ItemIndex(), 2);
    EXPECT_EQ(form->cbo->Text(), "three");
    EXPECT_FALSE(form->cbo->DroppedDown());
    EXPECT_EQ(driver->DropDown(*form->cbo), nullptr);

    // Keys at the open list go to the combo box, which closes it.
    QTest::keyClick(peer, Qt::Key_F4);
    ASSERT_NE(driver->DropDown(*form->cbo), nullptr);
    // F4 sent to the open list is forwarded to the combo box, which closes the list.
    QTest::keyClick(driver->DropDown(*form->cbo), Qt::Key_F4);
    EXPECT_FALSE(form->cbo->DroppedDown());
    EXPECT_EQ(driver->DropDown(*form->cbo), nullptr);

    // A press outside the list closes it in the model too, choosing nothing.
    QTest::keyClick(peer, Qt::Key_F4);
    ASSERT_NE(driver->DropDown(*form->cbo), nullptr);
    // (-5, -5) is outside the popup; the press closes it and the model closes too, leaving
    // ItemIndex at 2.
    QTest::mouseClick(driver->DropDown(*form->cbo), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_FALSE(form->cbo->DroppedDown());
    EXPECT_EQ(form->cbo->ItemIndex(), 2);
}

// ---- Qt's focus follows the model ---------------------------------------------------------------

TEST_F(QtPeerTest, QtsFocusIsOnThePeerOfTheModelsFocusedControl) {
    // Leaving edName while it is empty is refused: a message box is shown and the focus is taken
    // back.
    form->edName->OnExit = TNotifyEvent(form, "required", [this](TObject*) {
        if (!form->edName->Text().empty()) return;
        ShowMessage("A name is required");
        form->edName->SetFocus();
    });
    std::vector<std::string> model;
    std::vector<std::string> qt;
    // Each sample records Qt's focus and the model's focus after the same step.
    auto record = [&] {
        qt.push_back(QtFocus());
        model.push_back(ModelFocus());
    };
    ShowModalAnd([&](QWidget& window) {
        record();  // shown
        // A click on another edit, refused by the exit check (its message box answered).
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            QTest::keyClick(box, Qt::Key_Return);
        });
        // edName is still empty, so the exit check keeps both foci on edName.
        QTest::mouseClick(&window, Qt::LeftButton, {}, CentreOf(*form->edPassword));
        record();
        // The keys go to edName, which has the focus; with a name typed, the second click is
        // allowed through.
        QTest::keyClicks(&window, "Li");
        QTest::mouseClick(&window, Qt::LeftButton, {}, CentreOf(*form->edPassword));
        record();
        // Tab goes from edPassword to btnOk, and Shift+Tab goes back.
        QTest::keyClick(&window, Qt::Key_Tab);
        record();
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
        record();
        // Return in edPassword presses the default btnOk, which ends the modal loop with mrOk.
        QTest::keyClick(&window, Qt::Key_Return);
    });
    EXPECT_EQ(model, (std::vector<std::string>{"edName", "edName", "edPassword", "btnOk", "edPassword"}));
    EXPECT_EQ(qt, model);
}

// ---- Input method -------------------------------------------------------------------------------

void SendPreedit(QWidget* target, const QString& text) {
    // A preedit string with no attributes: text the input method is still composing, not yet
    // committed.
    QInputMethodEvent event(text, {});
    QCoreApplication::sendEvent(target, &event);
}

void SendCommit(QWidget* target, const QString& text) {
    // A default-constructed event that carries only a commit string.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

TEST_F(QtPeerTest, ACommitLandsInTheFocusedEditAndThePreeditDoesNot) {
    QWidget& window = ShowForm();
    form->edName->SetFocus();
    // The cast relies on peers being TQtPeer; the loop also casts the form's window, so that is a
    // TQtPeer as well.
    auto* editPeer = static_cast<TQtPeer*>(driver->Peer(*form->edName));
    ASSERT_EQ(QApplication::focusWidget(), editPeer);
    // A commit comes from the input method to the focused edit, or from a
    // script to whichever widget has the focus.
    for (QWidget* target : {static_cast<QWidget*>(editPeer), &window}) {
        // Cleared on each round, so each commit is checked starting from an empty edit.
        form->edName->SetText("");
        SendPreedit(target, "zhong");
        EXPECT_EQ(form->edName->Text(), "");
        SendCommit(target, "中文");
        EXPECT_EQ(form->edName->Text(), "中文");
        // A commit clears the preedit held by the widget it was sent to.
        EXPECT_TRUE(static_cast<TQtPeer*>(target)->Preedit().isEmpty());
    }
    // A preedit after the loop is kept by the peer but does not enter the model's text.
    SendPreedit(editPeer, "wen");
    EXPECT_EQ(editPeer->Preedit(), "wen");
    EXPECT_EQ(form->edName->Text(), "中文");
}

TEST_F(QtPeerTest, ACommitIsTypedCharacterByCharacterUnderTheEditsByteLimit) {
    // The saved code page is restored before the checks, so later tests run under the old one.
    const int saved = rtl::SystemCodePage();
    rtl::SetSystemCodePage(rtl::CP_GBK);
    ShowForm();
    // MaxLength counts bytes in the system code page; each of these characters takes 2 bytes in
    // GBK, so the commit is typed one character at a time and the third, which would make 6 bytes,
    // is dropped.
    form->edName->SetMaxLength(4);  // bytes: two characters in GBK
    form->edName->SetFocus();
    SendCommit(QApplication::focusWidget(), "中文字");
    rtl::SetSystemCodePage(saved);
    EXPECT_EQ(form->edName->Text(), "中文");
}

TEST_F(QtPeerTest, TheInputMethodsCursorRectangleFollowsTheCaret) {
    QWidget& window = ShowForm();
    form->edInner->SetFocus();
    QWidget* peer = driver->Peer(*form->edInner);
    auto caret = [&] {
        const TRect rect = form->edInner->CaretRect();
        return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
    };
    // Before typing, the rectangle Qt reports equals the caret of the empty edit.
    const QRect empty = peer->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(empty, caret());
    // The commit moves the caret right by two characters, so ImCursorPosition is 2.
    SendCommit(peer, "银行");
    const QRect typed = peer->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(typed, caret());
    EXPECT_GT(typed.left(), empty.left());
    EXPECT_EQ(peer->inputMethodQuery(Qt::ImSurroundingText).toString(), "银行");
    EXPECT_EQ(peer->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    // What the input method is told is in the window's coordinates.
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().toRect(),
              typed.translated(peer->mapTo(&window, QPoint(0, 0))));
}

TEST_F(QtPeerTest, APasswordEditKeepsItsTextFromTheInputMethod) {
    ShowForm();
    form->edPassword->SetText("secret");
    driver->Flush();
    QWidget* peer = driver->Peer(*form->edPassword);
    // A password edit disables the input method, hints hidden text and gives no surrounding text,
    // so its text is not passed to the input method; an ordinary edit keeps the input method
    // enabled.
    EXPECT_FALSE(peer->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(peer->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(peer->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhHiddenText);
    EXPECT_FALSE(peer->inputMethodQuery(Qt::ImSurroundingText).isValid());
    EXPECT_TRUE(driver->Peer(*form->edName)->testAttribute(Qt::WA_InputMethodEnabled));
}

// ---- The screen cursor --------------------------------------------------------------------------

TEST_F(QtPeerTest, TheHourglassShowsDuringACallAndGoesAfterAlsoWhenItRaises) {
    // Each TScreenCursor sets the wait cursor while it lives, nested ones included; after the
    // block, whether it ends normally or by the thrown error, no override cursor may remain.
    for (const bool raises : {false, true}) {
        SCOPED_TRACE(raises ? "raises" : "returns");
        std::optional<Qt::CursorShape> during;
        std::optional<Qt::CursorShape> nested;
        try {
            const TScreenCursor hourglass(crHourGlass);
            during = QGuiApplication::overrideCursor() ? std::optional(QGuiApplication::overrideCursor()->shape())
                                                       : std::nullopt;
            {
                const TScreenCursor inner(crHourGlass);
                if (QGuiApplication::overrideCursor()) nested = QGuiApplication::overrideCursor()->shape();
            }
            // Only std::runtime_error is caught, which is enough for this throw.
            if (raises) throw std::runtime_error("the server went away");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(during, Qt::WaitCursor);
        EXPECT_EQ(nested, Qt::WaitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
