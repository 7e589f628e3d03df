/*
 * Drives PostVoucher and the voucher checks against a ledger file saved by the RawLedger fixture,
 * and compares the results with a ledger built the same way by hand. Each test opens the saved
 * file through OpenLedger, posts vouchers typed the way the entry fields hold them, and then
 * checks the voucher number, the account balances and names, and the file's exact bytes. A refusal
 * must leave the number, the balances and the bytes untouched. Write faults are injected through
 * FaultyFileLayer, and the file is then reopened to confirm it was put back as it was.
 */
#include "entry/posting.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "text/cp1252.h"
#include "text/text_conventions.h"

#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Account names are written as single-byte escapes so they compare equal to names as the ledger
// stores them.
const std::string kOvr = "\xD6VR KOSTNADER";
// The literal is split because a hex escape takes every following hex digit, so "\xC5ENDE" would
// be read as a single escape.
const std::string kMoms =
    "ING\xC5"
    "ENDE MOMS";

// A balanced voucher: a credit of 125 on 1920 against debits of 100 and 25. Amounts use a comma
// decimal and a trailing sign.
VoucherInput GuideVoucher() {
    VoucherInput in;
    in.date = "150315";
    in.text = "GUIDE EXEMPEL";
    in.accounts = {"1920 BANK", "6900 " + kOvr, "2640 " + kMoms};
    in.amounts = {"125,00-", "100,00+", "25,00+"};
    return in;
}

class Posting : public ::testing::Test {
  protected:
    // The fixture names 1920 with 5000 opening and current balance, plus 2640 and 3000. Account
    // 6900 is left without a name, so a posting row has to supply it.
    Posting() {
        raw.SetAccount(1920, "BANK", 5000, 5000);
        raw.SetAccount(2640, kMoms, 0, 0);
        raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, 0);
        path = dir.File("bok.bok");
        raw.Save(path);
    }
    // Takes a FileLayer so a test can open through the faulty layer instead of the disk.
    Ledger Open(FileLayer& files) {
        auto opened = OpenLedger(files, path);
        EXPECT_TRUE(opened.ok());
        return std::move(opened->ledger);
    }
    // Rereads the whole file on each call, so it reflects what posting wrote to disk, not what the
    // ledger holds in memory.
    std::string Bytes() const { return test::ReadAll(path); }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

TEST_F(Posting, TheGuideExampleUpdatesThreeAccountsAndAppendsVoucherOne) {
    Ledger ledger = Open(DiskFiles());
    auto posted = PostVoucher(ledger, GuideVoucher(), PostedBy::Window);
    ASSERT_TRUE(posted.ok()) << posted.failure().message.text;
    EXPECT_EQ(posted->voucher_no, 1);
    EXPECT_EQ(ledger.next_voucher_no, 2);
    // 5000 - 125 = 4875.
    EXPECT_DOUBLE_EQ(ledger.accounts.at(1920).balance, 4875);
    EXPECT_DOUBLE_EQ(ledger.accounts.at(6900).balance, 100);
    EXPECT_DOUBLE_EQ(ledger.accounts.at(2640).balance, 25);

    test::RawLedger expected = raw;
    expected.SetAccount(1920, "BANK", 5000, 4875);
    expected.SetAccount(6900, kOvr, 0, 100);  // the row gives the unnamed account its name
    expected.SetAccount(2640, kMoms, 0, 25);
    expected.AddVoucher({150315, "GUIDE EXEMPEL", {{1920, -125}, {6900, 100}, {2640, 25}}, {}});
    // The fault test finds the untouched file at 290000 bytes, so one posted voucher adds 957
    // bytes.
    EXPECT_EQ(Bytes().size(), 290957u);
    // The file must match the hand-built ledger byte for byte: three account records updated and
    // voucher 1 appended.
    EXPECT_TRUE(Bytes() == expected.bytes());

    // The next voucher follows without a gap, and a reopening agrees.
    VoucherInput second = GuideVoucher();
    second.text = "ANDRA";
    ASSERT_TRUE(PostVoucher(ledger, second, PostedBy::Window).ok());
    ledger.Close();
    auto reopened = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened->ledger.next_voucher_no, 3);
    EXPECT_TRUE(reopened->repairs.empty());
    // A second credit of 125 gives 4875 - 125 = 4750.
    EXPECT_DOUBLE_EQ(reopened->ledger.accounts.at(1920).balance, 4750);
}

