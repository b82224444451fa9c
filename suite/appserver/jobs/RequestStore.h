#pragma once
// The requests of the server database (tables VXREQUEST and VXREQUESTLOG):
// registering a request, the job queue's choice of due requests, the state of
// each request and its message log. Every change is committed before the call
// returns, so what a caller was told survives a crash of the server.
//
// States: W waiting for the queue, R running, D done, E failed. Request
// numbers are eight digits counted up from 00000001; the sub-request number
// of a run is the request number followed by the run's number in four digits.

#include "platform/ado/VxADO.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "suite/appserver/jobs/RequestArray.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jobs {

enum class TOrigin : char { Queue = 'Q', Client = 'C' };
enum class TState : char { Waiting = 'W', Running = 'R', Done = 'D', Failed = 'E' };

struct TStoredRequest {
    std::string number;
    TOrigin origin = TOrigin::Queue;
    TState state = TState::Waiting;
    rtl::TDateTime planned;   // the planned start of the next (or current) run
    int runsDone = 0;
    std::string message;      // message log of the latest run
    rtl::Variant array;       // the request array as registered
    rtl::TDateTime registered;
};

// The time stamp form "YYYYMMDDHHNNSSZZZ" of a date and time, and back.
std::string TimeStamp(rtl::TDateTime value);
rtl::TDateTime TimeStampToDateTime(std::string_view stamp);

// A planned time as logs and lists show it: the wall-clock time it runs at,
// "YYYY-MM-DD HH:NN:SS".
std::string ShownTime(rtl::TDateTime planned);

// The sub-request number of a request's run (from 1).
std::string SubRequestNumber(std::string_view number, int run);

class TRequestStore {
public:
    // Opens the server database for reading and writing.
    explicit TRequestStore(const std::string& connectionString);

    ado::TVxADOConnection& Connection() { return connection_; }

    // Stores the request with its first planned start and the first line of
    // its log, and answers its new number; both are committed when this returns.
    std::string Register(const TRequest& request, TOrigin origin, TState state, std::string_view machine,
                         rtl::TDateTime planned, rtl::TDateTime now, std::string_view note);

    std::optional<TStoredRequest> Find(std::string_view number);

    // Numbers of the queue's waiting requests planned at or before `now`, the
    // earliest first.
    std::vector<std::string> DueRequests(rtl::TDateTime now);
    // Numbers of the requests of one origin left running, the queue's by a
    // queue that stopped, the clients' direct runs by a server that stopped.
    std::vector<std::string> InterruptedRequests(TOrigin origin);

    // Moves a request from one state to another; false when it was not in
    // `from` (someone else took it).
    bool ChangeState(std::string_view number, TState from, TState to);

    // Ends the request: the state, the message log, the end time and the runs made.
    void Finish(std::string_view number, TState state, std::string_view message, rtl::TDateTime end, int runsDone);
    // Ends a periodic run and plans the next one.
    void Reschedule(std::string_view number, rtl::TDateTime next, int runsDone, std::string_view message);
    // Sets the message log of the current run.
    void SetMessage(std::string_view number, std::string_view message);
    // Sets the planned start of the run under way (a late run made up for
    // an earlier one), so that an interrupted run is known by its own time.
    void SetPlanned(std::string_view number, rtl::TDateTime planned);

    // Appends a line to the request's log: information, or an error.
    void Log(std::string_view number, std::string_view subRequest, bool error, std::string_view text,
             rtl::TDateTime at);
    // Appends a line of kind 'M' that reports runs missed while no queue ran.
    void LogMissed(std::string_view number, std::string_view text, rtl::TDateTime at);
    struct TLogLine {
        std::string subRequest;
        bool error = false;
        std::string text;
        bool missed = false;
    };
    std::vector<TLogLine> LogOf(std::string_view number);

private:
    std::string NextNumber();
    void AppendLine(std::string_view number, std::string_view subRequest, char kind, std::string_view text,
                    rtl::TDateTime at);
    int Execute(const std::string& sql, const ado::TParameterValues& parameters);

    ado::TVxADOConnection connection_;
};

// The request array in the stored form of RQ010 (the wire encoding of one
// value), and back; a damaged stored form raises ERequestError.
std::string EncodeRequestArray(const rtl::Variant& array);
rtl::Variant DecodeRequestArray(std::string_view stored);

}  // namespace jobs
