// Feeds arbitrary bytes to the application server's reading of requests. The
// bytes are decoded as a reply body (the wire encoding of one value, as a
// request array arrives and as the server database stores it) and the value
// is read as a whole request, as a period array and as a cycle. A request or
// period that is accepted is then scheduled: its first runs, its range and its
// dynamic dates. The bytes are also read as a stored request array (hex text).
// Anything refused must be refused with an error of the runtime library's
// kind (the server's request and schedule errors among them).
#include "platform/midas/WireProtocol.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "suite/appserver/jobs/RequestArray.h"
#include "suite/appserver/jobs/RequestStore.h"
#include "support/Schedule.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A fixed submit time keeps runs reproducible.
const rtl::TDateTime kSubmitted = rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(13, 45, 0, 0).value;
constexpr int kRunsFollowed = 4;

void Schedule(const vx::schedule::TPeriod& period, const rtl::Variant& values, const rtl::Variant& dynamicFields) {
    rtl::TDateTime run = vx::schedule::FirstRun(period, kSubmitted);
    for (int done = 0; done < kRunsFollowed && vx::schedule::InRange(period.range, run, done); ++done) {
        try {
            vx::schedule::ShiftDynamicDates(values, dynamicFields, vx::schedule::StoredDate(run));
        } catch (const rtl::Exception&) {
        }
        run = vx::schedule::NextRun(period, run);
    }
    vx::schedule::PlannedRuns(period, kSubmitted, kRunsFollowed);
    vx::schedule::NeverRunsReason(period, kSubmitted);
    // A queue back after a week: the runs due meanwhile are sorted out once.
    const rtl::TDateTime first = vx::schedule::FirstRun(period, kSubmitted);
    vx::schedule::CatchUp(period, first, 1, first + 7, vx::schedule::TMissedRunPolicy::Skip, 0.01);
}

void ReadRequest(const rtl::Variant& value) {
    try {
        const jobs::TRequest request = jobs::ParseRequest(value);
        request.HasReceivers();
        if (request.period) Schedule(*request.period, request.Values(), request.DynamicFields());
    } catch (const rtl::Exception&) {
    }
}

void ReadPeriod(const rtl::Variant& value) {
    try {
        Schedule(vx::schedule::ParsePeriod(value), rtl::Variant::ArrayOf({value}), rtl::Variant::ArrayOf({0}));
    } catch (const rtl::Exception&) {
    }
}

void ReadCycle(const rtl::Variant& value) {
    try {
        const vx::schedule::TCycle cycle = vx::schedule::ParseCycle(value);
        vx::schedule::ComputeFirstRun("20240131", cycle);
    } catch (const rtl::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ReadRequest(jobs::DecodeRequestArray(bytes));
    } catch (const rtl::Exception&) {
    }
    rtl::Variant value;
    try {
        value = midas::DecodeReply(bytes).result;
    } catch (const midas::EProtocolError&) {
        return 0;
    }
    ReadRequest(value);
    ReadPeriod(value);
    ReadCycle(value);
    return 0;
}
