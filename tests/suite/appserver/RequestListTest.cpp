// vxrequests: the request list and one request's event log of an
// installation, as the program prints them.
#include "tests/suite/appserver/RequestTestSupport.h"

#include "platform/os/SysInfo.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>

namespace {

using rtl::EncodeDateTime;

// Stores three requests in the server database and runs the vxrequests program against the same
// registry, so each test checks the program's printed output and its exit code.
class RequestListTest : public apptest::AppServerTest {
protected:
    // Three requests: a periodic one waiting for its next run after two
    // missed ones, one done and one failed with a message of two lines.
    void SetUp() override {
        AppServerTest::SetUp();
        // Registration hands out numbers in order, so the three requests below become 00000001,
        // 00000002 and 00000003, as the expected listings show.
        jobs::TRequestStore store = Store();
        const rtl::TDateTime registered = EncodeDateTime(2024, 5, 31, 9, 0, 0, 0);
        const auto request = [](const apptest::TRequestSpec& spec) { return jobs::ParseRequest(apptest::RequestArray(spec)); };
        apptest::TRequestSpec daily;
        daily.period = rtl::Variant::ArrayOf({"Y", "08:00", rtl::Variant::ArrayOf({0, "1"}),
                                              rtl::Variant::ArrayOf({"20240515", 0})});
        daily.dynamicFields = rtl::Variant::ArrayOf({0});
        const std::string periodic = store.Register(request(daily), jobs::TOrigin::Queue, jobs::TState::Waiting, "",
                                                    registered, registered, "Registered");
        // Rescheduling sets the next run to 1 June 08:00 with one run counted and "run 1 done" as
        // the last message, which the list prints in the first row.
        store.Reschedule(periodic, EncodeDateTime(2024, 6, 1, 8, 0, 0, 0), 1, "run 1 done");
        // Two added missed-run entries give the "Missed 2" column and the "2 missed" in show.
        for (int i = 0; i < 2; ++i) MissedRun(store, periodic);

        const std::string done = store.Register(request({}), jobs::TOrigin::Queue, jobs::TState::Waiting, "",
                                                registered, registered, "Registered");
        store.Finish(done, jobs::TState::Done, "TRQB58 month batch: 3 deposits closed", registered, 1);

        const std::string failed = store.Register(request({}), jobs::TOrigin::Queue, jobs::TState::Waiting, "",
                                                  registered, registered, "Registered");
        // The error entry is timed five seconds after registration and carries a code and a
        // two-line text. Finish stores the same text as the request's message.
        store.Log(failed, "000000030001", true, "Account A003 is locked\nby another batch",
                  EncodeDateTime(2024, 5, 31, 9, 0, 5, 0));
        store.Finish(failed, jobs::TState::Failed, "Account A003 is locked\nby another batch", registered, 1);
    }

    // Appends a log row in SQL with sequence MAX(RL002) + 1, so it follows the request's earlier
    // entries. It must run after Register has written the first entry. Kind 'M' is printed by
    // vxrequests as "missed".
    static void MissedRun(jobs::TRequestStore& store, const std::string& number) {
        ado::TVxADOQuery insert(&store.Connection());
        insert.SetSQL("INSERT INTO VXREQUESTLOG (RL001, RL002, RL003, RL004, RL005, RL006) "
                      "SELECT :NUMBER, MAX(RL002) + 1, '20240601080000000', '', 'M', 'Run missed' "
                      "FROM VXREQUESTLOG WHERE RL001 = :NUMBER");
        insert.Parameters().ParamByName("NUMBER").Value = number;
        insert.ExecSQL();
    }

    // Runs vxrequests from the executable folder on the installation's registry. Stderr is merged
    // into stdout so refusal messages are captured too, and the exit code is left in status_.
    std::string Run(const std::string& arguments) {
        const std::string command =
            os::ExecutableFolder() + "vxrequests --registry " + files_.registryFile + " " + arguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        // WEXITSTATUS takes the program's own exit code out of the wait status pclose returns.
        status_ = WEXITSTATUS(::pclose(pipe));
        return output;
    }

    // Stays -1 until Run has been called.
    int status_ = -1;
};

TEST_F(RequestListTest, TheListShowsStateNextRunRunsMissedRunsAndTheLastMessage) {
    // Only the first line of a multi-line last message is printed in the list. Finished requests
    // show "-" as next run, and the header line reports that no worker has run.
    EXPECT_EQ(Run(""),
              "Worker: none has run yet.\n"
              "\n"
              "Number   Program User State   Next run            Runs Missed Last message\n"
              "00000001 TRQB58  DS   waiting 2024-06-01 08:00:00 1    2      run 1 done\n"
              "00000002 TRQB58  DS   done    -                   1    0      TRQB58 month batch: 3 deposits closed\n"
              "00000003 TRQB58  DS   failed  -                   1    0      Account A003 is locked\n");
    EXPECT_EQ(status_, 0);
}

TEST_F(RequestListTest, ShowPrintsOneRequestsEventsWithTheirKinds) {
    // In show, each continuation line of an event text is indented to the message column, and an
    // error event prints its code between kind and text.
    EXPECT_EQ(Run("show 00000003"),
              "Request 00000003: program TRQB58, user DS, failed, 1 run(s), 0 missed\n"
              "2024-05-31 09:00:00  info                 Registered\n"
              "2024-05-31 09:00:05  error   000000030001 Account A003 is locked\n"
              "                                          by another batch\n");
    EXPECT_EQ(status_, 0);
    EXPECT_THAT(Run("show 00000001"), ::testing::HasSubstr(
                                          "waiting, 1 run(s), 2 missed, next run 2024-06-01 08:00:00\n"
                                          "2024-05-31 09:00:00  info                 Registered\n"
                                          "2024-06-01 08:00:00  missed               Run missed\n"));
}

TEST_F(RequestListTest, AnUnknownRequestOrArgumentIsRefusedWithTheReason) {
    // Exit status 1 means a well-formed command naming an unknown request; 2 means malformed
    // arguments.
    const struct {
        const char* arguments;
        const char* says;
        int status;
    } cases[] = {
        {"show 00000009", "vxrequests: request 00000009 is not registered", 1},
        {"show", "vxrequests: show needs a value", 2},
        {"--all", "vxrequests: Unexpected argument \"--all\"", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_THAT(Run(c.arguments), ::testing::HasSubstr(c.says));
        EXPECT_EQ(status_, c.status);
    }
}

}  // namespace
