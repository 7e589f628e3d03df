/*
 * Tests the SRU code table: the parser that turns a code's range text into sorted, merged account
 * ranges, the coverage test on one entry, and the built table of 94 codes. An item has two to four
 * digits, and a shorter item widens to four-digit bounds by padding the low end with zeros and the
 * high end with nines. Both ends of a dash range must have the same length and ascend. The built
 * table is checked account by account against kListed, an independent listing in plain four-digit
 * ranges that ListedAccounts turns into flags. Further tests check lookup by code, codes sharing a
 * text, and the reverse lookup from account to codes.
 */
#include "reports/sru_table.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace mivra {
namespace {

using Ranges = std::vector<AccountRange>;

// Widening by length: "15" spans 1500 through 1599, "164" a block of ten, "2122" one account, and
// in "191-198" the low end becomes 1910 and the high end 1989.
TEST(SruRangeText, ResolvesEveryItemForm) {
    struct Case {
        const char* range_text;
        Ranges expected;
    } cases[] = {
        {"15", {{1500, 1599}}},
        {"164", {{1640, 1649}}},
        {"2122", {{2122, 2122}}},
        {"30-37", {{3000, 3799}}},
        {"191-198", {{1910, 1989}}},
        {"891-898", {{8910, 8989}}},  // high end filled with nines, not 8980 or 8999
        {"2060-2068", {{2060, 2068}}},
        {"1000-1000", {{1000, 1000}}},
        {"99", {{9900, 9999}}},
        {"", {}},  // an empty entry covers nothing
        // Items come back sorted, and ranges that overlap or touch are joined.
        {"801,811,803,813", {{8010, 8019}, {8030, 8039}, {8110, 8119}, {8130, 8139}}},
        {"135,136,138,139", {{1350, 1369}, {1380, 1399}}},
        {"2011-2012,2014", {{2011, 2012}, {2014, 2014}}},
        {"2014,2011-2012,2013", {{2011, 2014}}},
        {"20,2050,205", {{2000, 2099}}},
        {"2019,2029,2039,2049,205", {{2019, 2019}, {2029, 2029}, {2039, 2039}, {2049, 2059}}},
    };
    for (const auto& c : cases) {
        const auto ranges = ResolveSruRangeText(c.range_text);
        // ASSERT ends the loop at the first text that fails to parse, because the next line
        // dereferences the result.
        ASSERT_TRUE(ranges) << c.range_text;
        EXPECT_EQ(*ranges, c.expected) << c.range_text;
    }
}

TEST(SruRangeText, RefusesTextsOutsideTheNotation) {
    // Rejected forms: digit counts outside two to four, letters and spaces, empty items from
    // leading, trailing or doubled commas, open or three-part ranges, ends of unequal length, and
    // descending ends.
    const char* const refused[] = {
        "1",     "12345", "1a",  "15,",    ",15",      "15,,16",  "15 ,16", " 15",
        "15;16", "15-",   "-15", "191-19", "19-20-21", "198-191", "1-2",    "12345-12346",
    };
    for (const char* text : refused) EXPECT_FALSE(ResolveSruRangeText(text)) << text;
}

TEST(SruCodeEntry, CoversBothEndsOfEachRangeAndNothingBetweenRanges) {
    // Both ends of each range are covered and the gaps between ranges are not; 0, -1 and 9999 fall
    // outside every range, and a default entry with no ranges covers nothing.
    const SruCodeEntry entry{0, "", {{1310, 1311}, {1313, 1313}, {1330, 1339}}};
    struct Case {
        int account;
        bool covered;
    } cases[] = {
        {1309, false}, {1310, true},  {1311, true},  {1312, false}, {1313, true},
        {1314, false}, {1329, false}, {1330, true},  {1339, true},  {1340, false},
        {0, false},    {-1, false},   {9999, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SruCodeCovers(entry, c.account), c.covered) << c.account;
    EXPECT_FALSE(SruCodeCovers(SruCodeEntry{}, 1310));
}

// The accounts each code covers, as a reader of the tax forms would list them,
// item by item. Checked independently of the range notation.
struct Listed {
    int code;
    // Items are separated by exactly ", " and are either four digits or two four-digit numbers
    // joined by '-', the only shapes ListedAccounts can read.
    std::string_view accounts;
};
// Codes ascend so that the table's entries can be compared position by position; within one code
// the ranges may come in any order, as for 564, because ListedAccounts only sets flags.
constexpr Listed kListed[] = {
    {200, "1910-1989"},
    {202, "1810-1819, 1880-1889"},
    {203, "1820-1839, 1860-1869, 1890-1899"},
    {204, "1500-1599"},
    {205, "1700-1799"},
    {206, "1640-1649"},
    {207, "1650-1659"},
    {219, "1400-1499"},
    {220, "1600-1639, 1660-1699"},
    {230, "1310-1311, 1313, 1316, 1318, 1330-1339"},
    {231, "1312, 1314"},
    {233, "1350-1359, 1360-1369, 1380-1389, 1390-1399"},
    {234, "1000-1099"},
    {235, "1130-1149, 1291"},
    {236, "1200-1289, 1290, 1292-1299"},
    {237, "1100-1129, 1150-1199"},
    {241, "1320-1329, 1340-1349"},
    {300, "2440-2489, 2491"},
    {301, "2500-2599, 2660-2669, 2710-2739"},
    {302, "2250-2259, 2290-2299"},
    {304, "2220-2229"},
    {305, "2900-2999"},
    {307, "2610-2659"},
    {310, "2420-2429"},
    {319, "2410-2419, 2430-2439, 2490, 2499, 2740-2799, 2800-2892, 2894-2899"},
    {320, "2210-2219"},
    {321, "2393, 2893"},
    {329, "2300-2392, 2394-2399"},
    {330, "2150-2159"},
    {339, "2110-2129, 2160-2199"},
    {342, "2122"},
    {343, "2123"},
    {344, "2124"},
    {345, "2125"},
    {346, "2126"},
    {347, "2127"},
    {350, "2081-2083"},
    {351, "2084-2088"},
    {354, "2090-2099"},
    {360, "2010, 2016, 2020, 2030, 2040, 2060-2068, 2070"},
    {362, "2011-2013, 2021-2023, 2031-2033, 2041-2043"},
    {363, "2017-2018, 2024-2028, 2034-2038, 2044-2048"},
    {364, "2013"},
    {365, "2011-2012, 2014"},
    {366, "2017"},
    {367, "2018"},
    {368, "2019, 2029, 2039, 2049, 2050-2059"},
    {369, "2019"},
    {400, "3000-3799"},
    {401, "3900-3969, 3980-3999, 7910-7919, 8710-8719"},
    {402, "3800-3899"},
    {500, "4000-4599, 4700-4799, 4910-4929, 4931, 4960-4969, 4980-4989"},
    {501, "4600-4699"},
    {509, "4900-4909, 4930, 4932, 4940-4959, 4970-4979, 4990-4999"},
    {510, "4900-4909, 4930, 4932, 4940-4959, 4970-4979, 4990-4999"},
    {511, "7411, 7570, 7580"},
    {512, "7000-7299"},
    {514, "7300-7384, 7386-7399"},
    {520, "7510-7519, 7530-7539, 7570-7579, 7580-7589, 7590-7599"},
    {524, "7400-7499, 7550-7559"},
    {526, "5170-5179"},
    {527, "7600-7699"},
    {528, "5000-5099, 5100-5169, 5180-5199"},
    {529, "5200-5299"},
    {530, "5300-5399, 5500-5599, 6000-6999, 7740-7749, 7790-7799, 7940-7969, 7990-7999, 8750-8759"},
    {531, "5400-5499"},
    {536, "5610-5619, 7385"},
    {538, "5600-5609, 5620-5699, 5700-5799, 5800-5899"},
    {541, "5900-5999"},
    {550, "8020-8029, 8120-8129, 8220-8229, 8350-8359"},
    {552, "3970-3979"},
    {553, "7710-7739"},
    {554, "7760-7789"},
    {556, "7970-7979"},
    {559, "7830-7839"},
    {560, "7820-7829"},
    {561, "7810-7819"},
    {564, "8010-8019, 8110-8119, 8030-8039, 8130-8139"},
    {565, "8210-8219"},
    {566, "8230, 8231, 8330, 8331, 8430, 8431"},
    {567, "8236, 8336, 8436"},
    {568, "8200-8209, 8250-8269, 8300-8319, 8340-8349, 8360-8369, 8380-8399"},
    {569, "8370-8379, 8400-8429, 8440-8499"},
    {570, "8070-8079, 8170-8179, 8270-8279, 8290-8299, 8320-8329"},
    {571, "8080-8089, 8180-8189, 8280-8289"},
    {578, "8850-8859"},
    {586, "8811"},
    {589, "8819"},
    {590, "8850-8859"},
    {593,
     "8819, 8829, 8839, 8849, 8860, 8865-8869, 8870-8879, 8880, 8882, 8886, 8890, 8891, 8896, "
     "8899"},
    {594, "8811, 8821, 8831, 8841, 8861-8864, 8881, 8885, 8892, 8894"},
    {596, "8990-8999"},
    {598, "8910-8989"},
    {599, "8990-8999"},
};

// Flags run from 0 through 10000 inclusive, one past the highest four-digit account, so coverage
// is also checked just above the range.
constexpr int kAccountLimit = 10000;

// "1810-1819, 1880-1889" as one flag per account number.
std::vector<bool> ListedAccounts(std::string_view listed) {
    // The index is the account number itself; the size kAccountLimit + 1 makes index kAccountLimit
    // valid and false.
    std::vector<bool> covered(kAccountLimit + 1, false);
    while (!listed.empty()) {
        // On the last item find returns npos, and substr(0, npos) then takes the rest of the text.
        const std::size_t end = listed.find(", ");
        const std::string_view item = listed.substr(0, end);
        const int from = std::stoi(std::string(item.substr(0, 4)));
        // An item longer than four characters must be "dddd-dddd", so the high end starts at
        // offset 5: "1880-1889" gives 1880 to 1889, and "1313" gives from = to = 1313.
        const int to = item.size() > 4 ? std::stoi(std::string(item.substr(5, 4))) : from;
        for (int a = from; a <= to; ++a) covered[a] = true;
        // Skipping end + 2 steps over the comma and the space; after the last item the view is
        // emptied, which ends the loop.
        listed = end == std::string_view::npos ? std::string_view{} : listed.substr(end + 2);
    }
    return covered;
}

TEST(SruTable, HoldsTheNinetyFourCodesInAscendingOrder) {
    const SruTable table = BuildSruTable();
    ASSERT_EQ(table.Entries().size(), 94u);
    // Checking kListed's own size keeps the loop that compares positions from reading past its
    // end.
    ASSERT_EQ(std::size(kListed), 94u);
    for (std::size_t i = 0; i < table.Entries().size(); ++i) {
        EXPECT_EQ(table.Entries()[i].code, kListed[i].code);
    }
}

TEST(SruTable, EveryCodeCoversExactlyItsListedAccounts) {
    const SruTable table = BuildSruTable();
    for (const Listed& listed : kListed) {
        const SruCodeEntry* entry = table.Find(listed.code);
        ASSERT_NE(entry, nullptr) << listed.code;
        const std::vector<bool> expected = ListedAccounts(listed.accounts);
        // Every account from 0 to 10000 is compared, so an extra covered account fails as surely
        // as a missing one; ASSERT stops at the first mismatch rather than reporting thousands.
        for (int account = 0; account <= kAccountLimit; ++account) {
            ASSERT_EQ(SruCodeCovers(table, listed.code, account), expected[account])
                << "code " << listed.code << " account " << account;
        }
    }
}

// range_text keeps the notation as given, not a normalised form: 230's trailing "133" stays as
// written although it resolves to 1330-1339.
TEST(SruTable, KeepsTheRangeTextsAsWritten) {
    const SruTable table = BuildSruTable();
    struct Case {
        int code;
        const char* range_text;
    } cases[] = {
        {200, "191-198"},
        {230, "1310-1311,1313,1316,1318,133"},
        {360, "2010,2016,2020,2030,2040,2060-2068,2070"},
        {530, "53,55,60-69,774,779,794-796,799,875"},
        {564, "801,811,803,813"},
        {593, "8819,8829,8839,8849,8860,8865-8869,887,8880,8882,8886,8890,8891,8896,8899"},
        {598, "891-898"},
    };
    for (const auto& c : cases) {
        const SruCodeEntry* entry = table.Find(c.code);
        ASSERT_NE(entry, nullptr) << c.code;
        EXPECT_EQ(entry->range_text, c.range_text);
    }
}

TEST(SruTable, CoversTheCasesTheFormsDependOn) {
    const SruTable table = BuildSruTable();
    struct Case {
        int code;
        int account;
        bool covered;
    } cases[] = {
        {598, 8909, false}, {598, 8910, true},  {598, 8980, true},  {598, 8989, true},
        {598, 8990, false}, {368, 2019, true},  {368, 2029, true},  {368, 2039, true},
        {368, 2049, true},  {368, 2050, true},  {368, 2059, true},  {368, 2048, false},
        {368, 2060, false}, {230, 1310, true},  {230, 1311, true},  {230, 1312, false},
        {230, 1313, true},  {230, 1316, true},  {230, 1318, true},  {230, 1330, true},
        {230, 1339, true},  {230, 1319, false}, {231, 1312, true},  {400, 3000, true},
        {400, 3799, true},  {400, 3800, false}, {201, 1910, false}, {600, 8990, false},
        {199, 1910, false}, {305, 2999, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SruCodeCovers(table, c.code, c.account), c.covered)
            << "code " << c.code << " account " << c.account;
    }
    EXPECT_EQ(table.Find(201), nullptr);
    EXPECT_EQ(table.Find(600), nullptr);
}

TEST(SruTable, CodesWithTheSameTextCoverTheSameAccounts) {
    const SruTable table = BuildSruTable();
    // Pairs with identical range texts must also resolve to equal account ranges.
    for (auto [a, b] : {std::array{509, 510}, std::array{578, 590}, std::array{596, 599}}) {
        ASSERT_NE(table.Find(a), nullptr);
        ASSERT_NE(table.Find(b), nullptr);
        EXPECT_EQ(table.Find(a)->range_text, table.Find(b)->range_text);
        EXPECT_EQ(table.Find(a)->accounts, table.Find(b)->accounts) << a << " " << b;
    }
}

TEST(SruTable, AnAccountBelongsToEveryCodeThatCoversIt) {
    const SruTable table = BuildSruTable();
    struct Case {
        int account;
        std::vector<int> codes;
    } cases[] = {
        {2013, {362, 364}}, {8811, {586, 594}}, {7570, {511, 520}}, {4930, {509, 510}},
        {8819, {589, 593}}, {1910, {200}},      {3010, {400}},      {2999, {305}},
        {9900, {}},         {1999, {}},
    };
    // SruCodesCovering lists every covering code in ascending order, and an empty list for
    // accounts no code covers, such as 9900 and 1999.
    for (const auto& c : cases) EXPECT_EQ(SruCodesCovering(table, c.account), c.codes) << c.account;
}

// Two builds must compare equal, so the table cannot depend on anything that changes from call to
// call.
TEST(SruTable, RebuildingGivesTheSameTable) { EXPECT_EQ(BuildSruTable(), BuildSruTable()); }

TEST(SruTable, SortsEntriesGivenOutOfOrder) {
    // The constructor sorts entries by code; code 250 is absent, so it covers nothing even for
    // 2050, which entry 200 does cover.
    const SruTable table({{300, "30", {{3000, 3099}}}, {200, "20", {{2000, 2099}}}});
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[0].code, 200);
    EXPECT_TRUE(SruCodeCovers(table, 300, 3050));
    EXPECT_FALSE(SruCodeCovers(table, 250, 2050));
}

}  // namespace
}  // namespace mivra
