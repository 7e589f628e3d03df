// From bank lines to vouchers: rules and learning, the VAT split, what may
// not be posted, all or none, and never twice.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/bank_posting.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// Builds a BankLine with the amount in öre, negative for money going out. Fields not set here keep
// their defaults.
BankLine Line(std::int32_t date, std::int64_t ore, std::string counterparty,
              std::string message = "", std::string bank_ref = "") {
    BankLine line;
    line.date = date;
    line.ore = ore;
    line.counterparty = std::move(counterparty);
    line.message = std::move(message);
    line.bank_ref = std::move(bank_ref);
    return line;
}

TEST(BankRules, FirstMatchAnywhereWithoutRegardToCase) {
    // The rule text opens with a UTF-8 BOM, a # comment, CRLF and LF line ends and a blank line,
    // all of which are accepted. That leaves four rules, each a pattern;account with an optional
    // VAT rate.
    auto rules = ParseBankRules(
        "\xEF\xBB\xBF# hyran f\xC3\xB6rst\r\nhyresv\xC3\xA4rden;5010;25\r\n\r\nTELIA;6212\nOCR "
        "77;1510\n*;1799\n");
    ASSERT_TRUE(rules) << rules.failure().message.text;
    ASSERT_EQ(rules->size(), 4u);
    struct Case {
        BankLine line;
        int account;
        int rate;
    } cases[] = {
        {Line(20260101, -100, "HYRESV\xC4RDEN \xC5RE AB", "telia"), 5010, 25},
        {Line(20260101, -100, "Betalning", "Telia Sverige"), 6212, 0},
        {Line(20260101, 100, "Kund", "", ""), 1799, 0},
    };
    cases[2].line.reference = "OCR 770011";  // the reference counts too, but a rule above wins
    cases[2].account = 1510;
    // Rules are tried top to bottom, and the first whose pattern appears anywhere in the
    // counterparty, message or reference wins. Case 0 matches the rent rule through its
    // counterparty before TELIA in its message; case 2 reaches OCR 77 before the catch-all *. A
    // rule without a rate gives 0.
    for (const auto& c : cases) {
        const BankRule* rule = MatchBankRule(*rules, c.line);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->account, c.account) << c.line.counterparty;
        EXPECT_EQ(rule->vat_rate, c.rate);
    }
    // An empty rule list matches nothing and returns nullptr.
    EXPECT_EQ(MatchBankRule({}, cases[0].line), nullptr);

    for (const char* bad : {"TEXT\n", "TEXT;999\n", "TEXT;1930;7\n", ";1930\n", "A;1930;25;x\n"}) {
        auto refused = ParseBankRules(std::string("OK;1930\n") + bad);
        ASSERT_FALSE(refused) << bad;
        EXPECT_TRUE(refused.failure().message.text.starts_with("Regelfilen, rad 2: "))
            << refused.failure().message.text;
    }
}

TEST(BankRules, VatOutOfTheGrossAmountRoundedToOre) {
    struct Case {
        std::int64_t ore;
        int rate;
        std::int64_t vat;
        int account;
    } cases[] = {
        {-125000, 25, -25000, 2641},
        {125000, 25, 25000, 2611},
        {11200, 12, 1200, 2621},
        {10600, 6, 600, 2631},
        {-100, 25, -20, 2641},
        {-1, 25, 0, 2641},
        {-3, 25, -1, 2641},  // 0,6 öre rounds up
        {10, 6, 1, 2631},    // 0,566 öre
        {-999, 12, -107, 2641},
    };
    // VAT is rate/(100+rate) of the gross, rounded to the nearest öre: -999 at 12 gives -107,04,
    // so -107, and 10 at 6 gives 0,566, so 1. Money out goes to 2641 whatever the rate, while
    // money in goes to 2611, 2621 or 2631 for 25, 12 or 6.
    for (const auto& c : cases) {
        EXPECT_EQ(VatOfGross(c.ore, c.rate), c.vat) << c.ore << " " << c.rate;
        EXPECT_EQ(VatAccountFor(c.ore, c.rate), c.account);
    }
    // Rate 0 takes no VAT.
    EXPECT_EQ(VatOfGross(-125000, 0), 0);
}

