/*
 * Tests the trial balance and account statement reports byte for byte on the sample ledger. The
 * reports have title lines, a voucher range line, amounts with a trailing sign, and one statement
 * section per account. Also covered are ledgers without vouchers and the error when a voucher
 * cannot be read.
 */
#include "reports/general_ledger.h"

#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/report_frame.h"

namespace mivra {
namespace {

using test::OpenRaw;
using test::SameBytes;

// Accounts 1510, 1930 and 2440 show opening and closing balances, while 3010 and 9999 show the
// closing balance only. A positive amount ends in +, a negative one in -, and zero in a blank.
const std::string kTrialBalance =
    "\r\n"
    " SALDOLISTA F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n"
    " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
    " FR\xC5N OCH MED VER. 1 TILL OCH MED VER.  4 \r\n"
    "\r\n"
    "                                 ING\xC5"
    "ENDE SALDO        UTG\xC5"
    "ENDE SALDO\r\n"
    " --------------------------------------------------------------------\r\n"
    " 1510 KUNDFORDRAN                         0,00                  0,00 \r\n"
    " 1930 BANK                        899990000,00+         999986249,99+\r\n"
    " 2440 LEVERANT\xD6RSSK                    5000,00-                 0,00 \r\n"
    " 3010 F\xD6RS\xC4LJNING                                            1250,00-\r\n"
    " 9999 \xD6VRIGT                                             99999999,99-\r\n";

// Shared by every statement section, placed after its title line.
const std::string kSectionHead =  // after the title line
    " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
    " FR\xC5N OCH MED VER. 1 TILL OCH MED VER.  4 \r\n"
    "\r\n"
    " VER   DATUM  TEXT                          BELOPP              SALDO\r\n"
    " --------------------------------------------------------------------\r\n";

// The running balance traced: 899990000,00 + 1250,00 = 899991250,00, then - 5000,00 =
// 899986250,00, then + 99999999,99 = 999986249,99. Voucher 4 adds and removes 100,50, giving
// 999986350,49 and back to 999986249,99.
const std::string kStatement1930 =
    "\r\n"
    " KONTOUTDRAG 1930 BANK F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n" +
    kSectionHead +
    "              ING\xC5"
    "ENDE SALDO                            899990000,00+\r\n"
    " 1     150105 F\xD6RS\xC4LJNING KONTANT         1250,00+      899991250,00+\r\n"
    " 2     150210 BETALNING LEVERANT\xD6R        5000,00-      899986250,00+\r\n"
    " 3     150301 STORT BELOPP            99999999,99+      999986249,99+\r\n"
    " 4     150302 \xD6VERF\xD6RING INOM BANKEN!      100,50+      999986350,49+\r\n"
    " 4     150302 \xD6VERF\xD6RING INOM BANKEN!      100,50-      999986249,99+\r\n"
    "\r\n";

// Sections come in account order, each opened and closed by an empty line, so two empty lines lie
// between sections.
const std::string kAllStatements =
    "\r\n"
    " KONTOUTDRAG 1510 KUNDFORDRAN F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n" +
    kSectionHead +
    "              ING\xC5"
    "ENDE SALDO                                    0,00 \r\n"
    "\r\n" +
    kStatement1930 +
    "\r\n"
    " KONTOUTDRAG 2440 LEVERANT\xD6RSSK F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n" +
    kSectionHead +
    "              ING\xC5"
    "ENDE SALDO                                 5000,00-\r\n"
    " 2     150210 BETALNING LEVERANT\xD6R        5000,00+              0,00 \r\n"
    "\r\n"
    "\r\n"
    " KONTOUTDRAG 3010 F\xD6RS\xC4LJNING F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                "
    "\r\n" +
    kSectionHead +
    "              ING\xC5"
    "ENDE SALDO                                    0,00 \r\n"
    " 1     150105 F\xD6RS\xC4LJNING KONTANT         1250,00-           1250,00-\r\n"
    "\r\n"
    "\r\n"
    " KONTOUTDRAG 9999 \xD6VRIGT F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n" +
    kSectionHead +
    "              ING\xC5"
    "ENDE SALDO                                    0,00 \r\n"
    " 3     150301 STORT BELOPP            99999999,99-       99999999,99-\r\n"
    "\r\n";

TEST(TrialBalance, BalanceSheetAccountsShowBothBalances) {
    // Chart flags 0 and 1 must give the same bytes.
    for (double chart_flag : {0.0, 1.0}) {
        auto f = OpenRaw(test::SampleLedger(chart_flag));
        EXPECT_TRUE(SameBytes(TrialBalanceReport(f->ledger), kTrialBalance)) << chart_flag;
    }
}

// With no vouchers, the FRÅN OCH MED line is left out, and the result account still shows its
// closing balance only.
TEST(TrialBalance, WithoutVouchersHasNoVoucherRangeLine) {
    test::RawLedger raw;
    raw.SetAccount(1930, "BANK", 1000, 1000);
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
    auto f = OpenRaw(raw);
    EXPECT_TRUE(SameBytes(
        TrialBalanceReport(f->ledger),
        "\r\n"
        " SALDOLISTA F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n"
        " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
        "\r\n"
        "                                 ING\xC5"
        "ENDE SALDO        UTG\xC5"
        "ENDE SALDO\r\n"
        " --------------------------------------------------------------------\r\n"
        " 1930 BANK                             1000,00+              1000,00+\r\n"
        " 3010 F\xD6RS\xC4LJNING                                               0,00 \r\n"));
}

TEST(Statements, OneAccount) {
    auto f = OpenRaw(test::SampleLedger());
    auto report = StatementReport(f->ledger, 1930);
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(SameBytes(*report, kStatement1930));
}

TEST(Statements, AllAccountsInUseOneSectionEach) {
    for (double chart_flag : {0.0, 1.0}) {
        auto f = OpenRaw(test::SampleLedger(chart_flag));
        auto report = StatementReport(f->ledger, kAllAccounts);
        ASSERT_TRUE(report.ok());
        EXPECT_TRUE(SameBytes(*report, kAllStatements)) << chart_flag;
    }
}

// Each section stops after its opening balance line and its closing empty line.
TEST(Statements, WithoutVouchersEachSectionHoldsTheOpeningBalanceOnly) {
    test::RawLedger raw;
    raw.SetAccount(1930, "BANK", 1000, 1000);
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
    auto f = OpenRaw(raw);
    auto report = StatementReport(f->ledger, kAllAccounts);
    ASSERT_TRUE(report.ok());
    const std::string head =
        " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
        "\r\n"
        " VER   DATUM  TEXT                          BELOPP              SALDO\r\n"
        " --------------------------------------------------------------------\r\n";
    EXPECT_TRUE(SameBytes(
        *report,
        "\r\n"
        " KONTOUTDRAG 1930 BANK F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n" +
            head +
            "              ING\xC5"
            "ENDE SALDO                                 1000,00+\r\n"
            "\r\n"
            "\r\n"
            " KONTOUTDRAG 3010 F\xD6RS\xC4LJNING F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING             "
            "   \r\n" +
            head +
            "              ING\xC5"
            "ENDE SALDO                                    0,00 \r\n"
            "\r\n"));
}

TEST(Statements, AnUnreadableVoucherIsTheStatementsReportError) {
    auto f = OpenRaw(test::SampleLedger());
    // Raising next_voucher_no past the four vouchers the sample holds makes the report reach a
    // voucher it cannot read. The whole report then fails with the statements error instead of
    // returning partial text.
    f->ledger.next_voucher_no = 9;
    auto report = StatementReport(f->ledger, kAllAccounts);
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.failure().message, ReportError(ReportKind::Statements).message);
}

}  // namespace
}  // namespace mivra
