// The box of each account: built-in defaults and the user's "<name>.moms" file.
#include "reports/vat_codes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Each account is checked under both charts, where false selects the eu_bas column and true the
// bas one; the two differ only for 1470-1479 and 2410-2439, which get a box under BAS alone.
TEST(VatCodes, DefaultsFollowTheAccountRanges) {
    struct Case {
        int account;
        int eu_bas;
        int bas;
    } const cases[] = {
        {2999, 0, 0},   {3000, 5, 5},   {3003, 5, 5},   {3004, 42, 42}, {3009, 0, 0},
        {3010, 5, 5},   {3099, 5, 5},   {3100, 42, 42}, {3105, 36, 36}, {3106, 5, 5},
        {3107, 0, 0},   {3108, 35, 35}, {3200, 6, 6},   {3211, 7, 7},   {3231, 41, 41},
        {3305, 40, 40}, {3308, 39, 39}, {3401, 6, 6},   {3404, 42, 42}, {3499, 0, 0},
        {3500, 5, 5},   {3699, 5, 5},   {3700, 0, 0},   {3913, 8, 8},   {2609, 0, 0},
        {2610, 10, 10}, {2613, 10, 10}, {2614, 30, 30}, {2615, 60, 60}, {2616, 10, 10},
        {2617, 30, 30}, {2618, 0, 0},   {2624, 31, 31}, {2625, 61, 61}, {2626, 11, 11},
        {2627, 31, 31}, {2634, 32, 32}, {2635, 62, 62}, {2636, 12, 12}, {2637, 32, 32},
        {2640, 48, 48}, {2647, 48, 48}, {2648, 0, 0},   {2649, 48, 48}, {2650, 0, 0},
        {4415, 23, 23}, {4427, 24, 24}, {4515, 20, 20}, {4531, 22, 22}, {4537, 21, 21},
        {4545, 50, 50}, {4548, 0, 0},   {1470, 0, 48},  {1479, 0, 48},  {1480, 0, 0},
        {2410, 0, 10},  {2439, 0, 10},  {2440, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultVatBox(c.account, false), c.eu_bas) << c.account;
        EXPECT_EQ(DefaultVatBox(c.account, true), c.bas) << c.account;
    }
}

TEST(VatCodes, OnlyChangesFromTheDefaultsAreKept) {
    // Entries equal to their default, 3010 to 5 and 1930 to 0, are dropped, leaving 3911 and 2640;
    // an account without a change falls back to its default, so 2610 gives 10.
    VatCodes codes = VatCodesFor({{3010, 5}, {3911, 8}, {2640, 0}, {1930, 0}}, false);
    EXPECT_EQ(codes.changes, (std::map<int, int>{{2640, 0}, {3911, 8}}));
    EXPECT_EQ(VatBoxOf(codes, 3911, false), 8);
    EXPECT_EQ(VatBoxOf(codes, 2640, false), 0);
    EXPECT_EQ(VatBoxOf(codes, 2610, false), 10);
}

TEST(VatCodes, ChangesAreWordedForTheHistory) {
    VatCodes before = VatCodesFor({{3911, 8}}, false);
    VatCodes after = VatCodesFor({{2640, 0}, {3911, 8}, {2611, 11}}, false);
    // Changes are listed by account and joined with "; ", with "ingen" for no box; 3911 is left
    // out because it has the same box on both sides, and a set that only restates a default
    // compared with an empty one gives "".
    EXPECT_EQ(VatCodeChanges(before, after, false),
              "konto 2611: ruta 10 → ruta 11; konto 2640: ruta 48 → ingen");
    EXPECT_EQ(VatCodeChanges(after, before, false),
              "konto 2611: ruta 11 → ruta 10; konto 2640: ingen → ruta 48");
    EXPECT_EQ(VatCodeChanges(VatCodesFor({{3010, 5}}, false), {}, false), "");
}

