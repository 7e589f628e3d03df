/*
 * Tests SaveOpeningBalance, which takes an account field of number and name plus an amount text,
 * updates the ledger in memory and writes that account's 29-byte record. It also tests the amount
 * normalizer and the debit/credit reminder. Each fixture test writes a fresh ledger to a temporary
 * file and opens it through a FileLayer, then compares single records or the whole file
 * afterwards. Refusals are checked in the order they are tested, and a faulty FileLayer shows what
 * stays in memory when a write fails.
 */
#include "dialogs/opening_balance_rules.h"

#include <gtest/gtest.h>

#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// The trailing space belongs to the expected message, as it does in kBalanceLimit.
constexpr const char* kAmountLimit = "Felaktig beloppangivelse! Belopp < 1 miljard tillåtet. ";
constexpr const char* kBalanceLimit = "Felaktig beloppangivelse! Saldo < 1 miljard tillåtet. ";
constexpr const char* kRange = "Ingående saldo endast för konto 1000-2999!";
constexpr const char* kNameNeeded = "Konto anges som nummer och beskrivande text!";

// Builds an expected record: the name padded to 13 bytes by PadField, then the opening balance and
// the balance as raw 8-byte doubles in host byte order.
std::string AccountBytes(const std::string& name, double opening, double balance) {
    std::string b = PadField(name, 13);
    b.append(reinterpret_cast<const char*>(&opening), 8);
    b.append(reinterpret_cast<const char*>(&balance), 8);
    return b;
}

class OpeningBalanceTest : public ::testing::Test {
  protected:
    // 1920 BANK has 1200 from a posted voucher and no opening balance.
    Ledger Open(FileLayer& files) {
        test::RawLedger raw;
        raw.SetAccount(1920, "BANK", 0, 1200);
        raw.SetAccount(3000, "INT\xC4KTER", 0, -1200);
        raw.AddVoucher({150105, "F\xD6RS\xC4LJNING", {{1920, 1200}, {3000, -1200}}, {}});
        raw.Save(path);
        auto opened = OpenLedger(files, path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // can only be used in one that returns void.
        EXPECT_TRUE(opened.ok());
        return std::move(opened->ledger);
    }
    // Account n's record starts at byte 29*(n-1); for example, 1920 starts at 55651.
    std::string Record(int account) { return test::ReadAll(path).substr(29 * (account - 1), 29); }

    test::TempDir dir;
    std::string path = dir.File("b.bok");
};

TEST_F(OpeningBalanceTest, TheBalanceMovesByTheChangeOfTheOpeningBalance) {
    Ledger ledger = Open(DiskFiles());
    auto saved = SaveOpeningBalance(ledger, DiskFiles(), "1920 BANK", "50000,00+");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->account, 1920);
    EXPECT_EQ(ledger.accounts.at(1920).opening_balance, 50000);
    EXPECT_EQ(ledger.accounts.at(1920).balance, 51200);
    EXPECT_EQ(Record(1920), AccountBytes("BANK", 50000, 51200));

    // Going to -30000 moves the balance by the difference of -80000: 51200 becomes -28800.
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "1920 BANK", "30000,00-").ok());
    EXPECT_EQ(Record(1920), AccountBytes("BANK", -30000, -28800));

    // A new name renames, a new account is created, an empty amount is 0.
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "1920 f\xF6retagskontot", "").ok());
    EXPECT_EQ(Record(1920), AccountBytes("F\xD6RETAGSKONTO", 0, 1200));  // cut to 13
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "2081 eget kapital ", "50000,00-").ok());
    // A new account has no vouchers, so its balance equals its opening balance.
    EXPECT_EQ(Record(2081), AccountBytes("EGET KAPITAL", -50000, -50000));
    EXPECT_EQ(test::ReadAll(path).size(), 290957u);  // nothing but the records changed
}

