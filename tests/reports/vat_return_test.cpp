// The VAT return: box arithmetic, periods, the report, the upload file and
// the settlement voucher.
#include "reports/vat_return.h"

#include <gtest/gtest.h>

#include <cmath>

#include "entry/posting.h"
#include "exchange/eskd_file.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "reports/report_fixture.h"
#include "reports/vat_fixture.h"
#include "support/temp_dir.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

using test::OpenRaw;
using test::RawVoucher;
using test::SameBytes;

// January to March 2015, with dates as YYMMDD integers.
constexpr VatPeriod kFirstQuarter{150101, 150331};

std::string Golden(const std::string& name) {
    return test::ReadAll(std::string(MIVRA_VAT_GOLDEN_DIR) + "/" + name);
}

// Wraps ComputeVatReturn so a refused computation fails the test, yet the test carries on with an
// empty VatReturn instead of reading a failure.
VatReturn Compute(Ledger& ledger, const VatPeriod& period = kFirstQuarter,
                  const VatCodes& codes = {}, const std::set<int>& settlements = {}) {
    auto vat = ComputeVatReturn(ledger, codes, period, settlements);
    EXPECT_TRUE(vat.ok());
    return vat.ok() ? *vat : VatReturn{};
}

// One voucher of rows on the given accounts, balanced on 1930.
std::map<int, long long> BoxesOf(const std::vector<std::pair<int, double>>& rows,
                                 double chart_flag = 1, const VatCodes& codes = {}) {
    // The extra 1930 row makes the voucher balance: rows 3010 -1000 and 2610 -250 add 1930 +1250.
    // 1930 never shows in the expected boxes, so it does not disturb them.
    std::vector<std::pair<int, double>> all = rows;
    double sum = 0;
    for (auto [a, amount] : rows) sum += amount;
    all.emplace_back(1930, -sum);
    std::vector<test::VatAccount> accounts{{1930, "BANK"}};
    // Every row's account goes into the chart so VatLedger gives it a balance; 1930 is listed once
    // above.
    for (auto [a, amount] : rows) accounts.push_back({a, "KONTO"});
    // Dated 150210, inside kFirstQuarter.
    auto fixture = OpenRaw(test::VatLedger(accounts, {{150210, "T", all, {}}}, chart_flag));
    return Compute(fixture->ledger, kFirstQuarter, codes).kronor;
}

TEST(VatReturn, BoxesCountTheirSideAndDropOreTowardZero) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> rows;
        std::map<int, long long> boxes;
        std::map<int, int> codes = {};
    } const cases[] = {
        {"credit sale and its VAT count positive",
         {{3010, -1000}, {2610, -250}},
         {{5, 1000}, {10, 250}, {49, 250}}},
        {"debit purchase and input VAT count positive",
         {{4515, 1000}, {2614, -250}, {2640, 250}},
         {{20, 1000}, {30, 250}, {48, 250}, {49, 0}}},
        {"a credit note makes a sales box negative",
         {{3010, 300}, {2610, 75}},
         {{5, -300}, {10, -75}, {49, -75}}},
        {"öre are dropped, not rounded",
         {{3010, -1000.99}, {2610, -250.99}},
         {{5, 1000}, {10, 250}, {49, 250}}},
        {"negative amounts drop öre toward zero", {{2640, 99.99}}, {{48, 99}, {49, -99}}},
        {"49 adds the whole-krona boxes, not the öre",
         {{2610, -0.60}, {2620, -0.60}, {2630, -0.60}},
         {{10, 0}, {11, 0}, {12, 0}, {49, 0}}},
        {"more input VAT than output is money back",
         {{2610, -200}, {2640, 500.50}},
         {{10, 200}, {48, 500}, {49, -300}}},
        {"import and its VAT",
         {{4545, 2000}, {2615, -500}, {2640, 500}},
         {{50, 2000}, {60, 500}, {48, 500}, {49, 0}}},
        {"accounts without a box count nowhere", {{4010, 400}, {3911, -400}}, {{49, 0}}},
        {"a domestic reverse-charge purchase owes its output VAT in 30",
         {{4425, 10000}, {2647, 2500}, {2617, -2500}},
         {{24, 10000}, {30, 2500}, {48, 2500}, {49, 0}}},
        {"and at 12 and 6 % in 31 and 32",
         {{4426, 1000}, {4427, 1000}, {2647, 180}, {2627, -120}, {2637, -60}},
         {{24, 2000}, {31, 120}, {32, 60}, {48, 180}, {49, 0}}},
        {"a middleman's purchase in a triangular trade counts its debit",
         {{4010, 10000}},
         {{37, 10000}, {49, 0}},
         {{4010, 37}}},
    };
    // codes are passed as the user's changes, so the last case moves 4010 into box 37. A credit of
    // 1000.99 gives box 5 1000. A debit of 99.99 on 2640 gives 48 = 99 and 49 = -99, not -100.
    // Three 0.60 amounts total 1.80, but each box is 0, so 49 is 0. 200 out against 500.50 in
    // gives 200 - 500 = -300.
    for (const Case& c : cases) EXPECT_EQ(BoxesOf(c.rows, 1, VatCodes{c.codes}), c.boxes) << c.what;
}

