/*
 * Drives the common controls (page control, tab control and tab set, list view, tree view, tool
 * bar and status bar) in three ways: by code, by simulated keys and mouse messages, and through
 * property access by name. ComCtrlsTest gives every test a 400 by 300 form, which TearDown frees
 * along with everything it owns. Its Logger builds events that append fixed entries to a shared
 * log, so tests can compare the order of events against vectors of strings. PageControlTest,
 * ListViewTest and TreeViewTest build their controls in SetUp on top of that fixture. TOptionsForm
 * is a whole form with its own log and handlers; it is driven key by key and closed through a
 * dialog answered by the test driver.
 */
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Mask.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

class ComCtrlsTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        // The form has no owner, so TearDown frees it by hand, and everything made with the form
        // as owner goes with it.
        form = CreateForm<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        form->Free();
        VclTest::TearDown();
    }
    // entry is captured by value, so each event keeps its own text after the argument string is
    // gone.
    TNotifyEvent Logger(const std::string& entry) {
        return TNotifyEvent(&log, entry, [this, entry](TObject*) { log.push_back(entry); });
    }

    TForm* form = nullptr;
    std::vector<std::string> log;
};

// ---- Page control -----------------------------------------------------------------------------------

class PageControlTest : public ComCtrlsTest {
protected:
    // The three pages are added in order, which makes the first active. OnChange is hooked last,
    // so building the pages logs no change.
    void SetUp() override {
        ComCtrlsTest::SetUp();
        pages = Make<TPageControl>(form, form, "pgOption");
        pages->SetAlign(alClient);
        first = AddPage("tsOption1", "Basic");
        second = AddPage("tsOption2", "System");
        third = AddPage("tsPeriodOption", "Periodic");
        ed01 = Make<TEdit>(form, first, "ed01");
        ed02 = Make<TEdit>(form, second, "ed02");
        pages->OnChange = Logger("change");
    }
    // The form owns the page, while SetPageControl places it in pages. Its show and hide events
    // log the page's name.
    TTabSheet* AddPage(const std::string& name, const std::string& caption) {
        auto* page = new TTabSheet(form);
        page->SetName(name);
        page->SetCaption(caption);
        page->SetPageControl(pages);
        page->OnShow = Logger(name + ".show");
        page->OnHide = Logger(name + ".hide");
        return page;
    }

    TPageControl* pages = nullptr;
    TTabSheet* first = nullptr;
    TTabSheet* second = nullptr;
    TTabSheet* third = nullptr;
    TEdit* ed01 = nullptr;
    TEdit* ed02 = nullptr;
};

TEST_F(PageControlTest, TheFirstPageIsActiveAndOnlyItIsVisible) {
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_TRUE(first->Visible());
    EXPECT_FALSE(second->Visible());
    // The active page fills the page control's display area.
    EXPECT_EQ(first->BoundsRect(), pages->DisplayRect());
}

// A click 2 pixels inside tab 1's rectangle goes through OnChanging, which refuses it while allow
// is false. The page stays and nothing is logged.
TEST_F(PageControlTest, OnChangingCanRefuseAUsersChangeOfPage) {
    bool allow = false;
    pages->OnChanging = TTabChangingEvent(&allow, "gate", [&allow](TObject*, bool& ok) { ok = allow; });
    form->Show();
    const TRect tab = pages->TabRect(1);
    pages->Perform(WM_LBUTTONDOWN, 0, PointToLParam({tab.Left + 2, tab.Top + 2}));
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_TRUE(log.empty());

    allow = true;
    pages->Perform(WM_LBUTTONDOWN, 0, PointToLParam({tab.Left + 2, tab.Top + 2}));
    EXPECT_EQ(pages->ActivePage(), second);
    // An allowed change shows the new page before it hides the old one, and OnChange comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"tsOption2.show", "tsOption1.hide", "change"}));
}

// Changes made in code neither ask OnChanging nor raise OnChange. A page that was never added to
// this control is refused.
TEST_F(PageControlTest, ChangesMadeByCodeRaiseNoChangeEvents) {
    int asked = 0;
    pages->OnChanging = TTabChangingEvent(&asked, "count", [&asked](TObject*, bool&) { ++asked; });
    pages->SetActivePage(third);
    pages->SetActivePageIndex(1);
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "change"), 0);
    auto* stranger = new TTabSheet(form);
    EXPECT_THROW(pages->SetActivePage(stranger), EInvalidOperation);
}

