// The option form's word after a submit to the job queue when no worker of
// the server runs it.

#include "BaseOptFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using frameworktest::OptionFormTest;

// Each case pairs what the server reports about its job-queue workers (nullopt for an older server
// that reports nothing) with the host's interactivity, the message codes expected and the number
// of dialogs.
TEST_F(OptionFormTest, ASubmitSaysSoWhenNoWorkerRunsTheQueue) {
    const struct {
        const char* label;
        std::optional<std::string> problem;
        bool interactive;
        const char* codes;
        std::size_t shown;
    } cases[] = {
        {"a worker runs", "", true, "I;000004;202405150001; ", 1},
        {"an older server", std::nullopt, true, "I;000004;202405150001; ", 1},
        {"no worker", "No job-queue worker has run yet; none to start", true,
         "I;000004;202405150001; W;000048;No job-queue worker has run yet, none to start; ", 2},
        {"no worker, silent host", "No job-queue worker has run yet", false,
         "I;-000004;202405150001; W;-000048;No job-queue worker has run yet; ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the previous case's dialogs so Shown() counts this case only.
        Driver().Reset();
        server->WorkerProblem = c.problem;
        auto* form = InitializedForm();
        form->Interactive = c.interactive;
        // Submits without closing the form, which is freed at the end of each case.
        form->miOKNoExit->Click();
        EXPECT_EQ(form->MessageCodes, c.codes);
        // The submit is recorded as made whatever the worker report says.
        EXPECT_EQ(form->RequestState, 1);
        // A silent host shows nothing and its codes carry a minus; an interactive one shows the
        // submit notice, then a warning when no worker has run.
        ASSERT_EQ(Shown().size(), c.shown);
        if (c.shown == 2) {
            EXPECT_EQ(Shown()[1].DialogType, vcl::mtWarning);
            EXPECT_THAT(Shown()[1].Text, ::testing::HasSubstr("No job-queue worker has run yet"));
        }
        form->Free();
    }
}

}  // namespace