class BankPosting : public ::testing::Test {
  protected:
    // The year runs 260101-261231, and 1930 opens at 10 000 and stands at 9 750 after the
    // hand-typed voucher. The raw ledger holds kronor, while BankLine amounts are in öre. With
    // voucher 1 present, posting starts at 2.
    BankPosting() {
        raw.SetProperties("TESTBOLAGET", 260101, 261231);
        raw.SetAccount(1930, "BANK", 10000, 9750);
        raw.SetAccount(2641,
                       "ING\xC5"
                       "ENDE MOMS",
                       0, 0);
        raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
        raw.SetAccount(5010, "LOKALHYRA", 0, 0);
        raw.SetAccount(6212, "TELEFON", 0, 250);
        raw.SetAccount(2440, "LEVERANT\xD6RER", 0, 0);
        // Typed by hand from the bank's web page before any statement was read.
        raw.AddVoucher({260103, "TELIA SVERIGE AB", {{6212, 250}, {1930, -250}}, {}});
        path = dir.File("Bok 2026.bok");
        raw.Save(path);
    }

    Ledger Open() {
        auto opened = OpenLedger(DiskFiles(), path);
        EXPECT_TRUE(opened.ok());
        return std::move(opened->ledger);
    }

    // Parses the rules (just the rent rule by default) and loads the lines already posted from the
    // side file at BankSeenPath. It then proposes the statement against bank account 1930.
    BankReading Read(Ledger& ledger, const BankStatement& s,
                     const std::string& rules = "HYRESV\xC3\x84RDEN;5010;25\n") {
        auto parsed = ParseBankRules(rules);
        EXPECT_TRUE(parsed);
        auto seen = LoadSeenBankLines(BankSeenPath(path));
        EXPECT_TRUE(seen);
        auto proposals = ProposeBankLines(s, ledger, 1930, *parsed, *seen);
        EXPECT_TRUE(proposals);
        return {s, *proposals};
    }

    std::vector<std::string> Statuses(const BankReading& r) {
        std::vector<std::string> out;
        for (const auto& p : r.proposals) out.push_back(BankStatusText(p));
        return out;
    }