// Tab indexes count shown tabs only, so third becomes tab 1 and the hidden second gets -1. With
// the third argument true FindNextPage skips the hidden page; with false it does not.
TEST_F(PageControlTest, HiddenTabsAreNotCountedAndHidingTheActiveTabMovesOn) {
    second->SetTabVisible(false);
    EXPECT_EQ(pages->TabCount(), 2);
    EXPECT_EQ(third->TabIndex(), 1);
    EXPECT_EQ(second->TabIndex(), -1);
    EXPECT_EQ(pages->TabCaption(1), "Periodic");
    EXPECT_EQ(pages->FindNextPage(first, true, true), third);
    EXPECT_EQ(pages->FindNextPage(first, true, false), second);
    // Hiding the active tab moves to the next shown page; second is hidden too, so third becomes
    // active.
    first->SetTabVisible(false);
    EXPECT_EQ(pages->ActivePage(), third);
}

// Ctrl+Tab moves forward and focuses ed02 on the new page, and Ctrl+Shift+Tab moves back.
// SelectNextPage(false) from the first page wraps around to third, and all three changes raise
// OnChange.
TEST_F(PageControlTest, CtrlTabSelectsTheNextShownPageAndTheFocusFollows) {
    form->Show();
    ed01->SetFocus();
    PressKey(*form, VK_TAB, {ssCtrl});
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(form->ActiveControl(), ed02);
    PressKey(*form, VK_TAB, {ssCtrl, ssShift});
    EXPECT_EQ(pages->ActivePage(), first);
    pages->SelectNextPage(false);
    EXPECT_EQ(pages->ActivePage(), third);
    EXPECT_EQ(std::count(log.begin(), log.end(), "change"), 3);
}

// The exit handler puts the focus back on ed01, so the page change is given up and no change is
// logged.
TEST_F(PageControlTest, AnExitCheckThatKeepsTheFocusKeepsThePage) {
    form->Show();
    ed01->SetFocus();
    ed01->OnExit = TNotifyEvent(ed01, "check", [this](TObject*) { ed01->SetFocus(); });
    PressKey(*form, VK_TAB, {ssCtrl});
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(form->ActiveControl(), ed01);
    EXPECT_EQ(std::count(log.begin(), log.end(), "change"), 0);
}

// Freeing the active first page leaves two pages with second active. SetPageIndex reorders the
// pages, and hiding second through its property text moves the active page to third.
TEST_F(PageControlTest, FreeingPagesKeepsTheControlConsistent) {
    first->Free();
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage(), second);
    third->SetPageIndex(0);
    EXPECT_EQ(pages->Pages(0), third);
    EXPECT_EQ(second->PageIndex(), 1);
    SetPropText(*second, "TabVisible", "False");
    EXPECT_EQ(pages->ActivePage(), third);
    EXPECT_EQ(GetObjectProp(*pages, "ActivePage"), third);
}

// The PageControl and ActivePage properties carry their class types. Setting PageControl by name
// appends the page at index 3; setting it to null removes the page, taking the count from 4 to 3.
// A form is not a TPageControl, so it is refused.
TEST_F(PageControlTest, PagesAndTheirPageControlReachEachOtherByName) {
    EXPECT_EQ(GetObjectProp(*first, "PageControl"), pages);
    EXPECT_EQ(GetPropInfo(first, "PageControl")->PropType().ClassType(), &TPageControl::StaticClass());
    EXPECT_EQ(GetPropInfo(pages, "ActivePage")->PropType().ClassType(), &TTabSheet::StaticClass());

    auto* added = new TTabSheet(form);
    SetObjectProp(*added, "PageControl", pages);
    EXPECT_EQ(pages->Pages(3), added);
    SetObjectProp(*second, "PageControl", nullptr);
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(second->PageControl(), nullptr);
    EXPECT_THROW(SetObjectProp(*second, "PageControl", form), EPropertyError);
}

// The handler records an active tab as -tab-1. Active tab 0 gives -1, and with second hidden the
// third page is tab 1. Only shown tabs are drawn.
TEST_F(PageControlTest, OwnerDrawnTabsAreDrawnByOnDrawTab) {
    std::vector<int> drawn;
    pages->SetOwnerDraw(true);
    pages->OnDrawTab = TDrawTabEvent(&drawn, "draw", [&drawn](TCustomTabControl*, TCanvas&, int tab, const TRect&,
                                                              bool active) { drawn.push_back(active ? -tab - 1 : tab); });
    second->SetTabVisible(false);
    TBitmap surface(pages->Width(), pages->Height());
    pages->PaintTo(surface.Canvas(), 0, 0);
    EXPECT_EQ(drawn, (std::vector<int>{-1, 1}));
}

