/*
 * Gives the panel, the splitter and the radio group their behaviour and registers their published
 * properties. Every panel frame setter ends in FrameChanged, and the frame that AdjustClientRect
 * takes from the client area is the same border, bevels and gap that Paint draws. The splitter
 * looks up its neighbour on each move and resizes only that control. The radio group keeps one
 * TRadioButton per string in items_, rebuilds them in ItemsChanged whenever the list notifies, and
 * lays them out column by column; updating_ keeps checks made by code from being reported as
 * clicks.
 */
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

namespace vcl {

template <>
const TTypeInfo& TTypeInfoOf<TBevelCut>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TResizeStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TResizeStyle", {"rsNone", "rsLine", "rsUpdate", "rsPattern"});
    return info;
}

// ---- TCustomPanel ---------------------------------------------------------------------------------

const TClassInfo& TCustomPanel::StaticClass() {
    static const TClassInfo info("TCustomPanel", &TCustomControl::StaticClass());
    return info;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

// Each frame setter ends here. The client area AdjustClientRect gives depends on every frame
// field, so aligned children are laid out again before the repaint.
void TCustomPanel::FrameChanged() {
    AlignControls();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut bevel) {
    bevelInner_ = bevel;
    FrameChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut bevel) {
    bevelOuter_ = bevel;
    FrameChanged();
}

void TCustomPanel::SetBevelWidth(int width) {
    // At least 1, so SetBevelWidth(0) stores 1.
    bevelWidth_ = std::max(1, width);
    FrameChanged();
}

void TCustomPanel::SetBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    FrameChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    FrameChanged();
}

// Example: a bsSingle border, both bevels set, bevelWidth_ 2 and borderWidth_ 3 give frame 3 + 1 +
// 2 + 2 = 8, so a 185 by 41 rect loses 8 on each side and leaves 169 by 25. A bvSpace bevel counts
// like a drawn one.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
    int frame = borderWidth_;
    if (borderStyle_ != bsNone) frame += 1;
    if (bevelOuter_ != bvNone) frame += bevelWidth_;
    if (bevelInner_ != bvNone) frame += bevelWidth_;
    rect = rect.Inflate(-frame, -frame);
}

void TCustomPanel::Paint(TCanvas& canvas) {
    TRect rect = ClientRect();
    canvas.FillRect(rect);
    // Draws one bevel as single-pixel lines, with the top and left edges in one colour and the
    // bottom and right in the other (highlight above for raised, shadow above for lowered). It
    // then steps rect in by bevelWidth_ so the next layer lies inside. bvSpace draws nothing but
    // still takes its width.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        if (cut != bvSpace) {
            canvas.Pen().SetColor(cut == bvRaised ? clBtnHighlight : clBtnShadow);
            canvas.MoveTo(rect.Left, rect.Bottom - 1);
            canvas.LineTo(rect.Left, rect.Top);
            canvas.LineTo(rect.Right, rect.Top);
            canvas.Pen().SetColor(cut == bvRaised ? clBtnShadow : clBtnHighlight);
            canvas.MoveTo(rect.Right - 1, rect.Top);
            canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
            canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
        }
        rect = rect.Inflate(-bevelWidth_, -bevelWidth_);
    };
    // Drawn from the outside in, matching AdjustClientRect: window frame, outer bevel, BorderWidth
    // gap, then inner bevel; the caption gets what remains.
    if (borderStyle_ != bsNone) {
        canvas.Brush().SetColor(clWindowFrame);
        canvas.FrameRect(rect);
        rect = rect.Inflate(-1, -1);
    }
    bevel(bevelOuter_);
    rect = rect.Inflate(-borderWidth_, -borderWidth_);
    bevel(bevelInner_);
    const std::string caption = StripHotkey(Caption());
    if (caption.empty()) return;
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    // Single line, centred vertically, and left-justified unless Alignment is centre or right.
    TTextFormat format{tfVerticalCenter, tfSingleLine};
    if (alignment_ == taCenter) format.Include(tfCenter);
    if (alignment_ == taRightJustify) format.Include(tfRight);
    canvas.DrawText(rect, caption, format);
}

