#pragma once
// The request array a program form sends with Request and Request1, read and
// checked before anything is stored:
//   [0] environment [1..E]: [1] program id, [2] E, [3] N, [4] company id,
//       [5] user id, [6] company database, [7] built at, [8] server class,
//       [9] program kind (lower case for a periodic request), [10] run mode
//       (0 queue, 1 real time, 2 at [11]), [11] run time, [12] receivers XML
//   [1] captions [1..N]   [2] option values [1..N]
//   periodic requests add [3] the period array (support/Schedule.h) and [4] the
//   dynamic-field array [K, item 1, ..., item K].

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "support/Schedule.h"

#include <optional>
#include <string>
#include <string_view>

namespace jobs {

// A request array that cannot be registered; the text says why.
class ERequestError : public rtl::Exception {
public:
    using Exception::Exception;
};

enum class TRunMode { Queue = 0, RealTime = 1, AtTime = 2 };

struct TRequestEnvironment {
    std::string programId;    // upper case
    std::string company;
    std::string user;
    std::string database;
    std::string serverClass;
    std::string kind;         // upper case
    TRunMode runMode = TRunMode::Queue;
    rtl::TDateTime runTime;   // the run time the form asked for (run mode 2)
    std::string receivers;    // receivers XML; "" or "N" for none
    // The notice kind an older client sends in element 12 instead of
    // receivers: 1 none, 2 a message, 3 a pager call, 4 both; 0 when absent.
    int noticeKind = 0;
    bool AsksForPager() const { return noticeKind == 3 || noticeKind == 4; }
};

struct TRequest {
    TRequestEnvironment environment;
    rtl::Variant array;              // the request array as sent
    std::optional<vx::schedule::TPeriod> period;   // periodic requests only

    const rtl::Variant& Values() const { return array[2]; }
    // [0] for a request without dynamic fields.
    rtl::Variant DynamicFields() const;
    bool HasReceivers() const;
};

// Reads and checks the array; ERequestError names what is wrong.
TRequest ParseRequest(const rtl::Variant& array);

// One to ten letters, digits or "_": a program id can name its server library
// ("<program id>S.DLL") and nothing else.
bool IsValidProgramId(std::string_view id);

}  // namespace jobs