TEST(VatCodes, FileTextRoundTripsAndRefusesWhatItCannotMean) {
    VatCodes codes;
    codes.changes = {{3911, 8}, {2640, 0}, {3010, 42}};
    const std::string text = FormatVatCodes(codes);
    // Lines are sorted by account and end in CRLF, with the box written as two digits, so 8
    // becomes 08.
    EXPECT_EQ(text, "2640 0\r\n3010 42\r\n3911 08\r\n");
    EXPECT_EQ(ParseVatCodes(text), codes);
    // Parsing accepts bare LF, blank lines and extra spaces.
    EXPECT_EQ(ParseVatCodes("3911 8\n\n2640  0  \n"), (VatCodes{{{3911, 8}, {2640, 0}}}));

    const std::pair<const char*, int> bad[] = {
        {"3911 49\r\n", 1},  // 49 is worked out, never assigned
        {"3911 8\r\n3010 13\r\n", 2}, {"999 5\r\n", 1}, {"3911\r\n", 1}, {"3911 x\r\n", 1},
        {"3911 8 9\r\n", 1},
    };
    for (auto [bytes, line] : bad) {
        int bad_line = 0;
        EXPECT_FALSE(ParseVatCodes(bytes, &bad_line)) << bytes;
        EXPECT_EQ(bad_line, line) << bytes;
    }
}

TEST(VatCodes, FileBesideTheLedgerIsLoadedSavedAndReportedWhenUnreadable) {
    test::TempDir dir;
    const std::string ledger = dir.File("Bok 2015.bok");
    // The extension is replaced by .moms whatever its case.
    EXPECT_EQ(VatCodesPath(ledger), dir.File("Bok 2015.moms"));
    EXPECT_EQ(VatCodesPath(dir.File("Bok.BOK")), dir.File("Bok.moms"));

    // A missing file means no changes and no problem.
    LoadedVatCodes missing = LoadVatCodes(ledger);
    EXPECT_TRUE(missing.codes.changes.empty());
    EXPECT_FALSE(missing.problem);

    VatCodes codes{{{3911, 8}}};
    ASSERT_TRUE(SaveVatCodes(ledger, codes));
    EXPECT_EQ(test::ReadAll(VatCodesPath(ledger)), "3911 08\r\n");
    EXPECT_EQ(LoadVatCodes(ledger).codes, codes);

    // One bad line makes the whole file be ignored, not just that line, and the problem names the
    // file and the line.
    test::WriteAll(VatCodesPath(ledger), "3911 08\r\nhej\r\n");
    LoadedVatCodes broken = LoadVatCodes(ledger);
    EXPECT_TRUE(broken.codes.changes.empty());
    ASSERT_TRUE(broken.problem);
    EXPECT_EQ(*broken.problem, "Momskoderna i " + VatCodesPath(ledger) +
                                   " kunde inte läsas, så standardkoderna används. Rad 2 är inte "
                                   "\"konto ruta\" med ett konto 1000-9999 och en momsruta.");

    // A file that cannot be opened gives a different message from one that cannot be parsed.
    test::FaultyFileLayer refusing;
    refusing.refuse_suffix = ".moms";
    EXPECT_EQ(LoadVatCodes(ledger, refusing).problem,
              "Momskoderna i " + VatCodesPath(ledger) +
                  " kunde inte läsas, så standardkoderna används. Kontrollera att filen går att "
                  "öppna.");

    // Back to the defaults: no file left to disagree with them.
    ASSERT_TRUE(SaveVatCodes(ledger, {}));
    // Saving empty changes deletes the file rather than writing an empty one.
    EXPECT_FALSE(std::filesystem::exists(VatCodesPath(ledger)));

    test::FaultyFileLayer failing;
    // The first write is made to fail, and the failed save leaves no file behind.
    failing.fail_write_number = 1;
    EXPECT_FALSE(SaveVatCodes(ledger, codes, failing));
    EXPECT_FALSE(std::filesystem::exists(VatCodesPath(ledger)));
}

}  // namespace
}  // namespace mivra
