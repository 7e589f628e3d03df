/*
 * Tests the voucher search. ParseFilter turns the typed fields into a filter or a named refusal,
 * and FindVouchers returns the numbers of the vouchers that match. VoucherPager serves summary
 * lines by index, and ReadShownVoucher with ShownVoucherText gives one voucher as text. The
 * fixture writes a five-voucher ledger to a temporary folder and opens it read-only. Every filter
 * case runs against that ledger.
 */
#include "entry/voucher_search.h"

#include <gtest/gtest.h>

#include "ledger/open_ledger.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Vouchers chosen so that each filter has a near miss beside its hits.
test::RawLedger SearchLedger() {
    // Vouchers are numbered 1-5 in the order they are added here.
    test::RawLedger raw;
    raw.SetAccount(1930, "BANK", 0, 0);
    raw.SetAccount(2640,
                   "ING\xC5"
                   "ENDE MOMS",
                   0, 0);
    raw.SetAccount(5010, "LOKALHYRA", 0, 0);
    raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
    raw.AddVoucher({150228, "HYRA MARS", {{5010, 1250}, {1930, -1250}}, {}});
    raw.AddVoucher({150301, "\xC5KE ANDERSSON", {{1930, 1250}, {3010, -1250}}, {}});
    raw.AddVoucher({150315, "CAF\xC9 M\xD6TE", {{5010, 80}, {2640, 20}, {1930, -100}}, {}});
    // The bank row on entry row 6 and the amount on the third row.
    raw.AddVoucher(
        {150331, "LOKALHYRA APRIL", {{5010, 1000}, {2640, 250}, {1930, -1250}}, {0, 1, 6}});
    // Voucher 5 is the only one whose 1250 row on 3010 is a debit. It also holds 650 as a credit,
    // which lets the amount cases tell debit from credit and a whole amount from part of one.
    raw.AddVoucher({150401, "OKE", {{3010, 1250}, {5010, -600}, {2640, -650}}, {}});
    return raw;
}

class VoucherSearch : public ::testing::Test {
  protected:
    // The ledger is reopened from disk, so the search reads the saved file rather than the
    // in-memory RawLedger.
    VoucherSearch() {
        path = dir.File("bok.bok");
        SearchLedger().Save(path);
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        EXPECT_TRUE(opened.ok());
        ledger = std::move(opened->ledger);
    }
    test::TempDir dir;
    std::string path;
    Ledger ledger;
};

TEST_F(VoucherSearch, FilterFindsTheVouchersInOnePass) {
    struct Case {
        FilterFields fields;
        std::vector<int> found;
    } const cases[] = {
        {{}, {1, 2, 3, 4, 5}},
        // Text anywhere in the voucher text, Swedish letters folded both ways.
        {{.text = "hyra"}, {1, 4}},
        {{.text = "\xE5ke"}, {2}},  // "åke" finds "ÅKE", not "OKE"
        {{.text = "caf\xE9 m\xF6"}, {3}},
        {{.text = "  mars "}, {1}},  // blanks around the search text do not count
        {{.text = "HYRA MARS X"}, {}},
        // An account on any row, also a row after a gap.
        {{.account = "1930"}, {1, 2, 3, 4}},
        {{.account = "2640 ing\xE5"
                     "ende moms"},
         {3, 4, 5}},
        // Date bounds include the day itself.
        {{.from = "150301", .to = "150331"}, {2, 3, 4}},
        {{.from = "150331"}, {4, 5}},
        {{.to = "150228"}, {1}},
        // An amount on any row, debit or credit; a trailing sign picks the side.
        {{.amount = "1250"}, {1, 2, 4, 5}},
        {{.amount = "650,00"}, {5}},
        {{.amount = "1 250,00-"}, {1, 2, 4}},
        {{.amount = "1250+"}, {1, 2, 5}},
        {{.amount = "20.00"}, {3}},
        // Every filter given must hold.
        {{.text = "hyra", .account = "1930", .amount = "1250-"}, {1, 4}},
        {{.text = "hyra", .from = "150301", .amount = "1000"}, {4}},
    };
    for (const Case& c : cases) {
        auto filter = ParseFilter(c.fields);
        ASSERT_TRUE(filter.ok()) << c.fields.text << c.fields.amount;
        auto found = FindVouchers(ledger, *filter);
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(*found, c.found)
            << "text '" << c.fields.text << "' account '" << c.fields.account << "' from "
            << c.fields.from << " to " << c.fields.to << " amount '" << c.fields.amount << "'";
    }
}

