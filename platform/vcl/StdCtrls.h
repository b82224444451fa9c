#pragma once
// The standard controls: label, edit, memo, push button, check box, radio
// button, combo box, list box and group box. Every behaviour a user sees
// (typing, the caret and selection, toggling, choosing an item) lives here;
// drawing only paints the state onto a canvas.
//
// Texts are UTF-8; caret positions and selections count characters (code
// points). A line break inside a memo is CR LF and counts as two characters.

#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// ---- Enumerations --------------------------------------------------------------------

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
template <> const TTypeInfo& TTypeInfoOf<TAlignment>::Get();
enum TTextLayout { tlTop, tlCenter, tlBottom };
template <> const TTypeInfo& TTypeInfoOf<TTextLayout>::Get();
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
template <> const TTypeInfo& TTypeInfoOf<TEditCharCase>::Get();
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
template <> const TTypeInfo& TTypeInfoOf<TScrollStyle>::Get();
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
template <> const TTypeInfo& TTypeInfoOf<TCheckBoxState>::Get();
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
template <> const TTypeInfo& TTypeInfoOf<TComboBoxStyle>::Get();
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
template <> const TTypeInfo& TTypeInfoOf<TListBoxStyle>::Get();

// The border of an edit or panel: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;

// ---- Captions with accelerators -------------------------------------------------------

// The caption as shown: "&" marks the next character as accelerator and "&&" stands for "&".
std::string StripHotkey(std::string_view caption);
// The colour a control's text is drawn in: its font's colour, grey while the control is disabled.
TColor TextColorOf(const TControl& control);
// The accelerator character of a caption, upper-cased for ASCII letters; 0 when none.
char32_t GetHotkey(std::string_view caption);

// ---- Editing a line of text -------------------------------------------------------------

// A text with a caret and a selection, and the editing operations a user
// performs on it. Positions count characters; the selection runs from
// SelStart for SelLength characters and the caret sits at its end.
class TEditBuffer {
public:
    const std::string& Text() const { return text_; }
    // Replaces the text; the caret goes to its start, the selection is emptied.
    void SetText(std::string_view text);
    int Length() const { return static_cast<int>(chars_.size()); }

    int SelStart() const { return std::min(anchor_, caret_); }
    int SelLength() const { return std::abs(caret_ - anchor_); }
    std::string SelText() const;
    // Clamped to the text; the caret goes to the selection's end.
    void Select(int start, int length);
    void SelectAll() { Select(0, Length()); }
    int CaretPos() const { return caret_; }

    // Replaces the selection by the text (typing, pasting).
    void ReplaceSelection(std::string_view text);
    // Backspace: the selection, or the character before the caret.
    void DeleteBackward();
    // Delete: the selection, or the character after the caret.
    void DeleteForward();
    // Moves the caret to the position; with `extend` the selection grows or shrinks from its anchor.
    void MoveCaret(int position, bool extend);

    // The caret keys (Left, Right, Home, End; with Shift extending the
    // selection), Delete and Ctrl+A; true when the key was one of them.
    bool ApplyKey(WORD key, TShiftState shift);

    // The characters from `start` for `count` characters, as UTF-8.
    std::string Substring(int start, int count) const;
    const std::u32string& Chars() const { return chars_; }

private:
    void EraseSelection();
    void Rebuild();

    std::string text_;
    std::u32string chars_;
    int anchor_ = 0;
    int caret_ = 0;
};

// ---- Label ----------------------------------------------------------------------------

// A caption drawn on its parent. With AutoSize the label takes the size of
// its text; FocusControl is the control the label names (a weak link,
// cleared when that control is freed).
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // "&" marks an accelerator (not drawn) when set; otherwise it is drawn.
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);

    TWinControl* FocusControl() const { return focusControl_; }
    virtual void SetFocusControl(TWinControl* control);

    // The caption as drawn, broken into lines when WordWrap is set.
    std::vector<std::string> DisplayLines() const;

protected:
    void Paint(TCanvas& canvas) override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Sizes the label to its text when AutoSize is set.
    virtual void AdjustBounds();

private:
    std::string ShownCaption() const;

    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// ---- Edits ------------------------------------------------------------------------------

