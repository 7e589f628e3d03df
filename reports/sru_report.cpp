/*
 * Builds the SRU report. For each SRU code in the table, it lists the accounts in use that fall in
 * the code's ranges, with an opening balance for accounts below the result accounts and a closing
 * balance for all of them. Callers check SruReportRefusal first, and SruReportNotice gives the
 * waiting message. The one-argument SruReport builds the table again on every call, while the
 * two-argument form takes a prepared table.
 */
#include "reports/sru_report.h"

#include <algorithm>

#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr const char* kTitle = "SRU-rapport";

constexpr int kTextColumn = 2;
constexpr int kCodeColumn = 2;
constexpr int kAccountColumn = 7;
constexpr int kOpeningHeadColumn = 34;
constexpr int kClosingHeadColumn = 56;
// Under "INGÅENDE SALDO" (columns 35-47) and "UTGÅENDE SALDO" (57-69).
constexpr int kOpeningColumn = 35;
constexpr int kBalanceColumn = 57;
constexpr std::size_t kBalanceWidth = 13;

// Takes the code's place on every further line of the same code, so the code is printed only once
// per group.
constexpr const char* kFurtherLineOfCode = "   ";

// Formats a signed amount with kBalancePicture and right-aligns it in 13 columns, so it fills the
// span under its heading.
std::string BalanceText(double value) {
    return RightAligned(FormatSignedAmount(value, kBalancePicture), kBalanceWidth);
}

}  // namespace

std::optional<Failure> SruReportRefusal(const Ledger& ledger) {
    if (auto refusal = ReportVoucherGuard(ledger.next_voucher_no)) return refusal;
    // Blanks around the chart type are ignored. Only exactly "BAS" is refused here; every other
    // chart type passes.
    if (Trim(ledger.ChartType()) == "BAS")
        return Refusal(kTitle, "Denna rapport är tillgänglig om Du använder EU-BAS kontoplan",
                       Icon::Information);
    return std::nullopt;
}

MessageBox SruReportNotice() {
    return {kTitle, "Det kan ta flera minuter att skapa denna rapport. Tack för att Du väntar.",
            Icon::Information, Buttons::Ok};
}

std::string SruReport(const Ledger& ledger) { return SruReport(ledger, BuildSruTable()); }

std::string SruReport(const Ledger& ledger, const SruTable& table) {
    ColumnWriter w;
    w.EndLine();
    w.At(kTextColumn, "SRU-RAPPORT F\xD6R ")
        .Put(PadField(ledger.properties.business_name, kBusinessNameWidth))
        .EndLine();
    w.At(kTextColumn, "KOPPLINGEN MELLAN SRU- OCH BASKODER AVSER TAXERINGS\xC5R 2007").EndLine();
    WriteFiscalYearLine(w, ledger.properties);
    WriteVoucherRangeA(w, ledger.next_voucher_no);
    w.EndLine();
    w.At(kCodeColumn, "SRU")
        .At(kAccountColumn, "EU-BAS")
        .At(kOpeningHeadColumn,
            "ING\xC5"
            "ENDE SALDO")
        .At(kClosingHeadColumn,
            "UTG\xC5"
            "ENDE SALDO")
        .EndLine();
    WriteRuleLine(w);

    // The ranges of an entry are sorted and never touch, so walking them in
    // order lists the accounts in ascending order, each once per code.
    for (const SruCodeEntry& entry : table.Entries()) {
        std::string code = std::to_string(entry.code);
        bool first_of_code = true;
        for (const AccountRange& range : entry.accounts) {
            // Each table range is clamped to the ledger's account numbers, so accounts.at is never
            // asked for a number outside them.
            int from = std::max(range.from, kFirstAccount);
            int to = std::min(range.to, kLastAccount);
            for (int n = from; n <= to; ++n) {
                const AccountRecord& account = ledger.accounts.at(n);
                // Accounts not in use are skipped, and a code with no account in use gets no line
                // at all.
                if (!account.InUse()) continue;
                w.At(kCodeColumn, first_of_code ? code : kFurtherLineOfCode)
                    .At(kAccountColumn, AccountCaption(n, account));
                // Only accounts below kFirstResultAccount get an opening balance; the others leave
                // that column blank.
                if (n < kFirstResultAccount)
                    w.At(kOpeningColumn, BalanceText(account.opening_balance));
                w.At(kBalanceColumn, BalanceText(account.balance)).EndLine();
                // Example: when accounts 1010 and 1020 are in use under one code, the code is
                // printed on the 1010 line, and the 1020 line starts with blanks.
                first_of_code = false;
            }
        }
    }
    return w.Take();
}

}  // namespace mivra
