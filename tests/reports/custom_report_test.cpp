/*
 * Tests the custom report. Amounts carry a leading sign, and text is one semicolon-separated line
 * per account in use. RunCustomReport shows a notice, opens a save dialog and writes the text. It
 * refuses ledgers without vouchers, account names containing a semicolon, and targets that are
 * ledgers. Every failure is reported as non-fatal.
 */
#include "reports/custom_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "report_fixture.h"
#include "support/fakes.h"

namespace mivra {
namespace {

using test::OpenRaw;
using test::SameBytes;

// Rounding is to the cent with half away from zero: 0.005 becomes +0,01 and -0.005 becomes -0,01.
// Anything that rounds to zero prints 0,00 with no sign.
TEST(CustomReport, AmountsCarryTheirSignInFrontAndZeroNone) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1000, "+1000,00"},
        {2500.5, "+2500,50"},
        {-125, "-125,00"},
        {0, "0,00"},
        {0.004, "0,00"},
        {-0.004, "0,00"},
        {0.005, "+0,01"},
        {-0.005, "-0,01"},
        {999999999.99, "+999999999,99"},
        {-999999999.99, "-999999999,99"},
    };
    for (const auto& c : cases) EXPECT_EQ(CustomReportAmount(c.value), c.text) << c.value;
}

TEST(CustomReport, OneLinePerAccountInUse) {
    auto f = OpenRaw(test::SampleLedger());
    // Each line is number;name;opening;balance, and every line, the last included, ends in CR LF.
    EXPECT_TRUE(SameBytes(CustomReportText(f->ledger.accounts),
                          "1510;KUNDFORDRAN  ;0,00;0,00\r\n"
                          "1930;BANK         ;+899990000,00;+999986249,99\r\n"
                          "2440;LEVERANT\xD6RSSK;-5000,00;0,00\r\n"
                          "3010;F\xD6RS\xC4LJNING  ;0,00;-1250,00\r\n"
                          "9999;\xD6VRIGT       ;0,00;-99999999,99\r\n"));
}

// Each test gets a freshly opened sample ledger, a scripted UI that records messages and dialogs,
// and a fake file layer that counts writes and can be made to fail.
class CustomReportCommand : public ::testing::Test {
  protected:
    // When desktop is given, the proposed file name is placed in that folder.
    Status Run(const std::optional<std::string>& desktop = std::nullopt) {
        return RunCustomReport(f->ledger, ui, files, desktop);
    }
    std::unique_ptr<test::OpenFixture> f = OpenRaw(test::SampleLedger());
    test::ScriptedUi ui;
    test::FaultyFileLayer files;
};

TEST_F(CustomReportCommand, SavesWhereTheUserChoosesReplacingAnyFile) {
    std::string target = f->dir.File("ut.txt");
    // A 5000-byte file already at the target must end up holding exactly the report text, with no
    // overwrite question asked.
    test::WriteAll(target, std::string(5000, 'x'));
    ui.ChooseNext(target);
    ASSERT_TRUE(Run(f->dir.path()).ok());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0], CustomReportNotice());
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(ui.dialogs[0].proposed_path, f->dir.File("Rapport.txt"));
    EXPECT_EQ(ui.dialogs[0].filter, "Rapporter (*.txt) |*.txt");
    EXPECT_FALSE(ui.dialogs[0].confirm_overwrite);
    EXPECT_EQ(test::ReadAll(target), CustomReportText(f->ledger.accounts));
}

TEST_F(CustomReportCommand, ProposesTheBareNameWithoutADesktopFolder) {
    // The Skrivbord folder is never created, so only the bare file name is proposed.
    ASSERT_TRUE(Run(f->dir.File("Skrivbord")).ok());
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].proposed_path, "Rapport.txt");
    EXPECT_EQ(CustomReportProposedPath(std::nullopt), "Rapport.txt");
}

TEST_F(CustomReportCommand, RefusalsAndCancelWriteNothing) {
    auto empty = OpenRaw(test::SampleLedgerWithoutVouchers());
    // A ledger without vouchers is refused before the notice, so no message reaches the UI.
    Status no_voucher = RunCustomReport(empty->ledger, ui, files, std::nullopt);
    ASSERT_FALSE(no_voucher.ok());
    EXPECT_EQ(no_voucher.failure().message.text, "Inga verifikationer har bokförts.");
    EXPECT_TRUE(ui.shown.empty());

    // A semicolon in an account name would break the field layout. It is caught after the notice
    // and before any save dialog opens.
    f->ledger.accounts.at(3010).name = "F\xD6RS;LJNING  ";
    Status semicolon = Run();
    ASSERT_FALSE(semicolon.ok());
    EXPECT_FALSE(semicolon.failure().fatal);
    EXPECT_EQ(semicolon.failure().message,
              (MessageBox{"Egen rapport",
                          "Semikolon (;) har använts i beskrivande text för konto. "
                          "Därför kan rapporten inta skapas. Se Handboken för mer "
                          "information.",
                          Icon::Warning, Buttons::Ok}));
    EXPECT_EQ(ui.shown.size(), 1u);  // the notice comes first
    EXPECT_TRUE(ui.dialogs.empty());

    f->ledger.accounts.at(3010).name = "F\xD6RS\xC4LJNING  ";
    // With no chosen path queued, the dialog returns nothing; this counts as success and writes
    // nothing.
    EXPECT_TRUE(Run().ok());  // the dialog is cancelled
    EXPECT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(files.writes, 0);
}

TEST_F(CustomReportCommand, AFailedSaveIsReportedAndTheProgramGoesOn) {
    ui.ChooseNext(f->dir.File("saknas/ut.txt"));
    Status missing_folder = Run();
    ASSERT_FALSE(missing_folder.ok());
    EXPECT_FALSE(missing_folder.failure().fatal);
    EXPECT_EQ(missing_folder.failure().message,
              (MessageBox{"Felmeddelande",
                          "Det gick inte att spara. Kontrollera att enheten Du vill spara till är "
                          "klar. Du kan inte spara filen om den redan används av ett annat "
                          "program. Bokföringsboken är inte påverkad; försök igen eller välj en "
                          "annan plats.",
                          Icon::Warning, Buttons::Ok}));

    // Makes the fake file layer fail a write, so a save to an existing folder fails as well.
    files.fail_write_number = 1;
    ui.ChooseNext(f->dir.File("ut.txt"));
    Status failed_write = Run();
    ASSERT_FALSE(failed_write.ok());
    EXPECT_FALSE(failed_write.failure().fatal);
}

// Both the open ledger's own file and a copy of it elsewhere are refused. Nothing is written, and
// the copy still matches the ledger byte for byte.
TEST_F(CustomReportCommand, NeverSavesOverALedger) {
    const std::string other = f->dir.File("annan.bok");
    test::WriteAll(other, test::ReadAll(f->ledger.ledger_path));
    for (const std::string& target : {f->ledger.ledger_path, other}) {
        ui.ChooseNext(target);
        Status refused = Run();
        ASSERT_FALSE(refused.ok()) << target;
        EXPECT_FALSE(refused.failure().fatal);
        EXPECT_NE(refused.failure().message.text.find("är en bokföringsbok"), std::string::npos);
    }
    EXPECT_EQ(files.writes, 0);
    EXPECT_TRUE(test::ReadAll(other) == test::ReadAll(f->ledger.ledger_path));
}

}  // namespace
}  // namespace mivra