// The tab control starts at tab 0, and the Right key moves it to 1, which raises OnChange.
TEST_F(ComCtrlsTest, TabControlAndTabSetSelectTabs) {
    auto* tabs = Make<TTabControl>(form, form, "tc");
    tabs->Tabs()->SetCommaText("one,two");
    EXPECT_EQ(tabs->TabIndex(), 0);
    tabs->OnChange = Logger("tc.change");
    form->Show();
    tabs->SetFocus();
    PressKey(*form, VK_RIGHT);
    EXPECT_EQ(tabs->TabIndex(), 1);

    auto* set = Make<TTabSet>(form, form, "ts");
    set->Tabs()->SetCommaText("a,b,c");
    int refused = 0;
    // Refusing tab 2 keeps the tab set where it is. The expected counts trace as: moves to 0 and
    // to 1 allowed, each raising OnClick, then the move to 2 refused once.
    set->OnChange = TTabChangeEvent(&refused, "gate", [&refused](TObject*, int tab, bool& allow) {
        allow = tab != 2;
        if (!allow) ++refused;
    });
    set->OnClick = Logger("ts.click");
    set->SelectNext(true);
    set->SelectNext(true);
    set->SelectNext(true);
    EXPECT_EQ(set->TabIndex(), 1);
    EXPECT_EQ(refused, 1);
    // Deleting tab 1 keeps index 1, now on "c". Clearing the tabs leaves no tab selected.
    set->Tabs()->Delete(1);
    EXPECT_EQ(set->TabIndex(), 1);
    set->Tabs()->Clear();
    EXPECT_EQ(set->TabIndex(), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"tc.change", "ts.click", "ts.click"}));
}

// At width 100 the three tabs stay in one row until MultiLine. Then tab 2 wraps to a second row,
// starting at x 2 and y rowHeight, and the display area starts below both rows plus 4.
TEST_F(ComCtrlsTest, MultiLineTabsWrapAndTheDisplayAreaMovesDown) {
    auto* tabs = Make<TTabControl>(form, form, "tc");
    tabs->SetBounds(0, 0, 100, 120);
    tabs->Tabs()->SetCommaText("alpha,beta,gamma");
    const int rowHeight = tabs->TabRect(0).Height();
    EXPECT_EQ(tabs->TabRect(2).Top, 0) << "one row until MultiLine";
    tabs->SetMultiLine(true);
    EXPECT_EQ(tabs->TabRect(1).Top, 0);
    EXPECT_EQ(tabs->TabRect(2), Bounds(2, rowHeight, tabs->TabRect(2).Width(), rowHeight));
    EXPECT_EQ(tabs->DisplayRect().Top, 2 * rowHeight + 4);
    EXPECT_EQ(tabs->IndexOfTabAt(4, rowHeight + 2), 2);
}

// An options form as the programs have them: two pages of options and an OK button.
class TOptionsForm : public TForm {
public:
    // KeyPreview lets FormKeyDown see keys before the focused control. The page control has
    // TabStop off, so Tab goes past it. The test expects the mask to turn typed "202405" into
    // "2024/05".
    explicit TOptionsForm(TComponent* owner) : TForm(owner) {
        SetName("frmOptions");
        SetKeyPreview(true);
        SetBounds(0, 0, 400, 300);
        pgOption = Make<TPageControl>(this, this, "pgOption");
        pgOption->SetBounds(0, 0, 400, 220);
        pgOption->SetTabStop(false);
        tsOption1 = Page("tsOption1", "Basic");
        tsOption2 = Page("tsOption2", "System");
        ed01 = Make<TEdit>(this, tsOption1, "ed01");
        ed03 = Make<TMaskEdit>(this, tsOption1, "ed03");
        ed03->SetEditMask("9999/99;1; ");
        chkLog = Make<TCheckBox>(this, tsOption2, "chkLog");
        chkNotify = Make<TCheckBox>(this, tsOption2, "chkNotify");
        btnOk = Make<TButton>(this, this, "btnOk");
        // As the default button, it is clicked by Enter from any control on the form.
        btnOk->SetDefault(true);
        btnOk->OnClick = TNotifyEvent(this, &TOptionsForm::btnOkClick);
        OnKeyDown = TKeyEvent(this, &TOptionsForm::FormKeyDown);
        // Entries and exits are logged for these five controls only; tsOption2 and chkNotify are
        // left out.
        for (TWinControl* control : std::initializer_list<TWinControl*>{tsOption1, ed01, ed03, chkLog, btnOk}) {
            control->OnEnter = Logger(control->Name() + ".enter");
            control->OnExit = Logger(control->Name() + ".exit");
        }
    }
    TTabSheet* Page(const std::string& name, const std::string& caption) {
        auto* page = new TTabSheet(this);
        page->SetName(name);
        page->SetCaption(caption);
        page->SetPageControl(pgOption);
        return page;
    }
    TNotifyEvent Logger(const std::string& entry) {
        return TNotifyEvent(this, entry, [this, entry](TObject*) { log.push_back(entry); });
    }
    // Swallows F2 by setting key to 0, so the focused control never gets it. It needs an active
    // control to take the name from.
    void FormKeyDown(TObject*, WORD& key, TShiftState) {
        if (key != VK_F2) return;
        log.push_back("F2 on " + ActiveControl()->Name());
        key = 0;
    }
    // The close is posted rather than done directly, so it happens only once the message loop
    // runs.
    void btnOkClick(TObject*) {
        if (MessageDlg("Run the batch for " + ed03->Text() + "?", mtConfirmation, mbOKCancel) == mrOk)
            PostMessage(Handle(), WM_CLOSE);
    }

