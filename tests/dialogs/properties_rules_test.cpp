/*
 * Tests the properties dialog's rules. CheckProperties validates a business name and two typed
 * fiscal dates, and returns either the checked values or a message box. PropertiesArrowTarget
 * moves focus around a ring of three fields, and LedgerCaption builds the window title.
 * SaveProperties writes checked values into an open or closed ledger file. The save tests build a
 * fixture ledger in a temporary directory, save values produced by the real check, and compare the
 * file bytes before and after. A fault-injecting file layer makes single writes, the sync or the
 * reopening fail.
 */
#include "dialogs/properties_rules.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// These texts are compared byte for byte with the returned box, so any change to a rule's wording
// must be made here as well.
constexpr const char* kDateMessage = "Datum felaktigt angivet!";
constexpr const char* kSpanMessage =
    "Verksamhetsåret kan inte sträcka sig över mer än två kalenderår.";
constexpr const char* kOrderMessage =
    "Räkenskapsårets slut (t o m) kan inte ligga före dess början (fr o m).";

// The year is the four-digit year of the start date. For example, start 160101 in a 2015 ledger
// gives the text with 2016.
std::string YearMessage(const std::string& year) {
    return "Om räkenskapsåret skall börja år " + year +
           " välj att öppna bokföringsbok för detta år under Arkiv i menyn.";
}

// One table row: the mode, the ledger year as text, the two dates as typed (YYMMDD), and the
// expected refusal text.
struct CheckCase {
    PropertiesMode mode;
    const char* ledger_year;
    const char* start;
    const char* end;
    std::string message;  // empty: accepted
};

TEST(PropertiesRulesTest, OkChecksRunInOrderAndTheFirstFailureSpeaks) {
    const auto edit = PropertiesMode::Edit;
    const auto fresh = PropertiesMode::NewLedger;
    // The rows fix the order of the checks. 160230 - 161231 in 2015 is wrong in two ways but gets
    // the date message, and 160101 - 190101 gets the year message before the span message.
    // NewLedger rows skip the year check. The rows also show that 99 reads as 1999 and 00 and 01
    // as 2000 and 2001, even for a 2015 ledger, so 000101 - 991231 ends before it starts.
    const CheckCase cases[] = {
        {edit, "2015", "150101", "151231", ""},
        {edit, "2015", "150701", "160630", ""},  // two calendar years
        {edit, "2015", "150401", "160331", ""},  // the start moves within its year
        {edit, "2015", "150101", "170101", kSpanMessage},
        {edit, "2015", "150101", "150101", ""},  // one day
        {edit, "2015", "150101", "141231", kOrderMessage},
        {edit, "2015", "151231", "150101", kOrderMessage},
        {edit, "2015", "150230", "151231", kDateMessage},
        {fresh, "2015", "160229", "161231", ""},
        {fresh, "2015", "150229", "151231", kDateMessage},
        {edit, "2015", "150101", "151331", kDateMessage},
        {edit, "2015", "15010", "151231", kDateMessage},
        {edit, "2015", " 50101", "151231", kDateMessage},  // blanks are not digits
        {edit, "2015", "160101", "161231", YearMessage("2016")},
        {edit, "2015", "160230", "161231", kDateMessage},         // the dates before the year
        {edit, "2015", "160101", "190101", YearMessage("2016")},  // the year before the span
        {fresh, "2015", "300101", "301231", ""},                  // no year test for a new ledger
        {fresh, "2015", "300101", "320101", kSpanMessage},
        // A ledger of 1999 keeps its year: 99 is 1999 as the ledger year has it.
        {edit, "1999", "990101", "991231", ""},
        {edit, "1999", "990701", "000630", ""},
        {edit, "1999", "000101", "001231", YearMessage("2000")},
        {edit, "2015", "990101", "991231", YearMessage("1999")},
        {fresh, "2015", "990101", "011231", kSpanMessage},
        {fresh, "2015", "000101", "991231", kOrderMessage},
        {edit, "2000", "000101", "001231", ""},
    };
    for (const auto& c : cases) {
        // Labels any failure with the dates and year of the row being checked.
        SCOPED_TRACE(std::string(c.start) + " - " + c.end + " in " + c.ledger_year);
        PropertiesInput in{"N", c.start, c.end, false};
        auto out = CheckProperties(in, c.mode, c.ledger_year);
        if (c.message.empty()) {
            // On an unexpected refusal, the streamed text shows which rule fired.
            ASSERT_TRUE(out.ok()) << out.failure().message.text;
            continue;
        }
        ASSERT_FALSE(out.ok());
        const MessageBox& box = out.failure().message;
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.title, "Felmeddelande");
        // Only the span refusal carries the critical icon; every other refusal in the table is a
        // warning.
        EXPECT_EQ(box.icon, c.message == kSpanMessage ? Icon::Critical : Icon::Warning);
        EXPECT_FALSE(out.failure().fatal);
    }
}

