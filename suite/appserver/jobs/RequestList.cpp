/*
 * Reads the request and request-log tables through the given connection and turns the rows,
 * together with worker heartbeats, into the plain text the administration tool prints.
 * ListRequests and RequestEvents each run one query and map its rows by column position, so a
 * SELECT list and its row indices must change together. The Format functions only build strings
 * and end every line with a newline.
 */
#include "suite/appserver/jobs/RequestList.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace jobs {
namespace {

// FirstLine adds "..." after a cut, so a cut message takes up to 63 characters.
constexpr std::size_t kMessageWidth = 60;

std::string StateName(TState state) {
    switch (state) {
    case TState::Waiting: return "waiting";
    case TState::Running: return "running";
    case TState::Done: return "done";
    case TState::Failed: return "failed";
    }
    return "?";
}

// Every kind name is six characters wide so the text column lines up; any letter but E and M reads
// as information.
std::string KindName(char kind) {
    switch (kind) {
    case 'E': return "error ";
    case 'M': return "missed";
    default: return "info  ";
    }
}

std::string Shown(rtl::TDateTime at) { return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", at); }

// The first line of a message, cut at a character boundary to fit the column.
std::string FirstLine(const std::string& text) {
    // Only text before the first newline counts; when there is none, find gives npos and substr
    // takes the whole text.
    std::string line = rtl::Trim(text.substr(0, text.find('\n')));
    if (line.size() <= kMessageWidth) return line;
    std::size_t cut = kMessageWidth;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut) + "...";
}

// Pads to the width plus one separating space; a longer text is kept whole with a single space,
// e.g. Padded("12345", 4) is "12345 ".
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size() + 1, ' ');
}

TRequestSummary SummaryOf(const rtl::Variant& row) {
    TRequestSummary summary;
    summary.number = row[0].AsString();
    summary.program = row[1].AsString();
    summary.user = row[2].AsString();
    // The first character of RQ008 is cast straight to TState. A next run is kept only for W and R
    // rows with a non-empty RQ009, and a malformed stamp there raises ERequestError out of
    // ListRequests.
    summary.state = static_cast<TState>(rtl::VarToStr(row[3]).c_str()[0]);
    const std::string planned = rtl::VarToStr(row[4]);
    if ((summary.state == TState::Waiting || summary.state == TState::Running) && !planned.empty())
        summary.nextRun = TimeStampToDateTime(planned);
    summary.runsDone = row[5].AsInteger();
    summary.missedRuns = row[6].AsInteger();
    summary.message = rtl::VarToStr(row[7]);
    return summary;
}

}  // namespace

std::vector<TRequestSummary> ListRequests(ado::TVxADOConnection& server) {
    // Column 6 counts the request's log lines of kind M.
    const rtl::Variant rows = ado::SelectRows(
        server,
        "SELECT RQ001, RQ002, RQ004, RQ008, RQ009, RQ015, "
        "(SELECT COUNT(*) FROM VXREQUESTLOG WHERE RL001 = RQ001 AND RL005 = 'M'), RQ011 "
        "FROM VXREQUEST ORDER BY RQ001");
    std::vector<TRequestSummary> requests;
    for (const rtl::Variant& row : rows.Elements()) requests.push_back(SummaryOf(row));
    return requests;
}

std::vector<TRequestEvent> RequestEvents(ado::TVxADOConnection& server, const std::string& number) {
    const rtl::Variant rows = ado::SelectRows(
        server, "SELECT RL003, RL004, RL005, RL006 FROM VXREQUESTLOG WHERE RL001 = :NUMBER ORDER BY RL002",
        {{"NUMBER", number}});
    std::vector<TRequestEvent> events;
    for (const rtl::Variant& row : rows.Elements()) {
        events.push_back({TimeStampToDateTime(row[0].AsString()), row[1].AsString(),
                          rtl::VarToStr(row[2]).empty() ? 'I' : rtl::VarToStr(row[2])[0], row[3].AsString()});
    }
    return events;
}

std::string FormatRequestTable(const std::vector<TRequestSummary>& requests) {
    if (requests.empty()) return "No requests.\n";
    // Widths start at the headings' lengths and grow to the longest value, so the heading and
    // every row share columns.
    std::size_t programWidth = 7, userWidth = 4;
    for (const TRequestSummary& request : requests) {
        programWidth = std::max(programWidth, request.program.size());
        userWidth = std::max(userWidth, request.user.size());
    }
    std::string table = Padded("Number", 8) + Padded("Program", programWidth) + Padded("User", userWidth) +
                        Padded("State", 7) + Padded("Next run", 19) + Padded("Runs", 4) + Padded("Missed", 6) +
                        "Last message\n";
    // TrimRight over the last three columns drops the padding left when the message is empty, so
    // no row ends in spaces.
    for (const TRequestSummary& request : requests) {
        table += Padded(request.number, 8) + Padded(request.program, programWidth) + Padded(request.user, userWidth) +
                 Padded(StateName(request.state), 7) + Padded(request.nextRun ? Shown(*request.nextRun) : "-", 19) +
                 rtl::TrimRight(Padded(std::to_string(request.runsDone), 4) +
                                Padded(std::to_string(request.missedRuns), 6) + FirstLine(request.message)) +
                 "\n";
    }
    return table;
}

std::string FormatRequestEvents(const TRequestSummary& request, const std::vector<TRequestEvent>& events) {
    std::string text = "Request " + request.number + ": program " + request.program + ", user " + request.user +
                       ", " + StateName(request.state) + ", " + std::to_string(request.runsDone) + " run(s), " +
                       std::to_string(request.missedRuns) + " missed" +
                       (request.nextRun ? ", next run " + Shown(*request.nextRun) : std::string()) + "\n";
    for (const TRequestEvent& event : events) {
        // Continuation lines are indented by the head's width (19 + 2 + 6 + 2 + 13 = 42 for a
        // sub-request of up to 12 characters) so they start under the text; trailing line breaks
        // are trimmed first.
        const std::string head = Shown(event.at) + "  " + KindName(event.kind) + "  " + Padded(event.subRequest, 12);
        text += head + rtl::StringReplace(rtl::TrimRight(event.text), "\n", "\n" + std::string(head.size(), ' '),
                                          rtl::rfReplaceAll) + "\n";
    }
    return text;
}

std::string FormatWorkers(const std::vector<TWorkerBeat>& beats, rtl::TDateTime now, int timeoutSeconds) {
    if (beats.empty()) return "Worker: none has run yet.\n";
    std::string text;
    for (const TWorkerBeat& beat : beats) {
        // TDateTime counts days, so the difference times seconds per day gives seconds, e.g. a
        // beat 45 seconds old with a 60-second timeout is alive and one 90 seconds old is gone;
        // each beat is judged on its own.
        const bool alive = (now - beat.lastBeat) * rtl::SecsPerDay <= timeoutSeconds;
        text += std::string("Worker: ") + (beat.role == TWorkerRole::Worker ? "worker" : "daemon") + " " +
                std::to_string(beat.processId) + " on " + beat.machine + ", started " + Shown(beat.started) +
                ", last beat " + Shown(beat.lastBeat) + (alive ? " (alive)" : " (gone)") + "\n";
    }
    return text;
}

}  // namespace jobs