TEST(VatReturn, BasLedgersAlsoReportTheirOwnVatRanges) {
    // With chart flag 0, 2410 and 1470 count: 250 output and 50 input give 49 = 200. With flag 1
    // the same accounts have no box.
    EXPECT_EQ(BoxesOf({{2410, -250}, {1470, 50}}, 0),
              (std::map<int, long long>{{10, 250}, {48, 50}, {49, 200}}));
    EXPECT_EQ(BoxesOf({{2410, -250}, {1470, 50}}, 1), (std::map<int, long long>{{49, 0}}));
}

TEST(VatReturn, UserChangesOverrideTheDefaults) {
    auto fixture = OpenRaw(test::SmallVatLedger());
    VatCodes codes;
    codes.changes = {{3911, 8}, {3108, 0}};
    // 3911 holds the 500 of rent, so mapping it to 8 gives box 8 500, and mapping 3108 to 0 leaves
    // its 800 out of box 35.
    VatReturn vat = Compute(fixture->ledger, kFirstQuarter, codes);
    EXPECT_EQ(vat.Box(8), 500);
    EXPECT_EQ(vat.Box(35), 0);
}

TEST(VatReturn, PeriodsIncludeTheirFirstAndLastDayOnly) {
    std::vector<RawVoucher> vouchers;
    // One sale of 100 each on 31 Jan, 1 Feb, 28 Feb and 1 Mar. February catches two (200), January
    // one (100) and the quarter all four (400).
    for (int date : {150131, 150201, 150228, 150301}) {
        vouchers.push_back({date, "T", {{1930, 125}, {2610, -25}, {3010, -100}}, {}});
    }
    auto fixture =
        OpenRaw(test::VatLedger({{1930, "BANK"}, {2610, "MOMS"}, {3010, "INT"}}, vouchers));
    EXPECT_EQ(Compute(fixture->ledger, {150201, 150228}).Box(5), 200);
    EXPECT_EQ(Compute(fixture->ledger, {150101, 150131}).Box(5), 100);
    EXPECT_EQ(Compute(fixture->ledger, {150101, 150331}).Box(5), 400);
}

// A case of choice and period: the period it resolves to, or nothing and a
// part of the refusal.
template <typename Case>
void ExpectResolved(const Case& c, const Outcome<VatPeriod>& period) {
    // A case with a period must resolve to exactly that period. One without must be refused with
    // refusal_part somewhere in the message, which is printed on failure.
    if (c.period) {
        ASSERT_TRUE(period.ok()) << c.text << ": " << period.failure().message.text;
        EXPECT_EQ(period.value(), *c.period) << c.text;
    } else {
        ASSERT_FALSE(period.ok()) << c.text;
        EXPECT_NE(period.failure().message.text.find(c.refusal_part), std::string::npos)
            << c.text << ": " << period.failure().message.text;
    }
}

TEST(VatPeriod, ChoicesResolveInsideTheFiscalYearOnly) {
    LedgerProperties calendar{"X", 150101, 151231};
    LedgerProperties broken{"X", 150701, 160630};
    // The end date 001231 is the integer 1231, so the turn of the century rests on two-digit
    // years. 2000-02 resolves to 201-229, a leap February, as 2016-02 does to 160201-160229.
    LedgerProperties nineties{"X", 990701, 1231};
    struct Case {
        const char* text;
        LedgerProperties props;
        std::optional<VatPeriod> period;  // nothing: refused
        const char* refusal_part;
    } const cases[] = {
        {"2015-02", calendar, VatPeriod{150201, 150228}, ""},
        {"2016-02", broken, VatPeriod{160201, 160229}, ""},
        {"2015-Q1", calendar, VatPeriod{150101, 150331}, ""},
        {"2015-K4", calendar, VatPeriod{151001, 151231}, ""},
        {"år", broken, VatPeriod{150701, 160630}, ""},
        {"1999-Q4", nineties, VatPeriod{991001, 991231}, ""},
        {"2000-02", nineties, VatPeriod{201, 229}, ""},
        {"2001-01", nineties, std::nullopt, "ligger utanför"},
        {"2015-Q2", broken, std::nullopt, "ligger utanför"},
        {"2015-Q3", LedgerProperties{"X", 150801, 160731}, std::nullopt, "delvis utanför"},
        {"2016-07", LedgerProperties{"X", 150801, 160715}, std::nullopt, "delvis utanför"},
        {"2015-06", broken, std::nullopt, "ligger utanför räkenskapsåret 150701-160630"},
        {"2014-12", calendar, std::nullopt, "ligger utanför"},
    };
    // Each text must parse, and ResolveVatPeriod then decides inside or outside. A period wholly
    // outside is refused with ligger utanför, and one crossing an end of the year with delvis
    // utanför. For example, 2015-Q3 (150701-150930) crosses a year starting 150801.
    for (const Case& c : cases) {
        auto choice = ParseVatPeriodChoice(c.text);
        ASSERT_TRUE(choice) << c.text;
        auto period = ResolveVatPeriod(*choice, c.props);
        ExpectResolved(c, period);
    }
    // Refused forms: months 13 and 00, quarter 5, a one-digit month, a two-digit year, a slash,
    // the empty text and the bare word kvartal.
    for (const char* bad :
         {"2015-13", "2015-00", "2015-Q5", "2015-3", "15-03", "2015/03", "", "kvartal"}) {
        EXPECT_FALSE(ParseVatPeriodChoice(bad)) << bad;
    }
}