    TPageControl* pgOption;
    TTabSheet* tsOption1;
    TTabSheet* tsOption2;
    TEdit* ed01;
    TMaskEdit* ed03;
    TCheckBox* chkLog;
    TCheckBox* chkNotify;
    TButton* btnOk;
    std::vector<std::string> log;
};

TEST_F(ComCtrlsTest, AnOptionsFormIsDrivenLikeAUser) {
    auto* options = CreateForm<TOptionsForm>(form);
    // With caFree, closing also frees the form, which the FindComponent check at the end relies
    // on.
    options->OnClose = TCloseEvent(options, "free", [](TObject*, TCloseAction& action) { action = caFree; });
    options->Show();
    // Showing the form enters the first page, then its first control.
    EXPECT_EQ(options->log, (std::vector<std::string>{"tsOption1.enter", "ed01.enter"}));
    options->log.clear();

    TypeText(*options, "B01");
    PressKey(*options, VK_TAB);
    TypeText(*options, "202405");
    PressKey(*options, VK_F2);
    EXPECT_EQ(options->ed03->Text(), "2024/05");
    PressKey(*options, VK_TAB, {ssCtrl});
    ASSERT_EQ(options->pgOption->ActivePage(), options->tsOption2);
    EXPECT_EQ(options->ActiveControl(), options->chkLog);
    PressKey(*options, VK_SPACE);
    EXPECT_TRUE(options->chkLog->Checked());
    // Ctrl+Tab leaves ed03 and then the first page before chkLog on the second page is entered. F2
    // is logged but never reaches the edit.
    EXPECT_EQ(options->log, (std::vector<std::string>{"ed01.exit", "ed03.enter", "F2 on ed03", "ed03.exit",
                                                      "tsOption1.exit", "chkLog.enter"}));

    // The queued answer replies to the next dialog. Enter clicks the default button, whose handler
    // shows the confirmation.
    driver().QueueAnswer(mrOk);
    PressKey(*options, VK_RETURN);
    ASSERT_EQ(driver().Shown().size(), 1u);
    EXPECT_EQ(driver().Shown()[0].Text, "Run the batch for 2024/05?");
    EXPECT_EQ(driver().Shown()[0].Caption, "Confirm");
    EXPECT_EQ(driver().Shown()[0].Buttons, (std::vector<TShownButton>{{"OK", "OK"}, {"Cancel", "Cancel"}}));
    EXPECT_TRUE(options->Visible()) << "the posted close waits for the message loop";
    // The form is gone only after the message loop has handled the posted close.
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_EQ(form->FindComponent("frmOptions"), nullptr) << "closed and freed";
}

// ---- List view --------------------------------------------------------------------------------------

class ListViewTest : public ComCtrlsTest {
protected:
    // Report view with two columns, Name and Created, and three items, each with a date as its one
    // sub-item.
    void SetUp() override {
        ComCtrlsTest::SetUp();
        list = Make<TListView>(form, form, "lstCondition");
        list->SetViewStyle(vsReport);
        list->SetBounds(0, 0, 300, 200);
        list->Columns()->Add()->SetCaption("Name");
        list->Columns()->Add()->SetCaption("Created");
        for (const char* name : {"first", "second", "third"}) {
            TListItem* item = list->Items()->Add();
            item->SetCaption(name);
            item->SubItems()->Add(std::string(name) + " date");
        }
    }
    TListView* list = nullptr;
};

