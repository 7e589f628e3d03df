/*
 * Writes the head lines that the chart-based reports share into a ColumnWriter, and the
 * fixed-width account caption for their account lines. The full head is the title block, the
 * voucher range, an empty line, the caller's column heads and a rule, in that order.
 */
#include "reports/chart_report_lines.h"

#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/cp1252.h"

namespace mivra {

namespace {
constexpr int kTitleColumn = 2;
}  // namespace

void WriteChartReportTitle(ColumnWriter& w, std::string_view title, const Ledger& ledger) {
    w.EndLine();
    // Trim drops the name's blanks at both ends, so the name follows the title's trailing blank
    // directly.
    w.At(kTitleColumn, title).Put(Trim(ledger.properties.business_name)).EndLine();
    w.At(kTitleColumn, ledger.IsEuBas() ? "(EU-BAS-kontoplan)" : "(BAS-kontoplan)").EndLine();
    WriteFiscalYearLine(w, ledger.properties);
}

void WriteChartReportHead(ColumnWriter& w, std::string_view title, const Ledger& ledger,
                          std::string_view column_heads) {
    WriteChartReportTitle(w, title, ledger);
    WriteVoucherRangeC(w, ledger.next_voucher_no);
    w.EndLine();
    // `column_heads` carries its own leading blanks; placed at column 1, each head lands where the
    // caller's string puts it.
    w.At(1, column_heads).EndLine();
    WriteRuleLine(w);
}

std::string AccountCaption(int number, const AccountRecord& account) {
    // The name is padded to a fixed width, so for four-digit numbers every caption has the same
    // length and the amounts after it line up.
    return std::to_string(number) + ' ' + PadField(account.name, kAccountNameWidth);
}

}  // namespace mivra
