/*
 * Encodes short cuts and converts them to and from text, and builds the menu item tree and the
 * menus that sit on it. A TShortCut packs a virtual key into its low byte and modifier bits above
 * it; the text functions share one key-name table. TMenuItem keeps a parent link and a vector of
 * child pointers, and Insert and Remove keep the two in step. TMenu creates a root item that
 * points back to it, so Menu() walks up to the root, and IsShortCut searches the tree and clicks
 * the match. TPopupMenu adds a popup point and a weak component link that Notification clears.
 */
#include "platform/vcl/Menus.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace vcl {

namespace {

struct KeyName {
    WORD key;
    const char* name;
};

// Names for keys whose codes KeyToText cannot turn into text directly; letters, digits and F1 to
// F12 are computed instead.
constexpr KeyName KeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},  {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},   {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};

std::string KeyToText(WORD key) {
    // Letter and digit virtual keys equal their upper-case ASCII codes, so the code itself is the
    // name.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    // E.g. VK_F1 + 4 gives "F5".
    if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
    for (const KeyName& entry : KeyNames) {
        if (entry.key == key) return entry.name;
    }
    // An unnamed key gives the empty text, which ShortCutToText turns into no short cut.
    return {};
}

WORD TextToKey(std::string_view text) {
    // Inverts KeyToText by trying every key below 0x100 and comparing names without regard to
    // case; the first match wins, and 0 means no key has that name.
    for (WORD key = 1; key < 0x100; ++key) {
        const std::string name = KeyToText(key);
        if (!name.empty() && rtl::SameText(name, text)) return key;
    }
    return 0;
}

}  // namespace

// ---- Short cuts -------------------------------------------------------------------------------------

TShortCut ShortCut(WORD key, TShiftState shift) {
    // Keys above 0xFF do not fit the low byte and give 0, which means no short cut.
    if (key > 0xFF) return 0;
    TShortCut result = key;
    if (shift.Contains(ssShift)) result |= scShift;
    if (shift.Contains(ssCtrl)) result |= scCtrl;
    if (shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = {};
    if (shortCut & scShift) shift.Include(ssShift);
    if (shortCut & scCtrl) shift.Include(ssCtrl);
    if (shortCut & scAlt) shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut shortCut) {
    const std::string key = KeyToText(shortCut & 0xFF);
    // A key without a name gives no text at all, even when modifiers are set.
    if (key.empty()) return {};
    std::string text;
    // Modifiers are always written in the order Shift, Ctrl, Alt, e.g. scCtrl|scShift|'S' gives
    // "Shift+Ctrl+S".
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + key;
}

TShortCut TextToShortCut(std::string_view text) {
    TShortCut modifiers = 0;
    while (true) {
        // The search starts at index 1, so a leading '+' is never taken as a separator.
        const std::size_t plus = text.find('+', 1);
        if (plus == std::string_view::npos) break;
        const std::string_view part = text.substr(0, plus);
        if (rtl::SameText(part, "Shift")) modifiers |= scShift;
        else if (rtl::SameText(part, "Ctrl")) modifiers |= scCtrl;
        else if (rtl::SameText(part, "Alt")) modifiers |= scAlt;
        else return 0;
        text.remove_prefix(plus + 1);
    }
    // The rest after the last modifier is the key name, e.g. "ctrl+s" gives 'S'|scCtrl.
    const WORD key = TextToKey(text);
    return key == 0 ? 0 : static_cast<TShortCut>(key | modifiers);
}

template <>
const TTypeInfo& TTypeInfoOf<TPopupAlignment>::Get() {
    // The names are listed in the same order as the TPopupAlignment enumerators.
    static const TTypeInfo info = TTypeInfo::Enumeration("TPopupAlignment", {"paLeft", "paRight", "paCenter"});
    return info;
}

// ---- TMenuItem ----------------------------------------------------------------------------------------

const TClassInfo& TMenuItem::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TMenuItem>(
        "TMenuItem", &TComponent::StaticClass(), [](TPropertyTable<TMenuItem>& p) {
            p.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck);
            p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
            p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
            p.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault);
            p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled);
            p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex);
            p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
            p.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
            p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem);
            // ShortCut goes through lambdas that convert TShortCut to and from int, instead of
            // member pointers.
            p.Property(
                "ShortCut", [](const TMenuItem& item) { return static_cast<int>(item.ShortCut()); },
                [](TMenuItem& item, int value) { item.SetShortCut(static_cast<TShortCut>(value)); });
            p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible);
            p.Property("OnClick", &TMenuItem::OnClick);
        });
    return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Children are freed from the back, and the loop ends because each child's BeforeDestruction calls
// parent_->Remove(this), which takes it out of items_.
void TMenuItem::BeforeDestruction() {
    while (!items_.empty()) items_.back()->Free();
    // Detaching keeps the parent's items_ free of a pointer to this item.
    if (parent_) parent_->Remove(this);
    TComponent::BeforeDestruction();
}

