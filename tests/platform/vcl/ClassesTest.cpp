// Components (ownership, names, free notification, weak links), collections
// and string lists.

#include "VclTestSupport.h"

#include <gmock/gmock.h>

using namespace vcl;
using namespace vcltest;
using ::testing::ElementsAre;

namespace {

// Records its own destruction in a shared log.
class TLoggedComponent : public TComponent {
public:
    // The base constructor gives the component to its owner before SetName runs, so the name is
    // checked against the owner's other components.
    TLoggedComponent(TComponent* owner, const std::string& name, std::vector<std::string>& log)
        : TComponent(owner), log_(log) {
        SetName(name);
    }
    // The name is read here, in the derived destructor, so the log records components in the order
    // they are destroyed.
    ~TLoggedComponent() override { log_.push_back(Name()); }

private:
    // Held by reference, so the vector must outlive every component logging into it; in
    // OwnedObjectsAreFreedWithTheirLines it is declared outside the block that frees them.
    std::vector<std::string>& log_;
};

// A label bound to a control, clearing the link when the control goes.
class TBoundLabel : public TControl {
public:
    using TControl::TControl;
    // Returns null once the linked control is freed, because Notification clears the pointer.
    TWinControl* FocusControl() const { return focusControl_; }
    // FreeNotification makes the control call this label's Notification when it is freed, even if
    // another form owns the label. Passing null only clears the link.
    void SetFocusControl(TWinControl* control) {
        focusControl_ = control;
        if (control) control->FreeNotification(this);
    }

protected:
    // Only a removal of the linked control clears the link. The call is still passed to TControl
    // so the base class does its own bookkeeping.
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
        TControl::Notification(component, operation);
    }

private:
    // Not owned: the label never frees it, and Notification is what keeps it from dangling.
    TWinControl* focusControl_ = nullptr;
};

// Free destroys owned components in reverse order of creation, and finishes each child's own
// components before the child itself. The trace is Third, then Second's Grandchild, then Second,
// First, and Owner's own destructor last.
TEST(ComponentTest, OwnersFreeTheirComponentsLastCreatedFirst) {
    std::vector<std::string> log;
    auto* owner = new TLoggedComponent(nullptr, "Owner", log);
    new TLoggedComponent(owner, "First", log);
    auto* second = new TLoggedComponent(owner, "Second", log);
    new TLoggedComponent(second, "Grandchild", log);
    new TLoggedComponent(owner, "Third", log);
    // The owner is freed by hand rather than through TOwnedPtr, so that the log can be checked
    // after all five objects are gone.
    owner->Free();
    EXPECT_THAT(log, ElementsAre("Third", "Grandchild", "Second", "First", "Owner"));
}