TEST_F(Posting, RowsKeepTheirPositionsAndRowsWithoutAmountAreIgnored) {
    Ledger ledger = Open(DiskFiles());
    VoucherInput in;
    in.date = "150601";
    in.text = " ";  // blanks count as text
    in.accounts[0] = "1920 bank";
    in.amounts[0] = "300,00+";
    in.accounts[1] = "1234";    // an account without an amount is not checked
    in.accounts[2] = "6900 X";  // nor is a zero amount
    in.amounts[2] = "0,00 ";
    in.accounts[3] = "3000 F\xD6RS\xC4LJNING";
    in.amounts[3] = "300,00-";
    auto posted = PostVoucher(ledger, in, PostedBy::Window);
    ASSERT_TRUE(posted.ok()) << posted.failure().message.text;
    const VoucherRecord& v = posted->record;
    EXPECT_EQ(v.date, 150601);
    // A single blank is accepted as text and padded to the 23-character field.
    EXPECT_EQ(v.text, std::string(23, ' '));
    // Rows without an amount are stored as account 0 and amount 0 but keep their place, so row 3
    // stays at index 3.
    const std::array<std::int16_t, kVoucherRows> accounts = {1920, 0, 0, 3000};
    const std::array<double, kVoucherRows> amounts = {300, 0, 0, -300};
    EXPECT_EQ(v.account, accounts);
    EXPECT_EQ(v.amount, amounts);
    // A zero amount does not bring 6900 into use even though its row names it.
    EXPECT_FALSE(ledger.accounts.at(6900).InUse());
    // The lower-case name from the row is upper-cased and padded to 13 characters.
    EXPECT_EQ(ledger.accounts.at(1920).name, "BANK         ");

    VoucherRecord stored;
    ASSERT_TRUE(ledger.ReadVoucher(1, stored));
    EXPECT_EQ(stored.account, accounts);
    EXPECT_EQ(stored.amount, amounts);
}

TEST_F(Posting, AnAccountInTwoRowsIsMovedByBoth) {
    Ledger ledger = Open(DiskFiles());
    VoucherInput in;
    in.date = "150101";
    in.text = "T";
    in.accounts = {"1920 BANK", "1920 BANKEN", "3000 F"};
    in.amounts = {"10+", "5+", "15-"};
    ASSERT_TRUE(PostVoucher(ledger, in, PostedBy::Window).ok());
    // Both debits land on the same account: 5000 + 10 + 5 = 5015.
    EXPECT_DOUBLE_EQ(ledger.accounts.at(1920).balance, 5015);
    EXPECT_EQ(ledger.accounts.at(1920).name, "BANKEN       ");  // the last row's name
}

// One refusal case: a label for SCOPED_TRACE, the input, and the message text expected back.
struct Refused {
    const char* what;
    VoucherInput input;
    const char* message;
};

// Starts from the balanced guide voucher and applies one change, so each case breaks only what it
// names.
VoucherInput With(std::function<void(VoucherInput&)> change) {
    VoucherInput in = GuideVoucher();
    change(in);
    return in;
}

