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
    // The shell's own window: sign-in and the program list.
    ShellCaption,
    User,
    Password,
    Database,
    Company,
    SignIn,
    Close,
    Programs,          // "%s": user, "%s": company, "%s": database
    ProgramId,
    ProgramName,
    Open,
    SignInIncomplete,
    SignInRefused,     // "%s": the reason
    ProgramNotOpened,  // "%s": program id, "%s": the reason
    NoModule,          // "%s": program id
};

std::string ShellText(TShellText text, TLanguage language);

}  // namespace shell