// Lookup ignores case, and an empty name finds nothing. Components(i) follows the order of
// insertion and throws past the end.
TEST(ComponentTest, ComponentsAreFoundByNameWithoutRegardToCase) {
    TOwnedPtr<TComponent> owner(new TComponent(nullptr));
    auto* a = new TComponent(owner.get());
    a->SetName("edPrintDate");
    auto* b = new TComponent(owner.get());
    b->SetName("btnOk");
    EXPECT_EQ(owner->FindComponent("EDPRINTDATE"), a);
    EXPECT_EQ(owner->FindComponent("btnok"), b);
    EXPECT_EQ(owner->FindComponent("btnCancel"), nullptr);
    EXPECT_EQ(owner->FindComponent(""), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // With two components the valid indexes are 0 and 1, so 2 is one past the end.
    EXPECT_THROW(owner->Components(2), EComponentError);
}

TEST(ComponentTest, NamesAreUniquePerOwnerAndMustBeIdentifiers) {
    TOwnedPtr<TComponent> owner(new TComponent(nullptr));
    auto* first = new TComponent(owner.get());
    first->SetName("Edit1");
    auto* second = new TComponent(owner.get());
    // A name that differs only in case counts as a duplicate, and the message quotes the name as
    // it was requested.
    try {
        second->SetName("EDIT1");
        FAIL() << "no error";
    } catch (const EComponentError& error) {
        EXPECT_EQ(error.Message(), "A component named EDIT1 already exists");
    }
    // The failed SetName left the component's earlier, empty name in place.
    EXPECT_EQ(second->Name(), "");
    first->SetName("edit1");  // renaming itself in another case is fine
    // Each must throw: a leading digit, a hyphen, a blank, and non-ASCII characters.
    for (const char* bad : {"1Edit", "ed-1", "ed 1", "编辑"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(second->SetName(bad), EComponentError);
    }
    // This component has no owner, so its name cannot clash with the owner's components.
    TComponent other(nullptr);
    other.SetName("Edit1");  // another owner, or none
    TOwnedPtr<TComponent> stray(new TComponent(nullptr));
    stray->SetName("EDIT1");
    // The name is checked against the new owner before the component is taken in. The failure
    // leaves stray unowned, and TOwnedPtr then frees it.
    EXPECT_THROW(owner->InsertComponent(stray.get()), EComponentError);
    EXPECT_EQ(stray->Owner(), nullptr);
}

TEST(ComponentTest, OwnershipMovesBetweenOwners) {
    TOwnedPtr<TComponent> a(new TComponent(nullptr));
    TOwnedPtr<TComponent> b(new TComponent(nullptr));
    auto* moved = new TComponent(a.get());
    // InsertComponent takes the component from its old owner first, so a's count drops to 0.
    b->InsertComponent(moved);
    EXPECT_EQ(moved->Owner(), b.get());
    EXPECT_EQ(a->ComponentCount(), 0);
    EXPECT_EQ(b->ComponentCount(), 1);
    b->RemoveComponent(moved);
    EXPECT_EQ(moved->Owner(), nullptr);
    // After RemoveComponent nobody owns it, so it must be freed by hand.
    moved->Free();
}

// The form owns every component. The panel sits on the form, both edits on the panel (see the
// ControlCount checks) and the label directly on the form.
class WeakLinkTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        // The form has no owner. TearDown resets it before VclTest::TearDown, so every component
        // is gone before the support code tears down.
        form.reset(CreateForm<TForm>(nullptr));
        panel = Make<TTestPanel>(form.get(), form.get(), "pnlMain");
        edit = Make<TTestEdit>(form.get(), panel, "edAccount");
        other = Make<TTestEdit>(form.get(), panel, "edCurrency");
        label = Make<TBoundLabel>(form.get(), form.get(), "lblAccount");
    }
    void TearDown() override {
        form.reset();
        VclTest::TearDown();
    }
    TOwnedPtr<TForm> form;
    TTestPanel* panel = nullptr;
    TTestEdit* edit = nullptr;
    TTestEdit* other = nullptr;
    TBoundLabel* label = nullptr;
};

// Free takes the edit out of its owner's list and its parent's controls: the panel goes from 2
// controls to 1. It also notifies the label.
TEST_F(WeakLinkTest, FreeingAControlClearsTheLinksOfItsSiblings) {
    label->SetFocusControl(edit);
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
    EXPECT_EQ(form->FindComponent("edAccount"), nullptr);
    EXPECT_EQ(panel->ControlCount(), 1);
}

// The label belongs to another form, yet it is told, because SetFocusControl registered it with
// FreeNotification.
TEST_F(WeakLinkTest, FreeNotificationReachesAComponentOfAnotherOwner) {
    TOwnedPtr<TForm> otherForm(CreateForm<TForm>(nullptr));
    auto* remote = Make<TBoundLabel>(otherForm.get(), otherForm.get(), "lblRemote");
    remote->SetFocusControl(edit);
    edit->Free();
    EXPECT_EQ(remote->FocusControl(), nullptr);
}

// Freeing otherForm frees remote, and the edit must drop remote from its notification list.
// Otherwise edit->Free would call Notification on freed memory; the test passes by not crashing.
TEST_F(WeakLinkTest, FreeingTheListenerForgetsTheInterest) {
    TOwnedPtr<TForm> otherForm(CreateForm<TForm>(nullptr));
    auto* remote = Make<TBoundLabel>(otherForm.get(), otherForm.get(), "lblRemote");
    remote->SetFocusControl(edit);
    otherForm.reset();
    edit->Free();  // must not tell the freed label
    SUCCEED();
}

// An event whose target, the first constructor argument, is freed becomes unassigned. OnEnter
// targets the form and stays.
TEST_F(WeakLinkTest, EventsWhoseTargetIsFreedAreCleared) {
    other->OnChange = TNotifyEvent(edit, "copy", [](TObject*) {});
    other->OnEnter = TNotifyEvent(form.get(), "enter", [](TObject*) {});
    edit->Free();
    EXPECT_FALSE(other->OnChange.Assigned());
    EXPECT_TRUE(other->OnEnter.Assigned());
}