// The cases follow the order in which the checks run. The cases with two faults show that the
// earlier check's message wins.
TEST_F(Posting, EachCheckRefusesWithItsMessageInItsOrder) {
    const Refused cases[] = {
        {"31 April", With([](auto& in) { in.date = "150431"; }), "Datum felaktigt angivet!"},
        {"five digits", With([](auto& in) { in.date = "15031"; }), "Datum felaktigt angivet!"},
        {"bad date before missing text", With([](auto& in) {
             in.date = "x";
             in.text = "";
         }),
         "Datum felaktigt angivet!"},
        {"day after the year", With([](auto& in) { in.date = "160101"; }),
         "Datum ligger inte inom det angivna räkenskapsåret. Öppna annan bokföring eller ändra "
         "räkenskapsår."},
        {"day before the year", With([](auto& in) { in.date = "141231"; }),
         "Datum ligger inte inom det angivna räkenskapsåret. Öppna annan bokföring eller ändra "
         "räkenskapsår."},
        {"no text", With([](auto& in) { in.text = ""; }), "Ingen text?"},
        {"four digits only", With([](auto& in) { in.accounts[1] = "6900 "; }),
         "Konto anges som nummer och beskrivande text!"},
        {"account below 1000", With([](auto& in) { in.accounts[1] = "0999 X"; }),
         "Konto saknas eller felaktigt!"},
        {"first failing row decides", With([](auto& in) {
             in.accounts[1] = "0999 X";
             in.amounts[2] = "100000000";
         }),
         "Konto saknas eller felaktigt!"},
        {"row amount limit", With([](auto& in) { in.amounts[1] = "100000000,00+"; }),
         "Felaktig beloppangivelse! Belopp < 100 miljoner tillåtet. "},
        {"only zero amounts", With([](auto& in) {
             // Going by the expected message, "0,0001+" counts as no amount, just like "0" and
             // "0,00 ".
             in.amounts = {"0", "0,00 ", "0,0001+"};
         }),
         "Inga belopp har angivits!"},
        {"unbalanced", With([](auto& in) { in.amounts[2] = ""; }),
         "Debetsumman är ej lika med kreditsumman!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh ledger so an earlier refusal cannot affect the next one.
        Ledger ledger = Open(DiskFiles());
        auto posted = PostVoucher(ledger, c.input, PostedBy::Window);
        ASSERT_FALSE(posted.ok());
        EXPECT_EQ(posted.failure().message.text, c.message);
        EXPECT_EQ(posted.failure().message.title, "Felmeddelande");
        EXPECT_EQ(posted.failure().message.icon, Icon::Warning);
        EXPECT_FALSE(posted.failure().fatal);
        EXPECT_EQ(ledger.next_voucher_no, 1);
        EXPECT_DOUBLE_EQ(ledger.accounts.at(1920).balance, 5000);
        EXPECT_TRUE(Bytes() == raw.bytes());
    }
}

TEST_F(Posting, AmountAndBalanceLimitsSitExactlyAtTheirEdges) {
    // The balance starts 1,00 inside the limit in magnitude.
    raw.SetAccount(2081, "EGET KAPITAL", -999999999.0, -999999999.0);
    raw.Save(path);
    Ledger ledger = Open(DiskFiles());
    VoucherInput in = GuideVoucher();
    in.accounts = {"3000 F", "1920 BANK"};
    // 99999999,99 is the largest amount below the 100 million row limit, so this voucher must
    // pass.
    in.amounts = {"99999999,99-", "99999999,99+"};
    ASSERT_TRUE(PostVoucher(ledger, in, PostedBy::Window).ok());

    // A credit of 1,00 would take 2081 past the balance limit; 0,99 does not.
    in.accounts = {"2081 EGET KAPITAL", "1920 BANK"};
    // -999999999 - 1,00 = -1000000000, which reaches the limit. With 0,99 the balance becomes
    // -999999999,99 and stays inside it.
    in.amounts = {"1,00-", "1,00+"};
    auto refused = PostVoucher(ledger, in, PostedBy::Window);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().message.text,
              "Felaktig beloppangivelse! Saldon < 1 miljard tillåtet. ");
    in.amounts = {"0,99-", "0,99+"};
    EXPECT_TRUE(PostVoucher(ledger, in, PostedBy::Window).ok());
    // Only the two accepted vouchers took numbers.
    EXPECT_EQ(ledger.next_voucher_no, 3);
}

TEST_F(Posting, ARowNamesItsAccountEvenWhenALaterCheckRefusesTheVoucher) {
    Ledger ledger = Open(DiskFiles());
    VoucherInput in = GuideVoucher();
    in.accounts[0] = "1920 kassan";
    in.amounts[2] = "";
    auto posted = PostVoucher(ledger, in, PostedBy::Window);
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(ledger.accounts.at(1920).name, "KASSAN       ");
    EXPECT_EQ(ledger.accounts.at(6900).name, PadField(kOvr, 13));
    // The renames happen in the in-memory account table only, while the file stays identical to
    // the saved one.
    EXPECT_TRUE(Bytes() == raw.bytes());  // in memory only
}