// FindCaption from item 0 ignores case. After the delete, painting draws the two header captions
// and then each row's caption and sub-item, in that order.
TEST_F(ListViewTest, ItemsHoldCaptionsAndSubItemsInColumns) {
    EXPECT_EQ(list->Items()->Count(), 3);
    EXPECT_EQ(list->Items()->Item(1)->SubItems()->Get(0), "second date");
    EXPECT_EQ(list->Items()->Item(2)->Index(), 2);
    EXPECT_EQ(list->FindCaption(0, "SECOND"), list->Items()->Item(1));
    list->Items()->Item(0)->Delete();
    EXPECT_EQ(list->Items()->Item(0)->Caption(), "second");
    TBitmap surface(300, 200);
    list->PaintTo(surface.Canvas(), 0, 0);
    std::vector<std::string> texts;
    for (const TTextRun& run : surface.Canvas().TextRuns()) texts.push_back(run.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Name", "Created", "second", "second date", "third", "third date"}));
}

// The handler reads the item's caption before the new text is applied, so before gets the old
// name. An empty text is refilled with that name.
TEST_F(ListViewTest, InPlaceEditingEndsWithOnEditedWhoseTextBecomesTheCaption) {
    std::string before;
    list->OnEdited = TLVEditedEvent(&before, "edited", [&before](TObject*, TListItem* item, std::string& text) {
        before = item->Caption();
        if (text.empty()) text = before;
    });
    form->Show();
    TListItem* item = list->Items()->Item(1);
    list->SetSelected(item);
    list->SetItemFocused(item);
    list->SetFocus();
    PressKey(*form, VK_F2);
    ASSERT_TRUE(list->IsEditing());
    // While editing, the in-place editor is the active control and starts with the caption; Enter
    // ends the edit and gives the focus back to the list.
    EXPECT_EQ(form->ActiveControl(), list->Editor());
    EXPECT_EQ(list->Editor()->Text(), "second");
    TypeText(*form, "renamed");
    PressKey(*form, VK_RETURN);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(before, "second");
    EXPECT_EQ(item->Caption(), "renamed");
    EXPECT_EQ(form->ActiveControl(), list);

    item->EditCaption();
    PressKey(*form, VK_BACK);
    PressKey(*form, VK_RETURN);
    EXPECT_EQ(item->Caption(), "renamed") << "the handler put the old name back";
}

// Escape discards the typed text, and a refusal in OnEditing or ReadOnly stops EditCaption from
// starting. OnEdited never runs in any of these cases.
TEST_F(ListViewTest, EscapeRefusalAndReadOnlyLeaveTheCaption) {
    int edited = 0;
    list->OnEdited = TLVEditedEvent(&edited, "count", [&edited](TObject*, TListItem*, std::string&) { ++edited; });
    form->Show();
    TListItem* item = list->Items()->Item(0);
    ASSERT_TRUE(item->EditCaption());
    TypeText(*form, "x");
    PressKey(*form, VK_ESCAPE);
    EXPECT_EQ(item->Caption(), "first");
    list->OnEditing = TLVEditingEvent(&edited, "gate", [](TObject*, TListItem*, bool& allow) { allow = false; });
    EXPECT_FALSE(item->EditCaption());
    list->OnEditing = nullptr;
    list->SetReadOnly(true);
    EXPECT_FALSE(item->EditCaption());
    EXPECT_EQ(edited, 0);
}

// Moving the focus elsewhere accepts the typed text. Deleting the item being edited ends the edit
// without a caption change.
TEST_F(ListViewTest, LeavingTheEditorAcceptsAndDeletingTheItemCancels) {
    auto* other = Make<TEdit>(form, form, "edOther");
    form->Show();
    TListItem* item = list->Items()->Item(0);
    item->EditCaption();
    TypeText(*form, "left");
    other->SetFocus();
    EXPECT_EQ(item->Caption(), "left");
    list->Items()->Item(2)->EditCaption();
    list->Items()->Delete(2);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->Items()->Count(), 2);
}

// SetItemIndex(2) first deselects item 0 and then selects item 2, so three calls reach the log.
TEST_F(ListViewTest, SelectionRaisesSelectItemAndCanBeRefused) {
    list->OnSelectItem = TLVSelectItemEvent(&log, "select", [this](TObject*, TListItem* item, bool selected) {
        log.push_back(item->Caption() + (selected ? "+" : "-"));
    });
    list->SetSelected(list->Items()->Item(0));
    list->SetItemIndex(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first+", "first-", "third+"}));
    EXPECT_EQ(list->SelCount(), 1);
    // Refusing every state change blocks SetItemIndex, so the index stays at 2.
    list->OnChanging = TLVChangingEvent(&log, "gate", [](TObject*, TListItem*, TItemChange change, bool& allow) {
        allow = change != ctState;
    });
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 2);

    list->OnChanging = nullptr;
    list->SetMultiSelect(true);
    form->Show();
    const TRect row = list->ItemRect(0);
    // A Ctrl+click adds item 0 to the selection. A plain Down from the focused item 0 then leaves
    // item 1 as the only selection.
    list->Perform(WM_LBUTTONDOWN, TShiftState{ssCtrl}.ToInt(), PointToLParam({5, row.Top + 2}));
    EXPECT_EQ(list->SelCount(), 2);
    PressKey(*list, VK_DOWN);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_EQ(list->Selected(), list->Items()->Item(1));
}

