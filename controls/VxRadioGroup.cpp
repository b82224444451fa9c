/*
 * Implements a group box that keeps one TVxGroupButton per item text. Each change to the items
 * calls ItemsChanged, which clamps ItemIndex, rebuilds the buttons and lays them out in columns;
 * while loading_ is set, that work waits for EndLoading. A user click goes from the button's
 * OnClick through ButtonClicked to ButtonClick, which records ItemIndex, sets modified_ and raises
 * the group's click. Changes made by code check buttons through CheckSilently under
 * settingButtons_, so they raise neither button clicks nor the group's click.
 */
#include "controls/VxRadioGroup.h"

#include "platform/vcl/Forms.h"

#include <algorithm>
#include <string>

// ---- TVxGroupButton ------------------------------------------------------------------------------

const vcl::TClassInfo& TVxGroupButton::StaticClass() {
    static const vcl::TClassInfo info("TVxGroupButton", &TVxRadioButton::StaticClass());
    return info;
}

TVxGroupButton::TVxGroupButton(TVxRadioGroup& group) : TVxRadioButton(&group), group_(group) {
    // Stays hidden until ArrangeButtons gives it bounds; EnabledChanged keeps it in step with the
    // group afterwards.
    SetVisible(false);
    SetEnabled(group.Enabled());
    SetParentShowHint(false);
    // Takes over the button's OnClick so that each click reaches the group.
    OnClick = vcl::TNotifyEvent(this, &TVxGroupButton::ButtonClicked);
    // Parenting to the group makes the buttons siblings, so checking one unchecks the others
    // through SetChecked.
    SetParent(&group);
}

void TVxGroupButton::ButtonClicked(vcl::TObject*) {
    // inClick_ blocks a nested click on this button while the group is still handling one.
    if (inClick_) return;
    const vcl::TScopedValue clicking(inClick_, true);
    try {
        group_.ButtonClick(this);
    } catch (const std::exception&) {
        // Only a std::exception is caught and passed to the application's handler instead of
        // leaving the click event.
        vcl::Application->HandleException(this);
    }
}

void TVxGroupButton::CheckSilently(bool checked) {
    // Restores the earlier ClicksDisabled value instead of clearing it, so a button that was
    // already blocked stays blocked.
    const bool wasDisabled = ClicksDisabled();
    SetClicksDisabled(true);
    SetChecked(checked);
    SetClicksDisabled(wasDisabled);
}

void TVxGroupButton::KeyDown(vcl::WORD& key, vcl::TShiftState shift) {
    TVxRadioButton::KeyDown(key, shift);
    // The group sees only keys that the button's own handling left non-zero.
    if (key != 0) group_.ButtonKeyDown(key, shift);
}

void TVxGroupButton::KeyPress(char32_t& key) {
    group_.ButtonKeyPress(key);
    // The group sees the key first; space and backspace are dropped when the group refuses
    // changes, so the base handler cannot check the button.
    if ((key == U' ' || key == vcl::VK_BACK) && !group_.CanModify()) key = 0;
    TVxRadioButton::KeyPress(key);
}

// ---- TVxRadioGroup ---------------------------------------------------------------------------------

const vcl::TClassInfo& TVxRadioGroup::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TVxRadioGroup>(
        "TVxRadioGroup", &vcl::TCustomGroupBox::StaticClass(), [](vcl::TPropertyTable<TVxRadioGroup>& p) {
            p.Property("Caption", &TVxRadioGroup::Caption, &TVxRadioGroup::SetCaption);
            p.Property("Columns", &TVxRadioGroup::Columns, &TVxRadioGroup::SetColumns);
            p.Property("ItemIndex", &TVxRadioGroup::ItemIndex, &TVxRadioGroup::SetItemIndex);
            p.Property("Items", &TVxRadioGroup::Items, &TVxRadioGroup::SetItems);
        });
    return info;
}

TVxRadioGroup::TVxRadioGroup(vcl::TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<vcl::TListControlItems>()) {
    // Each change to the texts, including Assign from SetItems, reaches ItemsChanged through this.
    items_->SetControlNotify([this] { ItemsChanged(); });
}

TVxRadioGroup::~TVxRadioGroup() = default;

