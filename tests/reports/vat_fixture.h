#pragma once
// Ledgers for the VAT return tests: the accounts and vouchers given, each
// account's balance worked out from them, so the ledger opens without repairs.

#include <string>
#include <utility>
#include <vector>

#include "support/ledger_fixture.h"

namespace mivra::test {

struct VatAccount {
    int number;
    std::string name;  // Windows-1252
};

RawLedger VatLedger(const std::vector<VatAccount>& accounts,
                    const std::vector<RawVoucher>& vouchers, double chart_flag = 1);

// "Testfirman AB", EU-BAS, 2015: a first quarter with sales at 25 and 12 %
// (öre to drop), a purchase from another EU country, an EU sale, rent on an
// account without a box, and an April sale outside the quarter.
RawLedger SmallVatLedger();

}  // namespace mivra::test
