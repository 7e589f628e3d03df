/*
 * Checks the account list and voucher list reports byte for byte against Windows-1252 texts, using
 * the sample ledgers from report_fixture with both chart flags. The account list depends only on
 * the accounts in use, so the ledger without vouchers must give the same text. The voucher list
 * starts at a given voucher number and returns a result that holds either the text or the report's
 * error message. Other tests change the opened ledger in memory to show that account names are
 * read at report time, and that a bad next voucher number becomes the list's error.
 */
#include "reports/lists.h"

#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/report_frame.h"

namespace mivra {
namespace {

using test::OpenRaw;
using test::SameBytes;

// Each account line is the number followed by the name padded to 13 characters. The 2440 name is
// exactly 13 characters long and so fills the field with no padding.
const std::string kAccountList =
    "\r\n"
    " KONTOLISTA F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n"
    " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
    " --------------------------------------------------------------------\r\n"
    " 1510 KUNDFORDRAN  \r\n"
    " 1930 BANK         \r\n"
    " 2440 LEVERANT\xD6RSSK\r\n"
    " 3010 F\xD6RS\xC4LJNING  \r\n"
    " 9999 \xD6VRIGT       ";  // the last account line stays open

// With no voucher in range the voucher list is exactly this text. Unlike the account list, it has
// a blank line and a column caption line before the rule.
const std::string kVoucherListHead =
    "\r\n"
    " VERIFIKATIONSLISTA F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n"
    " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
    "\r\n"
    " VER   DATUM  TEXT                    KONTO                    BELOPP\r\n"
    " --------------------------------------------------------------------\r\n";

// The first row of each voucher carries its number, its date and a 24-column text field. Later
// rows are indented to the account column. Debits end in + and credits in -, amounts are
// right-aligned so that 99999999,99 fills the amount column, and voucher 4 lists 1930 twice.
const std::string kVoucherList =
    kVoucherListHead +
    " 1     150105 F\xD6RS\xC4LJNING KONTANT     1930 BANK              1250,00+\r\n"
    "                                      3010 F\xD6RS\xC4LJNING       1250,00-\r\n"
    " 2     150210 BETALNING LEVERANT\xD6R    2440 LEVERANT\xD6RSSK     5000,00+\r\n"
    "                                      1930 BANK              5000,00-\r\n"
    " 3     150301 STORT BELOPP            1930 BANK          99999999,99+\r\n"
    "                                      9999 \xD6VRIGT        99999999,99-\r\n"
    " 4     150302 \xD6VERF\xD6RING INOM BANKEN! 1930 BANK               100,50+\r\n"
    "                                      1930 BANK               100,50-\r\n";

// 1510 is touched by no voucher yet is listed, and the ledger without vouchers gives the same
// text. Together these show the list comes from the account table, not from voucher rows.
TEST(AccountList, ListsEveryAccountInUseForEitherChart) {
    for (double chart_flag : {0.0, 1.0}) {
        auto f = OpenRaw(test::SampleLedger(chart_flag));
        EXPECT_TRUE(SameBytes(AccountListReport(f->ledger), kAccountList)) << chart_flag;
        auto g = OpenRaw(test::SampleLedgerWithoutVouchers(chart_flag));
        EXPECT_TRUE(SameBytes(AccountListReport(g->ledger), kAccountList)) << chart_flag;
    }
}

TEST(AccountList, EmptyChartGivesTheHeaderLinesOnly) {
    // A RawLedger with no accounts set still yields the title, the year and the rule, and the text
    // ends right after the rule's CRLF.
    auto f = OpenRaw(test::RawLedger());
    EXPECT_TRUE(
        SameBytes(AccountListReport(f->ledger),
                  "\r\n"
                  " KONTOLISTA F\xD6R G\xC5RDSBUTIKERNAS F\xD6RENING                \r\n"
                  " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
                  " --------------------------------------------------------------------\r\n"));
}

TEST(VoucherList, ListsEveryVoucherWithItsUsedRows) {
    for (double chart_flag : {0.0, 1.0}) {
        auto f = OpenRaw(test::SampleLedger(chart_flag));
        // Starting at voucher 1 covers all four sample vouchers.
        auto list = VoucherListReport(f->ledger, 1);
        ASSERT_TRUE(list.ok());
        EXPECT_TRUE(SameBytes(*list, kVoucherList)) << chart_flag;
    }
}

TEST(VoucherList, LatestAfterOpeningListsNoVoucher) {
    auto f = OpenRaw(test::SampleLedger());
    // The test depends on the sample opening with 5 as its first new voucher number, so it asserts
    // that first.
    ASSERT_EQ(f->ledger.first_new_voucher_no, 5);
    // Starting at the first new voucher leaves nothing to list, and only the header remains.
    auto list = VoucherListReport(f->ledger, f->ledger.first_new_voucher_no);
    ASSERT_TRUE(list.ok());
    EXPECT_TRUE(SameBytes(*list, kVoucherListHead));
}

TEST(VoucherList, ShowsTheNamesAccountsHaveNow) {
    auto f = OpenRaw(test::SampleLedger());
    // Only the in-memory name changes, already padded to 13 characters; the voucher row must print
    // the new name, so rows read names from the account table when the report is written.
    f->ledger.accounts.at(3010).name = "INT\xC4KTER     ";
    auto list = VoucherListReport(f->ledger, 1);
    ASSERT_TRUE(list.ok());
    EXPECT_NE(
        list->find("                                      3010 INT\xC4KTER          1250,00-\r\n"),
        std::string::npos);
}

TEST(VoucherList, FiveDigitVoucherNumbersKeepTheDateColumn) {
    test::RawLedger raw;
    raw.SetAccount(1930, "BANK", 0, 10000);
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, -10000);
    // 10000 vouchers push the numbers to five digits. Starting at 9999 lists the last four-digit
    // voucher and the first five-digit one.
    for (int i = 0; i < 10000; ++i)
        raw.AddVoucher({150101, "TEST", {{1930, 1.0}, {3010, -1.0}}, {}});
    auto f = OpenRaw(raw);
    auto list = VoucherListReport(f->ledger, 9999);
    ASSERT_TRUE(list.ok());
    // The number is left-aligned in five columns followed by a space, so a five-digit number still
    // leaves the date in its column.
    EXPECT_TRUE(SameBytes(
        *list,
        kVoucherListHead +
            " 9999  150101 TEST                    1930 BANK                 1,00+\r\n"
            "                                      3010 F\xD6RS\xC4LJNING          1,00-\r\n"
            " 10000 150101 TEST                    1930 BANK                 1,00+\r\n"
            "                                      3010 F\xD6RS\xC4LJNING          1,00-\r\n"));
}

TEST(VoucherList, AnUnreadableVoucherIsTheListsReportError) {
    auto f = OpenRaw(test::SampleLedger());
    // Voucher numbers from 5 up now have nothing in the file to read, so the list ends in failure
    // instead of returning part of a text.
    f->ledger.next_voucher_no = 9;  // beyond the end of the file
    auto list = VoucherListReport(f->ledger, 1);
    ASSERT_FALSE(list.ok());
    // Only the message is compared, not the rest of the failure.
    EXPECT_EQ(list.failure().message, ReportError(ReportKind::VoucherList).message);
}

}  // namespace
}  // namespace mivra