TVxGroupButton* TVxRadioGroup::Buttons(int index) const {
    if (index < 0 || index >= ButtonCount())
        throw vcl::EInvalidOperation("Button index out of bounds (" + std::to_string(index) + ")");
    return buttons_[index];
}

void TVxRadioGroup::SetItemIndex(int index) {
    // With 3 items, 7 becomes 2 and -5 becomes -1; with no items, any index becomes -1.
    index = std::clamp(index, -1, items_->Count() - 1);
    if (index == itemIndex_) return;
    // Keeps ButtonClick out while buttons switch; the bounds checks cover buttons not yet built
    // during loading.
    const vcl::TScopedValue setting(settingButtons_, true);
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[itemIndex_]->CheckSilently(false);
    itemIndex_ = index;
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[itemIndex_]->CheckSilently(true);
}

void TVxRadioGroup::SetColumns(int columns) {
    // Keeping columns at 1 or more means ArrangeButtons never divides by zero.
    columns = std::clamp(columns, 1, 16);
    if (columns == columns_) return;
    columns_ = columns;
    ArrangeButtons();
    Invalidate();
}

void TVxRadioGroup::EndLoading() {
    loading_ = false;
    // Builds the buttons once, after all the items read during loading are in place.
    ItemsChanged();
}

void TVxRadioGroup::ItemsChanged() {
    if (loading_) return;
    // An index past a shrunk list moves to the last item, or to -1 when the list is empty.
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    RebuildButtons();
    ArrangeButtons();
    Invalidate();
}

// One button per item, captioned with it; the one at ItemIndex checked.
void TVxRadioGroup::RebuildButtons() {
    // Surplus buttons are freed from the back; the loop ends only because Notification erases each
    // freed button from buttons_.
    const vcl::TScopedValue setting(settingButtons_, true);
    while (ButtonCount() > items_->Count()) buttons_.back()->Free();
    while (ButtonCount() < items_->Count()) buttons_.push_back(new TVxGroupButton(*this));
    // Every button is recaptioned, not just new ones, because any item may have changed.
    for (int i = 0; i < ButtonCount(); ++i) {
        buttons_[i]->SetCaption(items_->Get(i));
        buttons_[i]->CheckSilently(i == itemIndex_);
    }
}

// Buttons fill the columns top to bottom, each column holding
// ceil(n / columns) of them, spread over the height below the caption.
void TVxRadioGroup::ArrangeButtons() {
    const int count = ButtonCount();
    // Also keeps perColumn from being 0.
    if (count == 0 || loading_) return;
    const int fontHeight = vcl::LineHeight(*Font());
    // Example: 5 buttons, 2 columns, a 210 by 100 group, line height 13: perColumn 3, buttonWidth
    // 100, usable 82, buttonHeight 27, topMargin (82 % 3) / 2 + 14 = 14; button 3 lands at x 108,
    // y 14.
    const int perColumn = (count + columns_ - 1) / columns_;
    const int buttonWidth = (Width() - 10) / columns_;
    const int usable = Height() - fontHeight - 5;
    const int buttonHeight = usable / perColumn;
    // Half the height left over from the integer division goes above the first row.
    const int topMargin = (usable % perColumn) / 2 + fontHeight + 1;
    for (int i = 0; i < count; ++i) {
        buttons_[i]->SetBounds((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
                               buttonWidth, buttonHeight);
        buttons_[i]->SetVisible(true);
    }
}

void TVxRadioGroup::ButtonClick(TVxGroupButton* button) {
    // Ignores clicks raised while the group is setting buttons itself.
    if (settingButtons_) return;
    const auto found = std::find(buttons_.begin(), buttons_.end(), button);
    if (found == buttons_.end()) return;
    itemIndex_ = static_cast<int>(found - buttons_.begin());
    // Only a user click sets modified_; SetItemIndex does not.
    modified_ = true;
    Click();
}

void TVxRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

void TVxRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

void TVxRadioGroup::EnabledChanged() {
    TCustomGroupBox::EnabledChanged();
    for (TVxGroupButton* button : buttons_) button->SetEnabled(Enabled());
}

void TVxRadioGroup::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    // Drops a button that is being destroyed from buttons_ so that no freed pointer stays in the
    // list.
    if (operation == vcl::opRemove) buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), component), buttons_.end());
    TCustomGroupBox::Notification(component, operation);
}