    // Posts every line that can be, the way mivra-cli --bokför does.
    Outcome<BankPosted> PostAll(Ledger& ledger, const BankReading& r) {
        std::vector<std::size_t> chosen;
        // Lines marked maybe_posted are skipped here; they are posted only when chosen explicitly.
        for (std::size_t i = 0; i < r.proposals.size(); ++i) {
            if (CanPost(r.proposals[i]) && !r.proposals[i].maybe_posted) chosen.push_back(i);
        }
        auto plan = PlanBankPosting(r, chosen, ledger, 1930);
        if (!plan) return plan.failure();
        return PostBankPlan(ledger, *plan);
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

TEST_F(BankPosting, ProposalsAndWhatCannotBePosted) {
    BankStatement s;
    // Amounts are in öre. -25000 on 20260103 equals voucher 1's -250 kronor on the same day, so it
    // is marked "finns redan?". -10 000 000 000 öre is 100 million kronor and is refused, while
    // one öre less is allowed.
    s.lines = {Line(20260105, -125000, "Hyresv\xE4rden \xC5re AB"),
               Line(20260110, -250, "Telia"),    // learned from the voucher typed by hand
               Line(20260111, 5000, "Ny kund"),  // nothing to go by
               Line(20260103, -25000, "Telia Sverige AB"),  // that voucher itself?
               Line(20260112, -100, "Kaf\xE9"),
               Line(20260113, -100, "Resa"),
               Line(20270101, -100, "N\xE4sta \xE5r"),
               Line(20260114, -10'000'000'000, "Stort"),
               Line(20260115, -9'999'999'999, "Nästan")};
    // A line in another currency and a line the bank has not yet booked cannot be posted.
    s.lines[4].currency = "EUR";
    s.lines[5].not_booked = "reserverad hos banken";
    Ledger ledger = Open();
    BankReading r = Read(ledger, s);
    EXPECT_EQ(
        Statuses(r),
        (std::vector<std::string>{
            "regel", "inlärd", "ny", "finns redan?", "ej bokförbar: valutan är EUR, inte SEK",
            "ej bokförbar: reserverad hos banken", "ej bokförbar: datum utanför räkenskapsåret",
            "ej bokförbar: belopp på 100 miljoner eller mer", "ny"}));
    // The counter accounts come from the rent rule, from the learned voucher, and from the voucher
    // the line resembles.
    EXPECT_EQ(r.proposals[0].counter_account, 5010);
    EXPECT_EQ(r.proposals[1].counter_account, 6212);
    EXPECT_EQ(r.proposals[3].counter_account, 6212);
}

TEST_F(BankPosting, PostsWithTheVatSplitAndNeverTwice) {
    BankStatement s;
    s.lines = {Line(20260105, -125000, "Hyresv\xE4rden \xC5re AB med ett l\xE5ngt namn", "", "R1"),
               Line(20260110, -250, "Telia"),
               // Two genuine identical payments on one day, without references.
               Line(20260111, 5000, "Swish"), Line(20260111, 5000, "Swish")};
    {
        Ledger ledger = Open();
        // SWISH is added as a rule to 3010 without VAT, so all four lines can be posted.
        BankReading r = Read(ledger, s, "HYRESV\xC3\x84RDEN;5010;25\nSWISH;3010\n");
        auto posted = PostAll(ledger, r);
        ASSERT_TRUE(posted) << posted.failure().message.text;
        // Posting begins at voucher 2 and makes four vouchers, one for each line.
        EXPECT_EQ(posted->first_voucher, 2);
        EXPECT_EQ(posted->count, 4);
        EXPECT_EQ(posted->warning, "");
        // 9 750 - 1 250 rent - 2,50 phone + 2 × 50 Swish = 8 597,50. The rent splits into 1 000 on
        // 5010 and 250 VAT on 2641.
        EXPECT_EQ(ledger.accounts.at(1930).balance, 9750 - 1250 - 2.5 + 100);
        EXPECT_EQ(ledger.accounts.at(5010).balance, 1000);
        EXPECT_EQ(ledger.accounts.at(2641).balance, 250);
        EXPECT_EQ(ledger.accounts.at(3010).balance, -100);
    }
    test::RawLedger expected = raw;
    expected.SetAccount(1930, "BANK", 10000, 8597.5);
    expected.SetAccount(2641,
                        "ING\xC5"
                        "ENDE MOMS",
                        0, 250);
    expected.SetAccount(5010, "LOKALHYRA", 0, 1000);
    expected.SetAccount(6212, "TELEFON", 0, 252.5);
    expected.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, -100);
    // The counterparty is cut to the voucher text's width.
    expected.AddVoucher(
        {260105, "Hyresv\xE4rden \xC5re AB med e", {{1930, -1250}, {5010, 1000}, {2641, 250}}, {}});
    expected.AddVoucher({260110, "Telia", {{1930, -2.5}, {6212, 2.5}}, {}});
    expected.AddVoucher({260111, "Swish", {{1930, 50}, {3010, -50}}, {}});
    expected.AddVoucher({260111, "Swish", {{1930, 50}, {3010, -50}}, {}});
    // The saved file must match the hand-built ledger byte for byte.
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());

    // The same file again posts nothing; a later statement that overlaps it
    // posts only its new line, also when it repeats the identical pair.
    BankStatement later = s;
    // The third Swish is identical to the two already posted.
    later.lines.push_back(Line(20260111, 5000, "Swish"));
    Ledger ledger = Open();
    BankReading again = Read(ledger, later, "SWISH;3010\n");
    // Seen lines are matched one to one, so the two recorded Swish lines cover only two of the
    // three identical ones. The third is proposed again by its rule.
    EXPECT_EQ(Statuses(again), (std::vector<std::string>{
                                   "redan bokförd (ver 2)", "redan bokförd (ver 3)",
                                   "redan bokförd (ver 4)", "redan bokförd (ver 5)", "regel"}));
    auto posted = PostAll(ledger, again);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->count, 1);
    // Vouchers 2-6 now exist, so the next number is 7.
    EXPECT_EQ(ledger.next_voucher_no, 7);
    // Reading again after that posting finds every line already posted and adds nothing.
    auto third = PostAll(ledger, Read(ledger, later, "SWISH;3010\n"));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->count, 0);
    EXPECT_EQ(ledger.next_voucher_no, 7);
}

// Vouchers are numbered in the order things happened, whichever way the bank
// lists them: newest first (Swedbank, Nordea) or oldest first.
TEST_F(BankPosting, LinesArePostedInDateOrder) {
    struct Case {
        const char* what;
        std::vector<BankLine> lines;
        std::vector<std::string> texts;  // of vouchers 2, 3, ...
    } const cases[] = {
        {"newest first",
         {Line(20260130, -100, "Avgift"), Line(20260112, 500, "Kund B"),
          Line(20260112, 400, "Kund A"), Line(20260105, -300, "Hyra")},
         {"Hyra", "Kund A", "Kund B", "Avgift"}},
        {"oldest first",
         {Line(20260105, -300, "Hyra"), Line(20260112, 400, "Kund A"),
          Line(20260112, 500, "Kund B"), Line(20260130, -100, "Avgift")},
         {"Hyra", "Kund A", "Kund B", "Avgift"}},
    };
    for (const Case& c : cases) {
        // Each case restores the ledger and removes the seen file, so both listings start from the
        // same state.
        raw.Save(path);
        std::filesystem::remove(BankSeenPath(path));
        BankStatement st;
        st.lines = c.lines;
        Ledger ledger = Open();
        BankReading r = Read(ledger, st, "*;3010\n");
        // All four lines are chosen; the plan orders them by date, not by their position in the
        // statement.
        auto plan = PlanBankPosting(r, {0, 1, 2, 3}, ledger, 1930);
        ASSERT_TRUE(plan) << c.what;
        ASSERT_TRUE(PostBankPlan(ledger, *plan)) << c.what;
        std::vector<std::string> texts;
        std::int32_t last = 0;
        // Vouchers are read back in number order, and their dates must never decrease.
        for (int no = 2; no < ledger.next_voucher_no; ++no) {
            VoucherRecord v;
            ASSERT_TRUE(ledger.ReadVoucher(no, v)) << c.what;
            texts.push_back(std::string(TrimRight(v.text)));
            EXPECT_GE(v.date, last) << c.what;
            last = v.date;
        }
        // On 20260112 both listings give Kund A before Kund B.
        EXPECT_EQ(texts, c.texts) << c.what;
        // Each line is remembered with its own voucher.
        for (std::size_t i = 0; i < plan->lines.size(); ++i)
            EXPECT_EQ(c.lines[plan->lines[i]].counterparty, c.texts[i]) << c.what;
    }
}

TEST_F(BankPosting, OneLineThatCannotBePostedRefusesTheWholeReading) {
    BankStatement s;
    s.lines = {Line(20260110, -250, "Telia"), Line(20260111, -100, "Kiosken")};
    Ledger ledger = Open();
    BankReading r = Read(ledger, s, "KIOSKEN;4010\n");  // 4010 is not in the chart
    auto plan = PlanBankPosting(r, {0, 1}, ledger, 1930);
    // One unpostable chosen line refuses the whole plan, and the message says that none were
    // posted.
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.failure().message.text,
              "Raden 2026-01-11 -1,00 (rad 0 i filen) kan inte bokföras: konto 4010 finns inte i "
              "kontoplanen. Ingen av raderna har bokförts.");
    // A chosen "finns redan?" line is posted; a line without an account is refused.
    BankStatement dup;
    dup.lines = {Line(20260103, -25000, "Telia Sverige AB"), Line(20260111, 100, "Ingen")};
    BankReading d = Read(ledger, dup);
    ASSERT_TRUE(d.proposals[0].maybe_posted);
    // A maybe_posted line may be planned when it is chosen explicitly.
    EXPECT_TRUE(PlanBankPosting(d, {0}, ledger, 1930));
    EXPECT_FALSE(PlanBankPosting(d, {0, 1}, ledger, 1930));
    // Planning alone writes nothing to the ledger file.
    EXPECT_EQ(test::ReadAll(path), raw.bytes());
}