TEST(OrgNumber, TheLastDigitIsTheLuhnCheck) {
    struct Case {
        const char* typed;
        const char* normal;  // nullptr: refused
    } const cases[] = {
        {"556036-0793", "556036-0793"},   {"5560360793", "556036-0793"},
        {" 212000-0142 ", "212000-0142"}, {"556036-0794", nullptr},
        {"556036-079", nullptr},          {"55603-60793", nullptr},
        {"556036-07a3", nullptr},         {"", nullptr},
    };
    // A refusal must fill why. For 5560360793, the first nine digits weighted 2,1,2,... give
    // 10,5,12,0,6,6,0,7,18, and their digits add to 1+5+3+0+6+6+0+7+9 = 37, so 10 - 7 = 3 is the
    // last digit. Surrounding spaces are trimmed and the dash goes after six digits; a dash
    // elsewhere is refused.
    for (const Case& c : cases) {
        std::string why;
        auto normal = NormalizeOrgNumber(c.typed, &why);
        if (c.normal) {
            EXPECT_EQ(normal, std::optional<std::string>(c.normal)) << c.typed;
        } else {
            EXPECT_FALSE(normal) << c.typed;
            EXPECT_FALSE(why.empty()) << c.typed;
        }
    }
}

// The same golden files the window test compares against; the upload file is named from the
// period's last month, 1503.
TEST(VatReturnReport, SmallLedgerGivesTheGoldenReportAndUploadFile) {
    auto fixture = OpenRaw(test::SmallVatLedger());
    VatReturn vat = Compute(fixture->ledger);
    EXPECT_TRUE(SameBytes(VatReturnReport(fixture->ledger, vat, "556036-0793"),
                          Golden("Momsdeklaration.txt")));
    EXPECT_TRUE(SameBytes(EskdFile(vat, "556036-0793"), Golden("moms_201503.eskd")));
    EXPECT_EQ(EskdFileName(vat.period), "moms_201503.eskd");
}

TEST(EskdFile, ListsNonZeroBoxesInTheDtdOrderAndStaysAscii) {
    VatReturn vat;
    vat.period = {151001, 151231};
    // Each box holds its own number, so an element shows which box it came from, e.g.
    // <MomsUtgHog>10< is box 10.
    for (int box : {62, 50, 42, 35, 24, 20, 12, 10, 5, 48}) vat.kronor[box] = box;
    // Box 49 at 0 still appears, as MomsBetala in the list below, while UttagMoms must be absent.
    vat.kronor[49] = 0;
    std::string file = EskdFile(vat, "556036-0793");
    const char* order[] = {
        "<Period>201512</Period>", "<ForsMomsEjAnnan>5<", "<InkopVaruAnnatEg>20<",
        "<InkopTjanstSverige>24<", "<MomsUlagImport>50<", "<ForsVaruAnnatEg>35<",
        "<ForsOvrigt>42<",         "<MomsUtgHog>10<",     "<MomsUtgLag>12<",
        "<MomsImportUtgLag>62<",   "<MomsIngAvdr>48<",    "<MomsBetala>0<"};
    std::size_t at = 0;
    // Each element must be found after the previous one, which checks the order; the period 201512
    // comes from the end date 151231.
    for (const char* element : order) {
        std::size_t found = file.find(element);
        ASSERT_NE(found, std::string::npos) << element;
        EXPECT_GT(found, at) << element;
        at = found;
    }
    EXPECT_EQ(file.find("UttagMoms"), std::string::npos);
    // The file names no text of the ledger, so it is ASCII whatever the business is called.
    for (unsigned char c : file) EXPECT_LT(c, 0x80);
}

