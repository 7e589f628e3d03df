// The e-service's files: the period code, the exact bytes for a small
// ledger (golden files), and the numbers the files cannot go without.
#include "exchange/sru_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace mivra {
namespace {

// Reads a golden file from the folder the build passes in as MIVRA_SRU_GOLDEN_DIR, so the expected
// bytes live beside the tests and not in this source.
std::string Golden(const std::string& name) {
    return test::ReadAll(std::string(MIVRA_SRU_GOLDEN_DIR) + "/" + name);
}

// Fails with the first differing line, which a byte dump would bury.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // Searches back from the byte before the first difference; when at is 0, at - 1 would wrap
    // around, so the search starts at 0 instead. Example: "ab\ncd" against "ab\nce" gives at 4,
    // the newline at 2 and so from 3.
    std::size_t from = actual.rfind('\n', at == 0 ? 0 : at - 1);
    // No earlier newline means the difference is on the first line; otherwise the line starts just
    // after the newline, so both texts print from the same offset.
    from = from == std::string::npos ? 0 : from + 1;
    return ::testing::AssertionFailure()
           << "first difference at byte " << at << ", line starting \"" << actual.substr(from, 60)
           << "\" / expected \"" << expected.substr(from, 60) << "\"";
}

TEST(SruFile, PeriodCodeFollowsTheMonthTheFiscalYearEnds) {
    // Indexed by month - 1: a year ending in months 1 to 4 is P1, 5 to 6 is P2, 7 to 8 is P3 and 9
    // to 12 is P4.
    const char* const ink2[] = {"P1", "P1", "P1", "P1", "P2", "P2",
                                "P3", "P3", "P4", "P4", "P4", "P4"};
    for (int month = 1; month <= 12; ++month) {
        // Builds a YYMMDD end date on day 28, which every month has: month 1 gives 250128 and
        // month 12 gives 251228.
        int end = 250000 + month * 100 + 28;
        EXPECT_EQ(SruPeriod(SruReturn::Ink2, end), std::string("2025") + ink2[month - 1]) << month;
        // NE gives P4 whatever month the year ends in.
        EXPECT_EQ(SruPeriod(SruReturn::Ne, end), "2025P4") << month;
    }
    // The two-digit year 99 comes out as 1999, and June gives P2, as in the table above.
    EXPECT_EQ(SruPeriod(SruReturn::Ink2, 990630), "1999P2");
}

SruValues SmallInk2() {
    Ledger ledger;
    ledger.properties.fiscal_start = 240701;
    ledger.properties.fiscal_end = 250630;
    // The eight balances sum to zero (84500.40 - 25000 - 12000 - 150000.90 + 60000 + 36000 +
    // 1500.50 + 5000).
    for (auto [account, balance] :
         {std::pair{1930, 84500.40}, std::pair{2081, -25000.0}, std::pair{2440, -12000.0},
          std::pair{3010, -150000.90}, std::pair{4010, 60000.0}, std::pair{5010, 36000.0},
          std::pair{6072, 1500.50}, std::pair{8910, 5000.0}}) {
        ledger.accounts.at(account).balance = balance;
    }
    SruSettings settings;
    // A settings entry of 700 under key 7652, so the golden files depend on the settings as well
    // as on the balances.
    settings.adjustments[7652] = 700;
    return ComputeSru(ledger, SruReturn::Ink2, settings, {});
}

TEST(SruFile, SmallInk2GivesTheGoldenFiles) {
    // The name holds single-byte escapes, not UTF-8, so the golden files fix how such bytes are
    // written.
    SruSender sender{"165560360793", "\xC5keriet i \xD6stby AB \x96 Norr", "12345", "\xD6STBY"};
    // A fixed stamp keeps the files byte for byte reproducible.
    SruStamp stamp{20250915, 93005, "Mivra 15.03"};
    // The same fiscal dates as SmallInk2, so the values and the header describe one year.
    LedgerProperties properties;
    properties.fiscal_start = 240701;
    properties.fiscal_end = 250630;
    EXPECT_TRUE(SameText(InfoSruFile(sender, stamp), Golden("INFO.SRU")));
    EXPECT_TRUE(SameText(BlanketterSruFile(SmallInk2(), sender, properties, stamp),
                         Golden("BLANKETTER.SRU")));
}

