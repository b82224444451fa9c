#pragma once
// Helpers of the generic program form that need no form: the program
// identity of a module file, message codes and their boxes, company setting
// defaults and the rights record of the application server.

#include "platform/rtl/Variant.h"
#include "platform/vcl/Dialogs.h"

#include <string>
#include <string_view>
#include <vector>

// ---- Program identity ------------------------------------------------------------------

// The file is a program library: its extension is ".dll" or the platform's
// shared-library extension ".so", in any case. Anything else is a
// stand-alone test program.
bool IsLibraryFileName(std::string_view fileName);

// The program id of a module file: the file name without folder, cut to its
// length less the extension (with its dot) less 1 for a library or 2 for a
// program, but to at least 6 characters, in upper case. "TRQB58C.so" and
// "TRQB58C.dll" give "TRQB58".
std::string ProgramIdOfFile(std::string_view fileName);

// ---- Message codes -----------------------------------------------------------------------

// At most this many arguments follow the number of a message code.
constexpr int kMessageArgumentCount = 10;

// A message code "T;NNNNNN;arg1;arg2;..." taken apart.
struct TMessageCode {
    std::string Type;                    // the type letter (the text before the first ";")
    std::string Number;                  // the number the text is looked up under
    std::vector<std::string> Arguments;  // 1 to 10 arguments (an empty one when none follows)
    bool Shown = false;                  // a positive number: the message is shown in a box
};

// A number that is not a positive integer ("-000004") logs without showing;
// its text is looked up under the number without its first character.
TMessageCode ParseMessageCode(std::string_view code);

// The text with its placeholders filled from the arguments (missing ones
// empty); when the text does not fit them, the text, a carriage return and
// each argument followed by ";".
std::string FillMessageText(const std::string& text, const std::vector<std::string>& arguments);

// The box kind of a message type: C, D and W warning, E error, I
// information, Q confirmation, any other a plain box.
vcl::TMsgDlgType MessageBoxKind(std::string_view type);
// The buttons a message of the type is shown with when it asks the user:
// C, Q and W OK and Cancel, D Yes, No and Cancel, any other OK.
vcl::TMsgDlgButtons MessageCodeButtons(std::string_view type);
// The caption of a message dialog button, named after its kind ("OK",
// "Cancel", "Yes", ...), on a Chinese user interface; "" for another name.
std::string MessageButtonCaption(std::string_view buttonName);

// ---- Company settings ------------------------------------------------------------------------

// The default of an empty item-category scheme name ("SYS007" to "SYS010",
// any case) on the user-interface code page; "" for any other key.
std::string CategorySchemeDefault(std::string_view key, std::string_view uiCodePage);

// ---- Rights ---------------------------------------------------------------------------------------

// What the form keeps of the application server's rights record.
struct TRights {
    std::string DataRestriction;
    bool LookupRightA = true;
    bool LookupRightB = true;
};

// Element [1] is a list of six comma-separated items whose fourth is a flag
// string: its 7th character gives LookupRightA and its 8th LookupRightB,
// each true unless "N". The data restriction is [4], #3, the count [5][0],
// #3, then [5][1] ... [5][count], each followed by #3.
TRights UnpackRights(const rtl::Variant& record);

// ---- Locale -----------------------------------------------------------------------------------------

// The date separator of the user's locale; "/" when it has none.
char LocaleDateSeparator();
