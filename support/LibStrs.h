#pragma once
// Text, number and code-page helpers shared by the whole module, the
// temporary folder and the call of the suite's web-service library. None of
// them keeps state.
//
// Texts are UTF-8. An ansi text "of a code page" holds only characters that
// code page can hold; converting between wide and ansi texts keeps the
// characters the code page holds and turns the others into "?", exactly what
// a text stored in that code page loses.

#include "platform/rtl/Variant.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// ---- Fields of a delimited text --------------------------------------------------

// Field `index` (from 1) of the text cut at each separator (exact case); ""
// for a missing field, an index below 1, or an index above 1 with an empty separator.
std::string GetDelimitedField(std::string_view text, std::string_view separator, int index);
// 0 for an empty text, else the number of separators (left to right, not overlapping) plus one.
int CountDelimitedFields(std::string_view text, std::string_view separator);
// The text before the first separator, leaving in `text` what follows it; without
// a separator the whole text, leaving `text` empty.
std::string CutFirstField(std::string& text, std::string_view separator);

// ---- Replacing and numbers ----------------------------------------------------------

// Every occurrence of oldText (exact case) replaced by newText, then, with
// trim, blanks and control characters removed at both ends. Nothing is
// replaced when oldText is empty or equals newText without regard to case.
// Always terminates, also when newText contains oldText (see the definition).
std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText, bool trim);

// The text as a decimal number ("." as decimal point, optional exponent,
// blanks around allowed); the default when it is anything else.
double StrToFloatDefault(std::string_view text, double defaultValue);

// The first `count` characters of a UTF-8 text (never a part of one).
std::string LeadingCharacters(std::string_view text, std::size_t count);

// ---- Code pages ---------------------------------------------------------------------

// The wide text as an ansi text of the code page, up to its first zero
// character. A code page that cannot be converted to stands for the system
// code page; EConvertError when that cannot be converted to either.
std::string WideToAnsi(std::string_view wide, int codePage);
// The ansi text of the code page as a wide text, with the same fallback.
std::string AnsiToWide(std::string_view ansi, int codePage);

// The value with its strings made ansi strings of the code page: a single
// string (wide or ansi); in a one-dimensional array every wide string, going
// into elements that are arrays; in a two-dimensional array every wide string
// (nested arrays are not entered); arrays of more dimensions and every other
// value stay. On a failure the value comes back unchanged and the failure is
// written to the alert log "libstrs" as "LINE[2735] " + its message.
rtl::Variant VariantToAnsi(const rtl::Variant& value, int codePage);
// The same walk making wide strings of the code page: a single string (wide or
// ansi); in arrays only the wide strings (ansi strings stay). The log line on
// failure begins with "LINE[115] ".
rtl::Variant VariantToWide(const rtl::Variant& value, int codePage);

// ---- Files and the web-service call ----------------------------------------------------

// The system temporary folder in its long form, with a trailing separator.
std::string GetLongTempFolder();

// Calls the suite's web service through "CallWebService.dll" (loaded once and
// kept): its export "CallWebServiceFx" posts the request to the address for
// the method and writes the answer into a file "~Tarvo_<yyyymmddhhnnsszzz>.tmp"
// in the temporary folder, whose text becomes `answer`; the file is deleted.
// A missing library or export leaves the answer empty. A failed call raises
// rtl::Exception with the library's error text, after `answer` has taken
// whatever answer text was received. When the host program's last argument is
// "T" (any case) a message stops the call until it is closed, so that a
// debugger can be attached to the library.
void CallWebService(std::string_view address, std::string_view method, std::string_view request,
                    std::string& answer);

}  // namespace vx
