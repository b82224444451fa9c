/*
 * Checks menu items and popup menus. It covers radio groups and auto-check, the item tree and who
 * frees what, shortcut values and their text, and how a menu forgets a linked component that is
 * freed. The fixture keeps one owner component for the popup menu and every item. AddItem creates
 * an item owned by it and appends the item under the given parent, so freeing the owner at the end
 * of a test frees everything the test made.
 */
#include "platform/vcl/Menus.h"

#include "VclTestSupport.h"

using namespace vcl;

namespace {

class MenusTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        owner = std::make_unique<TComponent>(nullptr);
        menu = new TPopupMenu(owner.get());
        menu->SetName("pmOKExit");
    }
    TMenuItem* AddItem(TMenuItem* parent, const std::string& name, const std::string& caption) {
        auto* item = new TMenuItem(owner.get());
        item->SetName(name);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }
    std::unique_ptr<TComponent> owner;
    TPopupMenu* menu = nullptr;
};

TEST_F(MenusTest, RadioItemsOfAGroupExcludeEachOtherAndAutoCheckToggles) {
    TMenuItem* large = AddItem(menu->Items(), "N7", "大型图标(&G)");
    TMenuItem* small = AddItem(menu->Items(), "N8", "小型图标(&M)");
    TMenuItem* other = AddItem(menu->Items(), "N9", "清单(&L)");
    // The first two items form radio group 1 and check themselves when clicked. The third item
    // keeps its own group.
    for (TMenuItem* item : {large, small}) {
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetAutoCheck(true);
    }
    other->SetRadioItem(true);
    large->Click();
    // Clicking small after large unchecks large, because only one item of a group can be checked.
    // Item other, in another group, is not touched.
    small->Click();
    other->SetChecked(true);
    EXPECT_FALSE(large->Checked());
    EXPECT_TRUE(small->Checked());
    EXPECT_TRUE(other->Checked()) << "another group";
    small->Click();
    EXPECT_TRUE(small->Checked()) << "a checked radio item stays checked";
    std::vector<std::string> clicked;
    other->OnClick = TNotifyEvent(other, "log", [&clicked](TObject* sender) {
        clicked.push_back(static_cast<TMenuItem*>(sender)->Name());
    });
    // A click on a disabled item runs no OnClick, so only the second click is logged, with the
    // item itself as the sender.
    other->SetEnabled(false);
    other->Click();
    other->SetEnabled(true);
    other->Click();
    EXPECT_EQ(clicked, (std::vector<std::string>{"N9"}));
}

TEST_F(MenusTest, ItemsFormATreeThatFreesItsBranches) {
    TMenuItem* file = AddItem(menu->Items(), "miFile", "&File");
    TMenuItem* open = AddItem(file, "miOpen", "&Open");
    AddItem(file, "miDelete", "&Delete");
    // Find matches the caption without its & and without regard to case, so "file" finds "&File".
    EXPECT_EQ(menu->Items()->Find("file"), file);
    EXPECT_EQ(file->Find("DELETE")->Name(), "miDelete");
    EXPECT_EQ(open->Parent(), file);
    EXPECT_EQ(open->Menu(), menu);
    // Moving open to index 1 puts miDelete first.
    open->SetMenuIndex(1);
    EXPECT_EQ(file->Items(0)->Name(), "miDelete");
    // An item cannot take one of its own ancestors as a sub-item.
    EXPECT_THROW(open->Add(file), EInvalidOperation);
    // Freeing an item also removes it from its parent.
    owner->FindComponent("miDelete")->Free();
    EXPECT_EQ(file->Count(), 1);
    file->Free();
    EXPECT_EQ(owner->FindComponent("miOpen"), nullptr) << "an item frees its sub-items";
    EXPECT_EQ(menu->Items()->Count(), 0);
}

TEST_F(MenusTest, ShortCutsRoundTripThroughTextAndClickTheirItem) {
    struct Case {
        WORD key;
        TShiftState shift;
        const char* text;
    };
    // Ctrl comes before Alt in the text even though the set names Alt first.
    for (const Case& c : {Case{'S', {ssCtrl}, "Ctrl+S"}, Case{VK_F2, {ssShift}, "Shift+F2"}, Case{VK_DELETE, {}, "Del"},
                          Case{'1', {ssAlt, ssCtrl}, "Ctrl+Alt+1"}}) {
        const TShortCut shortCut = ShortCut(c.key, c.shift);
        EXPECT_EQ(ShortCutToText(shortCut), c.text);
        EXPECT_EQ(TextToShortCut(c.text), shortCut);
        WORD key = 0;
        TShiftState shift;
        ShortCutToKey(shortCut, key, shift);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(shift, c.shift);
    }
    // An unknown modifier name gives 0, meaning no shortcut.
    EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);

    TMenuItem* save = AddItem(menu->Items(), "miSave", "&Save");
    save->SetShortCut(ShortCut('S', {ssCtrl}));
    int saved = 0;
    save->OnClick = TNotifyEvent(save, "count", [&saved](TObject*) { ++saved; });
    // IsShortCut both reports a match and clicks the item. Once the item is disabled it no longer
    // matches, so saved counts only the first call.
    EXPECT_TRUE(menu->IsShortCut('S', {ssCtrl}));
    EXPECT_FALSE(menu->IsShortCut('S', {}));
    save->SetEnabled(false);
    EXPECT_FALSE(menu->IsShortCut('S', {ssCtrl}));
    EXPECT_EQ(saved, 1);
    // ShortCut is published as a number, here the value for plain F5.
    SetPropText(*save, "ShortCut", std::to_string(ShortCut(VK_F5, {})));
    EXPECT_EQ(ShortCutToText(save->ShortCut()), "F5");
}

TEST_F(MenusTest, PopupRaisesOnPopupAtThePointAndForgetsAFreedComponent) {
    TPoint seen;
    // The handler reads PopupPoint, which shows that the point is set before OnPopup runs.
    menu->OnPopup = TNotifyEvent(menu, "popup", [this, &seen](TObject*) { seen = menu->PopupPoint(); });
    auto* target = new TComponent(owner.get());
    menu->SetPopupComponent(target);
    menu->Popup(120, 80);
    EXPECT_EQ(seen, (TPoint{120, 80}));
    // Freeing the popup component, or later the image list, clears the menu's reference to it.
    target->Free();
    EXPECT_EQ(menu->PopupComponent(), nullptr);
    auto* images = new TImageList(owner.get());
    menu->SetImages(images);
    EXPECT_EQ(GetObjectProp(*menu, "Images"), images);
    images->Free();
    EXPECT_EQ(menu->Images(), nullptr);
}

}  // namespace
