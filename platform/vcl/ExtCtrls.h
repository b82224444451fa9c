#pragma once
// More containers and helpers: the panel with bevels, the splitter that
// resizes its neighbour, and the radio group.

#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
template <> const TTypeInfo& TTypeInfoOf<TBevelCut>::Get();
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
template <> const TTypeInfo& TTypeInfoOf<TResizeStyle>::Get();

// A container with an outer and an inner bevel, a border and a caption.
// Aligned children stay inside the border and the bevels.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);

protected:
    void AdjustClientRect(TRect& rect) const override;
    void Paint(TCanvas& canvas) override;
    void TextChanged() override { Invalidate(); }

private:
    void FrameChanged();

    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

using TCanResizeEvent = TEvent<TObject*, int&, bool&>;

// A bar between an aligned control and the rest of its parent. Dragging it
// (a left button pressed on it and released elsewhere) resizes the control
// it is aligned against, never below MinSize; OnCanResize may change the new
// size or refuse it; OnMoved follows every resize.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int MinSize() const { return minSize_; }
    void SetMinSize(int size) { minSize_ = std::max(1, size); }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool beveled) { beveled_ = beveled; Invalidate(); }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle style) { resizeStyle_ = style; }

    // The control the splitter resizes: the visible sibling aligned to the
    // same side that touches it; nullptr when there is none.
    TControl* ResizedControl() const;
    // Moves the splitter by the distance (towards the right or the bottom when positive).
    void MoveBy(int delta);

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;

private:
    int minSize_ = 30;
    bool beveled_ = false;
    TResizeStyle resizeStyle_ = rsPattern;
    TPoint dragStart_;
    bool dragging_ = false;
};

// A group box of radio buttons, one per item, in Columns columns. A user's
// click on a button sets ItemIndex and raises OnClick; ItemIndex set by code
// checks its button without OnClick.
class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    // Clamped to -1 .. item count - 1.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // Clamped to 1 .. 16.
    int Columns() const { return columns_; }
    void SetColumns(int columns);

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TRadioButton* Buttons(int index) const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Resize() override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    void ItemsChanged();
    void ArrangeButtons();
    void ButtonClick(TObject* sender);

    std::unique_ptr<TListControlItems> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    using TCustomRadioGroup::TCustomRadioGroup;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

}  // namespace vcl
