#pragma once
// Small ledgers for the report tests, built byte by byte and opened the way
// mivra-cli opens them (read-only, balances rebuilt in memory).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ledger/ledger.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra::test {

// Five accounts in use (one name of exactly 13 characters with Ö, account
// 9999 above 8989, 1510 untouched by vouchers) and four vouchers: rows at
// positions 2 and 5, amounts at the row limit, a balance of 13 characters,
// one voucher using 1930 in both its rows.
RawLedger SampleLedger(double chart_flag = 1);

// The same chart with no voucher posted.
RawLedger SampleLedgerWithoutVouchers(double chart_flag = 1);

struct OpenFixture {
    TempDir dir;
    std::string path;
    Ledger ledger;
};

// Saves the ledger as "Test.bok" in a fresh folder and opens it read-only.
std::unique_ptr<OpenFixture> OpenRaw(const RawLedger& raw);

// Byte equality that, on failure, names the first differing line (shown as
// UTF-8 with the line ends visible) instead of printing both texts whole.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

}  // namespace mivra::test