const TClassInfo& TPanel::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TPanel>(
        "TPanel", &TCustomPanel::StaticClass(), [](TPropertyTable<TPanel>& p) {
            p.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment);
            p.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner);
            p.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter);
            p.Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth);
            p.Property("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle);
            p.Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth);
            p.Property("Caption", &TPanel::Caption, &TPanel::SetCaption);
        });
    return info;
}

// ---- TSplitter ------------------------------------------------------------------------------------

const TClassInfo& TSplitter::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TSplitter>(
        "TSplitter", &TGraphicControl::StaticClass(), [](TPropertyTable<TSplitter>& p) {
            p.Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled);
            p.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize);
            p.Property("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle);
            p.Property("OnCanResize", &TSplitter::OnCanResize);
            p.Property("OnMoved", &TSplitter::OnMoved);
        });
    return info;
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    SetCursor(crHSplit);
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

// Takes the first sibling in Controls order that is visible, has the same Align and whose edge
// meets the splitter's. For alLeft that is a control with Right 100 beside a splitter at Left 100.
// Any other Align value matches no branch, so the result is nullptr.
TControl* TSplitter::ResizedControl() const {
    if (!Parent()) return nullptr;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* control = Parent()->Controls(i);
        if (control == this || !control->Visible() || control->Align() != Align()) continue;
        const TRect r = control->BoundsRect();
        const bool touches = (Align() == alLeft && r.Right == Left()) ||
                             (Align() == alRight && r.Left == Left() + Width()) ||
                             (Align() == alTop && r.Bottom == Top()) ||
                             (Align() == alBottom && r.Top == Top() + Height());
        if (touches) return control;
    }
    return nullptr;
}

void TSplitter::MoveBy(int delta) {
    TControl* control = ResizedControl();
    if (!control || delta == 0) return;
    // For alLeft or alTop a positive delta grows the control; for alRight or alBottom it shrinks
    // it. Example: an alRight neighbour 200 wide and delta 20 asks for 180; delta -190 asks for
    // 10, which is raised to the MinSize default 30.
    const bool horizontal = Align() == alLeft || Align() == alRight;
    const bool growsWithDelta = Align() == alLeft || Align() == alTop;
    const int current = horizontal ? control->Width() : control->Height();
    int size = std::max(minSize_, current + (growsWithDelta ? delta : -delta));
    bool accept = true;
    // The handler may change size or clear accept. A refused or unchanged size ends here without
    // OnMoved.
    OnCanResize(this, size, accept);
    if (!accept || size == current) return;
    if (horizontal) control->SetWidth(size);
    else control->SetHeight(size);
    OnMoved(this);
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Only the left button starts a drag; the press point is kept in the splitter's own
    // coordinates.
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    dragging_ = true;
    dragStart_ = {x, y};
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    const bool horizontal = Align() == alLeft || Align() == alRight;
    // The resize happens once, at release, by the distance between press and release along the
    // splitter's axis. Pressed at x 1 and released at x 41 on an alLeft splitter, MoveBy(40)
    // widens the neighbour by 40.
    MoveBy(horizontal ? x - dragStart_.X : y - dragStart_.Y);
}

void TSplitter::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    if (!beveled_) return;
    canvas.Brush().SetColor(clBtnShadow);
    canvas.FrameRect(client);
}

// ---- TCustomRadioGroup ----------------------------------------------------------------------------

const TClassInfo& TCustomRadioGroup::StaticClass() {
    static const TClassInfo info("TCustomRadioGroup", &TCustomGroupBox::StaticClass());
    return info;
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TListControlItems>()) {
    // Every change to the item list rebuilds the buttons through ItemsChanged.
    items_->SetControlNotify([this] { ItemsChanged(); });
}

TCustomRadioGroup::~TCustomRadioGroup() = default;

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
    if (index < 0 || index >= ButtonCount())
        throw EInvalidOperation("Button index out of bounds (" + std::to_string(index) + ")");
    return buttons_[index];
}