TEST_F(OpeningBalanceTest, RefusalsInTheirOrderLeaveBalancesAndFileAlone) {
    struct Case {
        const char* account;
        const char* amount;
        const char* message;
        // The first four cases fail on the account field before any name is taken; the amount
        // cases rename 1920 to KASSA first.
        bool name_taken;  // the name reaches memory before the amount is tested
    } cases[] = {
        {"1920", "100", kNameNeeded, false},
        {"1920 ", "100", kNameNeeded, false},
        {"3010 F\xD6RS\xC4LJNING", "100", kRange, false},
        {"0999 X", "100", kRange, false},
        {"1920 KASSA", "1000000000", kAmountLimit, true},
        {"1920 KASSA", "1000000000,00-", kAmountLimit, true},
        {"1920 KASSA", "999998800,01+", kBalanceLimit, true},  // 1200 + this passes the limit
        {"1920 KASSA", "x", nullptr, true},                    // unreadable: 0, stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.amount);
        Ledger ledger = Open(DiskFiles());
        std::string before = test::ReadAll(path);
        auto saved = SaveOpeningBalance(ledger, DiskFiles(), c.account, c.amount);
        const AccountRecord& bank = ledger.accounts.at(1920);
        EXPECT_EQ(bank.name, PadField(c.name_taken ? "KASSA" : "BANK", 13));
        if (!c.message) {
            EXPECT_TRUE(saved.ok());
            continue;
        }
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.failure().message,
                  (MessageBox{"Felmeddelande", c.message, Icon::Warning, Buttons::Ok}));
        EXPECT_FALSE(saved.failure().fatal);
        // A refusal leaves the opening balance and balance as they were and the file
        // byte-identical.
        EXPECT_EQ(bank.opening_balance, 0);
        EXPECT_EQ(bank.balance, 1200);
        EXPECT_EQ(test::ReadAll(path), before);
    }
    // The largest balance allowed is stored.
    Ledger ledger = Open(DiskFiles());
    // 1200 + 999998799.99 = 999999999.99, the largest balance still under one billion.
    ASSERT_TRUE(SaveOpeningBalance(ledger, DiskFiles(), "1920 BANK", "999998799,99+").ok());
    EXPECT_EQ(ledger.accounts.at(1920).balance, 999999999.99);
}

TEST_F(OpeningBalanceTest, AFailedWriteKeepsTheNewValuesInMemoryAndCanBeRetried) {
    test::FaultyFileLayer faulty;
    Ledger ledger = Open(faulty);
    // Fails the next write and lets only 5 of its bytes through.
    faulty.fail_write_number = faulty.writes + 1;
    faulty.short_bytes = 5;  // a torn record
    auto saved = SaveOpeningBalance(ledger, faulty, "1920 BANK", "50000");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.failure().message,
              (MessageBox{"Felmeddelande", "Felaktig inmatning!", Icon::Warning, Buttons::Ok}));
    EXPECT_FALSE(saved.failure().fatal);
    // Memory already holds the new values when the write fails, so the failure is reported without
    // rolling them back.
    EXPECT_EQ(ledger.accounts.at(1920).opening_balance, 50000);
    EXPECT_EQ(ledger.accounts.at(1920).balance, 51200);

    // The retry writes the whole record again from memory.
    ASSERT_TRUE(SaveOpeningBalance(ledger, faulty, "1920 BANK", "50000").ok());
    EXPECT_EQ(Record(1920), AccountBytes("BANK", 50000, 51200));

    // A failed sync is also reported as a failed save.
    faulty.fail_sync = true;
    EXPECT_FALSE(SaveOpeningBalance(ledger, faulty, "1920 BANK", "1").ok());
}

TEST(OpeningBalanceRulesTest, AmountFieldShowsTheNormalFormOnceLeft) {
    EXPECT_EQ(NormalizeOpeningAmount("1500"), "1500,00+");
    EXPECT_EQ(NormalizeOpeningAmount("1500-"), "1500,00-");
    EXPECT_EQ(NormalizeOpeningAmount("12,5"), "12,50+");
    // An empty amount becomes zero, with a space where the sign would be.
    EXPECT_EQ(NormalizeOpeningAmount(""), "0,00 ");
    EXPECT_EQ(NormalizeOpeningAmount("0,00 "), "0,00 ");
}

TEST(OpeningBalanceRulesTest, AvbrytRemindsWhenDebitAndCreditDiffer) {
    AccountTable accounts;
    // An empty table has equal debit and credit, so there is no reminder.
    EXPECT_FALSE(OpeningBalanceReminder(accounts));
    accounts.at(1920).opening_balance = 50000;
    auto reminder = OpeningBalanceReminder(accounts);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(*reminder, (MessageBox{"Felmeddelande", "Debetsumman är ej lika med kreditsumman!",
                                     Icon::Warning, Buttons::Ok}));
    // A matching credit on 2081 balances the 50000 debit.
    accounts.at(2081).opening_balance = -50000;
    EXPECT_FALSE(OpeningBalanceReminder(accounts));
    accounts.at(2999).opening_balance = 0.0009;  // within the tolerance
    accounts.at(3000).opening_balance = 100;     // not a balance-sheet account
    EXPECT_FALSE(OpeningBalanceReminder(accounts));
    // Account 1000 is in the balance-sheet range; the total difference is now 0.0019, which is
    // enough for the reminder.
    accounts.at(1000).opening_balance = 0.001;
    EXPECT_TRUE(OpeningBalanceReminder(accounts));
}

}  // namespace
}  // namespace mivra