// After the focused control is freed, neither the form nor Screen has an active control. Focusing
// edit then raises only edit's OnEnter; the panel's OnExit stays silent because the new focus is
// still inside the panel.
TEST_F(WeakLinkTest, FreeingTheFocusedControlLeavesTheFormWithoutActiveControl) {
    form->Show();
    other->SetFocus();
    std::vector<std::string> log;
    edit->OnEnter = TNotifyEvent(form.get(), "enter", [&](TObject*) { log.push_back("enter edAccount"); });
    panel->OnExit = TNotifyEvent(form.get(), "exit", [&](TObject*) { log.push_back("exit pnlMain"); });
    other->Free();
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
    edit->SetFocus();
    EXPECT_THAT(log, ElementsAre("enter edAccount"));
}

// Freeing the panel frees both edits on it. The form's components go from panel, edit, other and
// label down to just the label. The WM_CHAR posted to the edit's handle before the free must be
// dropped by ProcessMessages.
TEST_F(WeakLinkTest, FreeingAContainerFreesTheControlsOnIt) {
    label->SetFocusControl(edit);
    form->Show();
    edit->SetFocus();
    const HWND handle = edit->Handle();
    PostMessage(handle, WM_CHAR, 'x');
    panel->Free();
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(FindControl(handle), nullptr);
    EXPECT_EQ(label->FocusControl(), nullptr);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    Application->ProcessMessages();  // the message to the freed edit is dropped
}

// Once the form is freed, neither handle maps to a control any more, and posting to the dead
// handle fails.
TEST_F(WeakLinkTest, ControlsOfAFreedFormLeaveNoHandles) {
    const HWND formHandle = form->Handle();
    const HWND editHandle = edit->Handle();
    EXPECT_NE(formHandle, editHandle);
    EXPECT_NE(editHandle, 0);
    EXPECT_EQ(FindControl(editHandle), edit);
    form.reset();
    EXPECT_EQ(FindControl(formHandle), nullptr);
    EXPECT_EQ(FindControl(editHandle), nullptr);
    EXPECT_FALSE(PostMessage(editHandle, WM_CLOSE));
}

// The form's font and the panel's ShowHint reach the edit through the panel. Changing any property
// of the edit's own font clears ParentFont, so later form changes reach only other.
// SetParentFont(true) takes the parent's font again, charset included.
TEST_F(WeakLinkTest, ParentFontShowHintAndColourFollowTheParent) {
    form->Font()->SetName("宋体");
    form->Font()->SetHeight(-13);
    panel->SetShowHint(true);
    EXPECT_EQ(edit->Font()->Name(), "宋体");
    EXPECT_TRUE(edit->ShowHint());
    edit->Font()->SetCharset(GB2312_CHARSET);
    EXPECT_FALSE(edit->ParentFont());
    form->Font()->SetName("Tahoma");
    EXPECT_EQ(edit->Font()->Name(), "宋体") << "an own font no longer follows";
    EXPECT_EQ(other->Font()->Name(), "Tahoma");
    edit->SetParentFont(true);
    EXPECT_EQ(edit->Font()->Charset(), DEFAULT_CHARSET);
    other->SetParentColor(true);
    panel->SetColor(clYellow);
    EXPECT_EQ(other->Color(), clYellow);
    // The edit never set ParentColor, so the panel's yellow does not reach it.
    EXPECT_EQ(edit->Color(), clWindow);
}

// ---- String lists ------------------------------------------------------------------------

// ---- Collections -----------------------------------------------------------------

class TEntry : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    // Defined once in a function-local static, with TCollectionItem as its parent class. The
    // caption field is published as "Caption", so SetPropText can reach it.
    static const TClassInfo& StaticClass() {
        static const TClassInfo info = TClassInfo::Define<TEntry>(
            "TEntry", &TCollectionItem::StaticClass(),
            [](TPropertyTable<TEntry>& p) { p.Property("Caption", &TEntry::caption); });
        return info;
    }
    // Returns TEntry's class info so that lookups of properties by name find Caption.
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Another TEntry gives its caption and announces the change. Any other source goes to
    // TCollectionItem::Assign.
    void Assign(const TPersistent* source) override {
        const auto* entry = dynamic_cast<const TEntry*>(source);
        if (!entry) {
            TCollectionItem::Assign(source);
            return;
        }
        caption = entry->caption;
        Changed(false);
    }

    std::string caption;
};