// A single-line text entry. Typing replaces the selection; MaxLength limits
// what typing may add (in bytes of the system code page, as an ansi string
// counts them; 0: no limit). Every change of the text raises OnChange.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    std::string GetTextBuf() const override { return buffer_.Text(); }
    void SetTextBuf(const std::string& text) override;

    int MaxLength() const { return maxLength_; }
    virtual void SetMaxLength(int maxLength);
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool readOnly);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    // The height follows the font: its line height plus 10.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Typed and assigned text is converted to the case.
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    // Shown in place of every character when not 0.
    char32_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char32_t character);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide) { hideSelection_ = hide; }
    // The input method editor to switch to in this control; empty: the user's own.
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(const std::string& name) { imeName_ = name; }

    // The user changed the text since Modified was last cleared.
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    int SelStart() const { return buffer_.SelStart(); }
    void SetSelStart(int start) { buffer_.Select(start, 0); }
    // The caret's character position (the moving end of the selection).
    int CaretIndex() const { return buffer_.CaretPos(); }
    int SelLength() const { return buffer_.SelLength(); }
    void SetSelLength(int length) { buffer_.Select(buffer_.SelStart(), length); }
    std::string SelText() const { return buffer_.SelText(); }
    // Replaces the selection (ReadOnly does not stop it; MaxLength does not apply).
    virtual void SetSelText(const std::string& text);
    void SelectAll() { buffer_.SelectAll(); }
    void ClearSelection() { SetSelText(""); }
    void Clear() { SetTextBuf(""); }

    // The text as shown: PasswordChar in place of every character.
    std::string DisplayText() const;
    // Where the caret is drawn, in client coordinates (an input method
    // places its candidate window there).
    virtual TRect CaretRect() const;

protected:
    // Raise the key events, then edit with a key that is left (HandleEditKey, HandleEditChar).
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    // The caret keys and Delete.
    virtual void HandleEditKey(WORD key, TShiftState shift);
    // Typed characters and Backspace; other control characters are ignored.
    virtual void HandleEditChar(char32_t key);
    void DoEnter() override;
    void FontChanged() override;
    void Paint(TCanvas& canvas) override;

    // A user's edit of the buffer: applied unless ReadOnly, then Modified and OnChange.
    template <class Edit>
    void UserEdit(Edit&& edit);
    // The text with CharCase applied.
    std::string CaseAdjusted(std::string_view text) const;
    // True when typing the text into the selection keeps within MaxLength.
    bool FitsMaxLength(std::string_view typed) const;
    TEditBuffer& Buffer() { return buffer_; }
    const TEditBuffer& Buffer() const { return buffer_; }
    virtual void AdjustHeight();
    void TextChanged() override;

private:
    TEditBuffer buffer_;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    TEditCharCase charCase_ = ecNormal;
    char32_t passwordChar_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
    bool hideSelection_ = true;
    std::string imeName_;
    bool modified_ = false;
};

template <class Edit>
void TCustomEdit::UserEdit(Edit&& edit) {
    if (readOnly_) return;
    const std::string before = buffer_.Text();
    edit(buffer_);
    if (buffer_.Text() == before) return;
    modified_ = true;
    TextChanged();
    Invalidate();
}

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

class TCustomMemo;

// The lines of a memo: a view of the memo's text, which holds the lines
// separated by CR LF. A final empty line (the text ends with a line break) is
// not counted.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo& memo) : memo_(memo) {}

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Count() const override;
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;
    void SetText(std::string_view text) override;

private:
    TCustomMemo& memo_;
};

// A multi-line edit. Enter starts a new line (WantReturns) and Tab types a
// tab (WantTabs); Up and Down move the caret between lines.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Line breaks in the text given become CR LF.
    void SetTextBuf(const std::string& text) override;

    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* lines) { lines_->Assign(lines); }
    // The caret as column (X) and line (Y), both from 0.
    TPoint CaretPos() const;
    void SetCaretPos(TPoint position);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars) { scrollBars_ = scrollBars; Invalidate(); }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool want) { wantTabs_ = want; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; Invalidate(); }

    bool WantsKey(WORD key, TShiftState shift) const override;

    // The character position where the line starts; -1 for a line past the end.
    int LineStart(int line) const;
    // The number of characters of the line, without its line break.
    int LineLength(int line) const;

protected:
    void HandleEditKey(WORD key, TShiftState shift) override;
    void HandleEditChar(char32_t key) override;
    void Paint(TCanvas& canvas) override;
    void AdjustHeight() override {}

private:
    friend class TMemoStrings;
    // Every line of the text, the last one too when it is empty.
    std::vector<std::string> AllLines() const;
    void MoveCaretLine(int delta, bool extend);

    std::unique_ptr<TMemoStrings> lines_;
    TAlignment alignment_ = taLeftJustify;
    TScrollStyle scrollBars_ = ssNone;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = true;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// ---- Buttons ----------------------------------------------------------------------------

// The base of push buttons, check boxes and radio buttons: a tab stop with a caption.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    // While set, state changes made by code raise no OnClick.
    bool ClicksDisabled() const { return clicksDisabled_; }
    void SetClicksDisabled(bool disabled) { clicksDisabled_ = disabled; }
    void TextChanged() override { Invalidate(); }

private:
    bool clicksDisabled_ = false;
};

// A push button. A click sets the modal result of its form; Enter clicks
// the focused button, or the Default button when no push button has the
// focus; Esc clicks the Cancel button; Space clicks the focused button.
class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel) { cancel_ = isCancel; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }

    void Click() override;
    bool DialogKey(WORD key, TShiftState shift) override;

