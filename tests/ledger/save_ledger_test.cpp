#include "ledger/save_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

TEST(SaveLedgerRulesTest, RefusalsComeInOrderWithTheCommandsOwnTexts) {
    test::TempDir dir;
    const std::string open = dir.File("Gammal.bok");
    test::WriteAll(open, "x");
    fs::create_directory(dir.File("x"));
    struct Case {
        SaveKind kind;
        std::string chosen;
        const char* starts;  // empty: accepted
    } cases[] = {
        {SaveKind::SaveAs, open, "Du kan inte spara den öppnade"},
        {SaveKind::SaveCopy, open, "Du kan inte kopiera den öppnade"},
        {SaveKind::SaveCopy, dir.File("x/../Gammal.bok"), "Du kan inte kopiera den öppnade"},
        {SaveKind::SaveAs, dir.File("Ny.txt"),
         "Bokföringsbokens namn måste sluta med .bok t ex Bokföring.bok"},
        {SaveKind::SaveCopy, dir.File("Ny"),
         "Bokföringsbokens namn måste sluta med .bok t ex Kopia.bok"},
        {SaveKind::SaveAs, ".bok", "Bokföringsbokens namn måste sluta"},
        {SaveKind::SaveAs, dir.File("Ny.BOK"), ""},
        {SaveKind::SaveCopy, dir.File("gammal.bok"), ""},  // another file where letter case counts
    };
    for (const auto& c : cases) {
        auto refused = RefuseSaveTarget(c.kind, c.chosen, open);
        if (*c.starts == '\0') {
            EXPECT_FALSE(refused) << c.chosen;
            continue;
        }
        ASSERT_TRUE(refused) << c.chosen;
        EXPECT_TRUE(refused->message.text.starts_with(c.starts)) << refused->message.text;
        EXPECT_EQ(refused->message.title, "Felmeddelande");
        EXPECT_EQ(refused->message.icon, Icon::Warning);
        EXPECT_FALSE(refused->fatal);
    }
}

TEST(SaveLedgerRulesTest, LastCopyPathIsStoredOnlyWhenItFits) {
    const std::string earlier = PadField("/backup/F\xF6rra.bok", 127);
    EXPECT_EQ(LastCopyPathAfter("/backup/Kopia å.bok", earlier),
              PadField("/backup/Kopia \xE5.bok", 127));
    const std::string fits = "/" + std::string(125, 'k');  // 126 characters
    EXPECT_EQ(LastCopyPathAfter(fits, earlier), fits + " ");
    EXPECT_EQ(LastCopyPathAfter(fits + "k", earlier), earlier);  // 127
    EXPECT_EQ(LastCopyPathAfter("/backup/\xE2\x82\xAC\xE4\xB8\xAD.bok", earlier),
              earlier);  // no code page byte
    EXPECT_EQ(ProposedCopyPath(earlier), "/backup/Förra.bok");
    EXPECT_EQ(ProposedCopyPath(std::string(127, ' ')), "");
}

TEST(SaveLedgerRulesTest, OnlyAnExistingFileOtherThanTheLastCopyIsAskedAbout) {
    const std::string last = PadField("/backup/Kopia.bok", 127);
    EXPECT_TRUE(CopyNeedsQuestion("/backup/Annan.bok", last, true));
    EXPECT_FALSE(CopyNeedsQuestion("/backup/Kopia.bok", last, true));
    EXPECT_FALSE(CopyNeedsQuestion("/backup/Annan.bok", last, false));
    EXPECT_TRUE(CopyNeedsQuestion("/backup/Kopia.bok", std::string(127, ' '), true));
}

class SaveLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::RawLedger raw;
        raw.SetAccount(1920, "BANK", 0, 100);
        raw.SetAccount(3000, "INT\xC4KTER", 0, -100);
        raw.AddVoucher({150102, "F\xD6RS\xC4LJNING", {{1920, 100}, {3000, -100}}, {}});
        fs::create_directory(dir.File("Böcker"));
        raw.Save(original);
        auto opened = OpenLedger(DiskFiles(), original);
        ASSERT_TRUE(opened);
        ledger = std::move(opened->ledger);
        before = test::ReadAll(original);
    }
    test::TempDir dir;
    std::string original = dir.File("Böcker/Gammal bok.bok");
    std::string before;
    Ledger ledger;
};

