/*
 * Parses an edit mask string into its fields and a vector of per-position rules. Those rules
 * convert between a value and the edit text a masked edit shows, and they also drive the edit's
 * keyboard handling. TEditMask is built once from the mask text: Fit lays a value over
 * BlankEditText, TextOf turns edit text back into a value, and FirstMissing checks required
 * positions. TCustomMaskEdit holds one TEditMask. While it has positions, text setting, typing,
 * Backspace and Delete go through it and rewrite the whole buffer; without positions every call
 * falls back to TCustomEdit.
 */
#include "platform/vcl/Mask.h"

#include "platform/rtl/StrUtils.h"

namespace vcl {

namespace {

// Encodes code points one at a time; the mask works in code points so that positions index
// characters rather than UTF-8 bytes, and this turns edit text back into the buffer's UTF-8.
std::string ToUtf8(std::u32string_view chars) {
    std::string text;
    for (char32_t c : chars) text += CodePointToUtf8(c);
    return text;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// ASCII letters and every non-ASCII character that is not a blank (accented
// letters and ideographs alike).
bool IsLetter(char32_t c) {
    // Digits are not letters here, so a Letter position refuses them while LetterOrDigit takes
    // both.
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x80 && c != 0xA0 && c != 0x3000);
}

char32_t ConvertCase(char32_t c, bool upper) {
    // The rtl case functions take strings, so the character makes a round trip through UTF-8, and
    // only the first code point of the result is kept.
    const std::string converted = upper ? rtl::AnsiUpperCase(CodePointToUtf8(c)) : rtl::AnsiLowerCase(CodePointToUtf8(c));
    return Utf8ToCodePoints(converted).front();
}

}  // namespace

// ---- TEditMask ----------------------------------------------------------------------------

TEditMask::TEditMask(std::string_view editMask) : text_(editMask) {
    // text_ keeps the mask exactly as given, for EditMask and the error message; parsing fills
    // positions_ and may override saveLiterals_ and blank_.
    ParseFields(editMask);
}

void TEditMask::ParseFields(std::string_view editMask) {
    // Fields end at a ";" that no "\" escapes.
    std::vector<std::u32string> fields(1);
    const std::u32string chars = Utf8ToCodePoints(editMask);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // A bare ';' starts a new field, e.g. "00:00;0;*" gives the fields "00:00", "0" and "*".
        if (chars[i] == U';') {
            fields.emplace_back();
            continue;
        }
        fields.back() += chars[i];
        // Both the backslash and the escaped character stay in the field so ParsePositions can
        // turn "\;" into a literal ';'; a lone trailing backslash stays as itself.
        if (chars[i] == U'\\' && i + 1 < chars.size()) fields.back() += chars[++i];
    }
    // Only the first character counts: "0" clears saveLiterals_, any other non-empty field sets
    // it, and an empty field keeps the default true.
    if (fields.size() >= 2 && !fields[1].empty()) saveLiterals_ = fields[1][0] != U'0';
    // The first character of the third field becomes the blank, e.g. " " for a space; an empty
    // field keeps '_', and fields after the third are ignored.
    if (fields.size() >= 3 && !fields[2].empty()) blank_ = fields[2][0];
    ParsePositions(fields[0]);
}

void TEditMask::ParsePositions(const std::u32string& mask) {
    // The case is stored on each position so that Accept needs no parse state; a directive affects
    // every input position after it until the next directive.
    Case charCase = Case::AsTyped;
    auto input = [&](Kind kind, bool required) { positions_.push_back({kind, required, charCase, 0}); };
    auto literal = [&](char32_t c) { positions_.push_back({Kind::Literal, false, charCase, c}); };
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char32_t c = mask[i];
        switch (c) {
        // '!' may appear anywhere in the mask and applies to every field in TextOf, not only to
        // the fields after it.
        case U'!': leadingBlanks_ = true; break;
        case U'>': charCase = Case::Upper; break;
        case U'<':
            // "<>" is consumed as one directive that restores typed case; a lone '<' means lower
            // case.
            if (i + 1 < mask.size() && mask[i + 1] == U'>') {
                charCase = Case::AsTyped;
                ++i;
            } else {
                charCase = Case::Lower;
            }
            break;
        // An escape makes the next character a literal even when it is a mask letter, e.g. "\0" is
        // a literal zero; a backslash at the very end becomes a literal backslash.
        case U'\\': literal(i + 1 < mask.size() ? mask[++i] : c); break;
        case U'L': input(Kind::Letter, true); break;
        case U'l': input(Kind::Letter, false); break;
        case U'A': input(Kind::LetterOrDigit, true); break;
        case U'a': input(Kind::LetterOrDigit, false); break;
        case U'C': input(Kind::Any, true); break;
        case U'c': input(Kind::Any, false); break;
        case U'0': input(Kind::Digit, true); break;
        case U'9': input(Kind::Digit, false); break;
        // '#' is never required, so it never makes FirstMissing report a gap.
        case U'#': input(Kind::DigitOrSign, false); break;
        // '_' in the mask field is a literal space, not the blank character.
        case U'_': literal(U' '); break;
        default: literal(c); break;
        }
    }
}

