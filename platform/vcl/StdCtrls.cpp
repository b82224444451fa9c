/*
 * Implements the standard controls (labels, edits and memos, buttons, check and radio buttons,
 * combo boxes, list boxes and group boxes) together with their property tables and enumeration
 * type info. Edit text lives in a TEditBuffer that holds both a UTF-8 string and its code points;
 * editing calls change the code points and then rebuild the string. TCustomEdit routes keystrokes
 * from KeyDown and KeyPress into HandleEditKey and HandleEditChar, which the memo overrides. The
 * memo stores no separate lines: TMemoStrings re-splits the edit text on every call and writes
 * every change back through SetTextBuf. Combo and list boxes keep their items in a
 * TListControlItems, whose change callback refreshes each control's item index and display.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace vcl {

namespace {

// Frame of the boxes drawn by check boxes and radio buttons.
constexpr int BoxSize = 13;

// Builds the UTF-8 text one code point at a time; an empty view gives an empty string.
std::string ToUtf8(std::u32string_view chars) {
    std::string text;
    for (char32_t c : chars) text += CodePointToUtf8(c);
    return text;
}

// The text split at CR LF, CR or LF; always at least one line.
std::vector<std::string> SplitAtLineBreaks(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find_first_of("\r\n", start);
        // The tail after the last break is always pushed, even when empty. This is why the result
        // is never empty, and why a text ending in a break ends in an empty line.
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        // A CR directly followed by LF is one break and skips both characters, while a lone CR or
        // LF skips one; for example, "a\r\nb\n" gives "a", "b" and "".
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

// Always joins with CR LF, so splitting and then joining turns every break into CR LF. Both an
// empty vector and a single empty line give an empty string.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Greedy line breaking to the width: at the last blank when there is one,
// otherwise before the character that does not fit. A blank where a line
// breaks is dropped.
std::vector<std::string> WrapLine(const TFont& font, const std::string& line, int width) {
    std::vector<std::string> wrapped;
    std::u32string current;
    for (char32_t c : Utf8ToCodePoints(line)) {
        // Blanks at the start of every line after the first are dropped, so spaces at a break
        // vanish, but the first line keeps its leading blanks.
        if (current.empty() && c == U' ' && !wrapped.empty()) continue;
        current += c;
        // A single character is always accepted, even when wider than the width, so an over-wide
        // character still gets a line of its own.
        if (current.size() == 1 || TextExtent(font, ToUtf8(current)).cx <= width) continue;
        current.pop_back();
        // A blank that overflows ends the line right there and is itself dropped.
        if (c == U' ') {
            wrapped.push_back(ToUtf8(current));
            current.clear();
            continue;
        }
        const std::size_t blank = current.find_last_of(U' ');
        // When there is no blank, or the only blank is at position 0, the code breaks hard before
        // c; splitting at position 0 would push an empty line.
        if (blank == std::u32string::npos || blank == 0) {
            wrapped.push_back(ToUtf8(current));
            current.clear();
        } else {
            // The word after the last blank carries over with c. For example, if "ab cd" fits but
            // "ab cde" does not, the code pushes "ab" and continues with "cde".
            wrapped.push_back(ToUtf8(current.substr(0, blank)));
            current.erase(0, blank + 1);
        }
        current += c;
    }
    // The remainder is always pushed, so an empty input line yields one empty entry.
    wrapped.push_back(ToUtf8(current));
    return wrapped;
}

// A caption next to a box, as check boxes and radio buttons draw it.
void PaintBoxCaption(TCanvas& canvas, const TControl& control, TAlignment alignment) {
    const TRect client = control.ClientRect();
    // With taRightJustify the box sits at the left edge and the text follows it; any other
    // alignment puts the box at the right edge. A 4-pixel gap separates box and text in both
    // cases.
    const int boxLeft = alignment == taRightJustify ? 0 : client.Width() - BoxSize;
    const TRect textRect = alignment == taRightJustify ? TRect{BoxSize + 4, 0, client.Right, client.Bottom}
                                                       : TRect{0, 0, client.Right - BoxSize - 4, client.Bottom};
    canvas.FillRect(client);
    canvas.Brush().SetColor(clWindow);
    canvas.Pen().SetColor(clBtnShadow);
    // The box is centred vertically; for example, a control 17 pixels high gives a top of (17 -
    // 13) / 2 = 2.
    canvas.Rectangle(Bounds(boxLeft, (client.Height() - BoxSize) / 2, BoxSize, BoxSize));
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(control));
    canvas.DrawText(textRect, StripHotkey(control.Caption()), {tfVerticalCenter, tfSingleLine});
}

}  // namespace

// ---- Type information ----------------------------------------------------------------

template <>
const TTypeInfo& TTypeInfoOf<TAlignment>::Get() {
    // This function-local static is built on the first call and shared after that, as are the
    // other type infos below.
    static const TTypeInfo info = TTypeInfo::Enumeration("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TTextLayout>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TEditCharCase>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TScrollStyle>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TCheckBoxState>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TComboBoxStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TListBoxStyle>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"});
    return info;
}

// ---- Accelerators ------------------------------------------------------------------------

std::string StripHotkey(std::string_view caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // An ampersand is skipped and the next byte kept, so "&&" shows one "&" and "&File" shows
        // "File". A final lone "&" is kept because nothing follows it.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

TColor TextColorOf(const TControl& control) {
    // A disabled control draws in clGrayText whatever its font colour.
    return control.Enabled() ? control.Font()->Color() : clGrayText;
}

char32_t GetHotkey(std::string_view caption) {
    const std::u32string chars = Utf8ToCodePoints(caption);
    // The loop stops one short of the end, so a final "&" marks nothing. A pair "&&" is skipped as
    // a literal ampersand, so "&&a" has no hotkey.
    for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
        if (chars[i] != U'&') continue;
        if (chars[i + 1] == U'&') {
            ++i;
            continue;
        }
        const char32_t key = chars[i + 1];
        // Only ASCII lower-case letters are folded, so "&x" gives 'X'. A return of 0 means the
        // caption has no hotkey.
        return key >= U'a' && key <= U'z' ? key - U'a' + U'A' : key;
    }
    return 0;
}

// ---- TEditBuffer ---------------------------------------------------------------------------

void TEditBuffer::SetText(std::string_view text) {
    // Both representations are replaced together, and the selection collapses to the start.
    text_ = text;
    chars_ = Utf8ToCodePoints(text);
    anchor_ = caret_ = 0;
}

std::string TEditBuffer::SelText() const {
    return Substring(SelStart(), SelLength());
}

void TEditBuffer::Select(int start, int length) {
    anchor_ = std::clamp(start, 0, Length());
    // The anchor is clamped into the text and the caret never precedes it, so a negative length
    // gives an empty selection. For example, start 3 and length 5 in a 4-character text select 3
    // to 4.
    caret_ = std::clamp(anchor_ + std::max(length, 0), anchor_, Length());
}

void TEditBuffer::EraseSelection() {
    // Only chars_ changes here; every caller must Rebuild afterwards, or text_ keeps the old
    // string.
    const int start = SelStart();
    chars_.erase(start, SelLength());
    anchor_ = caret_ = start;
}

void TEditBuffer::ReplaceSelection(std::string_view text) {
    EraseSelection();
    const std::u32string inserted = Utf8ToCodePoints(text);
    // EraseSelection has moved the caret to the old selection start, so the text is inserted
    // there.
    chars_.insert(caret_, inserted);
    caret_ += static_cast<int>(inserted.size());
    anchor_ = caret_;
    Rebuild();
}

void TEditBuffer::DeleteBackward() {
    if (SelLength() == 0) {
        if (caret_ == 0) return;
        // With no selection, the character before the caret is selected so that the shared erase
        // path removes it. At position 0 nothing happens and nothing is rebuilt.
        anchor_ = caret_ - 1;
    }
    EraseSelection();
    Rebuild();
}

void TEditBuffer::DeleteForward() {
    if (SelLength() == 0) {
        if (caret_ == Length()) return;
        // This mirrors DeleteBackward: it selects the character after the caret, and does nothing
        // at the end of the text.
        anchor_ = caret_ + 1;
    }
    EraseSelection();
    Rebuild();
}

void TEditBuffer::MoveCaret(int position, bool extend) {
    caret_ = std::clamp(position, 0, Length());
    if (!extend) anchor_ = caret_;
}

// The return value tells callers whether the key was used and a repaint is due; among letters,
// only Ctrl+A is handled.
bool TEditBuffer::ApplyKey(WORD key, TShiftState shift) {
    const bool extend = shift.Contains(ssShift);
    switch (key) {
    case VK_LEFT: MoveCaret(caret_ - 1, extend); return true;
    case VK_RIGHT: MoveCaret(caret_ + 1, extend); return true;
    case VK_HOME: MoveCaret(0, extend); return true;
    case VK_END: MoveCaret(Length(), extend); return true;
    // TCustomEdit catches Delete before calling ApplyKey, but the combo box relies on this case
    // and compares the texts afterwards.
    case VK_DELETE: DeleteForward(); return true;
    case 'A':
        if (!shift.Contains(ssCtrl)) return false;
        SelectAll();
        return true;
    default: return false;
    }
}

std::string TEditBuffer::Substring(int start, int count) const {
    // Both bounds are clamped, so an out-of-range request gives a shorter or empty string. For
    // example, start 3 and count 100 in 5 characters give the last 2; callers pass Length() to
    // mean "to the end".
    start = std::clamp(start, 0, Length());
    count = std::clamp(count, 0, Length() - start);
    return ToUtf8(std::u32string_view(chars_).substr(start, count));
}

void TEditBuffer::Rebuild() {
    text_ = ToUtf8(chars_);
}

// ---- TCustomLabel --------------------------------------------------------------------------

const TClassInfo& TCustomLabel::StaticClass() {
    static const TClassInfo info("TCustomLabel", &TGraphicControl::StaticClass());
    return info;
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool show) {
    showAccelChar_ = show;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
    if (control == focusControl_) return;
    // The free-notification link moves with the pointer, so Notification can clear focusControl_
    // when that control is removed.
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = control;
    if (focusControl_) FreeNotification(focusControl_);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
    TGraphicControl::Notification(component, operation);
}

std::string TCustomLabel::ShownCaption() const {
    // With ShowAccelChar on, ampersands are stripped for display; with it off, the caption shows
    // literally.
    return showAccelChar_ ? StripHotkey(Caption()) : Caption();
}

std::vector<std::string> TCustomLabel::DisplayLines() const {
    std::vector<std::string> lines = SplitAtLineBreaks(ShownCaption());
    if (!wordWrap_) return lines;
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        // Each explicit line is wrapped on its own to the current Width, so a hard break always
        // starts a new line.
        for (std::string& part : WrapLine(*Font(), line, Width())) wrapped.push_back(std::move(part));
    }
    return wrapped;
}

void TCustomLabel::TextChanged() {
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
    if (!autoSize_) return;
    const std::vector<std::string> lines = DisplayLines();
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, TextExtent(*Font(), line).cx);
    // A wrapping label keeps its width, because its lines were wrapped to that width; only the
    // height follows the text.
    if (wordWrap_) width = Width();
    // The height is the line count times the line height; for example, 3 lines of 15 pixels make
    // 45.
    const int height = static_cast<int>(lines.size()) * LineHeight(*Font());
    // A right-aligned label keeps its right edge.
    const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, height);
}

void TCustomLabel::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    if (!transparent_) canvas.FillRect(client);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    const std::vector<std::string> lines = DisplayLines();
    const int lineHeight = LineHeight(*Font());
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    // The start can be negative when the text is taller than the client; for example, client 20,
    // two lines of 15 pixels and tlCenter give (20 - 30) / 2 = -5.
    int y = layout_ == tlTop ? 0 : layout_ == tlCenter ? (client.Height() - textHeight) / 2 : client.Height() - textHeight;
    for (const std::string& line : lines) {
        const int width = canvas.TextWidth(line);
        // Each line is aligned separately, so lines of different widths share a left edge, a right
        // edge or a centre.
        const int x = alignment_ == taLeftJustify ? 0 : alignment_ == taRightJustify ? client.Width() - width
                                                                                      : (client.Width() - width) / 2;
        canvas.TextOut(x, y, line);
        y += lineHeight;
    }
}

const TClassInfo& TLabel::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TLabel>(
        "TLabel", &TCustomLabel::StaticClass(), [](TPropertyTable<TLabel>& p) {
            p.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment);
            p.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize);
            p.Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
            p.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
            p.Property("Layout", &TLabel::Layout, &TLabel::SetLayout);
            p.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar);
            p.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent);
            p.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap);
        });
    return info;
}

// ---- TCustomEdit ---------------------------------------------------------------------------

const TClassInfo& TCustomEdit::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TCustomEdit>(
        "TCustomEdit", &TWinControl::StaticClass(), [](TPropertyTable<TCustomEdit>& p) {
            p.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect);
            p.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize);
            p.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle);
            p.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase);
            p.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection);
            p.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName);
            p.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
            // PasswordChar is published as a string. The value 0 reads as empty, and a write keeps
            // only the first code point, with an empty string meaning no password character.
            p.Property(
                "PasswordChar",
                [](const TCustomEdit& e) { return e.PasswordChar() ? CodePointToUtf8(e.PasswordChar()) : std::string(); },
                [](TCustomEdit& e, const std::string& text) {
                    const std::u32string chars = Utf8ToCodePoints(text);
                    e.SetPasswordChar(chars.empty() ? 0 : chars.front());
                });
            p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
            p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
            p.Property("OnChange", &TCustomEdit::OnChange);
        });
    return info;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
    AdjustHeight();
}

void TCustomEdit::SetTextBuf(const std::string& text) {
    // The case is converted before comparing, so setting "abc" on an upper-case edit that already
    // shows "ABC" changes nothing.
    const std::string adjusted = CaseAdjusted(text);
    // Modified is cleared even when the early return below skips TextChanged and so skips Change.
    modified_ = false;
    if (adjusted == buffer_.Text()) return;
    buffer_.SetText(adjusted);
    TextChanged();
    Invalidate();
}

void TCustomEdit::TextChanged() {
    Change();
}

void TCustomEdit::SetMaxLength(int maxLength) {
    // A negative length is stored as 0, which FitsMaxLength treats as no limit.
    maxLength_ = std::max(0, maxLength);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

void TCustomEdit::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase charCase) {
    if (charCase == charCase_) return;
    charCase_ = charCase;
    // Re-setting the current text converts it to the new case; the change fires only if the text
    // differs, and Modified is cleared either way.
    SetTextBuf(buffer_.Text());
}

void TCustomEdit::SetPasswordChar(char32_t character) {
    passwordChar_ = character;
    Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    Invalidate();
}

void TCustomEdit::SetSelText(const std::string& text) {
    const std::string before = buffer_.Text();
    buffer_.ReplaceSelection(CaseAdjusted(text));
    // Change is skipped when the replacement leaves the text as it was; for example, replacing a
    // selected "a" with "a".
    if (buffer_.Text() == before) return;
    TextChanged();
    Invalidate();
}

std::string TCustomEdit::DisplayText() const {
    if (!passwordChar_) return buffer_.Text();
    std::string shown;
    // There is one mask character per code point, so the masked text follows the character count,
    // not the byte count.
    for (int i = 0; i < buffer_.Length(); ++i) shown += CodePointToUtf8(passwordChar_);
    return shown;
}

std::string TCustomEdit::CaseAdjusted(std::string_view text) const {
    switch (charCase_) {
    case ecUpperCase: return rtl::AnsiUpperCase(text);
    case ecLowerCase: return rtl::AnsiLowerCase(text);
    case ecNormal: break;
    }
    return std::string(text);
}

bool TCustomEdit::FitsMaxLength(std::string_view typed) const {
    if (maxLength_ <= 0) return true;
    // The check builds the text as it would be after replacing the selection and counts bytes in
    // the system code page, not characters. For example, MaxLength 3 with "ab" and a character
    // that takes two bytes gives 4 bytes, so the character is rejected.
    const std::string result = buffer_.Substring(0, buffer_.SelStart()) + std::string(typed) +
                               buffer_.Substring(buffer_.SelStart() + buffer_.SelLength(), buffer_.Length());
    return rtl::ByteLength(result, rtl::SystemCodePage()) <= static_cast<std::size_t>(maxLength_);
}

void TCustomEdit::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // The base handler may consume the key by zeroing it through the reference, in which case the
    // edit does nothing.
    if (key != 0) HandleEditKey(key, shift);
}

void TCustomEdit::KeyPress(char32_t& key) {
    TWinControl::KeyPress(key);
    if (key != 0) HandleEditChar(key);
}

void TCustomEdit::HandleEditKey(WORD key, TShiftState shift) {
    if (key == VK_DELETE) {
        // Delete changes the text, so it is routed through UserEdit. The caret keys change only
        // the selection and so just repaint.
        UserEdit([](TEditBuffer& buffer) { buffer.DeleteForward(); });
        return;
    }
    if (buffer_.ApplyKey(key, shift)) Invalidate();
}

void TCustomEdit::HandleEditChar(char32_t key) {
    // Backspace arrives as character 8. Other control characters and DEL are dropped, so they
    // never enter the text.
    if (key == 0x08) {
        UserEdit([](TEditBuffer& buffer) { buffer.DeleteBackward(); });
        return;
    }
    if (key < 0x20 || key == 0x7F) return;
    // The case is converted before the length check, so the check measures exactly what would be
    // inserted.
    const std::string typed = CaseAdjusted(CodePointToUtf8(key));
    if (!FitsMaxLength(typed)) return;
    UserEdit([&](TEditBuffer& buffer) { buffer.ReplaceSelection(typed); });
}

void TCustomEdit::DoEnter() {
    // AutoSelect selects the whole text on every entry, before the base handler runs.
    if (autoSelect_) buffer_.SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::FontChanged() {
    TWinControl::FontChanged();
    AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
    // The height is one line plus 10 pixels; for example, a 13-pixel line gives 23.
    if (autoSize_) SetHeight(LineHeight(*Font()) + 10);
}

namespace {

// Where an edit's line of text starts: its left margin and, vertically centred, its top.
constexpr int EditTextLeft = 2;
int EditTextTop(const TCustomEdit& edit) {
    // The line is centred vertically; for example, client height 17 and line height 13 give a top
    // of 2.
    return (edit.ClientHeight() - LineHeight(*edit.Font())) / 2;
}

}  // namespace

void TCustomEdit::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    if (borderStyle_ != bsNone) {
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FrameRect(client);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    // Text is clipped to the client shrunk by 2 on each side, and shown masked when PasswordChar
    // is set.
    canvas.TextRect(client.Inflate(-2, -2), EditTextLeft, EditTextTop(*this), DisplayText());
}

TRect TCustomEdit::CaretRect() const {
    const std::u32string shown = Utf8ToCodePoints(DisplayText());
    std::string beforeCaret;
    // The code measures the shown (possibly masked) code points before the caret, so the caret
    // lines up with what Paint draws. The result is a bar 1 pixel wide and one line high.
    for (std::size_t i = 0; i < shown.size() && i < static_cast<std::size_t>(buffer_.CaretPos()); ++i)
        beforeCaret += CodePointToUtf8(shown[i]);
    const int x = EditTextLeft + TextExtent(*Font(), beforeCaret).cx;
    const int top = EditTextTop(*this);
    return {x, top, x + 1, top + LineHeight(*Font())};
}

const TClassInfo& TEdit::StaticClass() {
    static const TClassInfo info("TEdit", &TCustomEdit::StaticClass());
    return info;
}

// ---- TMemoStrings and TCustomMemo ------------------------------------------------------------

const TClassInfo& TMemoStrings::StaticClass() {
    static const TClassInfo info("TMemoStrings", &TStrings::StaticClass());
    return info;
}

int TMemoStrings::Count() const {
    const std::vector<std::string> lines = memo_.AllLines();
    // An empty last line left by a final break is not counted, so "a\r\nb\r\n" counts 2 and empty
    // text counts 0. The split is never empty, so back() is valid.
    return static_cast<int>(lines.size()) - (lines.back().empty() ? 1 : 0);
}

std::string TMemoStrings::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return memo_.AllLines()[index];
}

void TMemoStrings::Put(int index, const std::string& text) {
    if (index < 0 || index >= Count()) IndexError(index);
    std::vector<std::string> lines = memo_.AllLines();
    lines[index] = text;
    // Every change rewrites the whole text through SetTextBuf, which clears Modified and reports
    // at most one change.
    memo_.SetTextBuf(JoinLines(lines));
}

void TMemoStrings::Insert(int index, const std::string& text) {
    // An index equal to Count is allowed here, to append a line.
    if (index < 0 || index > Count()) IndexError(index);
    std::vector<std::string> lines = memo_.AllLines();
    // An existing line (the empty one after a final line break too) moves
    // down; past the last line the text gets a line break and the new line.
    if (index < static_cast<int>(lines.size())) lines.insert(lines.begin() + index, text);
    else lines.push_back(text);
    memo_.SetTextBuf(JoinLines(lines));
}

void TMemoStrings::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    std::vector<std::string> lines = memo_.AllLines();
    lines.erase(lines.begin() + index);
    memo_.SetTextBuf(lines.empty() ? std::string() : JoinLines(lines));
}

void TMemoStrings::Clear() {
    memo_.SetTextBuf("");
}

void TMemoStrings::SetText(std::string_view text) {
    memo_.SetTextBuf(std::string(text));
}

const TClassInfo& TCustomMemo::StaticClass() {
    static const TClassInfo info("TCustomMemo", &TCustomEdit::StaticClass());
    return info;
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(*this)) {
    // Auto height is turned off before the default bounds are set, so the memo keeps its 89-pixel
    // height when the font changes.
    SetAutoSize(false);
    SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetTextBuf(const std::string& text) {
    // Every break is stored as CR LF; for example, "a\nb\rc" becomes "a\r\nb\r\nc". The line
    // helpers below count LFs and rely on this.
    TCustomEdit::SetTextBuf(JoinLines(SplitAtLineBreaks(text)));
}

std::vector<std::string> TCustomMemo::AllLines() const {
    return SplitAtLineBreaks(Text());
}

int TCustomMemo::LineStart(int line) const {
    if (line < 0) return -1;
    const std::u32string& chars = Buffer().Chars();
    int current = 0;
    for (std::size_t i = 0; i < chars.size() && current < line; ++i) {
        if (chars[i] != U'\n') continue;
        if (++current == line) return static_cast<int>(i) + 1;
    }
    return current == line ? 0 : -1;
}

int TCustomMemo::LineLength(int line) const {
    const int start = LineStart(line);
    if (start < 0) return 0;
    const std::u32string& chars = Buffer().Chars();
    const std::size_t end = chars.find_first_of(U"\r\n", start);
    return static_cast<int>(end == std::u32string::npos ? chars.size() : end) - start;
}

TPoint TCustomMemo::CaretPos() const {
    const std::u32string& chars = Buffer().Chars();
    const int caret = Buffer().CaretPos();
    int line = 0;
    int lineStart = 0;
    for (int i = 0; i < caret; ++i) {
        if (chars[i] == U'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {caret - lineStart, line};
}

void TCustomMemo::SetCaretPos(TPoint position) {
    const int lastLine = static_cast<int>(AllLines().size()) - 1;
    // Both coordinates are clamped, so a point past the text lands at the end of the last line;
    // the selection collapses.
    const int line = std::clamp(position.Y, 0, lastLine);
    Buffer().MoveCaret(LineStart(line) + std::clamp(position.X, 0, LineLength(line)), false);
}

void TCustomMemo::MoveCaretLine(int delta, bool extend) {
    const TPoint caret = CaretPos();
    const int lastLine = static_cast<int>(AllLines().size()) - 1;
    const int line = std::clamp(caret.Y + delta, 0, lastLine);
    // The column is kept when the target line is long enough and cut to the line's end otherwise;
    // for example, column 5 moving onto a 2-character line lands at column 2.
    Buffer().MoveCaret(LineStart(line) + std::min(caret.X, LineLength(line)), extend);
}

bool TCustomMemo::WantsKey(WORD key, TShiftState shift) const {
    // Ctrl+Tab is excluded even when WantTabs is on.
    return (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_ && !shift.Contains(ssCtrl));
}

void TCustomMemo::HandleEditKey(WORD key, TShiftState shift) {
    const bool extend = shift.Contains(ssShift);
    const bool wholeText = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP: MoveCaretLine(-1, extend); return;
    case VK_DOWN: MoveCaretLine(1, extend); return;
    case VK_HOME:
        // Ctrl+Home and Ctrl+End fall through to the edit, which moves to the start or end of the
        // whole text. Plain Home and End stay within the caret's line.
        if (wholeText) break;
        Buffer().MoveCaret(LineStart(CaretPos().Y), extend);
        return;
    case VK_END:
        if (wholeText) break;
        Buffer().MoveCaret(LineStart(CaretPos().Y) + LineLength(CaretPos().Y), extend);
        return;
    default: break;
    }
    TCustomEdit::HandleEditKey(key, shift);
}

void TCustomMemo::HandleEditChar(char32_t key) {
    std::string typed;
    // Enter inserts a full CR LF pair, matching the stored break form. With WantReturns or
    // WantTabs off, the character goes to the edit, which drops control characters.
    if (key == U'\r' && wantReturns_) typed = "\r\n";
    else if (key == U'\t' && wantTabs_) typed = "\t";
    if (typed.empty()) {
        TCustomEdit::HandleEditChar(key);
        return;
    }
    // The pair counts as 2 bytes against MaxLength.
    if (FitsMaxLength(typed)) UserEdit([&](TEditBuffer& buffer) { buffer.ReplaceSelection(typed); });
}

void TCustomMemo::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    canvas.Brush().SetColor(clBtnShadow);
    canvas.FrameRect(client);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    int y = 2;
    // Lines start at y = 2 and are one line height apart; each is aligned on its own inside a
    // 2-pixel margin.
    for (const std::string& line : AllLines()) {
        const int width = canvas.TextWidth(line);
        const int x = alignment_ == taLeftJustify ? 2 : alignment_ == taRightJustify ? client.Width() - 2 - width
                                                                                      : (client.Width() - width) / 2;
        canvas.TextRect(client.Inflate(-2, -2), x, y, line);
        y += LineHeight(*Font());
    }
}

const TClassInfo& TMemo::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TMemo>(
        "TMemo", &TCustomMemo::StaticClass(), [](TPropertyTable<TMemo>& p) {
            p.Property("Alignment", &TMemo::Alignment, &TMemo::SetAlignment);
            p.Property("Lines", &TMemo::Lines, &TMemo::SetLines);
            p.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars);
            p.Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns);
            p.Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs);
            p.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap);
        });
    return info;
}

// ---- TButtonControl and TButton ------------------------------------------------------------

const TClassInfo& TButtonControl::StaticClass() {
    static const TClassInfo info("TButtonControl", &TWinControl::StaticClass());
    return info;
}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

const TClassInfo& TButton::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TButton>(
        "TButton", &TButtonControl::StaticClass(), [](TPropertyTable<TButton>& p) {
            p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel);
            p.Property("Caption", &TButton::Caption, &TButton::SetCaption);
            p.Property("Default", &TButton::Default, &TButton::SetDefault);
            p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult);
        });
    return info;
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    Invalidate();
}

void TButton::Click() {
    // The modal result goes to the parent form before the base click runs, whatever its value.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

bool TButton::DialogKey(WORD key, TShiftState shift) {
    // Escape clicks a Cancel button whether or not it has focus.
    if (key == VK_ESCAPE && cancel_) {
        Click();
        return true;
    }
    if (key != VK_RETURN) return false;
    const TCustomForm* form = GetParentForm(this);
    const bool buttonFocused = form && dynamic_cast<const TButton*>(form->ActiveControl());
    // Enter clicks this button when it has focus, or when it is the default and no button has
    // focus; a focused non-default button therefore takes Enter itself.
    if (Focused() || (default_ && !buttonFocused)) {
        Click();
        return true;
    }
    return false;
}

void TButton::KeyPress(char32_t& key) {
    TButtonControl::KeyPress(key);
    if (key != U' ') return;
    // Space is zeroed so that no later handler sees it, and then the button clicks.
    key = 0;
    Click();
}

void TButton::PaintCaption(TCanvas& canvas, const TRect& rect) {
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    canvas.DrawText(rect, StripHotkey(Caption()), {tfCenter, tfVerticalCenter, tfSingleLine});
}

void TButton::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    // A default button gets a black frame instead of the shadow colour.
    canvas.Brush().SetColor(default_ ? clBlack : clBtnShadow);
    canvas.FrameRect(client);
    PaintCaption(canvas, client);
}

// ---- Check boxes ---------------------------------------------------------------------------

const TClassInfo& TCustomCheckBox::StaticClass() {
    static const TClassInfo info("TCustomCheckBox", &TButtonControl::StaticClass());
    return info;
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
    SetParentColor(true);
    SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    Invalidate();
    // This calls the base Click rather than the override, which would toggle again. Re-setting the
    // same state returns early with no repaint and no event.
    if (!ClicksDisabled()) TButtonControl::Click();
}

void TCustomCheckBox::Toggle() {
    switch (state_) {
    // With AllowGrayed on, the state cycles from unchecked to grayed to checked and back to
    // unchecked; with it off, it alternates between unchecked and checked.
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::Click() {
    Toggle();
}

void TCustomCheckBox::KeyPress(char32_t& key) {
    TButtonControl::KeyPress(key);
    if (key != U' ') return;
    key = 0;
    Click();
}

void TCustomCheckBox::Paint(TCanvas& canvas) {
    PaintBoxCaption(canvas, *this, alignment_);
    if (state_ == cbUnchecked) return;
    const int boxLeft = alignment_ == taRightJustify ? 0 : Width() - BoxSize;
    // The mark is the box inset by 3 pixels on each side, 7 by 7 inside the 13-pixel box; a grayed
    // box fills it with clGrayText.
    const TRect mark = Bounds(boxLeft + 3, (Height() - BoxSize) / 2 + 3, BoxSize - 6, BoxSize - 6);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(state_ == cbGrayed ? clGrayText : TextColorOf(*this));
    canvas.FillRect(mark);
}

const TClassInfo& TCheckBox::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TCheckBox>(
        "TCheckBox", &TCustomCheckBox::StaticClass(), [](TPropertyTable<TCheckBox>& p) {
            p.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment);
            p.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed);
            p.Property("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
            p.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked);
            p.Property("State", &TCheckBox::State, &TCheckBox::SetState);
        });
    return info;
}

// ---- TRadioButton ----------------------------------------------------------------------------

const TClassInfo& TRadioButton::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TRadioButton>(
        "TRadioButton", &TButtonControl::StaticClass(), [](TPropertyTable<TRadioButton>& p) {
            p.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment);
            p.Property("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
            p.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked);
        });
    return info;
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    // Only a checked radio button is a tab stop; SetChecked keeps this flag in step.
    SetTabStop(false);
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

std::vector<TRadioButton*> TRadioButton::Siblings() const {
    std::vector<TRadioButton*> siblings;
    if (!Parent()) return siblings;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        // Every radio button directly on the same parent belongs to one group, this button
        // included.
        if (auto* radio = dynamic_cast<TRadioButton*>(Parent()->Controls(i))) siblings.push_back(radio);
    }
    return siblings;
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    SetTabStop(checked);
    Invalidate();
    if (!checked) return;
    for (TRadioButton* sibling : Siblings()) {
        // Unchecking a sibling recurses into SetChecked(false), which repaints and returns before
        // any event; only this button's click fires.
        if (sibling != this) sibling->SetChecked(false);
    }
    if (!ClicksDisabled()) TButtonControl::Click();
}

void TRadioButton::Click() {
    SetChecked(true);
}

void TRadioButton::KeyDown(WORD& key, TShiftState shift) {
    TButtonControl::KeyDown(key, shift);
    int step = 0;
    if (key == VK_DOWN || key == VK_RIGHT) step = 1;
    else if (key == VK_UP || key == VK_LEFT) step = -1;
    if (step == 0) return;
    const std::vector<TRadioButton*> group = Siblings();
    const int count = static_cast<int>(group.size());
    const int self = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
    // The loop tries at most count - 1 other buttons, so a lone button does nothing.
    for (int offset = 1; offset < count; ++offset) {
        // The search wraps in both directions, and the double modulo keeps the index non-negative;
        // for example, self 0, step -1 and count 3 give ((-1 % 3) + 3) % 3 = 2.
        TRadioButton* next = group[((self + step * offset) % count + count) % count];
        // Buttons that cannot take focus are skipped; focus and the check move together to the
        // first one that can.
        if (!next->CanFocus()) continue;
        next->SetFocus();
        next->SetChecked(true);
        return;
    }
}

void TRadioButton::KeyPress(char32_t& key) {
    TButtonControl::KeyPress(key);
    if (key != U' ') return;
    key = 0;
    Click();
}

void TRadioButton::Paint(TCanvas& canvas) {
    PaintBoxCaption(canvas, *this, alignment_);
    if (!checked_) return;
    const int boxLeft = alignment_ == taRightJustify ? 0 : Width() - BoxSize;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(TextColorOf(*this));
    canvas.Ellipse(Bounds(boxLeft + 3, (Height() - BoxSize) / 2 + 3, BoxSize - 6, BoxSize - 6));
}

// ---- TListControlItems -----------------------------------------------------------------------

const TClassInfo& TListControlItems::StaticClass() {
    static const TClassInfo info("TListControlItems", &TStringList::StaticClass());
    return info;
}

void TListControlItems::Changed() {
    TStringList::Changed();
    // The control is told only when not updating and when a callback has been set.
    if (!Updating() && notify_) notify_();
}

// ---- TCustomComboBox ---------------------------------------------------------------------------

const TClassInfo& TCustomComboBox::StaticClass() {
    static const TClassInfo info("TCustomComboBox", &TWinControl::StaticClass());
    return info;
}

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TListControlItems>()) {
    // The items report every change back through ItemsChanged. The lambda captures this, and the
    // combo box owns items_, so the callback cannot outlive it.
    items_->SetControlNotify([this] { ItemsChanged(); });
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetTextBuf(const std::string& text) {
    // When the combo is not editable, the text can only be an item: an unknown text selects -1 and
    // clears what is shown. When it is editable, any text is kept and the index simply follows it.
    const int index = items_->IndexOf(text);
    if (!Editable()) {
        SetItemIndex(index);
        return;
    }
    itemIndex_ = index;
    if (text == buffer_.Text()) return;
    buffer_.SetText(text);
    Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
    if (style == style_) return;
    style_ = style;
    if (!Editable()) ShowItemText();
    Invalidate();
}

void TCustomComboBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count())
        throw EInvalidOperation("Item index out of bounds (" + std::to_string(index) + ")");
    itemIndex_ = index;
    ShowItemText();
}

void TCustomComboBox::ShowItemText() {
    const std::string text = itemIndex_ >= 0 ? items_->Get(itemIndex_) : std::string();
    // An editable combo with no chosen item keeps its typed text. Otherwise the item's text, or
    // empty for -1, replaces the shown text and is fully selected.
    if (Editable() && itemIndex_ < 0) return;
    if (text == buffer_.Text()) return;
    buffer_.SetText(text);
    buffer_.SelectAll();
    Invalidate();
}

void TCustomComboBox::ItemsChanged() {
    // An index past the new end resets to -1; for example, after the selected last item is
    // deleted.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    if (!Editable()) ShowItemText();
    Invalidate();
}

void TCustomComboBox::Clear() {
    items_->Clear();
    itemIndex_ = -1;
    buffer_.SetText("");
    Invalidate();
}

void TCustomComboBox::SetDroppedDown(bool dropped) {
    if (dropped == droppedDown_) return;
    droppedDown_ = dropped;
    // The DropDown and CloseUp events fire only on an actual change.
    if (dropped) DropDown();
    else CloseUp();
    Invalidate();
}

void TCustomComboBox::SelectItem(int index) {
    SetItemIndex(index);
    SetDroppedDown(false);
    // The index and text are set and the list is closed before the click and select events run, so
    // handlers see the new item.
    TWinControl::Click();
    Select();
}

void TCustomComboBox::Select() {
    // Change runs here only when no OnSelect handler is set.
    if (OnSelect) OnSelect(this);
    else Change();
}

void TCustomComboBox::DropDown() {
    OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    OnCloseUp(this);
}

void TCustomComboBox::ChooseByKey(int index) {
    const int count = items_->Count();
    if (count == 0) return;
    // Requests are clamped to the list, so Up at the first item or PageDown past the end stops at
    // the ends. Choosing the current item fires no events.
    index = std::clamp(index, 0, count - 1);
    if (index == itemIndex_) return;
    SetItemIndex(index);
    TWinControl::Click();
    Select();
}

void TCustomComboBox::ChooseByFirstLetter(char32_t key) {
    const std::string letter = rtl::AnsiUpperCase(CodePointToUtf8(key));
    const int count = items_->Count();
    for (int offset = 1; offset <= count; ++offset) {
        // The search starts after the current item and wraps, so repeated presses cycle through
        // items with the same first letter; with index -1 it starts at item 0. Both sides are
        // upper-cased, so the match ignores case.
        const int index = (itemIndex_ + offset + count) % count;
        if (rtl::AnsiUpperCase(items_->Get(index)).starts_with(letter)) {
            ChooseByKey(index);
            return;
        }
    }
}

void TCustomComboBox::TypedTextChanged() {
    // Typed text equal to an item selects that item; any other text gives index -1.
    itemIndex_ = items_->IndexOf(buffer_.Text());
    Invalidate();
    Change();
}

void TCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key == 0) return;
    if ((key == VK_DOWN && shift.Contains(ssAlt)) || key == VK_F4) {
        SetDroppedDown(!droppedDown_);
        return;
    }
    // Page keys move from the current item (0 when none is chosen) by DropDownCount. With no item
    // chosen, both Up and Down pick item 0, because -1 + 1 = 0.
    const int current = std::max(itemIndex_, 0);
    switch (key) {
    case VK_UP: ChooseByKey(itemIndex_ < 0 ? 0 : itemIndex_ - 1); return;
    case VK_DOWN: ChooseByKey(itemIndex_ + 1); return;
    case VK_PRIOR: ChooseByKey(current - dropDownCount_); return;
    case VK_NEXT: ChooseByKey(current + dropDownCount_); return;
    default: break;
    }
    // Home and End choose items only when the combo is not editable. An editable combo passes
    // them, and other keys, to the buffer, and reports a change only when the text actually
    // differs.
    if (!Editable()) {
        if (key == VK_HOME) ChooseByKey(0);
        else if (key == VK_END) ChooseByKey(items_->Count() - 1);
        return;
    }
    const std::string before = buffer_.Text();
    buffer_.ApplyKey(key, shift);
    if (buffer_.Text() != before) TypedTextChanged();
}

void TCustomComboBox::KeyPress(char32_t& key) {
    TWinControl::KeyPress(key);
    if (key == 0) return;
    // Enter in an open list only closes it.
    if (key == U'\r' && droppedDown_) {
        SetDroppedDown(false);
        return;
    }
    if (!Editable()) {
        if (key >= 0x20) ChooseByFirstLetter(key);
        return;
    }
    const std::string before = buffer_.Text();
    if (key == 0x08) {
        buffer_.DeleteBackward();
    } else if (key >= 0x20 && key != 0x7F) {
        std::string typed = CodePointToUtf8(key);
        if (charCase_ == ecUpperCase) typed = rtl::AnsiUpperCase(typed);
        if (charCase_ == ecLowerCase) typed = rtl::AnsiLowerCase(typed);
        // This is the same byte-length check as FitsMaxLength, applied to the text after the
        // selection is replaced.
        const std::string result = buffer_.Substring(0, buffer_.SelStart()) + typed +
                                   buffer_.Substring(buffer_.SelStart() + buffer_.SelLength(), buffer_.Length());
        if (maxLength_ > 0 && rtl::ByteLength(result, rtl::SystemCodePage()) > static_cast<std::size_t>(maxLength_))
            return;
        buffer_.ReplaceSelection(typed);
    }
    if (buffer_.Text() != before) TypedTextChanged();
}

void TCustomComboBox::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    canvas.Brush().SetColor(clBtnShadow);
    canvas.FrameRect(client);
    // The button strip is 17 pixels wide, or the whole client when that is narrower; the text is
    // clipped to the left of the strip.
    const int buttonWidth = std::min(client.Width(), 17);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect({client.Right - buttonWidth, 1, client.Right - 1, client.Bottom - 1});
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(TextColorOf(*this));
    canvas.TextRect({2, 2, client.Right - buttonWidth, client.Bottom - 2}, 2,
                    (client.Height() - LineHeight(*Font())) / 2, buffer_.Text());
}

const TClassInfo& TComboBox::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TComboBox>(
        "TComboBox", &TCustomComboBox::StaticClass(), [](TPropertyTable<TComboBox>& p) {
            p.Property("CharCase", &TComboBox::CharCase, &TComboBox::SetCharCase);
            p.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount);
            p.Property("ImeName", &TComboBox::ImeName, &TComboBox::SetImeName);
            p.Property("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight);
            p.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex);
            p.Property("Items", &TComboBox::Items, &TComboBox::SetItems);
            p.Property("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength);
            p.Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted);
            p.Property("Style", &TComboBox::Style, &TComboBox::SetStyle);
            p.Property("Text", &TComboBox::Text, &TComboBox::SetText);
            p.Property("OnChange", &TComboBox::OnChange);
            p.Property("OnCloseUp", &TComboBox::OnCloseUp);
            p.Property("OnDropDown", &TComboBox::OnDropDown);
            p.Property("OnSelect", &TComboBox::OnSelect);
        });
    return info;
}

// ---- TCustomListBox ----------------------------------------------------------------------------

const TClassInfo& TCustomListBox::StaticClass() {
    static const TClassInfo info("TCustomListBox", &TWinControl::StaticClass());
    return info;
}

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TListControlItems>()) {
    items_->SetControlNotify([this] { ItemsChanged(); });
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::ItemsChanged() {
    // selected_ keeps one flag per item. New items start unselected, and shrinking cuts flags from
    // the end.
    selected_.resize(items_->Count(), false);
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    // The top index stays within 0 to Count - 1, and is 0 for an empty list.
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, items_->Count() - 1));
    Invalidate();
}

void TCustomListBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count())
        throw EInvalidOperation("Item index out of bounds (" + std::to_string(index) + ")");
    itemIndex_ = index;
    // Without MultiSelect, the flags mirror the index: only the current item is selected, or none
    // for -1.
    if (!multiSelect_) {
        std::fill(selected_.begin(), selected_.end(), false);
        if (index >= 0) selected_[index] = true;
    }
    if (index >= 0) MakeVisible(index);
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool multiSelect) {
    multiSelect_ = multiSelect;
    // Turning MultiSelect off reapplies the item index, which drops every other selected flag.
    if (!multiSelect_) SetItemIndex(itemIndex_);
}

bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= items_->Count())
        throw EInvalidOperation("Item index out of bounds (" + std::to_string(index) + ")");
    return selected_[index];
}

void TCustomListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= items_->Count())
        throw EInvalidOperation("Item index out of bounds (" + std::to_string(index) + ")");
    if (!multiSelect_) {
        // In single-select mode, selecting an item makes it current and deselecting the current
        // item clears the index to -1; deselecting any other item changes nothing.
        SetItemIndex(selected ? index : (index == itemIndex_ ? -1 : itemIndex_));
        return;
    }
    selected_[index] = selected;
    Invalidate();
}

int TCustomListBox::SelCount() const {
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::ClearSelection() {
    std::fill(selected_.begin(), selected_.end(), false);
    // With MultiSelect on, the item index is kept even though no flag is set.
    if (!multiSelect_) itemIndex_ = -1;
    Invalidate();
}

void TCustomListBox::SetTopIndex(int index) {
    topIndex_ = std::clamp(index, 0, std::max(0, items_->Count() - 1));
    Invalidate();
}

int TCustomListBox::VisibleItemCount() const {
    // The result is at least 1, even when the client is shorter than one item; for example, 97 /
    // 13 gives 7.
    return std::max(1, ClientHeight() / itemHeight_);
}

void TCustomListBox::MakeVisible(int index) {
    if (index < topIndex_) topIndex_ = index;
    else if (index >= topIndex_ + VisibleItemCount()) topIndex_ = index - VisibleItemCount() + 1;
}

int TCustomListBox::ItemAtPos(TPoint point) const {
    if (!ClientRect().Contains(point)) return -1;
    // Rows are itemHeight pixels tall from the client top, offset by the top index; a point below
    // the last item gives -1.
    const int index = topIndex_ + point.Y / itemHeight_;
    return index < items_->Count() ? index : -1;
}

TRect TCustomListBox::ItemRect(int index) const {
    return Bounds(0, (index - topIndex_) * itemHeight_, ClientWidth(), itemHeight_);
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
    if (index < 0 || index >= items_->Count()) return;
    if (multiSelect_) {
        // With MultiSelect on, Ctrl toggles one item while a plain click or key selects only that
        // item. Either way the index moves there and the click event fires.
        if (shift.Contains(ssCtrl)) {
            selected_[index] = !selected_[index];
        } else {
            std::fill(selected_.begin(), selected_.end(), false);
            selected_[index] = true;
        }
    }
    SetItemIndex(index);
    TWinControl::Click();
}

void TCustomListBox::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    const int count = items_->Count();
    if (count == 0) return;
    switch (key) {
    // With no item chosen, both Up and Down go to item 0. Page keys move by one screen of rows,
    // clamped to the list.
    case VK_UP: UserSelect(std::max(0, itemIndex_ - 1), shift); break;
    case VK_DOWN: UserSelect(std::min(count - 1, itemIndex_ + 1), shift); break;
    case VK_HOME: UserSelect(0, shift); break;
    case VK_END: UserSelect(count - 1, shift); break;
    case VK_PRIOR: UserSelect(std::max(0, itemIndex_ - VisibleItemCount()), shift); break;
    case VK_NEXT: UserSelect(std::min(count - 1, itemIndex_ + VisibleItemCount()), shift); break;
    default: break;
    }
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button == mbLeft) UserSelect(ItemAtPos({x, y}), shift);
}

void TCustomListBox::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    for (int index = topIndex_; index < items_->Count(); ++index) {
        const TRect rect = ItemRect(index);
        // Drawing stops at the first row that starts below the client, so only visible rows are
        // painted.
        if (rect.Top >= client.Bottom) break;
        const bool highlighted = selected_[index];
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(highlighted ? clHighlight : Color());
        canvas.FillRect(rect);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(highlighted ? clHighlightText : TextColorOf(*this));
        canvas.TextRect(rect, rect.Left + 2, rect.Top, items_->Get(index));
    }
}

const TClassInfo& TListBox::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TListBox>(
        "TListBox", &TCustomListBox::StaticClass(), [](TPropertyTable<TListBox>& p) {
            p.Property("ImeName", &TListBox::ImeName, &TListBox::SetImeName);
            p.Property("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight);
            p.Property("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex);
            p.Property("Items", &TListBox::Items, &TListBox::SetItems);
            p.Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect);
            p.Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted);
            p.Property("Style", &TListBox::Style, &TListBox::SetStyle);
        });
    return info;
}

// ---- TCustomGroupBox ----------------------------------------------------------------------------

const TClassInfo& TCustomGroupBox::StaticClass() {
    static const TClassInfo info("TCustomGroupBox", &TCustomControl::StaticClass());
    return info;
}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& rect) const {
    rect = rect.Inflate(-1, -1);
    // Children are placed inside a 1-pixel border and below one caption line. The top never passes
    // the bottom, so a very short box gives an empty area.
    rect.Top = std::min(rect.Bottom, rect.Top + LineHeight(*Font()));
}

void TCustomGroupBox::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    const int lineHeight = LineHeight(*Font());
    canvas.Brush().SetColor(clBtnShadow);
    // The frame starts half a line down, so the caption drawn at (8, 0) lies across its top edge;
    // an empty caption draws no text.
    canvas.FrameRect({0, lineHeight / 2, client.Right, client.Bottom});
    const std::string caption = StripHotkey(Caption());
    if (caption.empty()) return;
    canvas.Brush().SetColor(Color());
    canvas.Font().SetColor(TextColorOf(*this));
    canvas.TextOut(8, 0, caption);
}

const TClassInfo& TGroupBox::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TGroupBox>(
        "TGroupBox", &TCustomGroupBox::StaticClass(), [](TPropertyTable<TGroupBox>& p) {
            p.Property("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
        });
    return info;
}

}  // namespace vcl