// stText sorts at once and keeps new items in order. CustomSort with a negated compare reverses
// the order. A click 5 pixels past the first column's width lands on the second header.
TEST_F(ListViewTest, SortedListsKeepTheirOrderAndHeaderClicksAreReported) {
    list->Items()->Item(0)->SetCaption("zulu");
    list->SetSortType(stText);
    EXPECT_EQ(list->Items()->Item(0)->Caption(), "second");
    EXPECT_EQ(list->Items()->Item(2)->Caption(), "zulu");
    list->Items()->Add()->SetCaption("alpha");
    EXPECT_EQ(list->Items()->Item(0)->Caption(), "alpha");
    list->CustomSort([](TListItem* a, TListItem* b) { return -a->Caption().compare(b->Caption()); });
    EXPECT_EQ(list->Items()->Item(0)->Caption(), "zulu");

    std::string clicked;
    list->OnColumnClick = TLVColumnClickEvent(&clicked, "click", [&clicked](TObject*, TListColumn* column) {
        clicked = column->Caption();
    });
    list->Perform(WM_LBUTTONDOWN, 0, PointToLParam({list->ColumnWidth(0) + 5, 3}));
    EXPECT_EQ(clicked, "Created");
}

// Both settings resolve to text width plus 12: the header text, or the item text the test expects
// to be widest. AutoSize fills whatever client width the first column leaves.
TEST_F(ListViewTest, ColumnWidthsResolveTextAndAutoSize) {
    list->Columns()->Items(0)->SetWidth(ColumnHeaderWidth);
    EXPECT_EQ(list->ColumnWidth(0), TextExtent(*list->Font(), "Name").cx + 12);
    list->Columns()->Items(0)->SetWidth(ColumnTextWidth);
    EXPECT_EQ(list->ColumnWidth(0), TextExtent(*list->Font(), "second").cx + 12);
    list->Columns()->Items(1)->SetAutoSize(true);
    EXPECT_EQ(list->ColumnWidth(1), list->ClientWidth() - list->ColumnWidth(0));
}

// Collections, their items and list items are all reached by name, enums are set from their names,
// and OnEdited is published.
TEST_F(ListViewTest, ColumnsItemsAndCollectionItemsAreReachedByName) {
    auto* columns = dynamic_cast<TCollection*>(GetObjectProp(*list, "Columns"));
    ASSERT_NE(columns, nullptr);
    SetPropText(*columns->Items(1), "Caption", "创建时间");
    SetPropText(*columns->Items(1), "Alignment", "taRightJustify");
    EXPECT_EQ(list->Columns()->Items(1)->Caption(), "创建时间");
    EXPECT_EQ(list->Columns()->Items(1)->Alignment(), taRightJustify);
    EXPECT_EQ(GetObjectProp(*list, "Items"), list->Items());
    SetPropText(*list, "ViewStyle", "vsList");
    EXPECT_EQ(list->ViewStyle(), vsList);
    EXPECT_TRUE(IsPublishedProp(list, "OnEdited"));
    TListItem* item = list->Items()->Item(0);
    SetPropText(*item, "Caption", "by name");
    EXPECT_EQ(item->Caption(), "by name");
    EXPECT_EQ(GetObjectProp(*item, "SubItems"), item->SubItems());
}

// Both the list view and the tool bar lose their link when the image list they share is freed.
TEST_F(ComCtrlsTest, FreeingAnImageListClearsTheLinksToIt) {
    auto* images = new TImageList(form);
    auto* list = Make<TListView>(form, form, "lv");
    auto* bar = Make<TToolBar>(form, form, "tb");
    list->SetSmallImages(images);
    bar->SetImages(images);
    EXPECT_EQ(GetObjectProp(*list, "SmallImages"), images);
    images->Free();
    EXPECT_EQ(list->SmallImages(), nullptr);
    EXPECT_EQ(bar->Images(), nullptr);
}

// ---- Tree view ---------------------------------------------------------------------------------------