// A file read in is checked on its numbers. Each voucher here is also typed
// into the fields as the numbers would be: both ways give the same record or
// the same refusal, and name the same accounts.
TEST_F(Posting, NumberRowsAreCheckedAsTheTypedFieldsWouldBe) {
    // Amounts are given in öre as integers so the cases are exact, and they are divided by 100
    // when the rows are built.
    struct Row {
        int account;
        const char* name;
        long long ore;
    };
    struct Case {
        const char* what;
        std::int32_t date;
        std::vector<Row> rows;
    } cases[] = {
        {"balanced", 150315, {{1920, "BANK", -12500}, {6900, "\xD6VR", 10000}, {2640, "M", 2500}}},
        {"one öre off", 150315, {{1920, "BANK", -12500}, {6900, "F", 12499}}},
        {"row limit", 150315, {{1920, "BANK", -10000000000}, {3000, "F", 10000000000}}},
        {"last amount below the limit",
         150315,
         {{1920, "BANK", 9999999999}, {3000, "F", -9999999999}}},
        {"balance limit", 150315, {{3000, "F", 100}, {1920, "BANK", -100}}},
        {"account 999", 150315, {{999, "XY", 100}, {1920, "BANK", -100}}},
        {"no name", 150315, {{1920, "", 100}, {3000, "F", -100}}},
        {"outside the year", 160101, {{1920, "BANK", 100}, {3000, "F", -100}}},
        {"no date", 150229, {{1920, "BANK", 100}, {3000, "F", -100}}},
        {"no amounts", 150315, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate read-only openings, so the names each check writes into its own account
        // table can be compared afterwards.
        auto typed_opening = OpenLedger(DiskFiles(), path, {.read_only = true});
        auto numbers_opening = OpenLedger(DiskFiles(), path, {.read_only = true});
        ASSERT_TRUE(typed_opening && numbers_opening);
        Ledger& typed = typed_opening->ledger;
        Ledger& numbers = numbers_opening->ledger;
        // One öre of debit more on 3000 passes the balance limit.
        typed.accounts.at(3000).balance = numbers.accounts.at(3000).balance = 999999999.0;
        VoucherInput input;
        // The same date goes in as text and as a number. 150229 does not exist because 2015 is not
        // a leap year.
        input.date = FormatLedgerDate(c.date);
        input.text = "INL\xC4ST";
        // Rows beyond those of the case stay value-initialised, just as the typed input leaves its
        // extra fields empty.
        std::array<NumberRow, kVoucherRows> rows{};
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const double amount = static_cast<double>(c.rows[i].ore) / 100;
            input.accounts[i] = std::to_string(c.rows[i].account) + " " + c.rows[i].name;
            input.amounts[i] = FormatSignedAmount(amount);
            rows[i] = {c.rows[i].account, c.rows[i].name, amount};
        }
        auto by_text = CheckVoucher(typed.accounts, typed.properties, input);
        auto by_number =
            CheckVoucherRows(numbers.accounts, numbers.properties, c.date, input.text, rows);
        ASSERT_EQ(by_number.ok(), by_text.ok());
        if (by_text.ok()) {
            // Accepted vouchers are compared by their encoded bytes, so every field must agree.
            EXPECT_TRUE(EncodeVoucher(*by_number) == EncodeVoucher(*by_text));
        } else {
            EXPECT_EQ(by_number.failure().message.text, by_text.failure().message.text);
        }
        for (const Row& r : c.rows) {
            // Account 999 is outside the account range, so there is no table entry to compare.
            if (!AccountTable::IsAccount(r.account)) continue;
            EXPECT_EQ(numbers.accounts.at(r.account).name, typed.accounts.at(r.account).name);
        }
    }
}

