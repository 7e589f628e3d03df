#pragma once
// Lines the VAT report, the balance report and the income statement share:
// their title block, which names the chart of accounts (for the last two the
// whole head), and the account caption of their account lines.

#include <string>
#include <string_view>

#include "ledger/ledger.h"

namespace mivra {

class ColumnWriter;

// The empty first line, the title ("BALANSRAPPORT FÖR " and the business
// name without its blanks), "(BAS-kontoplan)" or "(EU-BAS-kontoplan)" and
// the fiscal-year line. `title` is Windows-1252 and ends in its blank.
void WriteChartReportTitle(ColumnWriter& w, std::string_view title, const Ledger& ledger);

// The whole head of the balance report and the income statement: the title
// block, the voucher range, an empty line, `column_heads` from column 1 and
// the rule under them.
void WriteChartReportHead(ColumnWriter& w, std::string_view title, const Ledger& ledger,
                          std::string_view column_heads);

// "1910 KASSA        ": the number, one blank and the name at its full 13
// characters.
std::string AccountCaption(int number, const AccountRecord& account);

}  // namespace mivra