TEST(VatReturnReport, WarnsOfSalesAndVatAccountsWithoutABox) {
    // One voucher: 3911 credit 100 against 1930, and 2699 debit 10 against 4010, so 3911 and 2699
    // move while 2650 does not.
    auto fixture = OpenRaw(
        test::VatLedger({{1930, "BANK"},
                         {2650, "MOMSREDOVISN"},
                         {2699, "MOMS \xD6VRIG"},
                         {3911, "HYRA"},
                         {4010, "INK"}},
                        {{150110, "T", {{1930, 100}, {3911, -100}, {2699, 10}, {4010, -10}}, {}}}));
    // An empty organisation number is reported as not given.
    std::string report = VatReturnReport(fixture->ledger, Compute(fixture->ledger), "");
    std::size_t section = report.find("KONTON UTAN MOMSRUTA");
    ASSERT_NE(section, std::string::npos);
    std::string warned = report.substr(section);
    EXPECT_NE(warned.find("3911 HYRA"), std::string::npos);
    EXPECT_NE(warned.find("2699 MOMS \xD6VRIG"), std::string::npos);
    EXPECT_EQ(warned.find("4010"), std::string::npos);  // a cost is not a sale
    EXPECT_EQ(warned.find("2650"), std::string::npos);  // no movement
    EXPECT_NE(report.find("ORGANISATIONSNUMMER (ej angivet)"), std::string::npos);
}

TEST(VatReturnReport, FlagsOutputVatThatDoesNotMatchTheSales) {
    // One sale of 1000 with `vat` on 2610, balanced on 1930; returns true when the report carries
    // the warning line. The percentages below measure the difference from 25 % of 1000: 252 is
    // 2/250 = 0.8 %, and 255 is 5/250 = 2 %.
    auto check = [](double vat) {
        auto fixture = OpenRaw(test::VatLedger(
            {{1930, "BANK"}, {2610, "M"}, {3010, "S"}},
            {{150110, "T", {{1930, 1000 + vat}, {3010, -1000}, {2610, -vat}}, {}}}));
        return VatReturnReport(fixture->ledger, Compute(fixture->ledger), "")
                   .find("ST\xD6RRE \xC4N 1 %") != std::string::npos;
    };
    EXPECT_FALSE(check(250));
    EXPECT_FALSE(check(252));  // 0,8 %
    EXPECT_TRUE(check(255));   // 2 %
    EXPECT_TRUE(check(120));   // booked at 12 % in the 25 % box
}

class VatSettlement : public ::testing::Test {
  protected:
    // Saves SmallVatLedger to disk and reopens it, so postings go through a ledger opened from a
    // real file.
    void SetUp() override {
        path = dir.File("Test.bok");
        test::SmallVatLedger().Save(path);
        auto opened = OpenLedger(DiskFiles(), path);
        ASSERT_TRUE(opened.ok());
        ledger = std::move(opened->ledger);
    }
    test::TempDir dir;
    std::string path;
    Ledger ledger;
};