TEST_F(Posting, AFullLedgerRefusesBeforeAnyCheck) {
    Ledger ledger = Open(DiskFiles());
    ledger.next_voucher_no = kMaxVouchers + 1;  // 32766 vouchers
    VoucherInput in = GuideVoucher();
    // An empty date would fail the first check. The full-ledger refusal must come before it.
    in.date = "";
    auto posted = PostVoucher(ledger, in, PostedBy::Window);
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(posted.failure().message.text, kLedgerFullText);
    EXPECT_TRUE(Bytes() == raw.bytes());
    ledger.next_voucher_no = kMaxVouchers;  // 32765 vouchers: one more fits
    // The file must hold them too, or posting takes it for one changed behind its back.
    ASSERT_TRUE(ledger.file()->Truncate(VoucherOffset(kMaxVouchers)));
    auto last = PostVoucher(ledger, GuideVoucher(), PostedBy::Window);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->voucher_no, kMaxVouchers);
}

TEST_F(Posting, AFailedWriteLeavesNumberBalancesAndFileAsTheyWere) {
    // fail_write is the 1-based write that fails, and 0 means none. short_bytes lets that write
    // store only part of its data. Going by the table, writes 1 to 3 are the account records and
    // write 4 is the voucher record.
    struct Fault {
        const char* what;
        int fail_write;
        std::optional<std::size_t> short_bytes;
        bool fail_sync;  // every sync, the roll-back's too: it cannot be confirmed
    };
    const Fault faults[] = {
        {"first account record", 1, std::nullopt, false},
        {"third account record", 3, std::nullopt, false},
        {"voucher record", 4, std::nullopt, false},
        {"voucher record cut short", 4, 50, false},
        {"sync", 0, std::nullopt, true},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        // Saving again before each fault starts every case from the same file.
        raw.Save(path);
        test::FaultyFileLayer files;
        Ledger ledger = Open(files);
        // The write counter is reset after opening, so only the writes made by posting are
        // counted.
        files.writes = 0;
        files.fail_write_number = f.fail_write;
        files.short_bytes = f.short_bytes;
        files.fail_sync = f.fail_sync;
        auto posted = PostVoucher(ledger, GuideVoucher(), PostedBy::Window);
        ASSERT_FALSE(posted.ok());
        // Never "not posted" unless the file is known to be as it was.
        EXPECT_EQ(posted.failure().message.text,
                  f.fail_sync ? RollBackFailedText(1) : std::string("Felaktig inmatning!"));
        EXPECT_EQ(posted.failure().fatal, f.fail_sync);
        EXPECT_EQ(ledger.next_voucher_no, 1);
        EXPECT_DOUBLE_EQ(ledger.accounts.at(1920).balance, 5000);
        EXPECT_DOUBLE_EQ(ledger.accounts.at(6900).balance, 0);
        EXPECT_DOUBLE_EQ(ledger.accounts.at(2640).balance, 0);

        // The disk was put back: the next opening finds no voucher and nothing to repair.
        ledger.Close();
        auto reopened = OpenLedger(DiskFiles(), path, {.read_only = true});
        ASSERT_TRUE(reopened.ok());
        EXPECT_EQ(reopened->ledger.next_voucher_no, 1);
        EXPECT_FALSE(reopened->torn_tail);
        EXPECT_TRUE(reopened->repairs.empty());
        // The file is back at its saved size, with no voucher bytes left behind.
        EXPECT_EQ(test::ReadAll(path).size(), 290000u);
    }
}

TEST_F(Posting, RetryAfterAFailedWritePostsUnderTheSameNumber) {
    test::FaultyFileLayer files;
    Ledger ledger = Open(files);
    files.writes = 0;
    files.fail_write_number = 4;
    files.short_bytes = 50;
    // The voucher write stores only 50 bytes and fails.
    ASSERT_FALSE(PostVoucher(ledger, GuideVoucher(), PostedBy::Window).ok());
    files.fail_write_number = 0;
    auto posted = PostVoucher(ledger, GuideVoucher(), PostedBy::Window);
    ASSERT_TRUE(posted.ok());
    EXPECT_EQ(posted->voucher_no, 1);
    // The retry gives the same size as a clean single posting, so the partial bytes of the failed
    // attempt did not stay in the file.
    EXPECT_EQ(Bytes().size(), 290957u);
}

}  // namespace
}  // namespace mivra
