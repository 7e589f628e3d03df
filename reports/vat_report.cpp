/*
 * Lists the balance of each in-use account in the VAT ranges of the ledger's chart, under a title,
 * the voucher range and a SALDO heading. EU-BAS ledgers use 2640-2649 and then 2610-2639; other
 * ledgers use 1470-1479 and then 2410-2439.
 */
#include "reports/vat_report.h"

#include <array>

#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr int kAccountColumn = 2;
// The balance ends in column 69, under "SALDO".
constexpr int kBlankHeadColumn = 34;
constexpr int kSaldoHeadColumn = 56;
constexpr int kBalanceColumn = 57;
constexpr std::size_t kBalanceWidth = 13;

struct VatRange {
    int first;
    int last;
};

// Listed in this order; for EU-BAS the second range has the lower numbers.
constexpr std::array<VatRange, 2> kBasRanges = {{{1470, 1479}, {2410, 2439}}};
constexpr std::array<VatRange, 2> kEuBasRanges = {{{2640, 2649}, {2610, 2639}}};

}  // namespace

std::string VatReport(const Ledger& ledger) {
    ColumnWriter w;
    WriteChartReportTitle(w, "UNDERLAG TILL MOMSRAPPORT F\xD6R ", ledger);
    WriteVoucherRangeB(w, ledger.next_voucher_no);
    w.EndLine();
    // The header starts at 56 and is 14 wide, so it ends at column 69. A balance starts at 57 and
    // is 13 wide, so it ends there too.
    w.At(kBlankHeadColumn, "              ").At(kSaldoHeadColumn, "         SALDO").EndLine();
    WriteRuleLine(w);

    for (const VatRange& range : ledger.IsEuBas() ? kEuBasRanges : kBasRanges) {
        for (int n = range.first; n <= range.last; ++n) {
            // Every number in the span is looked up; accounts not in use are skipped.
            const AccountRecord& account = ledger.accounts.at(n);
            if (!account.InUse()) continue;
            w.At(kAccountColumn, AccountCaption(n, account))
                .At(kBalanceColumn,
                    RightAligned(FormatSignedAmount(account.balance, kBalancePicture),
                                 kBalanceWidth))
                .EndLine();
        }
    }
    return w.Take();
}

}  // namespace mivra