class TreeViewTest : public ComCtrlsTest {
protected:
    // Add(a, ...) makes B a top-level sibling of A, and AddChildFirst puts B1 first among B's
    // children.
    void SetUp() override {
        ComCtrlsTest::SetUp();
        tree = Make<TTreeView>(form, form, "tv");
        TTreeNodes& nodes = *tree->Items();
        a = nodes.Add(nullptr, "A");
        a1 = nodes.AddChild(a, "A1");
        a2 = nodes.AddChild(a, "A2");
        a11 = nodes.AddChild(a1, "A11");
        b = nodes.Add(a, "B");
        nodes.AddChildFirst(b, "B1");
    }
    // Item(i) indexes the nodes in one flat list, so this lists them in that order.
    std::vector<std::string> Flat() const {
        std::vector<std::string> texts;
        for (int i = 0; i < tree->Items()->Count(); ++i) texts.push_back(tree->Items()->Item(i)->Text());
        return texts;
    }
    TTreeView* tree = nullptr;
    TTreeNode* a = nullptr;
    TTreeNode* a1 = nullptr;
    TTreeNode* a2 = nullptr;
    TTreeNode* a11 = nullptr;
    TTreeNode* b = nullptr;
};

// The nodes form one depth-first list. Level counts from 0, so A11 is 2, and AbsoluteIndex is the
// position in that list.
TEST_F(TreeViewTest, NodesFormAFlatDepthFirstList) {
    EXPECT_EQ(Flat(), (std::vector<std::string>{"A", "A1", "A11", "A2", "B", "B1"}));
    EXPECT_EQ(a11->Level(), 2);
    EXPECT_EQ(a2->AbsoluteIndex(), 3);
    EXPECT_EQ(a11->GetNext(), a2);
    EXPECT_EQ(b->GetPrev(), a2);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    // Insert places A1b before A2, and deleting A1 takes A11 with it. Five nodes remain, so
    // Item(5) is out of range.
    tree->Items()->Insert(a2, "A1b");
    a1->Delete();
    EXPECT_EQ(Flat(), (std::vector<std::string>{"A", "A1b", "A2", "B", "B1"}));
    EXPECT_THROW(tree->Items()->Item(5), EInvalidOperation);
    SetPropText(*tree->Items()->Item(4), "Text", "by name");
    EXPECT_EQ(tree->Items()->Item(4)->Text(), "by name");
}

// Only shown nodes are stepped through. Down from no selection picks A, then B, since A's children
// are hidden. Right asks OnExpanding, which refuses B. Back on A, the first Right expands A and
// the second moves to its first child, A1.
TEST_F(TreeViewTest, KeysMoveAmongShownNodesAndExpandOrCollapse) {
    tree->OnExpanding = TTVExpandingEvent(&log, "exp", [this](TObject*, TTreeNode* node, bool& allow) {
        log.push_back("expanding " + node->Text());
        allow = node != b;
    });
    form->Show();
    tree->SetFocus();
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(tree->Selected(), a);
    PressKey(*form, VK_DOWN);
    EXPECT_EQ(tree->Selected(), b) << "A is collapsed";
    PressKey(*form, VK_RIGHT);
    EXPECT_FALSE(b->Expanded()) << "OnExpanding refused";
    PressKey(*form, VK_UP);
    PressKey(*form, VK_RIGHT);
    PressKey(*form, VK_RIGHT);
    EXPECT_EQ(tree->Selected(), a1);
    a1->Expand(false);
    tree->SetSelected(a11);
    a->Collapse(false);
    EXPECT_EQ(tree->Selected(), a) << "collapsing moves the selection out of the branch";
    EXPECT_EQ(log, (std::vector<std::string>{"expanding B", "expanding A", "expanding A1"}));
}

// Selecting A11 expands its parents. A refusal in OnChanging keeps A11, so OnChange logs only A11.
// Deleting A1 deletes the selected A11 too and leaves nothing selected.
TEST_F(TreeViewTest, SelectingAHiddenNodeExpandsItsParentsAndCanBeRefused) {
    tree->OnChange = TTVChangedEvent(&log, "change", [this](TObject*, TTreeNode* node) { log.push_back(node->Text()); });
    tree->SetSelected(a11);
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    tree->OnChanging = TTVChangingEvent(&log, "gate", [](TObject*, TTreeNode*, bool& allow) { allow = false; });
    b->SetSelected(true);
    EXPECT_EQ(tree->Selected(), a11);
    EXPECT_EQ(log, (std::vector<std::string>{"A11"}));
    a1->Delete();
    EXPECT_EQ(tree->Selected(), nullptr);
}

// The previously selected node collapses and the new one expands, unless the new one lies inside
// the old branch.
TEST_F(TreeViewTest, AutoExpandOpensTheSelectedNodeAndClosesThePreviousOne) {
    tree->SetAutoExpand(true);
    tree->SetSelected(a1);
    EXPECT_TRUE(a1->Expanded());
    tree->SetSelected(a11);
    EXPECT_TRUE(a1->Expanded()) << "the new node lies inside the old branch";
    tree->SetSelected(b);
    EXPECT_FALSE(a11->Expanded());
    EXPECT_TRUE(b->Expanded());
    EXPECT_TRUE(a1->Expanded()) << "only the previously selected node collapses";
}