TEST_F(VatSettlement, MovesThePeriodsVatOntoTheSettlementAccount) {
    VatReturn before = Compute(ledger);
    // Output VAT of 250.12 + 250 + 12 = 512.12 is debited and input VAT of 250 + 100 = 350
    // credited. Box 49 takes whole kronor, 250 + 250 + 12 - 350 = 162, onto 2650, and the
    // remaining 0.12 goes to 3740, so both sides are 512.12. The April sale lies outside the
    // quarter.
    auto input = SettlementVoucher(ledger, before);
    ASSERT_TRUE(input.ok()) << input.failure().message.text;
    // Dated the period's last day, with a text naming its first and last months.
    EXPECT_EQ(input->date, "150331");
    EXPECT_EQ(input->text, "MOMSAVR\xC4KNING 1501-1503");
    const std::pair<const char*, const char*> rows[] = {
        {"2610 UTG MOMS 25", "250,12+"},
        {"2614 UTG MOMS EU", "250,00+"},
        {"2620 UTG MOMS 12", "12,00+"},
        {"2640 ING\xC5"
         "ENDE MOMS",
         "350,00-"},
        {"2650 MOMSREDOVISN", "162,00-"},
        {"3740 \xD6RESUTJ\xC4MNING", "0,12-"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(input->accounts[i], rows[i].first) << i;
        EXPECT_EQ(input->amounts[i], rows[i].second) << i;
    }
    // The slot after the last row stays empty.
    EXPECT_EQ(input->accounts[std::size(rows)], "");

    auto posted = PostVoucher(ledger, *input, PostedBy::Window);
    ASSERT_TRUE(posted.ok()) << posted.failure().message.text;
    // Both accounts it needed now exist under the starter chart's names.
    EXPECT_EQ(ledger.accounts.at(2650).name, "MOMSREDOVISN ");
    EXPECT_EQ(ledger.accounts.at(3740).name, "\xD6RESUTJ\xC4MNING");

    // Every VAT account of the settled boxes has moved nothing over the period.
    std::map<int, long long> moved;
    // Sums each account's movement in whole öre; llround turns the double amounts into exact
    // integers before adding.
    ASSERT_TRUE(ledger.ForEachVoucher(1, ledger.voucher_count(), [&](int, const VoucherRecord& v) {
        if (!InVatPeriod(kFirstQuarter, v.date)) return;
        for (int r = 0; r < kVoucherRows; ++r)
            moved[v.account[r]] += std::llround(v.amount[r] * 100);
    }));
    for (int account : {2610, 2614, 2620, 2640}) EXPECT_EQ(moved[account], 0) << account;

    // The return of the settled period still reads the same, and says why.
    VatReturn after = Compute(ledger, kFirstQuarter, {}, {posted->voucher_no});
    EXPECT_EQ(after.kronor, before.kronor);
    EXPECT_EQ(after.settlements, std::vector<int>{posted->voucher_no});
}

// A voucher posted into a period already settled: settling the period again
// books only what the first settlement left, never the whole period twice.

// A sale of 100,00 with 25 % VAT into the bank, or with `taken_back` its credit note.
VoucherInput Sale(const char* date, const char* text, bool taken_back) {
    // taken_back swaps the signs: 125 credit on the bank, and 100 and 25 debit on sales and VAT.
    const char* in = taken_back ? "-" : "+";
    const char* out = taken_back ? "+" : "-";
    VoucherInput v;
    v.date = date;
    v.text = text;
    v.accounts[0] = "1930 BANK";
    v.amounts[0] = std::string("125,00") + in;
    v.accounts[1] = "3010 F\xD6RS\xC4LJNING";
    v.amounts[1] = std::string("100,00") + out;
    v.accounts[2] = "2610 UTG MOMS 25";
    v.amounts[2] = std::string("25,00") + out;
    return v;
}

TEST_F(VatSettlement, ASecondSettlementOfAPeriodBooksOnlyWhatIsLeft) {
    auto first = SettlementVoucher(ledger, Compute(ledger));
    ASSERT_TRUE(first.ok());
    auto posted = PostVoucher(ledger, *first, PostedBy::Window);
    ASSERT_TRUE(posted.ok());
    const std::set<int> settled{posted->voucher_no};

    // Everything the period holds was already moved, so the second call is refused.
    auto nothing = SettlementVoucher(ledger, Compute(ledger, kFirstQuarter, {}, settled));
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.failure().message.text, "Det finns ingen moms att avräkna för perioden.");

    // A late sale of 100 with 25 VAT on 20 March, inside the settled quarter.
    ASSERT_TRUE(PostVoucher(ledger, Sale("150320", "SEN FAKTURA", false), PostedBy::Window).ok());

    VatReturn after = Compute(ledger, kFirstQuarter, {}, settled);
    // Only that 25 is moved: a debit on 2610 and a credit on 2650.
    auto second = SettlementVoucher(ledger, after);
    ASSERT_TRUE(second.ok()) << second.failure().message.text;
    EXPECT_EQ(second->accounts[0], "2610 UTG MOMS 25");
    EXPECT_EQ(second->amounts[0], "25,00+");
    EXPECT_EQ(second->accounts[1], "2650 MOMSREDOVISN");
    EXPECT_EQ(second->amounts[1], "25,00-");
    EXPECT_EQ(second->accounts[2], "");

    // April's only sale settled, then taken back in full: its VAT account
    // moved nothing over the month, yet the settlement is booked back.
    const VatPeriod april{150401, 150430};
    // April in SmallVatLedger holds one sale with 25 VAT, and its settlement debits 2610 by 25.
    auto april_settled =
        PostVoucher(ledger, *SettlementVoucher(ledger, Compute(ledger, april)), PostedBy::Window);
    ASSERT_TRUE(april_settled.ok());
    ASSERT_TRUE(PostVoucher(ledger, Sale("150410", "KREDITFAKTURA", true), PostedBy::Window).ok());
    // After the credit note the April box is 0, but the settlement's 25 debit on 2610 still
    // stands. It is booked back: 2610 credit 25, 2650 debit 25.
    auto undo = SettlementVoucher(ledger, Compute(ledger, april, {}, {april_settled->voucher_no}));
    ASSERT_TRUE(undo.ok()) << undo.failure().message.text;
    EXPECT_EQ(undo->accounts[0], "2610 UTG MOMS 25");
    EXPECT_EQ(undo->amounts[0], "25,00-");
    EXPECT_EQ(undo->accounts[1], "2650 MOMSREDOVISN");
    EXPECT_EQ(undo->amounts[1], "25,00+");
    EXPECT_EQ(undo->accounts[2], "");
}

TEST_F(VatSettlement, RefusesNothingToSettleAndMoreRowsThanAVoucherHas) {
    // SmallVatLedger has no vouchers in May.
    auto empty = SettlementVoucher(ledger, Compute(ledger, {150501, 150531}));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.failure().message.text, "Det finns ingen moms att avräkna för perioden.");

    VatReturn wide = Compute(ledger);
    // Seven more input accounts on box 48 bring the rows past what a voucher holds; the refusal
    // lists the accounts, starting 2610, 2614, 2620, 2640, 2641.
    for (int account = 2641; account <= 2647; ++account) {
        wide.movement[account] = 100;
        wide.box_of[account] = 48;
    }
    auto refused = SettlementVoucher(ledger, wide);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.failure().message.text.find("2610, 2614, 2620, 2640, 2641"),
              std::string::npos)
        << refused.failure().message.text;
}