TEST(PropertiesRulesTest, ValuesAreUpperCaseFortyBytesAndTheChartFlag) {
    // The name is upper-cased, including its non-ASCII bytes, and padded to 40 bytes. The dates
    // come back as integers, so 050301 loses its leading zero and becomes 50301.
    auto out = CheckProperties({"g\xE5rdsbutik \xF6st", "050301", "060228", true},
                               PropertiesMode::Edit, "2005");
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->properties.business_name, PadField("G\xC5RDSBUTIK \xD6ST", 40));
    EXPECT_EQ(out->properties.fiscal_start, 50301);
    EXPECT_EQ(out->properties.fiscal_end, 60228);
    // A ticked box becomes the double 1.0 in the chart flag, which ChartType reads as EU-BAS. An
    // unticked box gives 0.0 and BAS.
    EXPECT_EQ(out->chart_flag, 1.0);
    EXPECT_EQ(out->ChartType(), "EU-BAS");

    std::string forty(40, 'a');
    // A name of exactly 40 bytes passes without padding, and NewLedger mode accepts an empty
    // ledger year.
    out = CheckProperties({forty, "150101", "151231", false}, PropertiesMode::NewLedger, "");
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->properties.business_name, std::string(40, 'A'));
    EXPECT_EQ(out->chart_flag, 0.0);
    EXPECT_EQ(out->ChartType(), "BAS");
}

TEST(PropertiesRulesTest, ArrowRing) {
    // Forward goes 1 to 2 to 3 and wraps back to 1; backward runs the other way.
    EXPECT_EQ(PropertiesArrowTarget(1, true), 2);
    EXPECT_EQ(PropertiesArrowTarget(2, true), 3);
    EXPECT_EQ(PropertiesArrowTarget(3, true), 1);
    EXPECT_EQ(PropertiesArrowTarget(1, false), 3);
    EXPECT_EQ(PropertiesArrowTarget(3, false), 2);
}

TEST(PropertiesRulesTest, CaptionNamesBusinessFileAndYear) {
    struct Case {
        LedgerProperties properties;
        std::string path;
        bool read_only;
        std::string caption;
    } const cases[] = {
        {{"F\xC4RGHANDELN AB  ", 150101, 151231},
         "/hem/Böcker/2015.bok",
         false,
         "Mivra - FÄRGHANDELN AB - 2015.bok - Räkenskapsår 150101 - 151231"},
        // An empty name leaves no empty part between the dashes.
        {{std::string(40, ' '), 50101, 51231},
         "Kopia.bok",
         false,
         "Mivra - Kopia.bok - Räkenskapsår 050101 - 051231"},
        {{"A", 150701, 160630},
         "/a/b.bok",
         true,
         "Mivra - A - b.bok - Räkenskapsår 150701 - 160630 (endast läsning)"},
    };
    // Expected captions drop the name's trailing blanks and leave out an all-blank name with its
    // dash. They keep only the last part of the path, pad the dates back to six digits (50101
    // becomes 050101), and add a suffix when read-only.
    for (const auto& c : cases) {
        EXPECT_EQ(LedgerCaption(c.properties, c.path, c.read_only), c.caption) << c.path;
    }
}

