/*
 * Checks the settings file kept beside a ledger, named as the ledger path plus .ini and made of
 * CRLF-ended key=value lines. It also checks the guard that keeps output from overwriting a
 * ledger. Parsing then formatting must give back the very same bytes.
 */
#include "ledger/ledger_settings.h"

#include <gtest/gtest.h>

#include "ledger/output_guard.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

TEST(LedgerSettings, RoundTripKeepsUnknownLines) {
    std::string bytes =
        "Organisationsnummer=556677-8899\r\nF\xF6retagsform=AB\r\nMomsredovisad=260101-260331\r\n"
        "Momsavr\xE4kningar=260101:9,14\r\nMomsperiod=kvartal\r\n"
        "F\xF6retagsform=XY\r\nMomsavr\xE4kningar=260101:9,x\r\nFramtida=x\r\n";
    // The later company-form and settlement lines do not replace the first, valid ones; they and
    // the unknown key are still kept and written back where they stood.
    LedgerSettings s = ParseLedgerSettings(bytes);
    EXPECT_EQ(s.org_nr, "556677-8899");
    EXPECT_EQ(s.company_form, CompanyForm::Aktiebolag);
    ASSERT_EQ(s.vat_reported.size(), 1u);
    EXPECT_EQ(s.vat_reported[0], std::make_pair(260101, 260331));
    // A settlement record is a start value followed by a comma list of numbers.
    EXPECT_EQ(s.vat_settlements, (VatSettlementRecord{260101, {9, 14}}));
    EXPECT_EQ(s.vat_period_kind, "kvartal");
    // A record of no settlements at all is a record too.
    EXPECT_EQ(ParseLedgerSettings("Momsavr\xE4kningar=260101:\r\n").vat_settlements,
              (VatSettlementRecord{260101, {}}));
    // Formatting reproduces the input byte for byte, including its order and line endings.
    EXPECT_EQ(FormatLedgerSettings(s), bytes);
}

TEST(LedgerSettings, MissingFileIsEmptyAndSaveWritesBesideTheLedger) {
    TempDir dir;
    std::string ledger = dir.File("Bok 2026.bok");
    auto loaded = LoadLedgerSettings(ledger);
    ASSERT_TRUE(loaded);
    // A missing settings file is not an error; it loads as default settings.
    EXPECT_EQ(*loaded, LedgerSettings{});

    LedgerSettings s;
    s.org_nr = "556677-8899";
    ASSERT_TRUE(SaveLedgerSettings(ledger, s));
    // Only fields that are set are written, so one line appears.
    EXPECT_EQ(ReadAll(dir.File("Bok 2026.bok.ini")), "Organisationsnummer=556677-8899\r\n");
    EXPECT_EQ(LoadLedgerSettings(ledger), s);
}

TEST(LedgerSettings, ReportedPeriodsIncludeBothEndsAcrossTheCentury) {
    LedgerSettings s;
    // The second period's end is smaller than its start, so it runs over the turn of the century;
    // both ends count as inside.
    s.vat_reported = {{260101, 260331}, {991201, 100}};
    for (auto [date, in] : std::vector<std::pair<int, bool>>{{260101, true},
                                                             {260331, true},
                                                             {260401, false},
                                                             {251231, false},
                                                             {991215, true},
                                                             {100, true},
                                                             {101, false}}) {
        EXPECT_EQ(InReportedVatPeriod(s, date), in) << date;
    }
}

TEST(OutputGuard, RefusesTheLedgerAndAnyFileThatIsALedger) {
    TempDir dir;
    std::string ledger = dir.File("a.bok");
    // Both files begin with the same signature bytes, and this one has more after them: the
    // leading bytes make a file a ledger.
    WriteAll(ledger, std::string("Mivra bokf\xF6ring") + "15.03");
    WriteAll(dir.File("other.bok"), std::string("Mivra bokf\xF6ring"));
    WriteAll(dir.File("report.txt"), "text");

    EXPECT_TRUE(OutputTargetRefusal(ledger, ledger));
    // The comparison sees through the "./" spelling to the open ledger.
    EXPECT_TRUE(OutputTargetRefusal(dir.path() + "/./a.bok", ledger));
    // Refused even when no ledger is open, because the file itself is a ledger.
    EXPECT_TRUE(OutputTargetRefusal(dir.File("other.bok"), ""));
    EXPECT_FALSE(OutputTargetRefusal(dir.File("report.txt"), ledger));
    // A file that does not exist yet is allowed.
    EXPECT_FALSE(OutputTargetRefusal(dir.File("new.txt"), ledger));
    EXPECT_EQ(
        *OutputTargetRefusal(ledger, ""),
        "Filen " + ledger + " är en bokföringsbok och skrivs inte över. Välj ett annat filnamn.");
}

}  // namespace
}  // namespace mivra
