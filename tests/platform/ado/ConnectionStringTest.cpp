/*
 * Checks the text form of connection settings. ReadConnectionSettings parses a string of key=value
 * pairs separated by semicolons into TConnectionSettings, and MakeConnectionString writes such a
 * string back. The tests cover key case, quoting, defaults and repeated keys, a round trip of
 * every field through both functions, and refusals. Every refusal throws EDatabaseError and must
 * keep the refused value out of its message.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/ado/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

using namespace ado;

TEST(ConnectionString, ReadsKeysWithoutRegardToCaseAndQuotedValues) {
    // Keys match regardless of case and of blanks around them. A double-quoted value may hold
    // semicolons and equals signs, and a doubled quote inside it reads as one quote, so the source
    // comes back as /srv/a;b="c".db.
    const TConnectionSettings s = ReadConnectionSettings(
        " provider = sqlite ; DATA SOURCE=\"/srv/a;b=\"\"c\"\".db\" ;Initial Catalog= DEMO;mode=Read;Persist Security Info=False;");
    EXPECT_EQ(s.DataSource, "/srv/a;b=\"c\".db");
    EXPECT_EQ(s.InitialCatalog, "DEMO");
    EXPECT_EQ(s.Mode, TOpenMode::Read);
}

TEST(ConnectionString, DefaultsAndLaterKeysWin) {
    // Single quotes quote too, and a repeated key overwrites the earlier one. A missing catalog
    // reads as empty and a missing mode as ReadWrite.
    const TConnectionSettings s = ReadConnectionSettings("Data Source=/a.db;Data Source='/b.db'");
    EXPECT_EQ(s.DataSource, "/b.db");
    EXPECT_EQ(s.InitialCatalog, "");
    EXPECT_EQ(s.Mode, TOpenMode::ReadWrite);
}

TEST(ConnectionString, MakesWhatItReads) {
    // The cases include a path with a semicolon and quotes, a non-ASCII catalog, a leading blank,
    // and the extra settings. Each field must come back equal after writing and reading.
    const TConnectionSettings cases[] = {
        {"/srv/vx/DEMO.db", "", TOpenMode::ReadWrite},
        {"/srv/with;semicolon \"and\" quotes.db", "公司", TOpenMode::ReadWriteCreate},
        {" /leading blank.db", "DEMO", TOpenMode::Read},
        {"/srv/vx/VXSERVER.db", "VXSERVER", TOpenMode::ReadWrite, 10000, "WAL", "FULL"},
        {"/srv/vx/DEMO.db", "DEMO", TOpenMode::Read, 0, "", "NORMAL"},
    };
    for (const auto& c : cases) {
        const std::string text = MakeConnectionString(c);
        SCOPED_TRACE(text);
        const TConnectionSettings back = ReadConnectionSettings(text);
        EXPECT_EQ(back.DataSource, c.DataSource);
        EXPECT_EQ(back.InitialCatalog, c.InitialCatalog);
        EXPECT_EQ(back.Mode, c.Mode);
        EXPECT_EQ(back.BusyTimeout, c.BusyTimeout);
        EXPECT_EQ(back.JournalMode, c.JournalMode);
        EXPECT_EQ(back.Synchronous, c.Synchronous);
    }
    // Key names may be lower case, and journal mode and synchronous values are upper-cased on
    // reading.
    const TConnectionSettings lower = ReadConnectionSettings("Data Source=/a.db;journal mode=wal;SYNCHRONOUS=full;busy timeout=1500");
    EXPECT_EQ(lower.JournalMode, "WAL");
    EXPECT_EQ(lower.Synchronous, "FULL");
    EXPECT_EQ(lower.BusyTimeout, 1500);
    // With the later fields left at their defaults, only Provider, Data Source and Initial Catalog
    // are written, in that order.
    EXPECT_EQ(MakeConnectionString({"/d/DEMO.db", "DEMO", TOpenMode::ReadWrite}),
              "Provider=SQLite;Data Source=/d/DEMO.db;Initial Catalog=DEMO");
}

TEST(ConnectionString, RefusesWhatItCannotUseWithoutShowingValues) {
    const char* const texts[] = {
        "",
        "Initial Catalog=DEMO",
        "Provider=SQLOLEDB;Data Source=x",
        "Data Source=/a.db;Mode=Share Deny None",
        "Data Source=/a.db;secret",
        "Data Source=\"/a.db;Password=secret",
        "Data Source=\"/a.db\"secret",
        "Data Source=/a.db;Journal Mode=secret",
        "Data Source=/a.db;Journal Mode=WAL; PRAGMA secret",
        "Data Source=/a.db;Synchronous=secret",
        "Data Source=/a.db;Busy Timeout=secret",
        "Data Source=/a.db;Busy Timeout=-1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            ReadConnectionSettings(text);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            // Each text holds "secret" where it fails, so finding that word in the message would
            // mean the value was echoed.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
