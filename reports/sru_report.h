#pragma once
// The SRU report ("Sru.txt"): for each SRU code of the income-tax forms the
// accounts in use that the code covers, with their balances. The link
// between codes and accounts is defined for EU-BAS charts only, so BAS
// ledgers are refused. The report adds nothing up.

#include <optional>
#include <string>

#include "ledger/ledger.h"
#include "platform/outcome.h"
#include "reports/sru_table.h"

namespace mivra {

// Why the report cannot be made: no voucher posted (tested first, so a BAS
// ledger without vouchers hears about the vouchers) or a BAS ledger.
// Nothing when it can.
std::optional<Failure> SruReportRefusal(const Ledger& ledger);

// The notice shown before the report is made.
MessageBox SruReportNotice();

// The exact bytes of the report file, from a freshly built code table. The
// refusals are the caller's.
std::string SruReport(const Ledger& ledger);
std::string SruReport(const Ledger& ledger, const SruTable& table);

}  // namespace mivra