TEST_F(SaveLedgerTest, SaveAsGoesOnInTheNewFileAndLeavesTheOldAsItWas) {
    const std::string target = dir.File("Böcker/Ny bok.bok");
    ASSERT_TRUE(SaveLedgerAs(DiskFiles(), ledger, target));
    EXPECT_EQ(ledger.ledger_path, target);
    EXPECT_TRUE(test::ReadAll(target) == before);

    VoucherRecord v;
    v.date = 150103;
    v.account[0] = 1920;
    v.amount[0] = 5;
    ASSERT_TRUE(ledger.WriteVoucher(2, v) && ledger.Sync());
    EXPECT_EQ(fs::file_size(target), 290830u + 2 * 127);
    EXPECT_TRUE(test::ReadAll(original) == before);
}

TEST_F(SaveLedgerTest, SaveCopyRemembersTheCopyInTheOriginalOnly) {
    const std::string target = dir.File("Kopia.bok");
    ASSERT_TRUE(SaveLedgerCopy(DiskFiles(), ledger, target));
    EXPECT_EQ(ledger.ledger_path, original);
    EXPECT_TRUE(test::ReadAll(target) == before);  // the copy keeps the path from before
    EXPECT_EQ(ledger.last_copy_path, PadField(target, 127));

    auto reopened = OpenLedger(DiskFiles(), original, {.read_only = true});
    ASSERT_TRUE(reopened);
    EXPECT_EQ(ProposedCopyPath(reopened->ledger.last_copy_path), target);
    std::string after = test::ReadAll(original);
    EXPECT_TRUE(after.substr(0, 127) == before.substr(0, 127));
    EXPECT_TRUE(after.substr(254) == before.substr(254));
}

TEST_F(SaveLedgerTest, BothCommandsCarryTheFilesBesideTheLedgerAlong) {
    const std::string ini = "Organisationsnummer=556036-0793\r\nMomsredovisad=150101-150331\r\n";
    test::WriteAll(LedgerSettingsPath(original), ini);
    // A stale codes file at the copy belongs to some other ledger.
    const std::string copy = dir.File("Kopia.bok");
    test::WriteAll(VatCodesPath(copy), "3010 0\r\n");
    test::WriteAll(LedgerSettingsPath(copy), "Organisationsnummer=212000-0142\r\n");
    ASSERT_TRUE(SaveLedgerCopy(DiskFiles(), ledger, copy));
    EXPECT_EQ(test::ReadAll(LedgerSettingsPath(copy)), ini);
    EXPECT_FALSE(fs::exists(VatCodesPath(copy)));

    test::WriteAll(VatCodesPath(original), "3911 08\r\n");
    const std::string target = dir.File("Böcker/Ny bok.bok");
    ASSERT_TRUE(SaveLedgerAs(DiskFiles(), ledger, target));
    EXPECT_EQ(test::ReadAll(LedgerSettingsPath(target)), ini);
    EXPECT_EQ(test::ReadAll(dir.File("Böcker/Ny bok.moms")), "3911 08\r\n");
    EXPECT_EQ(test::ReadAll(VatCodesPath(original)), "3911 08\r\n");  // left where it was
}

TEST_F(SaveLedgerTest, AFailingCopyIsFatalWithTheCommandsMessage) {
    test::FaultyFileLayer files;
    files.fail_write_number = 1;
    auto as = SaveLedgerAs(files, ledger, dir.File("Ny.bok"));
    ASSERT_FALSE(as);
    EXPECT_TRUE(as.failure().fatal);
    EXPECT_TRUE(as.failure().message.text.starts_with("Det gick inte att spara."));
    EXPECT_EQ(ledger.ledger_path, original);
    EXPECT_FALSE(fs::exists(dir.File("Ny.bok")));

    files.writes = 0;
    auto copy = SaveLedgerCopy(files, ledger, dir.File("Kopia.bok"));
    ASSERT_FALSE(copy);
    EXPECT_TRUE(copy.failure().message.text.starts_with("Det gick inte att kopiera."));
    EXPECT_FALSE(fs::exists(dir.File("Kopia.bok")));
    EXPECT_TRUE(test::ReadAll(original) == before);
}

}  // namespace
}  // namespace mivra
