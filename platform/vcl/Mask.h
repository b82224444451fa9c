#pragma once
// Edits with an edit mask. A mask is written "mask;save;blank":
//   mask   the positions of the entry. Input positions: L letter, l optional
//          letter, A letter or digit, a optional one, C any character, c any
//          optional one, 0 digit, 9 optional digit, # optional digit or sign.
//          Literal positions: ":" and "/" (time and date separators), "_" (a
//          blank), "\x" (x itself) and every other character. Directives
//          (no position): ">" upper case, "<" lower case, "<>" case as typed,
//          "!" optional characters missing from a field show as leading blanks.
//   save   "0": Text leaves the literals out; "1" or nothing: Text keeps them.
//   blank  the character shown in empty input positions ("_" when not given).
// For example "9999/99/99;1; " shows an empty date as "    /  /  ".
//
// EditText is what the edit shows (literals and blank characters); Text is
// the value (blanks as spaces, literals only when saved).

#include "platform/vcl/StdCtrls.h"

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// An entry that does not fill its mask.
class EDBEditError : public rtl::Exception {
public:
    using Exception::Exception;
};

// A parsed edit mask and the rules of its positions.
class TEditMask {
public:
    // The empty mask: no positions, nothing masked.
    TEditMask() = default;
    explicit TEditMask(std::string_view editMask);

    const std::string& Text() const { return text_; }
    bool Empty() const { return positions_.empty(); }
    bool SaveLiterals() const { return saveLiterals_; }
    char32_t Blank() const { return blank_; }
    int Length() const { return static_cast<int>(positions_.size()); }

    bool IsLiteral(int position) const;
    // The character of a literal position; 0 for an input position.
    char32_t LiteralAt(int position) const;
    bool IsRequired(int position) const;
    // The first input position at or after (before) the position; -1 when none.
    int NextInput(int position) const;
    int PreviousInput(int position) const;
    // The character as the input position takes it (case converted), or 0 when it does not fit.
    char32_t Accept(int position, char32_t character) const;

    // The edit text of an empty entry: literals, blanks elsewhere.
    std::u32string BlankEditText() const;
    // A text fitted into the positions from the left: a character equal to
    // the literal at its place is taken as that literal, a character that
    // fits the input position fills it, a blank or the blank character leaves
    // it empty, a character that fits neither is dropped (or, when it is a
    // later literal, ends the field early).
    std::u32string Fit(std::string_view text) const;
    // The value of an edit text: blanks as spaces, literals when saved.
    std::string TextOf(std::u32string_view editText) const;
    // The first required input position left empty; -1 when the entry is complete.
    int FirstMissing(std::u32string_view editText) const;

private:
    enum class Kind { Literal, Letter, LetterOrDigit, Any, Digit, DigitOrSign };
    enum class Case { AsTyped, Upper, Lower };
    struct Position {
        Kind kind = Kind::Literal;
        bool required = false;
        Case charCase = Case::AsTyped;
        char32_t literal = 0;
    };
    void ParseFields(std::string_view editMask);
    void ParsePositions(const std::u32string& mask);
    bool IsBlank(int position, std::u32string_view editText) const;

    std::string text_;
    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    char32_t blank_ = U'_';
};

// The value (Text) that the mask makes of a text.
std::string FormatMaskText(std::string_view editMask, std::string_view text);

// An edit whose entry follows an edit mask. Typing overwrites input
// positions and skips literals; a character the position does not take is
// refused; typing a literal moves past it, except the literal the caret has
// just passed, which counts as typed; Backspace and Delete empty input
// positions. Leaving the edit after a change of an entry that misses a
// required character raises EDBEditError and keeps the focus in the edit.
// Without a mask it is a plain edit.
class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    const std::string& EditMask() const { return mask_.Text(); }
    // The current value is fitted into the new mask.
    void SetEditMask(const std::string& editMask);
    bool IsMasked() const { return !mask_.Empty(); }
    const TEditMask& Mask() const { return mask_; }

    // The value; setting it fits the text into the mask (see TEditMask::Fit).
    std::string GetTextBuf() const override;
    void SetTextBuf(const std::string& text) override;
    // What the edit shows, literals and blank characters included.
    std::string EditText() const { return Buffer().Text(); }
    void SetEditText(const std::string& text);
    void SetSelText(const std::string& text) override;

    // Raises EDBEditError (and puts the caret on the gap) when a required position is empty.
    virtual void ValidateEdit();

protected:
    void HandleEditKey(WORD key, TShiftState shift) override;
    void HandleEditChar(char32_t key) override;
    void DoExit() override;

private:
    void ShowEditText(const std::u32string& editText);
    void TypeMasked(char32_t key);

    TEditMask mask_;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    using TCustomMaskEdit::TCustomMaskEdit;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

}  // namespace vcl