bool TEditMask::IsLiteral(int position) const {
    // Out-of-range positions are not literals, so LiteralAt gives 0 there and IsLiteral alone
    // cannot tell the end of the mask from an input.
    return position >= 0 && position < Length() && positions_[position].kind == Kind::Literal;
}

char32_t TEditMask::LiteralAt(int position) const {
    return IsLiteral(position) ? positions_[position].literal : 0;
}

bool TEditMask::IsRequired(int position) const {
    return position >= 0 && position < Length() && positions_[position].required;
}

int TEditMask::NextInput(int position) const {
    // A negative start is clamped to 0; e.g. for "00/00", NextInput(2) returns 3 and NextInput(5)
    // returns -1.
    for (int p = std::max(position, 0); p < Length(); ++p) {
        if (!IsLiteral(p)) return p;
    }
    return -1;
}

int TEditMask::PreviousInput(int position) const {
    // A start past the end is clamped to the last position, so Backspace with the caret after the
    // final character still reaches it; a negative start returns -1.
    for (int p = std::min(position, Length() - 1); p >= 0; --p) {
        if (!IsLiteral(p)) return p;
    }
    return -1;
}

char32_t TEditMask::Accept(int position, char32_t character) const {
    // Space and control characters are refused because a space reads as blank in IsBlank; an
    // out-of-range position, such as NextInput's -1, is refused too, and 0 is the refusal signal.
    if (position < 0 || position >= Length() || character == U' ' || character < 0x20) return 0;
    const Position& rule = positions_[position];
    bool fits = false;
    switch (rule.kind) {
    case Kind::Literal: return 0;
    case Kind::Letter: fits = IsLetter(character); break;
    case Kind::LetterOrDigit: fits = IsLetter(character) || IsDigit(character); break;
    case Kind::Any: fits = true; break;
    case Kind::Digit: fits = IsDigit(character); break;
    // '+' and '-' are taken at any DigitOrSign position, not only at the first one.
    case Kind::DigitOrSign: fits = IsDigit(character) || character == U'+' || character == U'-'; break;
    }
    if (!fits) return 0;
    if (rule.charCase == Case::AsTyped) return character;
    // E.g. with '>' in force, 'a' typed at an L position comes back as 'A'.
    return ConvertCase(character, rule.charCase == Case::Upper);
}

std::u32string TEditMask::BlankEditText() const {
    std::u32string text;
    // Edit text has exactly Length() characters, one per position; every method that indexes edit
    // text by position relies on this.
    for (const Position& position : positions_) text += position.kind == Kind::Literal ? position.literal : blank_;
    return text;
}

std::u32string TEditMask::Fit(std::string_view text) const {
    // Starting from the blank edit text means positions the input never reaches stay blank and
    // every literal is present.
    std::u32string result = BlankEditText();
    int position = 0;
    for (char32_t c : Utf8ToCodePoints(text)) {
        if (position >= Length()) break;
        // A literal slot either consumes an equal character or is skipped to the next input
        // position, where that same character is then tried.
        if (IsLiteral(position)) {
            if (c == LiteralAt(position)) {
                ++position;
                continue;
            }
            position = NextInput(position);
            if (position < 0) break;
        }
        // A space or the blank character uses up an input position without filling it, so "12 4"
        // fitted into "0000" leaves position 2 blank.
        if (c == U' ' || c == blank_) {
            ++position;
        } else if (const char32_t accepted = Accept(position, c)) {
            result[position++] = accepted;
        } else {
            // A character that is the next literal ends the field early.
            for (int p = position + 1; p < Length(); ++p) {
                if (!IsLiteral(p)) continue;
                if (LiteralAt(p) == c) position = p + 1;
                break;
            }
        }
    }
    return result;
}

bool TEditMask::IsBlank(int position, std::u32string_view editText) const {
    // Positions past the end of a short edit text count as blank, so TextOf and FirstMissing
    // accept text shorter than the mask.
    if (position >= static_cast<int>(editText.size())) return true;
    return editText[position] == blank_ || editText[position] == U' ';
}

