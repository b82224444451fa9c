#pragma once
// The words of the shell's script language: how a line splits into words, and
// the names of keys and of modal answers.

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A script error: a line that cannot be read (an unterminated quote, a bad
// escape), an unknown action or key, a wrong argument, a control that does
// not exist. The runner writes it as an "error" line and goes on.
class EScriptError : public rtl::Exception {
public:
    using Exception::Exception;
};

// The words of a line. Blanks and tabs separate words; a word in double
// quotes may hold blanks or be empty, and inside quotes \" stands for a quote
// and \\ for a backslash. A line whose first word starts with "#" is a
// comment and has no words.
std::vector<std::string> SplitScriptWords(std::string_view line);

struct TKeyStroke {
    vcl::WORD Key = 0;
    vcl::TShiftState Shift;
};

// A key by name: modifiers "Ctrl+", "Shift+", "Alt+" before a key name such as
// F1..F12, Enter, Esc, Tab, Space, Backspace, Delete, Insert, Home, End, PgUp,
// PgDn, Up, Down, Left, Right, a letter or a digit. Names ignore case.
bool TryParseKey(std::string_view name, TKeyStroke& stroke);

// A modal answer by its button's name: OK, Cancel, Abort, Retry, Ignore, Yes,
// No, All, NoToAll, YesToAll (ignoring case).
bool TryParseModalResult(std::string_view name, vcl::TModalResult& result);

}  // namespace shell

namespace shell {

// A modal form of the shell in which a script's answer can make a choice
// before its button is pressed: a row of the lookup window, a date of the
// date picker.
class TScriptChoice {
public:
    virtual ~TScriptChoice() = default;
    // Makes the choice; raises EScriptError for one the form cannot take.
    virtual void ChooseFromScript(std::string_view choice) = 0;
};

}  // namespace shell
