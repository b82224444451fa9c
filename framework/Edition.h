#pragma once
// Which edition of the module this build is. The module ships in two
// editions under the same name: the current one (9) and an earlier one (7)
// with fewer features and a few older behaviours. The build defines
// VX_EDITION for the earlier edition's targets; this header is the only
// place that reads it, and units ask the flags below (with if constexpr)
// instead of testing the edition themselves.

#include "support/CoravelINI.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#ifndef VX_EDITION
#define VX_EDITION 9
#endif

namespace edition {

inline constexpr int kNumber = VX_EDITION;
static_assert(kNumber == 9 || kNumber == 7, "VX_EDITION is 9 (current) or 7 (earlier)");
inline constexpr bool kCurrent = kNumber == 9;

inline constexpr std::string_view kFileVersion = kCurrent ? "9.0.0.0" : "7.0.10.0";
inline constexpr std::string_view kProductVersion = kCurrent ? "9.0" : "7.0";

// The receivers dialogs and the completion notice on the options form; the
// earlier edition shows the notice-kind group grpAlarm and sends its kind instead.
inline constexpr bool kHasCompletionNotice = kCurrent;
// The every-hour cycle of periodic requests (cycle kind 3).
inline constexpr bool kHasHourlyCycle = kCurrent;
// Task messages after a direct run, and the program check against ADMMB
// that enables the direct-run button.
inline constexpr bool kHasTaskMessages = kCurrent;
inline constexpr bool kHasProgramCheck = kCurrent;
// The batch form's ShowEndMessage switch; without it the end message always shows.
inline constexpr bool kHasEndMessageSwitch = kCurrent;
// Hidden OK buttons holding the submit pictures; without them btnOk takes
// its picture from the form's image list.
inline constexpr bool kHasSubmitPictureButtons = kCurrent;
// Buttons with one image get a drawn disabled image when a form is created.
inline constexpr bool kAddsDisabledImages = kCurrent;
// OK and Cancel of the generic form and the relative-date dialog carry the
// glyph library's pictures; the earlier edition draws both images of OK in
// the form and uses the standard cancel button.
inline constexpr bool kHasLibraryDialogButtons = kCurrent;
// Messages and date checks stay quiet while the user leaves by btnCancel.
inline constexpr bool kQuietOnCancel = kCurrent;
// Company settings SYS007 to SYS010 have defaults when the company has no value.
inline constexpr bool kHasSettingDefaults = kCurrent;
// Names in DateControls and YearMonthControls are trimmed before they are looked up.
inline constexpr bool kTrimsDynamicFieldNames = kCurrent;

// The configuration readers: the earlier edition reads neither the task
// message center's settings of the workstation nor the system control
// addresses of the server side.
using TClientIni = std::conditional_t<kCurrent, vx::TCoravelIniC, vx::TCoravelIniCCore>;
using TServerIni = std::conditional_t<kCurrent, vx::TCoravelIniS, vx::TCoravelIniSCore>;

// The version resource of the library: plain text in its own section, so
// that it can be read from the file without loading it.
inline constexpr std::string_view kVersionText =
    kCurrent ? "FileVersion=9.0.0.0\nProductVersion=9.0\n" : "FileVersion=7.0.10.0\nProductVersion=7.0\n";

template <std::size_t N>
constexpr std::array<char, N> VersionResource() {
    std::array<char, N> text{};
    for (std::size_t i = 0; i < kVersionText.size() && i < N - 1; ++i) text[i] = kVersionText[i];
    return text;
}

}  // namespace edition