// OnEdited may change the text before it is stored, so "Bee" becomes "Bee!".
TEST_F(TreeViewTest, NodeTextsAreEditedInPlace) {
    tree->OnEdited = TTVEditedEvent(&log, "edited", [](TObject*, TTreeNode*, std::string& text) { text += "!"; });
    form->Show();
    tree->SetSelected(b);
    tree->SetFocus();
    PressKey(*form, VK_F2);
    ASSERT_TRUE(tree->IsEditing());
    TypeText(*form, "Bee");
    PressKey(*form, VK_RETURN);
    EXPECT_EQ(b->Text(), "Bee!");
    tree->Items()->Clear();
    EXPECT_EQ(tree->Items()->Count(), 0);
}

// ---- Tool bar and status bar ---------------------------------------------------------------------------

TEST_F(ComCtrlsTest, ToolButtonsAreLaidOutAndGroupedCheckButtonsExcludeEachOther) {
    // Every button is checkable and grouped, so clicking one check button releases the other, and
    // clicking the down button keeps it down. The separator counts among the four buttons.
    auto* bar = Make<TToolBar>(form, form, "ToolBar1");
    bar->SetWrapable(false);
    auto add = [&](const std::string& name, TToolButtonStyle style) {
        auto* button = Make<TToolButton>(form, bar, name);
        button->SetStyle(style);
        button->SetGrouped(style == tbsCheck);
        return button;
    };
    TToolButton* view = add("ToolButton1", tbsButton);
    add("sep", tbsSeparator);
    TToolButton* icons = add("tbIcons", tbsCheck);
    TToolButton* details = add("tbDetails", tbsCheck);
    EXPECT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(icons->Left(), 23 + 8);
    EXPECT_EQ(details->Index(), 3);
    form->Show();
    ClickControl(*icons);
    ClickControl(*details);
    EXPECT_FALSE(icons->Down());
    EXPECT_TRUE(details->Down());
    ClickControl(*details);
    EXPECT_TRUE(details->Down()) << "a group keeps one button down";
    view->OnClick = Logger("view");
    view->SetTag(3);
    ClickControl(*view);
    EXPECT_EQ(log, (std::vector<std::string>{"view"}));
}

// Clicking a drop-down button pops its menu, with the button as PopupComponent. The expected point
// is built from the form's screen position and its frame sizes. Freeing the menu clears the
// button's link.
TEST_F(ComCtrlsTest, ADropDownToolButtonPopsItsMenuUpBelowIt) {
    auto* bar = Make<TToolBar>(form, form, "ToolBar1");
    auto* button = Make<TToolButton>(form, bar, "tbDrop");
    auto* menu = new TPopupMenu(form);
    button->SetStyle(tbsDropDown);
    button->SetDropdownMenu(menu);
    menu->OnPopup = Logger("popup");
    form->SetBounds(100, 50, 400, 300);
    form->Show();
    ClickControl(*button);
    EXPECT_EQ(log, (std::vector<std::string>{"popup"}));
    EXPECT_EQ(menu->PopupComponent(), button);
    const int frame = (form->Width() - form->ClientWidth()) / 2;
    EXPECT_EQ(menu->PopupPoint(), (TPoint{100 + frame, 50 + form->Height() - form->ClientHeight() - frame + 22}));
    menu->Free();
    EXPECT_EQ(button->DropdownMenu(), nullptr);
}

// The first panel keeps its 120 pixels and the last takes the rest of the client width. The status
// bar sits at the bottom of the form.
TEST_F(ComCtrlsTest, StatusPanelsAreReachedByNameAndShareTheWidth) {
    auto* status = Make<TStatusBar>(form, form, "sb");
    status->Panels()->Add()->SetWidth(120);
    status->Panels()->Add();
    auto* panels = dynamic_cast<TCollection*>(GetObjectProp(*status, "Panels"));
    ASSERT_NE(panels, nullptr);
    SetPropText(*panels->Items(0), "Text", "就绪");
    EXPECT_EQ(status->Panels()->Items(0)->Text(), "就绪");
    EXPECT_EQ(status->PanelRect(1), (TRect{120, 0, status->ClientWidth(), status->ClientHeight()}));
    EXPECT_EQ(status->Top() + status->Height(), form->ClientHeight()) << "aligned to the bottom";
    TStatusBar copy(nullptr);
    // SetPanels copies the text and width of each panel into the other bar.
    copy.SetPanels(status->Panels());
    EXPECT_EQ(copy.Panels()->Items(0)->Text(), "就绪");
    EXPECT_EQ(copy.Panels()->Items(0)->Width(), 120);
}

}  // namespace