// Each refusal carries the search window's title and is not fatal, so the user can correct the
// field.
TEST(VoucherFilterFields, WrongFieldsAreRefusedByName) {
    const std::pair<FilterFields, std::string> cases[] = {
        {{.account = "19"}, "Konto anges med fyra siffror, 1000-9999."},
        {{.account = "0999"}, "Konto anges med fyra siffror, 1000-9999."},
        {{.account = "BANK"}, "Konto anges med fyra siffror, 1000-9999."},
        {{.from = "150230"}, "Från-datum felaktigt angivet! Skriv datum som ÅÅMMDD."},
        {{.from = "1503"}, "Från-datum felaktigt angivet! Skriv datum som ÅÅMMDD."},
        {{.to = "15-3-01"}, "Till-datum felaktigt angivet! Skriv datum som ÅÅMMDD."},
        {{.from = "150401", .to = "150331"}, "Från-datum ligger efter till-datum."},
        {{.amount = "12a"}, "Belopp felaktigt angivet! Skriv till exempel 1250,50 eller 1250,50-."},
        {{.amount = "-"}, "Belopp felaktigt angivet! Skriv till exempel 1250,50 eller 1250,50-."},
        {{.amount = "-12"}, "Belopp felaktigt angivet! Skriv till exempel 1250,50 eller 1250,50-."},
    };
    for (const auto& [fields, text] : cases) {
        auto filter = ParseFilter(fields);
        ASSERT_FALSE(filter.ok()) << fields.account << fields.from << fields.to << fields.amount;
        EXPECT_EQ(filter.failure().message.text, text);
        EXPECT_EQ(filter.failure().message.title, "Sök verifikationer");
        EXPECT_FALSE(filter.failure().fatal);
    }
}

TEST(VoucherPagerBlocks, LinesAcrossBlockBoundariesAndSparseLists) {
    test::TempDir dir;
    test::RawLedger raw;
    raw.SetAccount(1930, "BANK", 0, 0);
    raw.SetAccount(3010, "INT\xC4KTER", 0, 0);
    // Two full blocks plus 40 lines, so the list ends in a partly filled third block.
    constexpr int kCount = 2 * VoucherPager::kBlock + 40;
    for (int n = 1; n <= kCount; ++n) {
        // Days 01-28 keep every date valid. The half öre in n + 0.5 makes voucher n's debit n +
        // 0.5, which is index + 1.5 for the line at index.
        raw.AddVoucher(
            {150101 + n % 28, "V" + std::to_string(n), {{1930, n + 0.5}, {3010, -n - 0.5}}, {}});
    }
    raw.Save(dir.File("bok.bok"));
    auto opened = OpenLedger(DiskFiles(), dir.File("bok.bok"), {.read_only = true});
    ASSERT_TRUE(opened.ok());
    Ledger& ledger = opened->ledger;

    VoucherPager all(ledger);
    ASSERT_EQ(all.size(), kCount);
    // Backwards and across the block edges, so each line comes from a fresh or a kept block.
    for (int index : {kCount - 1, VoucherPager::kBlock, VoucherPager::kBlock - 1, 0, kCount - 1}) {
        const VoucherSummary* line = all.At(index);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->number, index + 1);
        EXPECT_EQ(line->text, "V" + std::to_string(index + 1));
        EXPECT_DOUBLE_EQ(line->debit, index + 1.5);
    }
    // One past the last index gives null rather than a line.
    EXPECT_EQ(all.At(kCount), nullptr);

    // A pager given a list of numbers serves exactly those vouchers, in list order, and its size
    // is the list's length.
    VoucherPager sparse(ledger, {3, 4, 5, 300, kCount});
    std::vector<int> numbers;
    for (int i = 0; i < sparse.size(); ++i) numbers.push_back(sparse.At(i)->number);
    EXPECT_EQ(numbers, (std::vector<int>{3, 4, 5, 300, kCount}));
    EXPECT_EQ(sparse.At(3)->text, "V300");
}

TEST_F(VoucherSearch, SummaryAndShownVoucherTexts) {
    VoucherPager pager(ledger);
    // At takes a zero-based index, so index 3 is voucher 4. Its debit, 1250, is the sum of the
    // 1000 and 250 debit rows.
    const VoucherSummary* fourth = pager.At(3);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->date, 150331);
    EXPECT_EQ(fourth->text, "LOKALHYRA APRIL");
    EXPECT_DOUBLE_EQ(fourth->debit, 1250);
    EXPECT_EQ(AccountsText(fourth->accounts), "5010 2640 1930");
    EXPECT_EQ(SummaryLine(*fourth), "    4  150331  LOKALHYRA APRIL              1250,00");

    auto shown = ReadShownVoucher(ledger, 4);
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(ShownVoucherText(*shown),
              "Verifikation 4\n"
              "Datum        150331\n"
              "Text         LOKALHYRA APRIL\n"
              "5010 LOKALHYRA           1000,00+\n"
              "2640 ING\xC5"
              "ENDE MOMS        250,00+\n"
              "1930 BANK                1250,00-\n"
              "Summa debet  1250,00\n"
              "Summa kredit 1250,00\n");
    // The shown row keeps its entry-row position 6, which SearchLedger gave the bank row.
    EXPECT_EQ(shown->rows[2].row, 6);

    // 0 and 6 lie just outside the ledger's range 1-5, and the refusal names that range.
    for (int missing : {0, 6}) {
        auto refused = ReadShownVoucher(ledger, missing);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.failure().message.text,
                  "Verifikation " + std::to_string(missing) +
                      " finns inte. Bokföringsboken har verifikation 1-5.");
    }
}

}  // namespace
}  // namespace mivra