// Records every announcement, as a control repaints on them.
class TEntries : public TCollectionOf<TEntry> {
public:
    // The collection has no owner.
    TEntries() : TCollectionOf(nullptr) {}
    // One entry per Update call. An entry of null means the whole collection changed, as the
    // Assign check shows.
    std::vector<const TCollectionItem*> updates;

protected:
    // Records the call instead of passing it to the base class.
    void Update(TCollectionItem* item) override { updates.push_back(item); }
};

// IDs go 0, 1, 2 in the order items are added and stay with the items when they move. Moving c to
// index 0 gives [c,a,b], so FindItemID(2) is still c. Insert(1) gets the next ID, 3, and makes the
// count 4. Items(4) and Insert(6) lie past the end and throw. The five updates come from three
// adds, the move and the insert; the failed calls add none.
TEST(CollectionTest, ItemsKeepTheirIdWhenMovedAndChangesAreAnnounced) {
    TEntries entries;
    for (const char* caption : {"a", "b", "c"}) entries.Add()->caption = caption;
    TEntry* c = entries.Items(2);
    c->SetIndex(0);
    EXPECT_EQ(entries.Items(0), c);
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(entries.FindItemID(2), c);
    EXPECT_EQ(entries.Insert(1)->ID(), 3);
    EXPECT_THROW(entries.Items(4), EInvalidOperation);
    EXPECT_THROW(entries.Insert(6), EInvalidOperation);
    EXPECT_EQ(entries.updates.size(), 5u) << "three adds, a move, an insert";

    // Items(1) is the inserted item, reached through the published Caption property.
    SetPropText(*entries.Items(1), "Caption", "renamed");
    EXPECT_EQ(entries.Items(1)->caption, "renamed");

    // Assign drops copy's "gone" item and copies all four entries. TEntry::Assign calls Changed
    // for each item, yet the collection records only the single null entry.
    TEntries copy;
    copy.Add()->caption = "gone";
    copy.updates.clear();
    copy.Assign(&entries);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.Items(1)->caption, "renamed");
    EXPECT_THAT(copy.updates, ElementsAre(nullptr)) << "one announcement for the whole copy";
}

// Four lines, one without '='. Names match without regard to case, and the plain line has no
// value.
TEST(StringListTest, NameValuePairsAreFoundWithoutRegardToCase) {
    TStringList list;
    list.SetText("936=CHS\r\n950=CHT\r\nUser=Admin\r\nplain line\r\n");
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Values("950"), "CHT");
    EXPECT_EQ(list.Values("USER"), "Admin");
    EXPECT_EQ(list.Values("plain line"), "");
    EXPECT_EQ(list.Names(2), "User");
    EXPECT_EQ(list.ValueFromIndex(2), "Admin");
    EXPECT_EQ(list.IndexOfName("437"), -1);
    // The line is rewritten with the name as passed, in lower case, and a new name is appended at
    // index 4.
    list.SetValue("user", "Guest");
    EXPECT_EQ(list.Strings(2), "user=Guest");
    list.SetValue("437", "ENG");
    EXPECT_EQ(list.Strings(4), "437=ENG");
    // An empty value deletes the line. That leaves 950, user, plain line and 437, so the plain
    // line is at index 2.
    list.SetValue("936", "");
    EXPECT_EQ(list.IndexOfName("936"), -1);
    EXPECT_EQ(list.IndexOf("PLAIN LINE"), 2);
}

// An empty text gives no lines and a trailing break adds none. A lone \n or \r also splits, and
// "\r\n" on its own is one empty line.
TEST(StringListTest, TextSplitsAtEveryKindOfLineBreak) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        TStringList list;
        list.SetText(text);
        std::vector<std::string> got;
        for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
        EXPECT_EQ(got, lines);
    }
    TStringList list;
    list.Add("x");
    list.Add("");
    // Text ends every line with \r\n, the last one included, so an empty last line adds a bare
    // break.
    EXPECT_EQ(list.Text(), "x\r\n\r\n");
}