TEST_F(BankPosting, AFailedWriteOfTheLedgerPostsNothingAndRemembersNothing) {
    BankStatement s;
    s.lines = {Line(20260110, -250, "Telia"), Line(20260111, -100, "Telia")};
    // The ledger is opened through the faulty layer so that its writes can be made to fail.
    test::FaultyFileLayer files;
    auto opened = OpenLedger(files, path);
    ASSERT_TRUE(opened);
    Ledger& ledger = opened->ledger;
    BankReading r = Read(ledger, s);
    auto plan = PlanBankPosting(r, {0, 1}, ledger, 1930);
    ASSERT_TRUE(plan);
    // Sets the very next write to fail.
    files.fail_write_number = files.writes + 1;
    ASSERT_FALSE(PostBankPlan(ledger, *plan, files));
    // The failed posting restores the voucher number to 2.
    EXPECT_EQ(ledger.next_voucher_no, 2);
    ledger.Close();
    EXPECT_TRUE(test::ReadAll(path) == raw.bytes());
    // Nothing is remembered as seen, so the same lines are proposed again next time.
    EXPECT_FALSE(FileExists(BankSeenPath(path)));
}

TEST_F(BankPosting, BalanceCheckAgainstTheLedgerOnTheClosingDate) {
    BankStatement s;
    // The closing balance of 970 000 öre appears in the text as 9 700,00 on 2026-01-31.
    s.balances.push_back({"SE45", 1000000, 970000, 20260131});
    s.lines = {Line(20260103, -25000, "Telia Sverige AB")};
    // A voucher dated after the statement's closing date, which the comparison must leave out.
    raw.AddVoucher({260215, "SENARE", {{1930, -100}, {6212, 100}}, {}});
    raw.Save(path);
    Ledger ledger = Open();
    auto check = CheckBankBalance(s, ledger, 1930);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->ledger_balance, 975000);  // the February voucher is after the date
    // The difference is the statement minus the ledger: 9 700 - 9 750 = -50,00.
    EXPECT_EQ(BankBalanceText(*check, 1930),
              "Saldo enligt kontoutdraget 2026-01-31: 9 700,00. Saldo på 1930 i bokföringen "
              "samma dag: 9 750,00. Skillnad: -50,00.");
}

}  // namespace
}  // namespace mivra
