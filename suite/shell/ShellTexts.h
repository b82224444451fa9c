#pragma once
// The shell's own texts (captions of its windows and buttons) in the
// session's language.

#include "suite/shell/ShellInstallation.h"

#include <string>

namespace shell {

enum class TShellText {
    Ok,
    Cancel,
    Find,
    DatePickerCaption,
    Date,
    PreviousMonth,
    NextMonth,
    Today,
    WeekDays,          // seven short names from Sunday, separated by blanks
    PhraseCaption,
    InvalidDate,       // "%s": the entry's text
    MissingMessage,    // "%s": type letter, "%s": number
};

std::string ShellText(TShellText text, TLanguage language);

}  // namespace shell