std::string TEditMask::TextOf(std::u32string_view editText) const {
    std::u32string text;
    std::u32string field;
    // A field is a run of input positions between literals; with '!' its spaces move to the front
    // and its length stays the same, e.g. "1 2 " becomes "  12".
    auto flushField = [&] {
        if (leadingBlanks_) {
            std::u32string filled;
            for (char32_t c : field) {
                if (c != U' ') filled += c;
            }
            field = std::u32string(field.size() - filled.size(), U' ') + filled;
        }
        text += field;
        field.clear();
    };
    for (int position = 0; position < Length(); ++position) {
        if (IsLiteral(position)) {
            flushField();
            // Literals are appended only when saved, so with "99/99;0" the edit text "12/34" gives
            // "1234".
            if (saveLiterals_) text += LiteralAt(position);
            continue;
        }
        // Blanks become spaces, so the value of an empty entry is spaces plus any saved literals,
        // not an empty string.
        field += IsBlank(position, editText) ? U' ' : editText[position];
    }
    // Flushes the last field, which no literal ends.
    flushField();
    return ToUtf8(text);
}

int TEditMask::FirstMissing(std::u32string_view editText) const {
    for (int position = 0; position < Length(); ++position) {
        // Returns the first gap in mask order; ValidateEdit puts the caret there.
        if (IsRequired(position) && IsBlank(position, editText)) return position;
    }
    return -1;
}

std::string FormatMaskText(std::string_view editMask, std::string_view text) {
    const TEditMask mask(editMask);
    // A mask with no positions, empty or made only of directives, returns the text unchanged.
    if (mask.Empty()) return std::string(text);
    return mask.TextOf(mask.Fit(text));
}

// ---- TCustomMaskEdit --------------------------------------------------------------------------

const TClassInfo& TCustomMaskEdit::StaticClass() {
    // Registered under TCustomEdit with no properties of its own; the function-local static builds
    // the record once, on first use.
    static const TClassInfo info("TCustomMaskEdit", &TCustomEdit::StaticClass());
    return info;
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const std::string& editMask) {
    // The current text is taken before mask_ is replaced, while the old mask is still in force,
    // and is then refitted into the new mask.
    const std::string value = Text();
    mask_ = TEditMask(editMask);
    // Removing the mask hands the value to the plain edit unchanged.
    if (IsMasked()) ShowEditText(mask_.Fit(value));
    else TCustomEdit::SetTextBuf(value);
}

std::string TCustomMaskEdit::GetTextBuf() const {
    return IsMasked() ? mask_.TextOf(Buffer().Chars()) : TCustomEdit::GetTextBuf();
}

void TCustomMaskEdit::SetTextBuf(const std::string& text) {
    if (!IsMasked()) {
        TCustomEdit::SetTextBuf(text);
        return;
    }
    // Setting the value in code clears Modified, so DoExit will not validate text the user has not
    // changed.
    SetModified(false);
    ShowEditText(mask_.Fit(text));
}

void TCustomMaskEdit::SetEditText(const std::string& text) {
    // Edit text also goes through Fit; literals equal to their slot are consumed, so a full edit
    // text such as "12/34" keeps its layout.
    SetTextBuf(text);
}

void TCustomMaskEdit::ShowEditText(const std::u32string& editText) {
    const std::string text = ToUtf8(editText);
    // Skips the update when the text is unchanged, so a no-op raises no TextChanged and no
    // repaint.
    if (text == Buffer().Text()) return;
    Buffer().SetText(text);
    TextChanged();
    Invalidate();
}

void TCustomMaskEdit::SetSelText(const std::string& text) {
    if (!IsMasked()) {
        TCustomEdit::SetSelText(text);
        return;
    }
    // Pasted text is typed one code point at a time, so each character is checked against its
    // position and literals are skipped just as in typing.
    for (char32_t c : Utf8ToCodePoints(text)) TypeMasked(c);
}

namespace {

// Empties the input positions of the selection; the caret goes to its start.
std::u32string BlankedSelection(const TEditMask& mask, const TEditBuffer& buffer) {
    std::u32string chars = buffer.Chars();
    // Indexes chars directly, so the selection must lie inside the edit text; literal positions
    // keep their characters and so the layout is kept.
    for (int p = buffer.SelStart(); p < buffer.SelStart() + buffer.SelLength(); ++p) {
        if (!mask.IsLiteral(p)) chars[p] = mask.Blank();
    }
    return chars;
}

void ShowChars(TEditBuffer& buffer, const std::u32string& chars, int caret) {
    // The text is replaced first so that the caret is placed in the new text.
    buffer.SetText(ToUtf8(chars));
    buffer.MoveCaret(caret, false);
}

}  // namespace

