// mivra-cli bank: the listing, posting, a second reading that posts nothing,
// and the exit codes.
#include <gtest/gtest.h>

#include "exchange/bank_posting.h"
#include "ledger/ledger_settings.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Every test goes through this wrapper, so the exit code, standard output and standard error of
// one run can be checked together.
test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

// Nordea's export with a pending line, two lines a rule takes and one no
// rule takes; newest first, as Nordea writes it.
const char* kNordea =
    "\xEF\xBB\xBF"
    "Bokföringsdag;Belopp;Avsändare;Mottagare;Namn;Rubrik;Meddelande;Egna anteckningar;Saldo;"
    "Valuta\r\n"
    "Reserverat;-45,00;;;;Kortköp;;;;SEK\r\n"
    "2026/01/20;-500,00;;;Okänd mottagare;Betalning;;;8 250,00;SEK\r\n"
    "2026/01/15;-1 250,00;;;Hyresvärden AB;Hyra;;;8 750,00;SEK\r\n"
    "2026/01/02;10 000,00;;;Ägaren;Insättning;;;10 000,00;SEK\r\n";

// Each test gets a fresh directory holding a ledger with four accounts, the Nordea statement and a
// rules file named after the ledger.
class CliBank : public ::testing::Test {
  protected:
    CliBank() {
        // Dates are written YYMMDD, so the fiscal year runs from 260101 to 261231, and every dated
        // statement line from January 2026 falls inside it.
        raw.SetProperties("TESTBOLAGET", 260101, 261231);
        raw.SetAccount(1930, "BANK", 0, 0);
        raw.SetAccount(2081, "AKTIEKAPITAL", 0, 0);
        raw.SetAccount(2641, "ING MOMS", 0, 0);
        raw.SetAccount(5010, "LOKALHYRA", 0, 0);
        ledger = dir.File("Bok 2026.bok");
        raw.Save(ledger);
        statement = dir.File("nordea.csv");
        test::WriteAll(statement, kNordea);
        // Rules are matched without regard to case, and a rule's text need not be the whole name.
        // Lower-case "hyresvärden" takes "Hyresvärden AB" and upper-case "ÄGAREN" takes "Ägaren".
        // The rules file beside the ledger is read without any --regler argument.
        test::WriteAll(dir.File("Bok 2026.regler"), "hyresvärden;5010;25\nÄGAREN;2081\n");
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string ledger, statement;
};

TEST_F(CliBank, ListsPostsAndNeverPostsTwice) {
    // Without --bokför the command only lists the lines.
    auto listed = Cli({"bank", ledger, statement});
    ASSERT_EQ(listed.code, 0) << listed.err;
    // The pending line has no date and is marked as not postable. The unmatched line is "ny". The
    // matched lines show the rule's account and third field. The balance line compares the
    // statement's newest balance, 8 250,00 on 2026-01-20, with 1930 in the still-empty ledger on
    // that day: 8 250,00 − 0,00 = 8 250,00.
    EXPECT_EQ(listed.out,
              "\t-45,00\tKortköp\t\t\tej bokförbar: reserverad hos banken\n"
              "2026-01-20\t-500,00\tOkänd mottagare\t\t\tny\n"
              "2026-01-15\t-1 250,00\tHyresvärden AB\t5010\t25\tregel\n"
              "2026-01-02\t10 000,00\tÄgaren\t2081\t\tregel\n"
              "Saldo enligt kontoutdraget 2026-01-20: 8 250,00. Saldo på 1930 i bokföringen samma "
              "dag: 0,00. Skillnad: 8 250,00.\n");
    // Listing leaves the ledger file byte for byte as saved.
    EXPECT_TRUE(test::ReadAll(ledger) == raw.bytes());

    auto posted = Cli({"bank", ledger, statement, "--bokför"});
    ASSERT_EQ(posted.code, 0) << posted.err;
    // The bank lists the newest first; the vouchers follow the dates.
    EXPECT_NE(posted.out.find("2026-01-15\t-1 250,00\tHyresvärden AB\t5010\t25\tbokförd (ver 2)\n"
                              "2026-01-02\t10 000,00\tÄgaren\t2081\t\tbokförd (ver 1)\n"),
              std::string::npos)
        << posted.out;
    // The two postings take vouchers 1 and 2, and the range is printed with an en dash.
    EXPECT_NE(posted.out.find("Bokförda verifikationer: 1–2\n"), std::string::npos);
    // After posting, 1930 on 2026-01-20 holds 10 000 − 1 250 = 8 750. The statement says 8 250, so
    // the difference is 8 250 − 8 750 = −500, which is the unposted line.
    EXPECT_NE(
        posted.out.find("Saldo på 1930 i bokföringen samma dag: 8 750,00. Skillnad: -500,00."),
        std::string::npos);

    // A second --bokför recognises the lines it already posted and names their vouchers. The
    // unmatched line still has no rule, so nothing new is posted and the exit code stays 0.
    auto again = Cli({"bank", ledger, statement, "--bokför"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("\tredan bokförd (ver 1)\n"), std::string::npos);
    EXPECT_NE(again.out.find("Inga nya rader att bokföra.\n"), std::string::npos);

    // The line no rule took is posted once it has one from a rules file of its own.
    std::string rules = dir.File("egna.regler");
    test::WriteAll(rules, "okänd;5010\n");
    // --regler adds this file's rules, so "okänd" now takes "Okänd mottagare".
    auto third = Cli({"bank", ledger, statement, "--regler", rules, "--bokför"});
    ASSERT_EQ(third.code, 0) << third.err;
    // The new line becomes voucher 3. The ledger's 1930 drops to 8 750 − 500 = 8 250, which
    // matches the statement.
    EXPECT_NE(third.out.find("Bokförda verifikationer: 3\n"), std::string::npos) << third.out;
    EXPECT_NE(third.out.find("Saldona stämmer."), std::string::npos) << third.out;
}

// Argument errors and unreadable files exit 2. Refusals based on the file contents or the ledger
// exit 1. No refusal may write to either ledger.
TEST_F(CliBank, ExitCodes) {
    LedgerSettings reported;
    // Marking January 2026 as VAT-reported makes posting into it a refusal unless --force is
    // given.
    reported.vat_reported = {{260101, 260131}};
    std::string other = dir.File("Annan.bok");
    raw.Save(other);
    ASSERT_TRUE(SaveLedgerSettings(other, reported));
    // The "*" rule takes every line: in the forced run below, all three dated lines are posted.
    test::WriteAll(dir.File("Annan.regler"), "*;5010\n");
    std::string junk = dir.File("junk.txt");
    test::WriteAll(junk, "inget kontoutdrag\n");
    std::string broken = dir.File("broken.csv");
    test::WriteAll(broken, std::string(kNordea) + "2026/01/21;-1,00;;\r\n");
    struct Case {
        CliArgs args;
        int code;
        const char* err;
    } cases[] = {
        {{"bank", ledger}, 2, "Ange bokföringsboken och kontoutdraget."},
        {{"bank", ledger, statement, "--force"}, 2, "--force gäller bara --bokför."},
        {{"bank", ledger, statement, "--konto", "99"}, 2, "Okänt eller ofullständigt argument"},
        {{"bank", ledger, dir.File("saknas.csv")}, 2, "Det gick inte att läsa"},
        {{"bank", ledger, junk}, 1, "Filen är inget kontoutdrag som Mivra känner igen."},
        {{"bank", ledger, broken, "--bokför"}, 1, "Rad 6: Raden har 4 fält"},
        {{"bank", ledger, statement, "--konto", "1910"}, 1, "Bankkontot 1910 finns inte"},
        {{"bank", other, statement, "--bokför"}, 1, "Perioden är redan momsredovisad."},
    };
    for (const auto& c : cases) {
        auto run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // No failing case may create the file at BankSeenPath(ledger).
    EXPECT_TRUE(test::ReadAll(ledger) == raw.bytes());
    EXPECT_TRUE(test::ReadAll(other) == raw.bytes());
    EXPECT_FALSE(FileExists(BankSeenPath(ledger)));
    // --force overrides the reported-period refusal, and all three dated lines become vouchers
    // 1–3.
    auto forced = Cli({"bank", other, statement, "--bokför", "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_NE(forced.out.find("Bokförda verifikationer: 1–3\n"), std::string::npos) << forced.out;
}

TEST_F(CliBank, AnotherBankAccountIsRemembered) {
    // Saving again puts the second bank account into the ledger file before the command reads it.
    raw.SetAccount(1940, "BANK 2", 0, 0);
    raw.Save(ledger);
    auto posted = Cli({"bank", ledger, statement, "--konto", "1940", "--bokför"});
    ASSERT_EQ(posted.code, 0) << posted.err;
    // --konto 1940 is stored in the ledger settings. The plain listing that follows compares
    // against 1940 without being told, and finds the 10 000 − 1 250 = 8 750 posted there.
    EXPECT_EQ(RememberedBankAccount(*LoadLedgerSettings(ledger)), 1940);
    auto listed = Cli({"bank", ledger, statement});
    EXPECT_NE(listed.out.find("Saldo på 1940 i bokföringen samma dag: 8 750,00."),
              std::string::npos)
        << listed.out;
}

}  // namespace
}  // namespace mivra
