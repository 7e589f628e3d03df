// The income-tax return's fields: the built-in account links, amounts from
// small ledgers (signs, pairs, rounding, the goods choice, the user's own
// fields), INK2S and page 1 from them, NE, and the file of choices.
#include "exchange/sru_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/temp_dir.h"

namespace mivra {
namespace {

using Balances = std::map<int, double>;
using Values = std::map<int, long long>;

// A BAS ledger holding only these closing balances (debit positive).
Ledger Books(const Balances& balances) {
    // accounts.at throws for an account the ledger does not hold, so every account used below must
    // already be in a default Ledger. Dates are YYMMDD, giving the year 2025.
    Ledger ledger;
    ledger.properties.fiscal_start = 250101;
    ledger.properties.fiscal_end = 251231;
    for (auto [account, balance] : balances) ledger.accounts.at(account).balance = balance;
    return ledger;
}

SruValues Compute(SruReturn kind, const Balances& balances, const SruSettings& s = {}) {
    // The fourth argument of ComputeSru is left empty in every test.
    return ComputeSru(Books(balances), kind, s, {});
}

Values Form(const SruValues& v, const std::string& form) {
    // A form with no values comes back as an empty map, so a case can expect {} for it.
    auto it = v.kronor.find(form);
    return it == v.kronor.end() ? Values{} : it->second;
}

// DefaultAccountField returns 0 for an account that has no field. The case comments mark quirks in
// how the tables' account ranges are written.
TEST(SruFields, BuiltInLinksFollowTheBasTables) {
    struct Case {
        SruReturn kind;
        int account;
        int field;
    } const cases[] = {
        {SruReturn::Ink2, 1010, 7201}, {SruReturn::Ink2, 1088, 7202},
        {SruReturn::Ink2, 1125, 7216},  // 112x before 1100-1119's neighbours
        {SruReturn::Ink2, 1510, 7251}, {SruReturn::Ink2, 1573, 7261},
        {SruReturn::Ink2, 1670, 0},     // only the x-notation twin maps it
        {SruReturn::Ink2, 2365, 7353},  // "2360- 2372" with its stray blank
        {SruReturn::Ink2, 2373, 7354}, {SruReturn::Ink2, 3010, 7410},
        {SruReturn::Ink2, 4010, 7511}, {SruReturn::Ink2, 4915, 7511},
        {SruReturn::Ink2, 4960, 7512}, {SruReturn::Ink2, 4900, 7411},
        {SruReturn::Ink2, 8010, 7414}, {SruReturn::Ink2, 8113, 7423},
        {SruReturn::Ink2, 8811, 7525}, {SruReturn::Ink2, 8819, 7420},
        {SruReturn::Ink2, 8840, 7527}, {SruReturn::Ink2, 8910, 7528},
        {SruReturn::Ink2, 8999, 7450}, {SruReturn::Ne, 1010, 7200},
        {SruReturn::Ne, 1291, 7211},   {SruReturn::Ne, 1290, 7212},
        {SruReturn::Ne, 1660, 7260},  // "16xx–18xx" with an en dash
        {SruReturn::Ne, 2450, 7383},   {SruReturn::Ne, 2510, 0},
        {SruReturn::Ne, 3010, 7400},   {SruReturn::Ne, 8220, 7403},
        {SruReturn::Ne, 8400, 7503},   {SruReturn::Ne, 8910, 7503},
        {SruReturn::Ne, 8990, 7440},  // "89xx (exkl. 899x)" leaves it to R11
        {SruReturn::Ne, 8850, 7504},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultAccountField(c.kind, c.account), c.field)
            << SruReturnName(c.kind) << " " << c.account;
    }
}

// Balances are debit-positive. An asset keeps its sign and a liability or income is flipped. Öre
// are summed per field and then cut toward zero, so 0.60 + 0.60 gives 1.20 and then 1. Paired
// fields take the net: -1000 + 300 nets to a 700 credit and lands in the income field 7414, while
// a 400 debit lands in cost field 7518.
TEST(SruFields, Ink2AmountsTakeTheRowsSignAndDropOreTowardZero) {
    struct Case {
        const char* what;
        Balances balances;
        Values expected;  // INK2R fields other than the result
    } const cases[] = {
        {"asset at its debit balance", {{1930, 1234.99}}, {{7281, 1234}}},
        {"overdrawn asset negative, öre dropped toward zero", {{1930, -100.50}}, {{7281, -100}}},
        {"liability at its credit balance", {{2440, -500.99}}, {{7365, 500}}},
        {"öre summed before rounding", {{1510, 0.60}, {1511, 0.60}}, {{7251, 1}}},
        {"income positive", {{3010, -10000.75}}, {{7410, 10000}}},
        {"income against its row negative", {{3010, 300}}, {{7410, -300}}},
        {"cost positive", {{5010, 2500.99}}, {{7513, 2500}}},
        {"pair: net income", {{8010, -1000}, {8020, 300}}, {{7414, 700}}},
        {"pair: net cost", {{8010, 400}}, {{7518, 400}}},
        {"pair across both fields' accounts", {{8811, 5000}, {8819, -2000}}, {{7525, 3000}}},
        {"pair at zero writes neither", {{8010, 100}, {8020, -100}}, {}},
    };
    for (const Case& c : cases) {
        Values r = Form(Compute(SruReturn::Ink2, c.balances), "INK2R");
        // 7450 and 7550 hold the profit or loss of the whole ledger. They are removed so each case
        // compares only the account rows.
        r.erase(7450);
        r.erase(7550);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

// The open books give -10000 + 4000.50 = 5999.50 in profit, cut to 5999. Booking that result to
// 8999 and 2099 must not change it, so the booked result account is not counted twice.
TEST(SruFields, YearResultIsTheSameWhetherBookedOrNot) {
    const Balances open = {{3010, -10000}, {5010, 4000.50}, {1930, 5999.50}};
    Balances booked = open;
    booked[8999] = 5999.50;
    booked[2099] = -5999.50;
    for (const Balances& b : {open, booked}) {
        SruValues v = Compute(SruReturn::Ink2, b);
        EXPECT_EQ(v.Value("INK2R", 7450), 5999);
        EXPECT_EQ(v.Value("INK2R", 7550), 0);
        EXPECT_EQ(v.Value("INK2S", 7650), 5999);
    }
    // A loss of 2000 appears as a positive 2000 in the loss field 7550, in INK2S 7750 and in
    // page-1 field 7114, while the profit fields stay at 0.
    SruValues loss = Compute(SruReturn::Ink2, {{3010, -1000}, {5010, 3000}});
    EXPECT_EQ(loss.Value("INK2R", 7550), 2000);
    EXPECT_EQ(loss.Value("INK2R", 7450), 0);
    EXPECT_EQ(loss.Value("INK2S", 7750), 2000);
    EXPECT_EQ(loss.Value("INK2", 7114), 2000);
}

TEST(SruFields, GoodsChoiceAndUsersOwnFieldsDecideTheAccount) {
    // Goods accounts default to 7511, and goods_field moves all of them together. An entry in
    // account_fields for one account overrides the goods choice.
    const Balances goods = {{4010, 1000}, {4020, 200}};
    EXPECT_EQ(Form(Compute(SruReturn::Ink2, goods), "INK2R").at(7511), 1200);
    SruSettings trade;
    trade.goods_field = 7512;
    EXPECT_EQ(Form(Compute(SruReturn::Ink2, goods, trade), "INK2R").at(7512), 1200);
    trade.account_fields[4020] = 7511;  // a change of one account still wins
    Values r = Form(Compute(SruReturn::Ink2, goods, trade), "INK2R");
    EXPECT_EQ(r.at(7512), 1000);
    EXPECT_EQ(r.at(7511), 200);

    // Mapping 1930 to 7271 moves it. Mapping 1510 to 0 drops it into unmapped, in öre, so 50
    // becomes 5000. 7260 is not an INK2 field, so 1630 falls back to its default 7261.
    SruSettings own;
    own.account_fields[1930] = 7271;
    own.account_fields[1510] = 0;
    own.account_fields[1630] = 7260;  // an NE field: not for INK2
    SruValues v = Compute(SruReturn::Ink2, {{1930, 100}, {1510, 50}, {1630, 25}}, own);
    EXPECT_EQ(Form(v, "INK2R"), (Values{{7271, 100}, {7261, 25}}));
    EXPECT_EQ(v.unmapped, (std::map<int, long long>{{1510, 5000}}));
}

// INK2S starts from the result of 4500, adds back the tax of 2000 as 7651 and the non-deductible
// 500 from 6072 as 7653, and adds adjustment 7652. It subtracts the 1000 deficit, giving 6250 in
// 7670 and on page 1 in 7104.
TEST(SruFields, Ink2sAndPageOneComeFromTheAccountsAndAdjustments) {
    // Result 4500: sales 10000, costs 3000, representation 500, tax 2000.
    const Balances b = {{3010, -10000}, {5010, 3000}, {6072, 500}, {8910, 2000}};
    SruSettings s;
    s.adjustments[7763] = 1000;  // deficit brought forward
    s.adjustments[7652] = 250;
    SruValues v = Compute(SruReturn::Ink2, b, s);
    EXPECT_EQ(Form(v, "INK2S"), (Values{{7650, 4500},
                                        {7651, 2000},
                                        {7652, 250},
                                        {7653, 500},
                                        {7763, 1000},
                                        {7670, 4500 + 2000 + 250 + 500 - 1000}}));
    EXPECT_EQ(Form(v, "INK2"), (Values{{7104, 6250}}));

    // With 6072 deductible, 7653 drops to 0. Then 4500 + 2000 + 250 - 10000 = -3250 goes to the
    // loss field 7770 and page-1 field 7114, and 7670 stays at 0.
    s.adjustments[7763] = 10000;
    s.non_deductible[6072] = false;
    v = Compute(SruReturn::Ink2, b, s);
    EXPECT_EQ(v.Value("INK2S", 7653), 0);
    EXPECT_EQ(v.Value("INK2S", 7770), 10000 - 4500 - 2000 - 250);
    EXPECT_EQ(v.Value("INK2S", 7670), 0);
    EXPECT_EQ(Form(v, "INK2"), (Values{{7114, 3250}}));
}

TEST(SruFields, NeRowsFromVatBoxesGroupsAndTheBalanceSheet) {
    // Income is 1000 + 200 + 50 + 300 = 1550 and costs are 400 + 120 = 520, so the result is 1030.
    // The exempt 3004 and the unboxed 3990 share R2, making 7401 equal to 250.
    const Balances b = {
        {3010, -1000},  // box 05: taxable
        {3004, -200},   // box 42: exempt
        {3990, -50},    // no box: R2
        {8220, -300},   // 822x(+): income, R4
        {8230, 120},    // 823x: cost, R8
        {5010, 400},   {1930, 10000}, {2440, -3000}, {2010, -6270},
    };
    SruValues v = Compute(SruReturn::Ne, b);
    // The value 7000 in 7300 equals assets of 10000 less the liability of 3000.
    // equity_and_liabilities instead sums the booked credits 6270 and 3000, so the two totals need
    // not match.
    EXPECT_EQ(Form(v, "NE"), (Values{{7400, 1000},
                                     {7401, 250},
                                     {7403, 300},
                                     {7501, 400},
                                     {7503, 120},
                                     {7280, 10000},
                                     {7382, 3000},
                                     {7300, 7000},
                                     {7440, 1030},
                                     {7600, 1030}}));
    EXPECT_EQ(v.result_ore, 103000);
    EXPECT_EQ(v.rows_result, 1030);
    EXPECT_EQ(v.assets, 10000);
    EXPECT_EQ(v.equity_and_liabilities, 6270 + 3000);

    // The 822x group nets 300 - 100 = 200 in debit, and that net goes as a cost to 7503.
    SruValues cost = Compute(SruReturn::Ne, {{8220, 300}, {8221, -100}});
    EXPECT_EQ(Form(cost, "NE").at(7503), 200);  // the group's net goes whole to R8
}

TEST(SruSettingsFile, RoundTripsAndNamesTheBadLine) {
    SruSettings s;
    s.account_fields = {{1930, 7281}, {1510, 0}};
    s.goods_field = 7512;
    s.non_deductible = {{6090, true}, {6072, false}};
    s.adjustments = {{7652, -1500}, {7705, 300}};
    // The format writes account lines sorted by account, then varukonton, then ejavdragsgill
    // sorted with ja/nej, then justering sorted, each line ending in CRLF.
    std::string bytes = FormatSruSettings(s);
    EXPECT_EQ(bytes,
              "1510 0\r\n1930 7281\r\nvarukonton 7512\r\nejavdragsgill 6072 nej\r\n"
              "ejavdragsgill 6090 ja\r\njustering 7652 -1500\r\njustering 7705 300\r\n");
    EXPECT_EQ(ParseSruSettings(bytes), s);

    // The line reported through the out-parameter is 1-based and counts blank lines. The cases
    // reject a repeated account, an account below 1000, a goods field other than the allowed ones,
    // an adjustment of the computed field 7650 and a flag other than ja/nej.
    for (auto [text, line] : {std::pair{"1930 7281\n1930 9999\n", 2}, std::pair{"999 7281\n", 1},
                              std::pair{"varukonton 7513\n", 1},
                              std::pair{"\njustering 7650 5\n", 2},  // worked out, not entered
                              std::pair{"ejavdragsgill 6072 kanske\n", 1}}) {
        int bad = 0;
        EXPECT_FALSE(ParseSruSettings(text, &bad)) << text;
        EXPECT_EQ(bad, line) << text;
    }
}

TEST(SruSettingsFile, ChangesAreWordedForTheHistory) {
    SruSettings before;
    before.account_fields = {{1930, 7281}, {1510, 0}};
    before.adjustments = {{7652, -1500}};
    SruSettings after = before;
    after.account_fields = {{1510, 7251}, {3010, 7410}};
    after.goods_field = 7512;
    after.non_deductible = {{6072, false}};
    after.adjustments = {{7652, 200}};
    // Entries are grouped by kind and ordered by account or field, joined with "; ". A removed
    // entry reads "standard", field 0 reads "inget", and the goods default shows as 7511. Equal
    // settings give an empty text.
    EXPECT_EQ(SruSettingsChanges(before, after),
              "konto 1510: fält inget → 7251; konto 1930: fält 7281 → standard; konto 3010: fält "
              "standard → 7410; varukonton 7511 → 7512; ej avdragsgill konto 6072: standard → "
              "nej; belopp fält 7652: -1500 → 200");
    EXPECT_EQ(SruSettingsChanges(after, after), "");
}

TEST(SruSettingsFile, UnreadableFileIsReportedAndDefaultsApply) {
    test::TempDir dir;
    const std::string ledger = dir.File("Bok.bok");
    // A missing settings file is no problem and yields the defaults.
    EXPECT_FALSE(LoadSruSettings(ledger).problem);
    SruSettings s;
    s.goods_field = 7512;
    ASSERT_TRUE(SaveSruSettings(ledger, s));
    // The settings live beside the ledger, in a file named like the ledger but ending in .sru.
    EXPECT_EQ(test::ReadAll(dir.File("Bok.sru")), "varukonton 7512\r\n");
    EXPECT_EQ(LoadSruSettings(ledger).settings, s);

    test::WriteAll(dir.File("Bok.sru"), "1930 7281\r\nfel\r\n");
    // A bad file yields a problem text that names the path and the first bad line, and the
    // settings fall back to the defaults.
    LoadedSruSettings loaded = LoadSruSettings(ledger);
    ASSERT_TRUE(loaded.problem);
    EXPECT_EQ(*loaded.problem,
              "Deklarationsuppgifterna i " + dir.File("Bok.sru") +
                  " kunde inte läsas, så standardfälten används. Rad 2 är inte \"konto fält\" "
                  "med ett konto 1000-9999 och ett fält i INK2R eller NE, eller en annan rad som "
                  "programmet skriver där.");
    EXPECT_EQ(loaded.settings, SruSettings{});

    ASSERT_TRUE(SaveSruSettings(ledger, {}));  // nothing to keep: the file goes
    EXPECT_FALSE(std::filesystem::exists(dir.File("Bok.sru")));
}

}  // namespace
}  // namespace mivra