protected:
    void KeyPress(char32_t& key) override;
    void Paint(TCanvas& canvas) override;
    // The caption drawn centred in the rectangle (disabled in grey).
    void PaintCaption(TCanvas& canvas, const TRect& rect);

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

// A check box: unchecked, checked or (with AllowGrayed) grayed. A click or
// Space moves the state on (unchecked, grayed when allowed, checked,
// unchecked); every change of the state, also by code, raises OnClick.
class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool allow) { allowGrayed_ = allow; }
    // taRightJustify: box at the left, caption right of it; taLeftJustify: the other way round.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }

    // The user's click: the next state.
    void Click() override;
    void Toggle();

protected:
    void KeyPress(char32_t& key) override;
    void Paint(TCanvas& canvas) override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// A radio button: checking it unchecks the other radio buttons of its
// parent, makes it the group's tab stop and raises OnClick; unchecking
// raises nothing. A click checks it; the arrow keys check the next or
// previous radio button of the parent.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; Invalidate(); }

    void Click() override;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Paint(TCanvas& canvas) override;

private:
    std::vector<TRadioButton*> Siblings() const;

    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};

// ---- Lists -------------------------------------------------------------------------------

// The items of a list control: a string list that tells its control of
// every change (once per BeginUpdate / EndUpdate).
class TListControlItems : public TStringList {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // The control's reaction to a change of the items.
    void SetControlNotify(std::function<void()> notify) { notify_ = std::move(notify); }

protected:
    void Changed() override;

private:
    std::function<void()> notify_;
};

// A combo box: an edit (csDropDown, csSimple) or a fixed text
// (csDropDownList and the owner-drawn styles) with a list of items.
//
// ItemIndex selects an item and shows its text. Text given to an editable
// combo box is kept as it is and selects the item with that text (without
// regard to case) or none; a drop-down list only shows its items' texts and
// selects the matching item or none. Changes made by code raise no events;
// the user's choices (SelectItem, Up and Down, typing) raise OnClick,
// OnSelect (or OnChange when OnSelect is not set) for a choice and OnChange
// for typed text.
class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    std::string GetTextBuf() const override { return buffer_.Text(); }
    void SetTextBuf(const std::string& text) override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int ItemIndex() const { return itemIndex_; }
    // -1 selects nothing; raises EInvalidOperation for an index outside the items.
    void SetItemIndex(int index);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool sorted) { items_->SetSorted(sorted); }
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count) { dropDownCount_ = count; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase) { charCase_ = charCase; }
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(const std::string& name) { imeName_ = name; }

    // The list is open (Alt+Down or F4 opens and closes it).
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool dropped);
    // The user chooses an item from the list (the list closes).
    void SelectItem(int index);
    bool Editable() const { return style_ == csDropDown || style_ == csSimple; }

    int SelStart() const { return buffer_.SelStart(); }
    int SelLength() const { return buffer_.SelLength(); }
    void SelectAll() { buffer_.SelectAll(); }
    void Clear();

    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Paint(TCanvas& canvas) override;
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();

private:
    void ItemsChanged();
    void ShowItemText();
    // The user's choice by keyboard: the item (clamped to the list), when it is another one.
    void ChooseByKey(int index);
    void ChooseByFirstLetter(char32_t key);
    void TypedTextChanged();

    std::unique_ptr<TListControlItems> items_;
    TEditBuffer buffer_;
    TComboBoxStyle style_ = csDropDown;
    int itemIndex_ = -1;
    int dropDownCount_ = 8;
    int itemHeight_ = 16;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    std::string imeName_;
    bool droppedDown_ = false;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// A list of items to choose from. The user's choices (clicks, arrow keys)
// raise OnClick; choices made by code do not.
class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    // The item with the focus (-1: none); in a single-selection list also the selected one.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multiSelect);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void ClearSelection();
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool sorted) { items_->SetSorted(sorted); }
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle style) { style_ = style; Invalidate(); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = std::max(1, height); Invalidate(); }
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(const std::string& name) { imeName_ = name; }

    // The item at a point of the client area; -1 when there is none.
    int ItemAtPos(TPoint point) const;
    TRect ItemRect(int index) const;
    void Clear() { items_->Clear(); }

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;

private:
    void ItemsChanged();
    void UserSelect(int index, TShiftState shift);
    int VisibleItemCount() const;
    void MakeVisible(int index);

    std::unique_ptr<TListControlItems> items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    TListBoxStyle style_ = lbStandard;
    int itemHeight_ = 13;
    int topIndex_ = 0;
    std::string imeName_;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// ---- Group box ----------------------------------------------------------------------------

// A frame with a caption around other controls; aligned children stay below the caption.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    void AdjustClientRect(TRect& rect) const override;
    void Paint(TCanvas& canvas) override;
    void TextChanged() override { Invalidate(); }
};

class TGroupBox : public TCustomGroupBox {
public:
    using TCustomGroupBox::TCustomGroupBox;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

}  // namespace vcl
