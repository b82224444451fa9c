/*
 * Checks ScanMessageCodes on small source texts. Each written form of a code is found, with a
 * leading minus dropped and a pair split across lines still read. A call whose number is a
 * variable is reported at its file and line.
 */
#include "SourceMessageCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The written forms of a message code the catalogue test relies on, and the
// calls whose number it cannot read.
TEST(SourceMessageCodesTest, FindsCodesInEveryWrittenFormAndFlagsNumbersItCannotRead) {
    struct Case {
        const char* source;
        std::set<std::string> codes;
        std::vector<std::string> unreadable;
    };
    // The last two cases yield nothing: a call whose type is not a literal is not flagged, "E;-1;
    // " has too few digits, and "000001" has no type literal before it.
    const Case cases[] = {
        {R"(ReportMessage("E;000005");)", {"E000005"}, {}},
        {R"(ReportMessage((shown ? "I;000004;" : "I;-000004;") + number);)", {"I000004"}, {}},
        {R"(constexpr const char* kMissing = "E;200236";)", {"E200236"}, {}},
        {"ShowMessageCode(\"E\",\n    \"000001\", {caption}, {});", {"E000001"}, {}},
        {R"(ReportMessage("E;000030;" + GetMessageText("I", "000011"));)", {"E000030", "I000011"}, {}},
        {R"(refuse("W", "000002", high);)", {"W000002"}, {}},
        {"x;\nShowMessageCode(\"W\", number, {}, {});", {}, {"a.cpp:2"}},
        {R"(GetMessageText(message.Type, message.Number);)", {}, {}},
        {R"(Log("E;-1; ") + day + "000001";)", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const datatest::TSourceMessageCodes found = datatest::ScanMessageCodes(c.source, "a.cpp");
        EXPECT_EQ(found.Codes, c.codes);
        EXPECT_EQ(found.Unreadable, c.unreadable);
    }
}

}  // namespace
