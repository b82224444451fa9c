// Forms driven as a user would: focus moves, keys, closing, modal showing.

#include "VclTestSupport.h"

#include <gmock/gmock.h>

using namespace vcl;
using namespace vcltest;
using ::testing::ElementsAre;

namespace {

// Two panels of edits and a button row:
//   pnlTop: ed1, ed2     pnlBottom: ed3, pnlInner: ed4     btnOk
// Every enter and exit is logged as "enter X" / "exit X".
class TOrderForm : public TForm {
public:
    // Builds the tree shown above, with every control owned by the form. Only pnlTop and pnlBottom
    // sit directly on the form; pnlInner sits inside pnlBottom. Creation order sets the tab order
    // inside each parent, so ed1 is the first tab stop and gets focus on Show.
    explicit TOrderForm(TComponent* owner) : TForm(owner) {
        SetName("frmOrder");
        pnlTop = Make<TTestPanel>(this, this, "pnlTop");
        ed1 = Make<TTestEdit>(this, pnlTop, "ed1");
        ed2 = Make<TTestEdit>(this, pnlTop, "ed2");
        pnlBottom = Make<TTestPanel>(this, this, "pnlBottom");
        ed3 = Make<TTestEdit>(this, pnlBottom, "ed3");
        pnlInner = Make<TTestPanel>(this, pnlBottom, "pnlInner");
        ed4 = Make<TTestEdit>(this, pnlInner, "ed4");
        btnOk = Make<TMessageButton>(this, this, "btnOk");
        // ShowModal returns the button's ModalResult, so a click on btnOk ends a modal run with
        // mrOk.
        btnOk->SetModalResult(mrOk);
        // Panels are hooked as well as edits, so the log shows containers being entered and exited
        // around their children.
        for (TWinControl* control : std::initializer_list<TWinControl*>{pnlTop, ed1, ed2, pnlBottom, ed3, pnlInner, ed4, btnOk}) {
            control->OnEnter = TNotifyEvent(this, &TOrderForm::Entered);
            control->OnExit = TNotifyEvent(this, &TOrderForm::Exited);
        }
    }

    // The class info is built once, with TForm's as its parent. The modal tests read this as the
    // shown dialog's ClassName.
    static const TClassInfo& StaticClass() {
        static const TClassInfo info("TOrderForm", &TForm::StaticClass());
        return info;
    }
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // The sender is always one of the TWinControl pointers hooked in the constructor, so the cast
    // to TComponent for Name() holds.
    void Entered(TObject* sender) { log.push_back("enter " + static_cast<TComponent*>(sender)->Name()); }
    void Exited(TObject* sender) { log.push_back("exit " + static_cast<TComponent*>(sender)->Name()); }