// January sold and bought; its settlement 3 corrected on the same day (4)
// and that correction corrected again in February (5); a February sale typed
// with the settlement's text and date, and another with the bare word.
test::RawLedger CorrectedSettlementLedger() {
    // The same text form the program gives its settlement vouchers, as
    // MovesThePeriodsVatOntoTheSettlementAccount shows; voucher 3 uses it for January.
    const char* settlement = "MOMSAVR\xC4KNING 1501-1501";
    return test::VatLedger(
        {{1930, "BANK"},
         {2610, "UTG MOMS"},
         {2640, "ING MOMS"},
         {2650, "MOMSREDOVISN"},
         {3010, "F\xD6RS"},
         {4010, "INK"}},
        {
            {150110, "F\xD6RS", {{1930, 1250}, {3010, -1000}, {2610, -250}}, {}},
            {150115, "INK", {{4010, 400}, {2640, 100}, {1930, -500}}, {}},
            {150131, settlement, {{2610, 250}, {2640, -100}, {2650, -150}}, {}},
            {150131, "KORR VER 3 MOMSAVR\xC4KNIN", {{2610, -250}, {2640, 100}, {2650, 150}}, {}},
            {150210, "KORR VER 4 KORR VER 3 MO", {{2610, 250}, {2640, -100}, {2650, -150}}, {}},
            {150228, "MOMSAVR\xC4KNING 1502-1502", {{1930, 125}, {3010, -100}, {2610, -25}}, {}},
            {150227, "MOMSAVR\xC4KNING 1502-1502", {{1930, 10}, {3010, -10}}, {}},
            {150228, "MOMSAVR\xC4KNING FEB", {{1930, 20}, {3010, -20}}, {}},
        });
}

TEST(VatSettlements, CorrectionsOfARecordedSettlementAreLeftOutWhereverTheyAreDated) {
    auto fixture = OpenRaw(CorrectedSettlementLedger());
    struct Case {
        VatPeriod period;
        std::map<int, long long> boxes;
        std::vector<int> left_out;
    } const cases[] = {
        {{150101, 150131}, {{5, 1000}, {10, 250}, {48, 100}, {49, 150}}, {3, 4}},
        // The hand-typed vouchers are sales like any other.
        {{150201, 150228}, {{5, 130}, {10, 25}, {49, 25}}, {5}},
    };
    for (const Case& c : cases) {
        // Voucher 3 is the recorded settlement. January leaves out 3 and its correction 4: sale
        // 1000, VAT 250, input 100, so 49 = 150. February leaves out 5, a correction of 4 dated
        // there. It counts 6, 7 and 8: sales 100 + 10 + 20 = 130 with VAT 25.
        VatReturn vat = Compute(fixture->ledger, c.period, {}, {3});
        EXPECT_EQ(vat.kronor, c.boxes) << c.period.first;
        EXPECT_EQ(vat.settlements, c.left_out) << c.period.first;
    }
    VatReturn january = Compute(fixture->ledger, {150101, 150131}, {}, {3});
    // corrections maps each correcting voucher to the one it corrects; only 4 lies in January.
    EXPECT_EQ(january.corrections, (std::map<int, int>{{4, 3}}));
    std::string report = VatReturnReport(fixture->ledger, january, "");
    EXPECT_NE(report.find("Korrigeringen ver. 4 av momsavr\xE4kningen ver. 3 r\xE4knas inte med"),
              std::string::npos)
        << report;
}

TEST(VatSettlements, OlderSettlementsAreFoundOnceByTheirTextAndDate) {
    auto fixture = OpenRaw(CorrectedSettlementLedger());
    struct Case {
        const char* what;
        std::optional<VatSettlementRecord> record;
        std::set<int> settlements;
        bool found;
    } const cases[] = {
        // Only the program's own text on the last day of its month; the
        // hand-typed one of that form cannot be told apart.
        {"no record yet", std::nullopt, {3, 6}, true},
        {"a record carried from another year", VatSettlementRecord{140101, {3}}, {3, 6}, true},
        {"this year's record", VatSettlementRecord{150101, {3}}, {3}, false},
        {"a record of none", VatSettlementRecord{150101, {}}, {}, false},
    };
    for (const Case& c : cases) {
        LedgerSettings settings;
        settings.vat_settlements = c.record;
        // found starts opposite to the expected value, so the check sees that the call set it.
        bool found = !c.found;
        // Without a record for this fiscal year, settlements are searched by text and date. 3 and
        // 6 carry the form on the last day of their month, 7 is a day early and 8 has other text.
        // A record from another fiscal year is ignored the same way, while this year's record is
        // taken as it is.
        auto settlements = VatSettlements(fixture->ledger, settings, &found);
        ASSERT_TRUE(settlements.ok()) << c.what;
        EXPECT_EQ(*settlements, c.settlements) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
        // Once found, the record answers.
        ASSERT_TRUE(settings.vat_settlements) << c.what;
        EXPECT_EQ(settings.vat_settlements->fiscal_start, 150101) << c.what;
        EXPECT_EQ(std::set<int>(settings.vat_settlements->vouchers.begin(),
                                settings.vat_settlements->vouchers.end()),
                  c.settlements)
            << c.what;
    }
    // RecordVatSettlement starts the record at the fiscal start and appends vouchers in the order
    // recorded.
    LedgerSettings settings;
    RecordVatSettlement(settings, fixture->ledger.properties, 9);
    RecordVatSettlement(settings, fixture->ledger.properties, 12);
    EXPECT_EQ(settings.vat_settlements, (VatSettlementRecord{150101, {9, 12}}));
}

