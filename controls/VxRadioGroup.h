#pragma once
// TVxRadioGroup: a group box with one TVxGroupButton per item, arranged in
// Columns columns. A click on a button makes it ItemIndex and raises OnClick.

#include "controls/VxRadioButton.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <vector>

class TVxRadioGroup;

// A button a TVxRadioGroup makes for one of its items: its click and keys go
// to the group.
class TVxGroupButton : public TVxRadioButton {
public:
    explicit TVxGroupButton(TVxRadioGroup& group);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
    void KeyPress(char32_t& key) override;

private:
    friend class TVxRadioGroup;
    // The group handles a click once at a time; an error goes to the application.
    void ButtonClicked(vcl::TObject* sender);
    void CheckSilently(bool checked);

    TVxRadioGroup& group_;
    bool inClick_ = false;
};

class TVxRadioGroup : public vcl::TCustomGroupBox {
public:
    explicit TVxRadioGroup(vcl::TComponent* owner);
    ~TVxRadioGroup() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // Writing copies the lines and rebuilds the buttons.
    vcl::TStrings* Items() const { return items_.get(); }
    void SetItems(vcl::TStrings* items) { items_->Assign(items); }
    // Clamped to -1 .. item count - 1.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // Clamped to 1 .. 16.
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // The user changed the choice since this was last cleared.
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TVxGroupButton* Buttons(int index) const;

    // Reading from a stored form: the buttons are built once at the end.
    void BeginLoading() { loading_ = true; }
    void EndLoading();

protected:
    void Resize() override;
    void FontChanged() override;
    void EnabledChanged() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    friend class TVxGroupButton;
    void ItemsChanged();
    void RebuildButtons();
    void ArrangeButtons();
    void ButtonClick(TVxGroupButton* button);
    void ButtonKeyDown(vcl::WORD& key, vcl::TShiftState shift) { KeyDown(key, shift); }
    void ButtonKeyPress(char32_t& key) { KeyPress(key); }
    // The user may change the choice (always, for this group).
    bool CanModify() const { return true; }

    std::unique_ptr<vcl::TListControlItems> items_;
    std::vector<TVxGroupButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool settingButtons_ = false;
    bool loading_ = false;
    bool modified_ = false;
};
