#pragma once
// The end notice of a queued request whose form named receivers: one outgoing
// task message in the company database's ADMTC, which the suite's message
// sender delivers to them. It is numbered as the program form numbers its
// task messages: the day's date followed by six digits, one more than the
// highest number ADMTC or ADMTD holds for that day.

#include "platform/rtl/DateTime.h"
#include "suite/appserver/jobs/RequestArray.h"

#include <string>
#include <string_view>

namespace jobs {

// Writes the notice and answers its number; a failure raises.
std::string SendEndNotice(const TRequest& request, std::string_view number, bool succeeded, std::string_view message,
                          rtl::TDateTime now);

}  // namespace jobs