TEST(VatPeriod, AQuarterAcrossTheTurnOfABrokenYearTakesTheOtherYearsLedger) {
    const LedgerProperties year{"X", 150501, 160430};
    const LedgerProperties before{"X", 140501, 150430};
    const LedgerProperties after{"X", 160501, 170430};
    const LedgerProperties apart{"X", 130501, 140430};
    struct Case {
        const char* text;
        const LedgerProperties* other;
        std::optional<VatPeriod> period;
        const char* refusal_part;
    } const cases[] = {
        {"2015-Q2", &before, VatPeriod{150401, 150630}, ""},
        {"2016-Q2", &after, VatPeriod{160401, 160630}, ""},
        {"2015-06", &before, VatPeriod{150601, 150630}, ""},
        {"2015-Q2", nullptr, std::nullopt, "delvis utanför räkenskapsåret 150501-160430"},
        {"2015-Q2", &after, std::nullopt, "delvis utanför räkenskapsåren"},
        {"2015-Q2", &apart, std::nullopt, "ligger inte direkt före eller efter"},
        // A period wholly in the other year is made from that year's ledger.
        {"2015-04", &before, std::nullopt, "ligger utanför räkenskapsåret 150501-160430"},
    };
    // With the year 150501-160430, 2015-Q2 (150401-150630) starts in the year before and 2016-Q2
    // ends in the year after, so each needs the neighbouring ledger. Without one, with the wrong
    // neighbour or with one not adjacent, the period is refused.
    for (const Case& c : cases) {
        auto choice = ParseVatPeriodChoice(c.text);
        ASSERT_TRUE(choice) << c.text;
        auto period = ResolveVatPeriod(*choice, year, c.other);
        ExpectResolved(c, period);
    }
    const std::pair<const char*, bool> needs[] = {{"2015-Q2", true},  {"2016-Q2", true},
                                                  {"2015-06", false}, {"2015-04", false},
                                                  {"2014-Q2", false}, {"år", false}};
    // Only a period crossing a year boundary needs another ledger: 2015-06 is inside, 2015-04 and
    // 2014-Q2 lie wholly outside, and år is the year itself.
    for (auto [text, need] : needs)
        EXPECT_EQ(NeedsOtherFiscalYear(*ParseVatPeriodChoice(text), year), need) << text;
}

TEST(VatReturn, TheOtherYearsMonthsCountWithItsOwnSettlementsLeftOut) {
    auto earlier = OpenRaw(
        test::VatLedger({{1930, "BANK"},
                         {2610, "UTG MOMS"},
                         {2650, "MOMSREDOVISN"},
                         {3010, "F\xD6RS"},
                         {3020, "GAMLA F\xD6RS"}},
                        {{150320, "MARS", {{1930, 125}, {3010, -100}, {2610, -25}}, {}},
                         {150331, "MOMSAVR\xC4KNING 1501-1503", {{2610, 25}, {2650, -25}}, {}},
                         {150410, "APRIL", {{1930, 625}, {3020, -500}, {2610, -125}}, {}},
                         {150430, "MOMSAVR\xC4KNING 1504-1504", {{2610, 125}, {2650, -125}}, {}}}));
    earlier->ledger.properties = {"X", 140501, 150430};
    auto fixture = OpenRaw(
        test::VatLedger({{1930, "BANK"}, {2610, "UTG MOMS"}, {3010, "F\xD6RS"}},
                        {{150615, "JUNI", {{1930, 1250}, {3010, -1000}, {2610, -250}}, {}}}));
    fixture->ledger.properties = {"X", 150501, 160430};
    // The earlier year's vouchers 2 and 4 are its settlements, and only 4 lies in the chosen
    // quarter.
    OtherVatYear other{earlier->ledger, {2, 4}};
    // April from the earlier ledger (500 sales, 125 VAT) and June from this one (1000, 250) give
    // box 5 1500 and box 10 375. March lies outside the period and settlement 4 is left out.
    auto vat = ComputeVatReturn(fixture->ledger, {}, {150401, 150630}, {}, &other);
    ASSERT_TRUE(vat.ok());
    EXPECT_EQ(vat->kronor, (std::map<int, long long>{{5, 1500}, {10, 375}, {49, 375}}));
    EXPECT_EQ(vat->other_year_settlements, std::vector<int>{4});
    std::string report = VatReturnReport(fixture->ledger, *vat, "");
    // The account only the other year has is named from there.
    EXPECT_NE(report.find("3020 GAMLA F\xD6RS"), std::string::npos) << report;
}

