/*
 * Helpers that carry text and input-method data between Qt and the model: the characters a key
 * types, answers to an input method's queries about an edit, and model cursors as Qt shapes. The
 * model counts positions in code points while Qt counts UTF-16 units, so positions pass through
 * Utf16Offset first.
 */
#include "platform/vcl-qt/QtInput.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vcl::qt {

namespace {

// Where the model's character position (code points) lies in the UTF-16
// text Qt speaks.
int Utf16Offset(const std::u32string& text, int position) {
    int offset = 0;
    // Each code point above 0xFFFF takes two UTF-16 units; for a, U+1F600, b and position 2 the
    // offset is 1+2 = 3. A position past the end stops at the text's length.
    for (int i = 0; i < position && i < static_cast<int>(text.size()); ++i) offset += text[i] > 0xFFFF ? 2 : 1;
    return offset;
}

QRect ToQRect(const TRect& rect) {
    return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

}  // namespace

std::string KeyText(const QKeyEvent& event, WORD key, TShiftState shift) {
    const std::u32string text = event.text().toStdU32String();
    // A key whose text holds any character below 0x20, or DEL, falls through to KeyToChar.
    const bool printable = !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
        return c >= 0x20 && c != 0x7F;
    });
    // With Ctrl or Alt held, even printable text is set aside and the model's mapping decides. A
    // key that maps to 0 yields an empty string.
    if (printable && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) return event.text().toStdString();
    const char32_t character = key != 0 ? KeyToChar(key, shift) : 0;
    return character != 0 ? CodePointToUtf8(character) : std::string();
}

bool TakesInputMethod(const TWinControl& control) {
    const auto* edit = dynamic_cast<const TCustomEdit*>(&control);
    return edit && edit->PasswordChar() == 0;
}

QVariant EditInputQuery(const TCustomEdit& edit, Qt::InputMethodQuery query, const QFont& font) {
    const bool hidden = edit.PasswordChar() != 0;
    switch (query) {
    case Qt::ImEnabled: return !hidden;
    case Qt::ImHints:
        return hidden ? static_cast<int>(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText)
                      : static_cast<int>(Qt::ImhNone);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: return ToQRect(edit.CaretRect());
    case Qt::ImFont: return font;
    default: break;
    }
    // What is typed in a password edit is not told to anyone.
    if (hidden) return QVariant();
    const std::u32string text = Utf8ToCodePoints(edit.Text());
    const int caret = edit.CaretIndex();
    // The anchor is the selection's other end; for SelStart 2, SelLength 3 and caret 5, the caret
    // is not at SelStart, so the anchor is 2.
    const int anchor = caret == edit.SelStart() ? edit.SelStart() + edit.SelLength() : edit.SelStart();
    switch (query) {
    case Qt::ImSurroundingText: return QString::fromStdU32String(text);
    case Qt::ImCursorPosition: return Utf16Offset(text, caret);
    case Qt::ImAnchorPosition: return Utf16Offset(text, anchor);
    case Qt::ImCurrentSelection: return QString::fromStdString(edit.SelText());
    default: return QVariant();
    }
}

Qt::CursorShape CursorShape(TCursor cursor) {
    static constexpr std::array<std::pair<TCursor, Qt::CursorShape>, 21> Shapes{{
        {crNone, Qt::BlankCursor},       {crArrow, Qt::ArrowCursor},       {crCross, Qt::CrossCursor},
        {crIBeam, Qt::IBeamCursor},      {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNS, Qt::SizeVerCursor},
        {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeWE, Qt::SizeHorCursor},  {crUpArrow, Qt::UpArrowCursor},
        {crHourGlass, Qt::WaitCursor},   {crDrag, Qt::DragMoveCursor},     {crNoDrop, Qt::ForbiddenCursor},
        {crHSplit, Qt::SplitHCursor},    {crVSplit, Qt::SplitVCursor},     {crMultiDrag, Qt::DragCopyCursor},
        {crSQLWait, Qt::WaitCursor},     {crNo, Qt::ForbiddenCursor},      {crAppStart, Qt::BusyCursor},
        {crHelp, Qt::WhatsThisCursor},   {crHandPoint, Qt::PointingHandCursor}, {crSizeAll, Qt::SizeAllCursor},
    }};
    // This is a linear search over 21 pairs, and any cursor not listed falls back to the arrow.
    for (const auto& [model, shape] : Shapes)
        if (model == cursor) return shape;
    return Qt::ArrowCursor;
}

}  // namespace vcl::qt