// Writes a ledger with known properties and chart flag 1, opens it through the given file layer,
// and supplies the values to save.
class SavePropertiesTest : public ::testing::Test {
  protected:
    Ledger Open(FileLayer& files) {
        test::RawLedger raw;
        raw.SetProperties("GAMMALT", 150101, 151231);
        raw.SetChartFlag(1);
        std::string bytes = raw.bytes();
        // Whatever the slot's reserved text holds, it is written back as blanks.
        std::memcpy(bytes.data() + 289971, "XXXXXXXXXXXXX", 13);
        test::WriteAll(path, bytes);
        auto opened = OpenLedger(files, path);
        // ASSERT_* cannot be used in a function that returns a Ledger, so a failed open is only
        // recorded here.
        EXPECT_TRUE(opened.ok());
        // Several openings of the one file live side by side here; the
        // writer's lock has tests of its own.
        opened->ledger.set_lock(nullptr);
        return std::move(opened->ledger);
    }
    // Runs the real check so the saved values are exactly what the dialog hands over: the
    // upper-cased, padded name, 150701, 160630 and flag 0.
    PropertiesValues Values() {
        auto out = CheckProperties({"Ny f\xF6rening", "150701", "160630", false},
                                   PropertiesMode::Edit, "2015");
        EXPECT_TRUE(out.ok());
        return out.value();
    }
    test::TempDir dir;
    // gtest builds a new fixture for each test, so each test writes its own b.bok in its own
    // directory.
    std::string path = dir.File("b.bok");
};

TEST_F(SavePropertiesTest, WritesThePropertiesRecordAndTheSettingsSlotExactly) {
    Ledger ledger = Open(DiskFiles());
    ledger.accounts.at(kSettingsSlot).opening_balance = 7.5;  // reserved_number as held in memory
    std::string before = test::ReadAll(path);
    ASSERT_TRUE(SaveProperties(ledger, DiskFiles(), Values()));

    std::string after = test::ReadAll(path);
    // The save rewrites records in place, so the file size must not change.
    ASSERT_EQ(after.size(), before.size());
    std::string props = PadField("NY F\xD6RENING", 40);
    std::int32_t start = 150701, end = 160630;
    props.append(reinterpret_cast<const char*>(&start), 4);
    props.append(reinterpret_cast<const char*>(&end), 4);
    // The properties record is the 48 bytes at offset 48: 40 name bytes, then start and end as
    // 32-bit integers in host byte order.
    EXPECT_EQ(after.substr(48, 48), props);
    std::string slot(13, ' ');
    double reserved = 7.5, flag = 0;
    slot.append(reinterpret_cast<const char*>(&reserved), 8);
    slot.append(reinterpret_cast<const char*>(&flag), 8);
    // The slot is 29 bytes: 13 blanks where Open planted the X's, then the in-memory reserved
    // number 7.5 and the new flag 0, both as doubles.
    EXPECT_EQ(after.substr(289971, 29), slot);
    // Nothing else moved.
    EXPECT_EQ(after.substr(0, 48), before.substr(0, 48));
    // The range from the end of the properties record up to the slot must be untouched.
    EXPECT_EQ(after.substr(96, 289971 - 96), before.substr(96, 289971 - 96));

    // The in-memory ledger is updated as well as the file.
    EXPECT_EQ(ledger.properties.fiscal_start, 150701);
    EXPECT_EQ(ledger.ChartType(), "BAS");
}

TEST_F(SavePropertiesTest, ReopensAClosedFileAndReportsEveryFailure) {
    Ledger ledger = Open(DiskFiles());
    ledger.Close();
    // Saving a closed ledger reopens its file, and the ledger stays open afterwards.
    ASSERT_TRUE(SaveProperties(ledger, DiskFiles(), Values()));
    EXPECT_TRUE(ledger.is_open());

    for (int failing_write : {1, 2}) {
        test::FaultyFileLayer faulty;
        Ledger l = Open(faulty);
        // Failure numbers are counted on from the writes the opening already made, so 1 and 2 hit
        // the save's first and second writes.
        faulty.fail_write_number = faulty.writes + failing_write;
        EXPECT_FALSE(SaveProperties(l, faulty, Values())) << failing_write;
    }
    test::FaultyFileLayer unsynced;
    Ledger l = Open(unsynced);
    // The writes succeed but the sync fails, and that still counts as a failed save.
    unsynced.fail_sync = true;
    EXPECT_FALSE(SaveProperties(l, unsynced, Values()));

    test::FaultyFileLayer refusing;
    Ledger closed = Open(refusing);
    closed.Close();
    // With the ledger closed, the save has to reopen the file. Refusing names that end in .bok
    // makes that reopening fail.
    refusing.refuse_suffix = ".bok";
    EXPECT_FALSE(SaveProperties(closed, refusing, Values()));
}

}  // namespace
}  // namespace mivra