void TCustomMaskEdit::TypeMasked(char32_t key) {
    UserEdit([&](TEditBuffer& buffer) {
        // The selection is blanked first, so typing over a selection replaces it and the key lands
        // at the first input position at or after the selection's start.
        std::u32string chars = BlankedSelection(mask_, buffer);
        const int start = buffer.SelStart();
        // This is -1 when only literals follow, and Accept then refuses the key.
        const int position = mask_.NextInput(start);
        if (const char32_t accepted = mask_.Accept(position, key)) {
            chars[position] = accepted;
            int caret = position + 1;
            while (caret < mask_.Length() && mask_.IsLiteral(caret)) ++caret;
            ShowChars(buffer, chars, caret);
            return;
        }
        // The literal the caret has just moved past by itself (after a full
        // field) counts as typed: the next field stays where it is.
        if (start > 0 && mask_.LiteralAt(start - 1) == key) {
            // E.g. after the caret has jumped to 3 in "00:00", typing ':' (the literal at 2)
            // leaves the caret at 3.
            ShowChars(buffer, chars, start);
            return;
        }
        // Typing the next literal moves past it, leaving the rest of the field blank.
        int p = start;
        while (p < mask_.Length() && !mask_.IsLiteral(p)) ++p;
        for (; p < mask_.Length() && mask_.IsLiteral(p); ++p) {
            if (mask_.LiteralAt(p) == key) {
                ShowChars(buffer, chars, p + 1);
                return;
            }
        }
    });
}

void TCustomMaskEdit::HandleEditKey(WORD key, TShiftState shift) {
    // Only Delete is handled here; Backspace arrives as a character in HandleEditChar, and other
    // keys keep the plain edit behaviour.
    if (!IsMasked() || key != VK_DELETE) {
        TCustomEdit::HandleEditKey(key, shift);
        return;
    }
    UserEdit([&](TEditBuffer& buffer) {
        if (buffer.SelLength() > 0) {
            ShowChars(buffer, BlankedSelection(mask_, buffer), buffer.SelStart());
            return;
        }
        // Delete blanks the first input position at or after the caret and leaves the caret where
        // it is.
        const int position = mask_.NextInput(buffer.CaretPos());
        if (position < 0) return;
        std::u32string chars = buffer.Chars();
        chars[position] = mask_.Blank();
        ShowChars(buffer, chars, buffer.CaretPos());
    });
}

void TCustomMaskEdit::HandleEditChar(char32_t key) {
    if (!IsMasked()) {
        TCustomEdit::HandleEditChar(key);
        return;
    }
    // 0x08 is Backspace.
    if (key == 0x08) {
        UserEdit([&](TEditBuffer& buffer) {
            if (buffer.SelLength() > 0) {
                ShowChars(buffer, BlankedSelection(mask_, buffer), buffer.SelStart());
                return;
            }
            // Looks at the position before the caret, skipping literals back to an input, and
            // moves the caret onto the emptied position; e.g. in "00:00" with the caret at 3 it
            // blanks position 1.
            const int position = mask_.PreviousInput(buffer.CaretPos() - 1);
            if (position < 0) return;
            std::u32string chars = buffer.Chars();
            chars[position] = mask_.Blank();
            ShowChars(buffer, chars, position);
        });
        return;
    }
    // Other control characters and DEL are dropped while the edit is masked.
    if (key >= 0x20 && key != 0x7F) TypeMasked(key);
}

void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked()) return;
    const int missing = mask_.FirstMissing(Buffer().Chars());
    if (missing < 0) return;
    // The caret moves to the gap before the throw, so the user lands on the missing character.
    Buffer().MoveCaret(missing, false);
    throw EDBEditError("Invalid input value: the entry \"" + EditText() + "\" does not fill the mask \"" +
                       mask_.Text() + "\"");
}

void TCustomMaskEdit::DoExit() {
    // Only user changes that leave a required position empty are validated; checking FirstMissing
    // first avoids taking focus when the entry is complete.
    if (IsMasked() && Modified() && mask_.FirstMissing(Buffer().Chars()) >= 0) {
        // Focus returns to the edit before ValidateEdit throws, because a gap exists here; the
        // throw skips TCustomEdit::DoExit.
        if (CanFocus()) SetFocus();
        ValidateEdit();
    }
    TCustomEdit::DoExit();
}

const TClassInfo& TMaskEdit::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TMaskEdit>(
        "TMaskEdit", &TCustomMaskEdit::StaticClass(), [](TPropertyTable<TMaskEdit>& p) {
            // Only TMaskEdit publishes EditMask; the setter refits the current value into the new
            // mask.
            p.Property("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
        });
    return info;
}

}  // namespace vcl