void TMenuItem::SetChecked(bool checked) {
    // An unchanged value returns early, so radio siblings are touched only on a real change.
    if (checked == checked_) return;
    checked_ = checked;
    // Unchecking never affects siblings, and a radio item without a parent has no group.
    if (!checked_ || !radioItem_ || !parent_) return;
    for (TMenuItem* sibling : parent_->items_) {
        // Writes the siblings' checked_ directly instead of calling SetChecked, so nothing
        // recurses; only radio items under the same parent with the same GroupIndex are cleared.
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
    }
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation("Menu index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

int TMenuItem::MenuIndex() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int index) {
    if (!parent_) return;
    // parent_ is saved because Remove clears it.
    TMenuItem* parent = parent_;
    parent->Remove(this);
    // The index is clamped against the count after removal, so an out-of-range value moves the
    // item to either end.
    parent->Insert(std::clamp(index, 0, parent->Count()), this);
}

TMenu* TMenuItem::Menu() const {
    // Only the root item has menu_ set, by TMenu's constructor, so the walk climbs to the root; an
    // item in a detached tree gives nullptr.
    const TMenuItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->menu_;
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    // An item has at most one parent; Remove it before inserting it elsewhere.
    if (item->parent_) throw EInvalidOperation("Menu item '" + item->Name() + "' is already in a menu");
    if (index < 0 || index > Count())
        throw EInvalidOperation("Menu index out of bounds (" + std::to_string(index) + ")");
    // Walking up from this item refuses to insert an ancestor, or the item itself, as a child,
    // since either would form a cycle.
    for (const TMenuItem* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == item) throw EInvalidOperation("Menu item '" + item->Name() + "' cannot hold itself");
    }
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    // Removing an item that is not a child does nothing.
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) {
    // Items throws for a bad index before anything is freed; the freed child leaves items_ through
    // its own BeforeDestruction.
    Items(index)->Free();
}

// Uses the same back-to-front freeing as BeforeDestruction and relies on each freed child removing
// itself.
void TMenuItem::Clear() {
    while (!items_.empty()) items_.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(std::string_view caption) const {
    // Accelerators are stripped from both the wanted caption and each item's caption before a
    // comparison that ignores case; only direct sub-items are searched, and the first match wins.
    const std::string wanted = StripHotkey(caption);
    for (TMenuItem* item : items_) {
        if (rtl::AnsiSameText(StripHotkey(item->caption_), wanted)) return item;
    }
    return nullptr;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    // Clicking a checked radio item leaves it checked; other auto-check items toggle.
    if (autoCheck_ && !(radioItem_ && checked_)) SetChecked(!checked_);
    // OnClick is raised even without AutoCheck, after any change to the check state.
    OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
    for (TMenuItem* item : items_) {
        // A hidden or disabled item is skipped together with its whole subtree.
        if (!item->visible_ || !item->enabled_) continue;
        // Depth-first: an item's own short cut is checked before its sub-items, and earlier
        // siblings win.
        if (item->shortCut_ == shortCut) return item;
        if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
    }
    return nullptr;
}

// ---- TMenu ------------------------------------------------------------------------------------------

const TClassInfo& TMenu::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TMenu>(
        "TMenu", &TComponent::StaticClass(), [](TPropertyTable<TMenu>& p) {
            p.Property("Images", &TMenu::Images, &TMenu::SetImages);
            p.Property("Items", &TMenu::Items, nullptr);
            p.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw);
        });
    return info;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)), images_(*this) {
    // Only the root item gets menu_, which is how TMenuItem::Menu finds the menu.
    items_->menu_ = this;
}

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
    const TShortCut wanted = ShortCut(key, shift);
    // A key above 0xFF gives 0 and never matches.
    if (wanted == 0) return false;
    TMenuItem* item = items_->FindShortCut(wanted);
    if (!item) return false;
    item->Click();
    return true;
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    // Every removal is passed to the image link, whatever the component is.
    if (operation == opRemove) images_.Forget(component);
    TComponent::Notification(component, operation);
}

const TClassInfo& TMainMenu::StaticClass() {
    static const TClassInfo info("TMainMenu", &TMenu::StaticClass());
    return info;
}

// ---- TPopupMenu ---------------------------------------------------------------------------------------

const TClassInfo& TPopupMenu::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TPopupMenu>(
        "TPopupMenu", &TMenu::StaticClass(), [](TPropertyTable<TPopupMenu>& p) {
            p.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment);
            p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup);
            p.Property("OnPopup", &TPopupMenu::OnPopup);
        });
    return info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::Popup(int x, int y) {
    // Stores the point before raising OnPopup; PopupPoint keeps it until the next Popup.
    popupPoint_ = {x, y};
    OnPopup(this);
}

void TPopupMenu::SetPopupComponent(TComponent* component) {
    if (component == popupComponent_) return;
    // The free notification moves from the old component to the new one, so only the current
    // component reports its removal to this menu.
    if (popupComponent_) RemoveFreeNotification(popupComponent_);
    popupComponent_ = component;
    if (popupComponent_) FreeNotification(popupComponent_);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    // Clears the weak link when its component is removed, then lets TMenu handle the image link.
    if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
    TMenu::Notification(component, operation);
}

}  // namespace vcl