    TTestPanel* pnlTop;
    TTestEdit* ed1;
    TTestEdit* ed2;
    TTestPanel* pnlBottom;
    TTestEdit* ed3;
    TTestPanel* pnlInner;
    TTestEdit* ed4;
    TMessageButton* btnOk;
    // Handlers append in call order, so tests clear it before the step they check.
    std::vector<std::string> log;
};

class FormsTest : public VclTest {
protected:
    // Each test gets a fresh, hidden, unowned form; the fixture's pointer is its only owner.
    void SetUp() override {
        VclTest::SetUp();
        form.reset(CreateForm<TOrderForm>(nullptr));
    }
    void TearDown() override {
        // The form is freed before the base TearDown runs, so it is gone before the test
        // environment is taken down.
        form.reset();
        VclTest::TearDown();
    }
    TOwnedPtr<TOrderForm> form;
};

TEST_F(FormsTest, ShowingFocusesTheFirstTabStopEnteringItsContainerFirst) {
    EXPECT_FALSE(form->Visible());
    form->Show();
    EXPECT_TRUE(form->Active());
    EXPECT_EQ(Screen->ActiveForm(), form.get());
    // ed1 is the first tab stop, and pnlTop is entered before it, as the log expected below shows.
    EXPECT_EQ(form->ActiveControl(), form->ed1);
    EXPECT_TRUE(form->ed1->Focused());
    EXPECT_THAT(form->log, ElementsAre("enter pnlTop", "enter ed1"));
}

TEST_F(FormsTest, FocusMovesRunExitsInnermostFirstThenEntersOutermostFirst) {
    form->Show();
    form->log.clear();
    // ed1 and ed2 share pnlTop, so the panel is neither exited nor entered.
    form->ed2->SetFocus();
    EXPECT_THAT(form->log, ElementsAre("exit ed1", "enter ed2"));
    form->log.clear();
    // Moving from pnlTop to the nested pnlInner runs exits from the inside out, then enters from
    // the outside in, through both of ed4's containers.
    form->ed4->SetFocus();
    EXPECT_THAT(form->log, ElementsAre("exit ed2", "exit pnlTop", "enter pnlBottom", "enter pnlInner", "enter ed4"));
    form->log.clear();
    // pnlBottom contains both ed4 and ed3, so only pnlInner is left.
    form->ed3->SetFocus();
    EXPECT_THAT(form->log, ElementsAre("exit ed4", "exit pnlInner", "enter ed3"));
    form->log.clear();
    form->btnOk->SetFocus();
    EXPECT_THAT(form->log, ElementsAre("exit ed3", "exit pnlBottom", "enter btnOk"));
}

TEST_F(FormsTest, DuringAnExitTheActiveControlIsAlreadyTheNewOne) {
    form->Show();
    TWinControl* activeDuringExit = nullptr;
    // Replaces the logging handler, so this probe is the only code that runs on ed1's exit.
    form->ed1->OnExit = TNotifyEvent(form.get(), "probe", [&](TObject*) { activeDuringExit = form->ActiveControl(); });
    form->btnOk->SetFocus();
    EXPECT_EQ(activeDuringExit, form->btnOk);
}

TEST_F(FormsTest, AnExitHandlerThatRefocusesItsControlEndsTheMove) {
    form->Show();
    form->ed2->SetFocus();
    form->log.clear();
    // Calling SetFocus back on ed2 inside its own exit stops the move to ed3. As a result, pnlTop
    // is not exited and pnlBottom and ed3 are never entered.
    form->ed2->OnExit = TNotifyEvent(form.get(), "validate", [&](TObject*) {
        form->log.push_back("exit ed2 refused");
        form->ed2->SetFocus();
    });
    form->ed3->SetFocus();
    EXPECT_EQ(form->ActiveControl(), form->ed2);
    EXPECT_THAT(form->log, ElementsAre("exit ed2 refused", "enter ed2"));
}

TEST_F(FormsTest, TabMovesAlongTheTabOrderAcrossContainers) {
    form->Show();
    // pnlBottom has two windowed children, ed3 and pnlInner, so any order past the end is clamped
    // to 1. This puts pnlInner, and ed4 inside it, ahead of ed3.
    form->ed3->SetTabOrder(5);  // clamped: last among pnlBottom's windowed children
    EXPECT_EQ(form->ed3->TabOrder(), 1);
    // Starting from ed1, the walk goes through the containers in order and wraps from btnOk back
    // to ed1.
    const std::vector<TWinControl*> expected{form->ed2, form->ed4, form->ed3, form->btnOk, form->ed1};
    for (TWinControl* next : expected) {
        PressKey(*form, VK_TAB);
        EXPECT_EQ(form->ActiveControl(), next) << next->Name();
    }
    // Shift+Tab from ed1 goes backwards and wraps to the last stop.
    PressKey(*form, VK_TAB, {ssShift});
    EXPECT_EQ(form->ActiveControl(), form->btnOk);
}

TEST_F(FormsTest, ATabOrderSetBeforeTheParentAppliesOnceParented) {
    // Owned by the form, so the fixture frees it along with the form.
    auto* first = new TTestEdit(form.get());
    first->SetTabOrder(0);
    // The pending order 0 is applied when the control is inserted, which pushes ed1 from 0 to 1.
    first->SetParent(form->pnlTop);
    EXPECT_EQ(first->TabOrder(), 0);
    EXPECT_EQ(form->ed1->TabOrder(), 1);
}

TEST_F(FormsTest, TabSkipsDisabledAndHiddenControls) {
    form->Show();
    form->ed2->SetEnabled(false);
    // Hiding pnlInner also takes ed4 out of reach. Tab from ed1 therefore skips the disabled ed2
    // and the hidden ed4, and lands on ed3.
    form->pnlInner->SetVisible(false);
    PressKey(*form, VK_TAB);
    EXPECT_EQ(form->ActiveControl(), form->ed3);
    EXPECT_THROW(form->ed4->SetFocus(), EInvalidOperation);
}

TEST_F(FormsTest, DisablingTheFocusedControlTakesTheFocusAway) {
    form->Show();
    // Focus is cleared right away but no exit is logged yet; the deferred "exit ed1" only shows up
    // on the next move.
    form->ed1->SetEnabled(false);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
    form->log.clear();
    form->ed2->SetFocus();
    EXPECT_THAT(form->log, ElementsAre("exit ed1", "enter ed2"));
}

TEST_F(FormsTest, KeyPreviewSeesKeysFirstAndConsumesThem) {
    std::vector<std::string> seen;
    form->SetKeyPreview(true);
    // Tests the preview order. Setting key to 0 consumes F2 before ed1 sees it. F3 reaches both
    // the form and the edit. Ctrl+Tab is not taken as a focus move, so both see it too. The
    // numbers logged are the key codes of the keys pressed.
    form->OnKeyDown = TKeyEvent(form.get(), "formKeys", [&](TObject*, WORD& key, TShiftState shift) {
        seen.push_back("form down " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
        if (key == VK_F2) key = 0;
    });
    // Zeroing the character drops it, so typing "1.5" leaves "15" in ed1.
    form->OnKeyPress = TKeyPressEvent(form.get(), "formChars", [&](TObject*, char32_t& key) {
        if (key == U'.') key = 0;
    });
    form->ed1->OnKeyDown = TKeyEvent(form.get(), "editKeys", [&](TObject*, WORD& key, TShiftState) {
        seen.push_back("edit down " + std::to_string(key));
    });
    form->Show();
    PressKey(*form, VK_F2);
    PressKey(*form, VK_F3);
    PressKey(*form, VK_TAB, {ssCtrl});
    EXPECT_THAT(seen, ElementsAre("form down 113", "form down 114", "edit down 114", "form down 9 ctrl", "edit down 9"));
    TypeText(*form, "1.5");
    EXPECT_EQ(form->ed1->Text(), "15");
}

TEST_F(FormsTest, WithoutKeyPreviewTheFormSeesNoKeysOfItsControls) {
    int formKeys = 0;
    form->OnKeyDown = TKeyEvent(form.get(), "count", [&](TObject*, WORD&, TShiftState) { ++formKeys; });
    form->Show();
    // Shift is applied to the character, so ed1 receives an upper-case A.
    PressKey(*form, 'A', {ssShift});
    EXPECT_EQ(formKeys, 0);
    EXPECT_EQ(form->ed1->Text(), "A");
}

TEST_F(FormsTest, TabIsADialogKeyThatThePreviewDoesNotSee) {
    int previewed = 0;
    form->SetKeyPreview(true);
    form->OnKeyDown = TKeyEvent(form.get(), "count", [&](TObject*, WORD&, TShiftState) { ++previewed; });
    form->Show();
    // Tab is handled as a dialog key before any key-down reaches the form, so it moves focus from
    // ed1 to ed2 and the counter stays 0.
    PressKey(*form, VK_TAB);
    EXPECT_EQ(previewed, 0);
    EXPECT_EQ(form->ActiveControl(), form->ed2);
}

TEST_F(FormsTest, ScreenReportsActiveControlChanges) {
    std::vector<TWinControl*> reported;
    Screen->OnActiveControlChange =
        TNotifyEvent(form.get(), "track", [&](TObject*) { reported.push_back(Screen->ActiveControl()); });
    form->Show();
    // Setting focus again on the control that already has it reports nothing, so there is only one
    // entry for ed3.
    form->ed3->SetFocus();
    form->ed3->SetFocus();
    // Hiding the form clears the screen's active control and reports nullptr.
    form->Hide();
    // Screen outlives the test and the handler captures the local vector, so it is removed before
    // the vector goes away.
    Screen->OnActiveControlChange = nullptr;
    EXPECT_THAT(reported, ElementsAre(form->ed1, form->ed3, nullptr));
}

TEST_F(FormsTest, FocusChangesAreSentToTheFormAsAMessage) {
    struct TWatchingForm : TForm {
        using TForm::TForm;
        // Looks at CM_FOCUSCHANGED before passing it on, so normal focus handling still runs.
        void WndProc(TMessage& message) override {
            if (message.Msg == CM_FOCUSCHANGED) lastFocused = LParamToControl(message.LParam);
            TForm::WndProc(message);
        }
        TControl* lastFocused = nullptr;
    };
    TOwnedPtr<TWatchingForm> watching(CreateForm<TWatchingForm>(nullptr));
    // The only tab stop on this form, so showing it focuses this edit and sends the message.
    auto* edit = Make<TTestEdit>(watching.get(), watching.get(), "edWatched");
    watching->Show();
    EXPECT_EQ(watching->lastFocused, edit);
}

TEST_F(FormsTest, SetFocusOnAHiddenFormRaisesButActiveControlIsKeptForShowing) {
    EXPECT_THROW(form->ed2->SetFocus(), EInvalidOperation);
    // Setting ActiveControl on a hidden form does not raise. It is stored, and Show enters ed2's
    // containers and ed2 in place of ed1.
    form->SetActiveControl(form->ed2);
    form->Show();
    EXPECT_EQ(form->ActiveControl(), form->ed2);
    EXPECT_THAT(form->log, ElementsAre("enter pnlTop", "enter ed2"));
}

TEST_F(FormsTest, ShowHideAndActivationEventsRunInOrder) {
    std::vector<std::string> events;
    auto record = [&](const char* name) {
        return TNotifyEvent(form.get(), name, [&events, name](TObject*) { events.push_back(name); });
    };
    form->OnShow = record("show");
    form->OnActivate = record("activate");
    form->OnDeactivate = record("deactivate");
    form->OnHide = record("hide");
    form->Show();
    form->Hide();
    // Showing raises OnShow before OnActivate; hiding raises OnHide before OnDeactivate.
    EXPECT_THAT(events, ElementsAre("show", "activate", "hide", "deactivate"));
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST_F(FormsTest, HidingTheActiveFormActivatesThePreviousOne) {
    TOwnedPtr<TForm> second(CreateForm<TForm>(nullptr));
    form->Show();
    second->Show();
    EXPECT_EQ(Screen->ActiveForm(), second.get());
    EXPECT_FALSE(form->ed1->Focused());
    form->log.clear();
    // The first form becomes active again and its stored active control gets focus back, with no
    // new enter events.
    second->Hide();
    EXPECT_EQ(Screen->ActiveForm(), form.get());
    EXPECT_TRUE(form->ed1->Focused());
    EXPECT_TRUE(form->log.empty()) << "returning to a form does not enter its control again";
}

TEST_F(FormsTest, ScreenCentredFormsArePlacedWhenFirstShown) {
    Screen->SetSize(1024, 768);
    // With a 1024 x 768 screen, a 400 x 191 form is placed at (1024 - 400) / 2 = 312 and (768 -
    // 191) / 2 = 288.5, and the half pixel is dropped to give 288.
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, 400, 191);
    form->Show();
    EXPECT_EQ(form->Left(), 312);
    EXPECT_EQ(form->Top(), 288);
}

TEST_F(FormsTest, AlignedChildrenFillTheClientArea) {
    // The outer size is 8 wider and 27 taller than the client area.
    form->SetBounds(0, 0, 408, 327);  // client area 400 x 300
    form->pnlTop->SetHeight(40);
    form->pnlTop->SetAlign(alTop);
    form->pnlInner->SetWidth(50);
    // pnlInner aligns inside pnlBottom, not the form. Once pnlBottom fills 400 x 260 below pnlTop,
    // pnlInner takes its right 50 pixels.
    form->pnlInner->SetAlign(alRight);
    form->pnlBottom->SetAlign(alClient);
    EXPECT_EQ(form->pnlTop->BoundsRect(), (TRect{0, 0, 400, 40}));
    EXPECT_EQ(form->pnlBottom->BoundsRect(), (TRect{0, 40, 400, 300}));
    EXPECT_EQ(form->pnlInner->BoundsRect(), (TRect{350, 0, 400, 260}));
    // The client height drops to 200, so the alClient panel shrinks to the rest below pnlTop and
    // ends at 200.
    form->SetHeight(227);
    EXPECT_EQ(form->pnlBottom->BoundsRect(), (TRect{0, 40, 400, 200}));
}

// ---- Closing -------------------------------------------------------------------------

TEST_F(FormsTest, PostedCloseClosesOnlyOnceMessagesAreProcessed) {
    int closes = 0;
    form->OnClose = TCloseEvent(form.get(), "count", [&](TObject*, TCloseAction&) { ++closes; });
    form->Show();
    // Posting only queues WM_CLOSE; nothing runs until the queue is pumped.
    ASSERT_TRUE(PostMessage(form->Handle(), WM_CLOSE));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(closes, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(closes, 1);
}

TEST_F(FormsTest, CloseActionFreeReleasesTheFormAfterTheCurrentMessage) {
    bool destroyed = false;
    form->OnClose = TCloseEvent(form.get(), "free", [](TObject*, TCloseAction& action) { action = caFree; });
    form->OnDestroy = TNotifyEvent(form.get(), "destroyed", [&](TObject*) { destroyed = true; });
    form->Show();
    const HWND handle = form->Handle();
    // Ownership passes out of the fixture because caFree makes the form free itself; the fixture's
    // TearDown then has nothing to free twice.
    TOrderForm* raw = form.release();
    raw->Close();
    EXPECT_FALSE(destroyed);
    // Until the queue is processed, the form still exists and its handle still maps to it.
    EXPECT_EQ(FindControl(handle), raw);
    Application->ProcessMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(FindControl(handle), nullptr);
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST_F(FormsTest, CloseQueryCanRefuseAndCloseActionCanKeepOrMinimise) {
    bool allow = false;
    TCloseAction chosen = caNone;
    form->OnCloseQuery = TCloseQueryEvent(form.get(), "ask", [&](TObject*, bool& canClose) { canClose = allow; });
    form->OnClose = TCloseEvent(form.get(), "act", [&](TObject*, TCloseAction& action) { action = chosen; });
    form->Show();
    // OnCloseQuery refuses first. Next, the query allows the close but caNone keeps the form.
    // caMinimize keeps it visible but minimised. Only caHide hides it.
    form->Close();
    EXPECT_TRUE(form->Visible());
    allow = true;
    form->Close();
    EXPECT_TRUE(form->Visible());
    chosen = caMinimize;
    form->Close();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsMinimized);
    chosen = caHide;
    form->Close();
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormsTest, EscapeInTheFormPreviewClosesTheForm) {
    form->SetKeyPreview(true);
    form->OnKeyDown = TKeyEvent(form.get(), "keys", [&](TObject*, WORD& key, TShiftState) {
        // Escape is not taken before the preview, unlike Tab, so the form's own key handler can
        // close.
        if (key == VK_ESCAPE) form->Close();
    });
    form->Show();
    PressKey(*form, VK_ESCAPE);
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormsTest, FreeingAVisibleFormHidesItThenRunsOnDestroy) {
    std::vector<std::string> events;
    TOrderForm* raw = form.get();
    form->OnHide = TNotifyEvent(raw, "hide", [&](TObject*) { events.push_back("hide"); });
    // Captures the raw pointer, not the fixture's smart pointer, which is already being reset when
    // this runs.
    form->OnDestroy = TNotifyEvent(raw, "destroy", [&events, raw](TObject*) {
        events.push_back("destroy with " + std::to_string(raw->ComponentCount()) + " components");
    });
    form->Show();
    form.reset();
    // The eight controls the constructor makes are still owned when OnDestroy runs, and hiding
    // comes first.
    EXPECT_THAT(events, ElementsAre("hide", "destroy with 8 components"));
}

TEST_F(FormsTest, CreateFormRunsOnCreateAfterTheWholeConstructor) {
    struct TCreatingForm : TForm {
        explicit TCreatingForm(TComponent* owner) : TForm(owner) {
            // Assigned before edLate exists; sawEdit being true shows OnCreate only runs once the
            // constructor has returned.
            OnCreate = TNotifyEvent(this, "create", [this](TObject*) { sawEdit = FindComponent("edLate") != nullptr; });
            Make<TTestEdit>(this, this, "edLate");
        }
        bool sawEdit = false;
    };
    TOwnedPtr<TCreatingForm> creating(CreateForm<TCreatingForm>(nullptr));
    EXPECT_TRUE(creating->sawEdit);
}

TEST_F(FormsTest, AFailingOnCreateFreesTheForm) {
    struct TFailingForm : TForm {
        explicit TFailingForm(TComponent* owner) : TForm(owner) {
            OnCreate = TNotifyEvent(this, "fail", [](TObject*) { throw rtl::Exception("no session"); });
        }
    };
    // The exception from OnCreate leaves CreateForm and the half-made form is freed.
    EXPECT_THROW(CreateForm<TFailingForm>(nullptr), rtl::Exception);
    EXPECT_EQ(Screen->FormCount(), 1);  // only the fixture's form
}

// ---- Modal forms ------------------------------------------------------------------------

TEST_F(FormsTest, AModalFormIsWorkedByAQueuedActionLikeAUser) {
    // The queued action runs on the form once it is shown modally, and works it through the same
    // input helpers a test uses.
    driver().QueueAction([](TCustomForm& shown) {
        auto& modal = static_cast<TOrderForm&>(shown);
        modal.ed3->SetFocus();
        TypeText(modal, "42");
        // Clicking btnOk sets mrOk through its ModalResult and ends the modal loop.
        ClickControl(*modal.btnOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->ed3->Text(), "42");
    EXPECT_FALSE(form->Visible());
    ASSERT_EQ(driver().Shown().size(), 1u);
    const TShownDialog& shown = driver().Shown()[0];
    EXPECT_EQ(shown.Kind, skForm);
    EXPECT_EQ(shown.ClassName, "TOrderForm");
    EXPECT_EQ(shown.Name, "frmOrder");
    // The driver records each button it finds on the shown form; here btnOk is the only one.
    EXPECT_THAT(shown.Buttons, ElementsAre(TShownButton{"btnOk", ""}));
    EXPECT_EQ(shown.Answer, mrOk);
}

TEST_F(FormsTest, AModalFormClosedWithoutAnswerGetsCancel) {
    // With no action or answer queued, the modal form is closed and reports mrCancel.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(driver().Shown().at(0).Answer, mrCancel);
}

TEST_F(FormsTest, CloseInsideAModalFormEndsItWithCancel) {
    driver().QueueAction([](TCustomForm& shown) { shown.Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormsTest, AModalFormThatRefusesToCloseWaitsForTheNextAnswer) {
    int asked = 0;
    // The first answer is refused (asked becomes 1), so the loop takes the next queued answer,
    // which is accepted (asked becomes 2).
    form->OnCloseQuery = TCloseQueryEvent(form.get(), "ask", [&](TObject*, bool& canClose) { canClose = ++asked > 1; });
    driver().QueueAnswer(mrOk);
    driver().QueueAnswer(mrYes);
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_EQ(asked, 2);
}

TEST_F(FormsTest, AModalFormThatNeverClosesIsReported) {
    form->OnCloseQuery = TCloseQueryEvent(form.get(), "never", [](TObject*, bool& canClose) { canClose = false; });
    // Once the queue is empty and the close is still refused, ShowModal raises, and the form is
    // left hidden and no longer modal.
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
}

TEST_F(FormsTest, AVisibleFormCannotBeShownModally) {
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, ModalFormsNestAndAnswersAreTakenInTheOrderTheyAreAsked) {
    TModalResult inner = mrNone;
    // The action runs inside the outer modal loop. Its MessageDlg takes the next queued answer,
    // mrNo, so the outer form ends with mrAbort.
    driver().QueueAction([&](TCustomForm& shown) {
        inner = MessageDlg("Sure?", mtConfirmation, mbYesNoCancel);
        shown.SetModalResult(inner == mrNo ? mrAbort : mrOk);
    });
    driver().QueueAnswer(mrNo);
    EXPECT_EQ(form->ShowModal(), mrAbort);
    EXPECT_EQ(inner, mrNo);
    ASSERT_EQ(driver().Shown().size(), 2u);
    EXPECT_EQ(driver().Shown()[0].ClassName, "TOrderForm");
    EXPECT_EQ(driver().Shown()[1].Text, "Sure?");
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST_F(FormsTest, AfterAModalDialogTheUnderlyingFormGetsTheFocusBack) {
    form->Show();
    form->ed2->SetFocus();
    form->log.clear();
    // The dialog is closed with no queued answer. The underlying form and ed2 get focus back
    // without new enter or exit events.
    MessageDlg("Note", mtInformation, {mbOK});
    EXPECT_EQ(Screen->ActiveForm(), form.get());
    EXPECT_TRUE(form->ed2->Focused());
    EXPECT_TRUE(form->log.empty());
}

// ---- Messages and input ---------------------------------------------------------------------

TEST_F(FormsTest, UserMessagesReachTheFormsWndProcSentOrPosted) {
    struct TLookupForm : TForm {
        using TForm::TForm;
        void WndProc(TMessage& message) override {
            // Handled here without calling TForm::WndProc; Result 1 is what Perform and
            // SendMessage return.
            if (message.Msg == WM_USER + 10) {
                lookups.push_back(LParamToControl(message.LParam));
                message.Result = 1;
                return;
            }
            TForm::WndProc(message);
        }
        std::vector<TControl*> lookups;
    };
    TOwnedPtr<TLookupForm> lookupForm(CreateForm<TLookupForm>(nullptr));
    auto* edit = Make<TTestEdit>(lookupForm.get(), lookupForm.get(), "edAccount");
    // 0x40A and 1034 are both WM_USER + 10, in hex and decimal, so all three deliveries hit the
    // lookup branch.
    EXPECT_EQ(lookupForm->Perform(0x40A, 0, ControlToLParam(edit)), 1);
    EXPECT_EQ(SendMessage(lookupForm->Handle(), 1034, 0, ControlToLParam(edit)), 1);
    PostMessage(lookupForm->Handle(), 1034, 0, ControlToLParam(edit));
    // Perform and SendMessage run at once; the posted copy waits in the queue.
    EXPECT_EQ(lookupForm->lookups.size(), 2u);
    Application->ProcessMessages();
    EXPECT_THAT(lookupForm->lookups, ElementsAre(edit, edit, edit));
}

TEST_F(FormsTest, ALeftButtonUpWithoutAPressDoesNotClick) {
    int clicks = 0;
    form->btnOk->OnClick = TNotifyEvent(form.get(), "count", [&](TObject*) { ++clicks; });
    form->Show();
    // A button-up with no matching press is ignored.
    PostMessage(form->btnOk->Handle(), WM_LBUTTONUP, 0, PointToLParam({5, 5}));
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 0);
    // ClickControl sends a full press and release, which also moves focus to the button.
    ClickControl(*form->btnOk);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->btnOk->Focused()) << "a click focuses a tab stop";
}

// A message box opened while the press moved the focus (an exit check that
// refuses the value) takes the mouse: the click is not carried out, and the
// next press clicks again. A box opened by the click itself changes nothing.
TEST_F(FormsTest, AModalWindowOpenedDuringThePressTakesTheClickAway) {
    int clicks = 0;
    bool refuse = true;
    form->btnOk->OnClick = TNotifyEvent(form.get(), "count", [&](TObject*) {
        ++clicks;
        MessageDlg("Running", mtInformation, {mbOK});
    });
    form->ed1->OnExit = TNotifyEvent(form.get(), "check", [&](TObject*) {
        if (!refuse) return;
        MessageDlg("Unknown account", mtError, {mbOK});
        form->ed1->SetFocus();
    });
    form->Show();
    form->ed1->SetFocus();
    // The press moves focus off ed1. Its exit check opens a box and refocuses ed1, so the click is
    // dropped and the mouse is not left captured.
    ClickControl(*form->btnOk);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(form->ed1->Focused());
    EXPECT_EQ(MouseCapture(), nullptr);
    refuse = false;
    // Now the exit passes; the click runs and its own box opens, and the next click still goes
    // through.
    ClickControl(*form->btnOk);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->btnOk->Focused());
    ClickControl(*form->btnOk);
    EXPECT_EQ(clicks, 2) << "the click's own box does not take the next click";
}

// A form released while a handler runs (here a click whose message box and
// own message loop follow the close) is freed by the outermost loop only.
TEST_F(FormsTest, AFormReleasedUnderARunningHandlerIsFreedByTheOutermostLoopOnly) {
    bool freed = false;
    // Not held by any smart pointer; Release is what frees it.
    TOrderForm* closing = CreateForm<TOrderForm>(nullptr);
    closing->OnDestroy = TNotifyEvent(form.get(), "freed", [&](TObject*) { freed = true; });
    form->btnOk->OnClick = TNotifyEvent(form.get(), "submit", [&](TObject*) {
        // Release only queues the free. The nested ProcessMessages below runs while the click
        // handler is still active, so it must not free the form.
        closing->Release();
        MessageDlg("Submitted", mtInformation, {mbOK});
        Application->ProcessMessages();
        EXPECT_FALSE(freed) << "freed under the running click";
    });
    form->Show();
    ClickControl(*form->btnOk);
    EXPECT_FALSE(freed);
    // After ClickControl returns no handler is running, so the next pump frees the released form.
    EXPECT_EQ(Application->RunningHandlers(), 0);
    Application->ProcessMessages();
    EXPECT_TRUE(freed);
}

TEST_F(FormsTest, ClickingWhatAUserCannotReachIsRefused) {
    // The form is still hidden, so btnOk cannot be reached.
    EXPECT_THROW(ClickControl(*form->btnOk), EInvalidOperation);  // form hidden
    form->Show();
    form->pnlBottom->SetEnabled(false);
    // ed3 is enabled itself but its parent pnlBottom is not.
    EXPECT_THROW(ClickControl(*form->ed3), EInvalidOperation);
}

TEST_F(FormsTest, FailuresInHandlersOfUserInputGoToTheExceptionHandler) {
    std::string reported;
    // The sender passed on is the control whose handler threw, so its Name appears in the report.
    Application->OnException = TExceptionEvent(form.get(), "report", [&](TObject* sender, const std::exception& error) {
        reported = static_cast<TComponent*>(sender)->Name() + ": " + error.what();
    });
    form->btnOk->OnClick = TNotifyEvent(form.get(), "fail", [](TObject*) { throw rtl::Exception("Boom"); });
    form->Show();
    ClickControl(*form->btnOk);
    EXPECT_EQ(reported, "btnOk: Boom");
    // With OnException set, the failure is reported there and no error dialog is shown.
    EXPECT_TRUE(driver().Shown().empty());
}

TEST_F(FormsTest, TypedCharactersFollowTheFocusAndEachFailsAlone) {
    int failures = 0;
    Application->OnException = TExceptionEvent(form.get(), "count", [&](TObject*, const std::exception&) { ++failures; });
    // A full field moves on, as an auto-advancing entry does.
    form->ed1->OnChange = TNotifyEvent(form.get(), "advance", [this](TObject*) {
        // After the second character ed1 is full, so typing moves on to ed2.
        if (form->ed1->Text().size() == 2) form->ed2->SetFocus();
    });
    form->ed2->OnKeyPress = TKeyPressEvent(form.get(), "refuse", [](TObject*, char32_t& key) {
        if (key == U'x') throw rtl::Exception("no x");
    });
    form->Show();
    // a and b go to ed1, then c goes to ed2. The x throws in ed2's handler, is counted once and is
    // not inserted. d still reaches ed2.
    TypeText(*form->ed1, "abcxd");
    EXPECT_EQ(form->ed1->Text(), "ab");
    EXPECT_EQ(form->ed2->Text(), "cd");
    EXPECT_EQ(failures, 1);
}

TEST_F(FormsTest, WithoutAHandlerFailuresAreShownAsAnErrorDialog) {
    const std::string title = Application->Title();
    Application->SetTitle("TRQB58");
    form->ed1->OnKeyPress = TKeyPressEvent(form.get(), "fail", [](TObject*, char32_t&) { throw std::runtime_error("Bad key"); });
    form->Show();
    // With no OnException set, the exception from the key handler is shown as an error message
    // dialog, captioned with the application title.
    PressKey(*form, 'X');
    ASSERT_EQ(driver().Shown().size(), 1u);
    const TShownDialog& shown = driver().Shown()[0];
    EXPECT_EQ(shown.Kind, skMessageDialog);
    EXPECT_EQ(shown.DialogType, mtError);
    EXPECT_EQ(shown.Caption, "TRQB58");
    EXPECT_EQ(shown.Text, "Bad key");
    Application->SetTitle(title);
}

TEST_F(FormsTest, ClientPointsMapToTheScreenAndBack) {
    form->SetBounds(100, 50, 400, 300);
    form->pnlBottom->SetBounds(10, 20, 200, 100);
    form->ed3->SetBounds(5, 6, 100, 21);
    // A 4-pixel frame and a 19-pixel caption bar, then the panel and the edit.
    const TPoint onScreen{100 + 4 + 10 + 5 + 1, 50 + 4 + 19 + 20 + 6 + 2};
    EXPECT_EQ(form->ed3->ClientToScreen({1, 2}), onScreen);
    EXPECT_EQ(form->ed3->ScreenToClient(onScreen), (TPoint{1, 2}));
    // The client origin is the form's position plus the frame, plus the caption bar in y.
    EXPECT_EQ(form->ClientOrigin(), (TPoint{104, 73}));

    form->SetBorderStyle(bsNone);
    // Without a border, the offsets come only from the panel and the edit: 100 + 10 + 5 and 50 +
    // 20 + 6.
    EXPECT_EQ(form->ed3->ClientToScreen({0, 0}), (TPoint{115, 76})) << "no frame, no caption bar";
}

TEST_F(FormsTest, ScreenCursorGuardRestoresTheCursor) {
    {
        // The guard sets the screen cursor and puts back the earlier one when it leaves scope.
        TScreenCursor hourglass(crHourGlass);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

}  // namespace
