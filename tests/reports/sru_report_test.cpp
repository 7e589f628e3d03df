/*
 * Checks the SRU report text built from a small EU-BAS ledger against an expected byte string, the
 * order of the checks that refuse the report, and the notice shown before it. SruLedger describes
 * the chart through ChartLedger, and OpenRaw opens it as a fixture whose ledger is handed to
 * SruReport and SruReportRefusal. The expected text lists an account once under each code that
 * covers it, so 2013 and 4900 each appear twice.
 */
#include "reports/sru_report.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "report_fixture.h"
#include "reports/report_frame.h"

namespace mivra {
namespace {

using test::ChartLedger;
using test::OpenRaw;
using test::SameBytes;

// 1910 and 1930 share code 200; 2013 belongs to 362 and 364, 4900 to 509
// and 510; 3010 shows its balance only; 9900 has no code.
const std::string kSruReport =
    "\r\n"
    " SRU-RAPPORT F\xD6R Testfirman AB                           \r\n"
    " KOPPLINGEN MELLAN SRU- OCH BASKODER AVSER TAXERINGS\xC5R 2007\r\n"
    " R\xC4KENSKAPS\xC5R 150101-151231\r\n"
    " FR\xC5N OCH MED VER. 1 TILL OCH MED VER.  41 \r\n"
    "\r\n"
    " SRU  EU-BAS                     ING\xC5"
    "ENDE SALDO        UTG\xC5"
    "ENDE SALDO\r\n"
    " --------------------------------------------------------------------\r\n"
    " 200  1910 KASSA                        500,00+               700,00+\r\n"
    "      1930 BANK                           0,00                200,00-\r\n"
    " 362  2013 EGET UTTAG                   500,00-               500,00-\r\n"
    " 364  2013 EGET UTTAG                   500,00-               500,00-\r\n"
    " 400  3010 F\xD6RS\xC4LJNING                                       2000,00-\r\n"
    " 509  4900 \xD6VR VAROR                                         1500,00+\r\n"
    " 510  4900 \xD6VR VAROR                                         1500,00+\r\n";

// Each account carries two balances, matching the report's two balance columns, with the sign
// giving the side; 9900 has a balance yet is absent from kSruReport, so the report must leave out
// accounts that no code covers.
test::RawLedger SruLedger(double chart) {
    return ChartLedger(chart, {
                                  {1910, "KASSA", 500, 700},
                                  {1930, "BANK", 0, -200},
                                  {2013, "EGET UTTAG", -500, -500},
                                  {3010, "F\xD6RS\xC4LJNING", 0, -2000},
                                  {4900, "\xD6VR VAROR", 0, 1500},
                                  {9900, "OKODAD", 0, 500},
                              });
}

TEST(SruReport, ListsEveryCodeWithTheAccountsItCovers) {
    auto fixture = OpenRaw(SruLedger(test::kEuBas));
    // SameBytes compares the whole text, so line endings, column spacing and number formatting all
    // have to match.
    EXPECT_TRUE(SameBytes(SruReport(fixture->ledger), kSruReport));
}

// The cases fix the order of the checks: with no voucher the voucher refusal wins even on a BAS
// chart, and only an EU-BAS ledger with a voucher gets no refusal.
TEST(SruReport, RefusesWithoutAVoucherFirstThenABasLedger) {
    const std::string kNoVoucher = "Inga verifikationer har bokförts.";
    const std::string kBasRefusal = "Denna rapport är tillgänglig om Du använder EU-BAS kontoplan";
    struct Case {
        double chart;
        int vouchers;
        std::string refusal;  // empty: none
    } const cases[] = {
        {test::kBas, 0, kNoVoucher},
        {test::kEuBas, 0, kNoVoucher},
        {test::kBas, 1, kBasRefusal},
        {test::kEuBas, 1, ""},
    };
    for (const Case& c : cases) {
        std::vector<test::ChartAccount> chart = {{1930, "BANK", 0, 0}};
        // With a voucher the two accounts get offsetting closing balances of 5 and -5; without one
        // BANK keeps zero balances.
        if (c.vouchers > 0) chart = {{1930, "BANK", 0, 5}, {3010, "INT", 0, -5}};
        auto fixture = OpenRaw(ChartLedger(c.chart, chart, c.vouchers));
        std::optional<Failure> refusal = SruReportRefusal(fixture->ledger);
        // One assertion serves all four cases, so the chart and voucher count are streamed to name
        // the failing one.
        ASSERT_EQ(refusal.has_value(), !c.refusal.empty()) << c.chart << " " << c.vouchers;
        if (!refusal) continue;
        EXPECT_EQ(refusal->message.text, c.refusal);
        EXPECT_EQ(refusal->message.icon, Icon::Information);
        EXPECT_FALSE(refusal->fatal);
        // Only the BAS refusal has its title checked; the voucher refusal's title is left open.
        if (c.refusal == kBasRefusal) {
            EXPECT_EQ(refusal->message.title, "SRU-rapport");
        }
    }
}

TEST(SruReport, NoticeBeforeTheReport) {
    // The notice is compared as a whole MessageBox, so title, text, icon and buttons must all
    // match.
    EXPECT_EQ(SruReportNotice(),
              (MessageBox{"SRU-rapport",
                          "Det kan ta flera minuter att skapa denna rapport. Tack för att Du "
                          "väntar.",
                          Icon::Information, Buttons::Ok}));
}

}  // namespace
}  // namespace mivra