TEST(StringListTest, CommaTextQuotesWhatWouldOtherwiseSplit) {
    TStringList list;
    list.Add("plain");
    list.Add("with blank");
    list.Add("say \"hi\"");
    list.Add("");
    list.Add("a,b");
    // Items with blanks, quotes or commas, and empty items, are quoted, with inner quotes doubled.
    // Reading the text back gives an equal list.
    EXPECT_EQ(list.CommaText(), "plain,\"with blank\",\"say \"\"hi\"\"\",\"\",\"a,b\"");
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_TRUE(back.Equals(list));
    // Unquoted text splits at blanks as well as commas. A leading blank, and a blank before a
    // comma, add no empty item: x, y, z.
    back.SetCommaText(" x y ,z");
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(back[1], "y");
}

// By default a sorted list drops a duplicate, compared without regard to case, so "apple" is lost
// to "Apple".
TEST(StringListTest, SortedListsKeepOrderAndHandleDuplicates) {
    TStringList list;
    list.SetSorted(true);
    for (const char* line : {"pear", "Apple", "fig", "apple"}) list.Add(line);
    EXPECT_EQ(list.Count(), 3) << "duplicates are ignored without regard to case";
    EXPECT_EQ(list.Text(), "Apple\r\nfig\r\npear\r\n");
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 1);
    // A failed Find still sets index to the insertion point: "grape" falls between fig at 1 and
    // pear at 2.
    EXPECT_FALSE(list.Find("grape", index));
    EXPECT_EQ(index, 2);
    // A sorted list refuses inserts at a given position.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("PEAR"), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add("PEAR");
    EXPECT_EQ(list.Count(), 4);
    // With case now significant, IndexOf matches only the lower-case line, found at index 3.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("pear"), 3);
}

// Each object pointer moves with its line through Sort and Move, and Assign copies the pointers.
// The list does not own them, so stack objects are fine here.
TEST(StringListTest, ObjectsTravelWithTheirLines) {
    TComponent a(nullptr);
    TComponent b(nullptr);
    TStringList list;
    list.AddObject("b", &b);
    list.AddObject("a", &a);
    list.Sort();
    EXPECT_EQ(list.GetObject(0), &a);
    list.Move(0, 1);
    EXPECT_EQ(list.GetObject(1), &a);
    EXPECT_EQ(list.IndexOfObject(&b), 0);
    TStringList copy;
    copy.Assign(&list);
    EXPECT_EQ(copy.GetObject(1), &a);
    EXPECT_THROW(list.GetObject(2), EStringListError);
}

// With OwnsObjects, Delete frees the line's object, and destroying the list frees the rest.
TEST(StringListTest, OwnedObjectsAreFreedWithTheirLines) {
    std::vector<std::string> log;
    {
        TStringList list;
        list.SetOwnsObjects(true);
        list.AddObject("one", new TLoggedComponent(nullptr, "One", log));
        list.AddObject("two", new TLoggedComponent(nullptr, "Two", log));
        list.Delete(0);
        EXPECT_THAT(log, ElementsAre("One"));
    }
    EXPECT_THAT(log, ElementsAre("One", "Two"));
}

// Each change outside an update raises OnChange once. Between BeginUpdate and EndUpdate the
// changes are held back and announced once at EndUpdate, and SetText counts as one change.
TEST(StringListTest, ChangesAreAnnouncedOncePerUpdate) {
    TStringList list;
    int changes = 0;
    list.OnChange = TNotifyEvent(&list, "count", [&](TObject*) { ++changes; });
    list.Add("a");
    EXPECT_EQ(changes, 1);
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.Delete(0);
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    list.SetText("x\r\ny");
    EXPECT_EQ(changes, 3);
}

// With one line, index 1 is already out of range for Get and Exchange. A list cannot take its
// contents from a TFont.
TEST(StringListTest, IndexesOutOfRangeAreErrors) {
    TStringList list;
    list.Add("a");
    EXPECT_THROW(list.Get(1), EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);
    EXPECT_THROW(list.Insert(3, "x"), EStringListError);
    EXPECT_THROW(list.Exchange(0, 1), EStringListError);
    TFont font;
    EXPECT_THROW(list.Assign(&font), rtl::EConvertError);
}

}  // namespace
