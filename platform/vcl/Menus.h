#pragma once
// Menus: the main menu of a form, pop-up menus, and their items.

#include "platform/vcl/ImgList.h"

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A key with its shift state: the virtual key in the low byte, scShift,
// scCtrl and scAlt above it; 0 is none.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "Ctrl+S", "Shift+F2", "Del"; the empty text for none.
std::string ShortCutToText(TShortCut shortCut);
// The reverse of ShortCutToText (without regard to case); 0 for a text that is no short cut.
TShortCut TextToShortCut(std::string_view text);

class TMenu;

// An item of a menu, holding its sub-items. A caption "-" makes a
// separator. Clicking an enabled item checks or unchecks it (AutoCheck) and
// raises OnClick. Checking a RadioItem unchecks the radio items with its
// GroupIndex among its siblings. An item frees its sub-items; an item freed
// by its owner leaves its parent.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool radio) { radioItem_ = radio; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool autoCheck) { autoCheck_ = autoCheck; }
    bool Default() const { return default_; }
    void SetDefault(bool isDefault) { default_ = isDefault; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    bool IsLine() const { return caption_ == "-"; }

    // Sub-items.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    // The position among the parent's items (-1 without parent); setting moves the item.
    int MenuIndex() const;
    void SetMenuIndex(int index);
    // The menu the item belongs to, or nullptr.
    TMenu* Menu() const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* item);
    // Frees the sub-item (or every one).
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The sub-item with that caption, compared without accelerators and case.
    TMenuItem* Find(std::string_view caption) const;

    // The user's choice of the item.
    virtual void Click();

    TNotifyEvent OnClick;

protected:
    void BeforeDestruction() override;

private:
    friend class TMenu;
    TMenuItem* FindShortCut(TShortCut shortCut);

    std::string caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    bool autoCheck_ = false;
    bool default_ = false;
    std::string hint_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// A menu: a root item whose sub-items are the menu's items, and the image
// list their ImageIndex refers to.
class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_.Get(); }
    void SetImages(TCustomImageList* images) { images_.Set(images); }
    // The items are drawn by the program (with the screen's menu font).
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool ownerDraw) { ownerDraw_ = ownerDraw; }

    // Clicks the enabled, visible item with the short cut; true when there is one.
    bool IsShortCut(WORD key, TShiftState shift);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* items_;
    TImageListLink images_;
    bool ownerDraw_ = false;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

enum TPopupAlignment { paLeft, paRight, paCenter };
template <> const TTypeInfo& TTypeInfoOf<TPopupAlignment>::Get();

// A menu that pops up at a point. Popup raises OnPopup and opens the menu
// there; the user then chooses an item (its Click) or none.
class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    void Popup(int x, int y);
    // Where the menu last popped up.
    TPoint PopupPoint() const { return popupPoint_; }
    // The component the menu popped up for (a weak link).
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* component);
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment alignment) { alignment_ = alignment; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TPoint popupPoint_;
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
};

}  // namespace vcl