void TCustomRadioGroup::SetItemIndex(int index) {
    // With 3 items, 7 becomes 2 and -5 becomes -1; with no items every index becomes -1. While
    // updating_ is set ButtonClick returns at once, so checks made here never raise OnClick. The
    // ButtonCount tests keep an index that has no button yet from being used.
    index = std::clamp(index, -1, items_->Count() - 1);
    if (index == itemIndex_) return;
    const TScopedValue updating(updating_, true);
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[itemIndex_]->SetChecked(false);
    itemIndex_ = index;
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[itemIndex_]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int columns) {
    columns = std::clamp(columns, 1, 16);
    if (columns == columns_) return;
    columns_ = columns;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ItemsChanged() {
    // A shorter list pulls ItemIndex to its last item, or to -1 when the list is empty.
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    const TScopedValue updating(updating_, true);
    while (ButtonCount() > items_->Count()) buttons_.back()->Free();
    while (ButtonCount() < items_->Count()) {
        // New buttons are owned and parented by the group, follow its Enabled state and report
        // clicks to ButtonClick.
        auto* button = new TRadioButton(this);
        button->OnClick = TNotifyEvent(this, &TCustomRadioGroup::ButtonClick);
        button->SetEnabled(Enabled());
        button->SetParent(this);
        buttons_.push_back(button);
    }
    // Captions and checks are set on all buttons, so renamed items and the clamped ItemIndex show
    // too.
    for (int i = 0; i < ButtonCount(); ++i) {
        buttons_[i]->SetCaption(items_->Get(i));
        buttons_[i]->SetChecked(i == itemIndex_);
    }
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ArrangeButtons() {
    const int count = ButtonCount();
    // With no buttons there is nothing to lay out, and this return keeps the divisions below from
    // dividing by a perColumn of 0.
    if (count == 0) return;
    const int fontHeight = LineHeight(*Font());
    // Buttons fill columns top to bottom. Example: 5 buttons, 2 columns, Width 200, Height 105 and
    // line height 15 give perColumn 3, buttonWidth 95, usable 85, buttonHeight 28 and topMargin 85
    // % 3 / 2 + 16 = 16. Button 4 lands in column 1, row 1, at (103, 44).
    const int perColumn = (count + columns_ - 1) / columns_;
    const int buttonWidth = (Width() - 10) / columns_;
    const int usable = Height() - fontHeight - 5;
    const int buttonHeight = usable / perColumn;
    const int topMargin = (usable % perColumn) / 2 + fontHeight + 1;
    for (int i = 0; i < count; ++i) {
        buttons_[i]->SetBounds((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
                               buttonWidth, buttonHeight);
        buttons_[i]->SetVisible(true);
    }
}

void TCustomRadioGroup::ButtonClick(TObject* sender) {
    // Clicks while updating_ is set come from code and are ignored, as are senders not in
    // buttons_. A user's click stores the index directly and raises OnClick through Click.
    if (updating_) return;
    const auto it = std::find(buttons_.begin(), buttons_.end(), sender);
    if (it == buttons_.end()) return;
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    Click();
}

void TCustomRadioGroup::Notification(TComponent* component, TOperation operation) {
    // Drops a freed button's pointer before the base class sees the removal.
    if (operation == opRemove) buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), component), buttons_.end());
    TCustomGroupBox::Notification(component, operation);
}

void TCustomRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    // The layout depends on the size and on the font's line height, so both kinds of change redo
    // it.
    ArrangeButtons();
}

void TCustomRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

void TCustomRadioGroup::EnabledChanged() {
    TCustomGroupBox::EnabledChanged();
    for (TRadioButton* button : buttons_) button->SetEnabled(Enabled());
}

const TClassInfo& TRadioGroup::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TRadioGroup>(
        "TRadioGroup", &TCustomRadioGroup::StaticClass(), [](TPropertyTable<TRadioGroup>& p) {
            p.Property("Caption", &TRadioGroup::Caption, &TRadioGroup::SetCaption);
            p.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns);
            p.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex);
            p.Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
        });
    return info;
}

}  // namespace vcl