TEST(VatPeriod, TheWindowProposesTheLastWholePeriodBeforeToday) {
    const LedgerProperties calendar{"X", 150101, 151231};
    const LedgerProperties broken{"X", 150501, 160430};
    using K = VatPeriodKind;
    struct Case {
        K kind;
        CalendarDate today;
        const LedgerProperties& properties;
        VatPeriodChoice proposed;
    } const cases[] = {
        {K::Month, {2015, 3, 15}, calendar, {K::Month, 2015, 2}},
        {K::Month, {2015, 3, 1}, calendar, {K::Month, 2015, 2}},
        {K::Quarter, {2015, 7, 1}, calendar, {K::Quarter, 2015, 2}},
        {K::Quarter, {2015, 6, 30}, calendar, {K::Quarter, 2015, 1}},
        // Kept to the fiscal year: its first period before it has ended,
        // its last one long after.
        {K::Month, {2015, 1, 10}, calendar, {K::Month, 2015, 1}},
        {K::Quarter, {2015, 3, 15}, calendar, {K::Quarter, 2015, 1}},
        {K::Month, {2017, 6, 1}, calendar, {K::Month, 2015, 12}},
        {K::Month, {2016, 1, 5}, broken, {K::Month, 2015, 12}},
        {K::Quarter, {2016, 6, 1}, broken, {K::Quarter, 2016, 1}},
        {K::Quarter, {2016, 8, 1}, broken, {K::Quarter, 2016, 2}},
        {K::FiscalYear, {2015, 3, 15}, calendar, {K::FiscalYear, 0, 0}},
    };
    for (const Case& c : cases) {
        // Proposes the last period that has wholly ended before today. On 1 March that is
        // February, and on 30 June the first quarter. Before the first period ends, the first
        // period is proposed; long after the year, its last one. The latest quarter of the broken
        // year may reach past its end, as 2016 Q2 does. The whole-year kind has no year or number.
        VatPeriodChoice got = ProposedVatPeriod(c.kind, c.today, c.properties);
        EXPECT_EQ(got.kind, c.proposed.kind);
        EXPECT_EQ(got.year, c.proposed.year) << c.today.year << "-" << c.today.month;
        EXPECT_EQ(got.number, c.proposed.number) << c.today.year << "-" << c.today.month;
    }
}

TEST(VatSettlementRows, OutputVatOf100MillionOrMoreTakesSeveralRows) {
    // Sales of 480 000 000 with 120 000 000 output VAT, in two vouchers each under the limit.
    test::TempDir dir;
    test::VatLedger(
        {{1930, "BANK"}, {2610, "UTG MOMS 25"}, {3010, "F\xD6RS\xC4LJNING"}},
        {{150110, "T", {{1930, 75000000}, {3010, -60000000}, {2610, -15000000}}, {}},
         {150120, "T", {{1930, 99999999.99}, {3010, -34999999.99}, {2610, -65000000}}, {}},
         {150130, "T", {{1930, 99999999.99}, {3010, -59999999.99}, {2610, -40000000}}, {}}})
        .Save(dir.File("Stor.bok"));
    auto opened = OpenLedger(DiskFiles(), dir.File("Stor.bok"));
    ASSERT_TRUE(opened.ok());
    Ledger& ledger = opened->ledger;
    // VAT totals 15 000 000 + 65 000 000 + 40 000 000 = 120 000 000, more than one row of 99 999
    // 999,99 holds, so each side splits into 99 999 999,99 and 20 000 000,01.
    auto input = SettlementVoucher(ledger, Compute(ledger));
    ASSERT_TRUE(input.ok()) << input.failure().message.text;
    const std::pair<const char*, const char*> rows[] = {
        {"2610 UTG MOMS 25", "99999999,99+"},
        {"2610 UTG MOMS 25", "20000000,01+"},
        {"2650 MOMSREDOVISN", "99999999,99-"},
        {"2650 MOMSREDOVISN", "20000000,01-"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(input->accounts[i], rows[i].first) << i;
        EXPECT_EQ(input->amounts[i], rows[i].second) << i;
    }
    auto posted = PostVoucher(ledger, *input, PostedBy::Window);
    ASSERT_TRUE(posted.ok()) << posted.failure().message.text;
    // Posting clears 2610 and leaves the whole 120 000 000 credit on 2650.
    EXPECT_EQ(FormatDecimal(ledger.accounts.at(2610).balance), "0,00");
    EXPECT_EQ(FormatDecimal(ledger.accounts.at(2650).balance), "-120000000,00");
}

}  // namespace
}  // namespace mivra