TEST(SruFile, SenderNeedsTheNumbersOfItsForm) {
    struct Case {
        SruReturn kind;
        SruIdentityInput input;
        bool need_address;
        const char* id_or_refusal;
    } const cases[] = {
        {SruReturn::Ink2, {"556036-0793", "", "", ""}, false, "165560360793"},
        {SruReturn::Ink2, {"", "191212121212", "", ""}, false, "INK2 behöver aktiebolagets"},
        {SruReturn::Ne, {"", "19121212-1212", "123 45", "Östby"}, true, "191212121212"},
        {SruReturn::Ne, {"", " 191212121212 ", "", ""}, false, "191212121212"},
        {SruReturn::Ne, {"556036-0793", "", "", ""}, false, "NE behöver ägarens personnummer"},
        {SruReturn::Ne, {"", "191212121213", "", ""}, false, "kontrollsiffra stämmer inte"},
        {SruReturn::Ne, {"", "1212121212", "", ""}, false, "tolv siffror"},
        {SruReturn::Ne, {"", "191213121212", "", ""}, false, "födelsedatum"},
        {SruReturn::Ne, {"", "191212121212", "", ""}, true, "postnummer och postort"},
        {SruReturn::Ne, {"", "191212121212", "1234", "Ort"}, true, "fem siffror"},
    };
    for (const Case& c : cases) {
        auto sender = SruSenderFor(c.kind, c.input, "Firma", c.need_address);
        // On success the test looks at the id and on refusal at the message, so each case checks
        // one string either way.
        std::string got = sender ? sender->id : sender.failure().message.text;
        // Only a fragment has to appear, so a message can be reworded around it without breaking
        // the case.
        EXPECT_NE(got.find(c.id_or_refusal), std::string::npos) << got;
    }
    auto full =
        SruSenderFor(SruReturn::Ne, {"", "191212121212", "123 45", " Östby "}, "Firma", true);
    ASSERT_TRUE(full);
    // The blank in the postal number is removed.
    EXPECT_EQ(full->postnr, "12345");
    // The place name comes back trimmed and in single-byte form, although it was given as UTF-8.
    EXPECT_EQ(full->postort, "\xD6stby");
    // A ledger without a business name gives no files with an empty #NAMN.
    auto unnamed = SruSenderFor(SruReturn::Ne, {"", "191212121212", "123 45", "Ort"}, "  ", true);
    ASSERT_FALSE(unnamed);
    EXPECT_EQ(unnamed.failure().message.text,
              "Filerna för e-tjänsten behöver verksamhetens namn. Skriv det under Egenskaper.");
    // With need_address false, an empty name is accepted here, unlike the blank name above, which
    // was refused with need_address true.
    EXPECT_TRUE(SruSenderFor(SruReturn::Ne, {"", "191212121212", "", ""}, "", false));
}

TEST(SruFile, CompanyFormDecidesWhichReturnTheLedgerGives) {
    // An empty result means the return is allowed; an unknown company form still allows NE.
    EXPECT_FALSE(SruReturnRefusal(CompanyForm::Unknown, SruReturn::Ne));
    EXPECT_FALSE(SruReturnRefusal(CompanyForm::Aktiebolag, SruReturn::Ink2));
    EXPECT_FALSE(SruReturnRefusal(CompanyForm::EnskildFirma, SruReturn::Ne));
    EXPECT_EQ(*SruReturnRefusal(CompanyForm::Aktiebolag, SruReturn::Ne),
              "Bokföringsboken gäller Aktiebolag, som lämnar INK2, inte NE.");
    // A Forening is refused for both returns, with a message naming ideell förening.
    for (SruReturn kind : {SruReturn::Ink2, SruReturn::Ne})
        EXPECT_NE(SruReturnRefusal(CompanyForm::Forening, kind)->find("ideell förening"),
                  std::string::npos);
}

}  // namespace
}  // namespace mivra
