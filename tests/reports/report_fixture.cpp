/*
 * Builds the sample ledgers shared by the report tests, saves a raw ledger to a temporary folder
 * and opens it read-only, and compares report bytes. SampleLedger and SampleLedgerWithoutVouchers
 * share one chart set by SetChart. The second overwrites four balances so that no voucher is
 * needed to explain them. OpenRaw fails the test if the file does not open, or if opening had to
 * repair balances. SameBytes reports the first differing line instead of both texts whole.
 */
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ledger/open_ledger.h"
#include "text/cp1252.h"

namespace mivra::test {

namespace {

// The closing balances agree with SampleLedger's vouchers; otherwise opening would repair them and
// OpenRaw's check would fail.
void SetChart(RawLedger& raw) {
    raw.SetAccount(1510, "KUNDFORDRAN", 0, 0);
    // Worked closing balance for 1930: 899990000 + 1250 - 5000 + 99999999.99 + 100.5 - 100.5 =
    // 999986249.99.
    raw.SetAccount(1930, "BANK", 899990000.0, 999986249.99);
    raw.SetAccount(2440, "LEVERANT\xD6RSSK", -5000, 0);
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, -1250);
    raw.SetAccount(9999, "\xD6VRIGT", 0, -99999999.99);
}

}  // namespace

RawLedger SampleLedger(double chart_flag) {
    RawLedger raw;
    raw.SetChartFlag(chart_flag);
    SetChart(raw);
    raw.AddVoucher({150105, "F\xD6RS\xC4LJNING KONTANT", {{1930, 1250.0}, {3010, -1250.0}}, {}});
    raw.AddVoucher({150210, "BETALNING LEVERANT\xD6R", {{2440, 5000.0}, {1930, -5000.0}}, {2, 5}});
    raw.AddVoucher({150301, "STORT BELOPP", {{1930, 99999999.99}, {9999, -99999999.99}}, {}});
    // Voucher 4 books 100.5 into 1930 and out again, so the account's balance is unchanged.
    raw.AddVoucher({150302, "\xD6VERF\xD6RING INOM BANKEN!", {{1930, 100.5}, {1930, -100.5}}, {}});
    return raw;
}

RawLedger SampleLedgerWithoutVouchers(double chart_flag) {
    RawLedger raw;
    raw.SetChartFlag(chart_flag);
    SetChart(raw);
    // Opening equals closing for every account the vouchers would have touched, so the ledger
    // without vouchers opens with nothing to repair.
    raw.SetAccount(1930, "BANK", 899990000.0, 899990000.0);
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
    raw.SetAccount(9999, "\xD6VRIGT", 0, 0);
    raw.SetAccount(2440, "LEVERANT\xD6RSSK", -5000, -5000);
    return raw;
}

std::unique_ptr<OpenFixture> OpenRaw(const RawLedger& raw) {
    auto fixture = std::make_unique<OpenFixture>();
    fixture->path = fixture->dir.File("Test.bok");
    raw.Save(fixture->path);
    auto opened = OpenLedger(DiskFiles(), fixture->path, {.read_only = true});
    if (!opened) {
        ADD_FAILURE() << "fixture ledger does not open: " << opened.failure().message.text;
        // The test is already marked failed; the fixture is still returned, with a
        // default-constructed ledger, so callers get a valid pointer.
        return fixture;
    }
    EXPECT_TRUE(opened->repairs.empty()) << "fixture balances do not match its vouchers";
    fixture->ledger = std::move(opened->ledger);
    return fixture;
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    std::size_t at = static_cast<std::size_t>(mismatch.first - actual.begin());
    std::size_t line_start = at == 0 ? 0 : actual.rfind('\n', at - 1);
    line_start = line_start == std::string::npos ? 0 : (at == 0 ? 0 : line_start + 1);
    auto line = [&](const std::string& s) {
        // The other text may end before this line starts; "(end)" is shown then.
        if (line_start >= s.size()) return std::string("(end)");
        std::string shown;
        // Shows the line up to 40 bytes past the difference, converted to UTF-8 for the terminal,
        // with CR and LF spelled out. substr stops at the end of the text.
        for (char c : Utf8FromCp1252(s.substr(line_start, at - line_start + 40))) {
            if (c == '\r')
                shown += "<CR>";
            else if (c == '\n')
                shown += "<LF>";
            else
                shown += c;
        }
        return shown;
    };
    auto line_no =
        std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(line_start), '\n') +
        1;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size()
           << "; first difference at line " << line_no << ", column " << (at - line_start + 1)
           << "\n  actual:   [" << line(actual) << "]\n  expected: [" << line(expected) << "]";
}

}  // namespace mivra::test
