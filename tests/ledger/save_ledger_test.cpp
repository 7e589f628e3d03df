/*
 * Exercises the Save As and Save Copy commands. The pure rule functions come first: which chosen
 * paths are refused, how the last copy path is kept in its 127-byte field and proposed again, and
 * when an existing target needs a question. The fixture then writes a small ledger into a folder
 * whose name has a non-ASCII letter, opens it through the real disk layer and keeps its bytes, so
 * each test can check that the original is left as it was. Save As moves the open ledger to the
 * new path; Save Copy leaves it on the original and records the copy there.
 */
#include "ledger/save_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "ledger/attachments.h"
#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

// Each command refuses with its own wording. The same-file check resolves '..', which is why
// folder x must exist, but it keeps letter case; the .bok ending is checked without case, and a
// bare '.bok' has no name before the ending.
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
    // The stored field is the path in the code page padded with spaces to 127 bytes. A new path is
    // taken only if it converts and is at most 126 bytes long; otherwise the earlier field stays.
    const std::string earlier = PadField("/backup/F\xF6rra.bok", 127);
    EXPECT_EQ(LastCopyPathAfter("/backup/Kopia å.bok", earlier),
              PadField("/backup/Kopia \xE5.bok", 127));
    const std::string fits = "/" + std::string(125, 'k');  // 126 characters
    EXPECT_EQ(LastCopyPathAfter(fits, earlier), fits + " ");
    EXPECT_EQ(LastCopyPathAfter(fits + "k", earlier), earlier);  // 127
    EXPECT_EQ(LastCopyPathAfter("/backup/\xE2\x82\xAC\xE4\xB8\xAD.bok", earlier),
              earlier);  // no code page byte
    // The proposal turns the code page text back into the program's text and drops the padding; an
    // all-blank field proposes nothing.
    EXPECT_EQ(ProposedCopyPath(earlier), "/backup/Förra.bok");
    EXPECT_EQ(ProposedCopyPath(std::string(127, ' ')), "");
}

TEST(SaveLedgerRulesTest, OnlyAnExistingFileOtherThanTheLastCopyIsAskedAbout) {
    const std::string last = PadField("/backup/Kopia.bok", 127);
    // A question is asked only when the target exists and is not the remembered last copy; with a
    // blank last copy field, every existing target is asked about.
    EXPECT_TRUE(CopyNeedsQuestion("/backup/Annan.bok", last, true));
    EXPECT_FALSE(CopyNeedsQuestion("/backup/Kopia.bok", last, true));
    EXPECT_FALSE(CopyNeedsQuestion("/backup/Annan.bok", last, false));
    EXPECT_TRUE(CopyNeedsQuestion("/backup/Kopia.bok", std::string(127, ' '), true));
}

class SaveLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two accounts and one balanced voucher of 100 are enough to give a file to copy and
        // compare.
        test::RawLedger raw;
        raw.SetAccount(1920, "BANK", 0, 100);
        raw.SetAccount(3000, "INT\xC4KTER", 0, -100);
        raw.AddVoucher({150102, "F\xD6RS\xC4LJNING", {{1920, 100}, {3000, -100}}, {}});
        fs::create_directory(dir.File("Böcker"));
        raw.Save(original);
        // The ledger is opened through the real disk layer so that the saves below touch real
        // files; before keeps the original's bytes for the later unchanged checks.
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
    // Save As copies the file byte for byte, and from then on the ledger names the target.
    EXPECT_TRUE(test::ReadAll(target) == before);

    VoucherRecord v;
    v.date = 150103;
    v.account[0] = 1920;
    v.amount[0] = 5;
    ASSERT_TRUE(ledger.WriteVoucher(2, v) && ledger.Sync());
    // The new voucher lands in the target, whose size is then two 127-byte voucher records past
    // offset 290830, while the original keeps its old bytes.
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
    // In the original, only the 127-byte record at offset 127, which holds the last copy path,
    // differs afterwards.
    EXPECT_TRUE(after.substr(0, 127) == before.substr(0, 127));
    EXPECT_TRUE(after.substr(254) == before.substr(254));
}

// Every file beside the ledger, with its content; folders by their files.
std::map<std::string, std::string> SideFiles(const std::string& ledger_path) {
    // Files in a side folder are keyed by the folder's extension and the file's name, so two
    // ledgers with different names give maps that compare.
    std::map<std::string, std::string> found;
    for (const std::string& path : LedgerSidePaths(ledger_path)) {
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path))
                found[fs::path(path).extension().string() + "/" +
                      entry.path().filename().string()] = test::ReadAll(entry.path().string());
        } else if (fs::exists(path)) {
            // By ending, so the two ledgers' names compare.
            const std::string name = fs::path(path).filename().string();
            found[name.substr(name.find('.'))] = test::ReadAll(path);
        }
    }
    return found;
}

std::string LastHistoryDetails(const std::string& ledger_path) {
    // Gives the kind and details of the last history line, or an empty string when the history has
    // no lines.
    auto lines = ParseHistory(test::ReadAll(HistoryPath(ledger_path)));
    return lines.empty() ? "" : lines.back().kind + ": " + lines.back().details;
}

// The folders beside `ledger_path` that files were moved aside into.
std::vector<std::string> MovedAsideFolders(const std::string& ledger_path) {
    std::vector<std::string> folders;
    // Entries are matched only by name: the ledger's stem followed by '.tidigare-'. Whether they
    // are folders is not checked.
    const std::string stem = fs::path(ledger_path).stem().string() + ".tidigare-";
    for (const auto& entry : fs::directory_iterator(fs::path(ledger_path).parent_path())) {
        if (entry.path().filename().string().starts_with(stem))
            folders.push_back(entry.path().string());
    }
    return folders;
}

TEST_F(SaveLedgerTest, BothCommandsCarryEverythingBesideTheLedgerAndSaySoInBothHistories) {
    test::WriteAll(LedgerSettingsPath(original), "Organisationsnummer=556036-0793\r\n");
    test::WriteAll(VatCodesPath(original), "3911 08\r\n");
    test::WriteAll(SidePath(original, ".regler"), "HYRA 5010\r\n");
    test::WriteAll(SidePath(original, ".bank"), "2026-01-02;-100;HYRA\r\n");
    test::WriteAll(SidePath(original, ".kolumner"), "datum=1\r\n");
    // Gives the original a history line, so that the copy's history has something to begin with.
    ASSERT_FALSE(RecordHistory(original, VoucherPostedEvent(1, PostedBy::Window)));
    fs::create_directory(AttachmentFolder(original));
    test::WriteAll(AttachmentFolder(original) + "/abc.pdf", "%PDF kvitto");
    test::WriteAll(AttachmentIndexPath(original), "1\tabc\tkvitto.pdf\r\n");
    // Snapshot of every side file before either save, keyed by ending so that it compares with the
    // copy's.
    const auto carried = SideFiles(original);

    const std::string copy = dir.File("Kopia.bok");
    auto copied = SaveLedgerCopy(DiskFiles(), ledger, copy);
    ASSERT_TRUE(copied);
    // A copy to a free place succeeds with no messages for the user.
    EXPECT_TRUE(copied->empty());  // nothing to tell
    auto at_copy = SideFiles(copy);
    EXPECT_EQ(LastHistoryDetails(copy), "kopierad: kopia av " + original);
    EXPECT_EQ(LastHistoryDetails(original), "kopierad: kopia sparad som " + copy);
    // The copy's history is the original's up to its own last line.
    EXPECT_TRUE(at_copy[".logg"].starts_with(carried.at(".logg")));
    // Apart from the history, every side file, including the attachment folder and its index,
    // reaches the copy unchanged.
    at_copy.erase(".logg");
    auto expected = carried;
    expected.erase(".logg");
    EXPECT_EQ(at_copy, expected);

    const std::string target = dir.File("Böcker/Ny bok.bok");
    ASSERT_TRUE(SaveLedgerAs(DiskFiles(), ledger, target));
    EXPECT_EQ(SideFiles(target).at(".underlag/abc.pdf"), "%PDF kvitto");
    EXPECT_EQ(SideFiles(target).at(".bank"), carried.at(".bank"));
    EXPECT_EQ(LastHistoryDetails(target), "kopierad: kopia av " + original);
    // The original's history says where work goes on, unlike the plain copy line above.
    EXPECT_EQ(LastHistoryDetails(original),
              "kopierad: sparad som " + target + "; arbetet fortsätter där");
    EXPECT_EQ(test::ReadAll(VatCodesPath(original)), "3911 08\r\n");  // left where it was
}

TEST_F(SaveLedgerTest, AnotherLedgersFilesAtTheTargetAreMovedAsideNeverTakenOver) {
    const std::string ini = "Organisationsnummer=556036-0793\r\n";
    test::WriteAll(LedgerSettingsPath(original), ini);
    // Both commands meet the same leftovers at the target: a history, bank lines and VAT codes of
    // an earlier ledger with that name.
    for (SaveKind kind : {SaveKind::SaveCopy, SaveKind::SaveAs}) {
        SCOPED_TRACE(kind == SaveKind::SaveAs ? "som" : "kopia");
        const std::string target =
            dir.File(kind == SaveKind::SaveAs ? "Böcker/Ny.bok" : "Böcker/Kopia.bok");
        // Left by a deleted ledger of that name: its history and posted bank lines.
        test::WriteAll(HistoryPath(target), "en annan boks historik\n");
        test::WriteAll(SidePath(target, ".bank"), "2025-12-30;-5;AVGIFT\r\n");
        test::WriteAll(VatCodesPath(target), "3010 0\r\n");
        auto saved = kind == SaveKind::SaveAs ? SaveLedgerAs(DiskFiles(), ledger, target)
                                              : SaveLedgerCopy(DiskFiles(), ledger, target);
        ASSERT_TRUE(saved);
        const auto folders = MovedAsideFolders(target);
        // All the leftovers go into one folder, and the result carries one message that names it.
        ASSERT_EQ(folders.size(), 1u);
        const std::string folder = folders.front();
        EXPECT_EQ(test::ReadAll(folder + "/" + fs::path(HistoryPath(target)).filename().string()),
                  "en annan boks historik\n");
        ASSERT_EQ(saved->size(), 1u);
        EXPECT_NE((*saved)[0].text.find(folder), std::string::npos) << (*saved)[0].text;
        EXPECT_EQ(test::ReadAll(LedgerSettingsPath(target)), ini);
        // The bank lines and VAT codes, which the original has no counterpart for, are gone from
        // the target, while its settings are now the original's.
        EXPECT_FALSE(fs::exists(SidePath(target, ".bank")));
        EXPECT_FALSE(fs::exists(VatCodesPath(target)));
        EXPECT_EQ(LastHistoryDetails(target),
                  "kopierad: kopia av " + original +
                      "; filerna som en tidigare bokföringsbok med samma namn lämnade är "
                      "flyttade till " +
                      folder);
    }
    // The ledger's own last copy is replaced with its files, nothing moved.
    const std::string own_copy = dir.File("Böcker/Kopia.bok");
    // After the Save As pass the ledger lives at Böcker/Ny.bok, so these bank lines sit beside the
    // ledger that is open now.
    test::WriteAll(SidePath(ledger.ledger_path, ".bank"), "2026-01-02;-100;HYRA\r\n");
    auto again = SaveLedgerCopy(DiskFiles(), ledger, own_copy);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty());
    // The one folder comes from the first pass; overwriting the ledger's own last copy adds none.
    EXPECT_EQ(MovedAsideFolders(own_copy).size(), 1u);
    EXPECT_EQ(test::ReadAll(SidePath(own_copy, ".bank")), "2026-01-02;-100;HYRA\r\n");
}

TEST_F(SaveLedgerTest, ALedgerOpenForWritingElsewhereIsNotWrittenOver) {
    const std::string target = dir.File("Annan.bok");
    test::WriteAll(target, "en annan bok");
    // Another holder keeps an exclusive lock on the target for the whole test.
    LockAttempt other = DiskFiles().LockExclusive(target);
    ASSERT_TRUE(other.lock);
    for (SaveKind kind : {SaveKind::SaveCopy, SaveKind::SaveAs}) {
        auto saved = kind == SaveKind::SaveAs ? SaveLedgerAs(DiskFiles(), ledger, target)
                                              : SaveLedgerCopy(DiskFiles(), ledger, target);
        // Both commands refuse without a fatal failure and show the in-use text, leaving the
        // target's bytes and the ledger's path as they were.
        ASSERT_FALSE(saved);
        EXPECT_FALSE(saved.failure().fatal);
        EXPECT_EQ(saved.failure().message.text, LedgerInUseText(target));
        EXPECT_EQ(test::ReadAll(target), "en annan bok");
        EXPECT_EQ(ledger.ledger_path, original);
    }
    // The ledger is still open and writable where it was.
    VoucherRecord v;
    v.date = 150103;
    // Writing and syncing a voucher shows that the original is still open for writing after the
    // refused saves.
    ASSERT_TRUE(ledger.WriteVoucher(2, v) && ledger.Sync());
}

TEST_F(SaveLedgerTest, BothCommandsCarryTheFilesBesideTheLedgerAlong) {
    const std::string ini = "Organisationsnummer=556036-0793\r\nMomsredovisad=150101-150331\r\n";
    test::WriteAll(LedgerSettingsPath(original), ini);
    // A stale codes file at the copy belongs to some other ledger.
    const std::string copy = dir.File("Kopia.bok");
    // Stale files at the copy: VAT codes that the original lacks must disappear, and the settings
    // must be replaced.
    test::WriteAll(VatCodesPath(copy), "3010 0\r\n");
    test::WriteAll(LedgerSettingsPath(copy), "Organisationsnummer=212000-0142\r\n");
    ASSERT_TRUE(SaveLedgerCopy(DiskFiles(), ledger, copy));
    EXPECT_EQ(test::ReadAll(LedgerSettingsPath(copy)), ini);
    EXPECT_FALSE(fs::exists(VatCodesPath(copy)));

    test::WriteAll(VatCodesPath(original), "3911 08\r\n");
    const std::string target = dir.File("Böcker/Ny bok.bok");
    ASSERT_TRUE(SaveLedgerAs(DiskFiles(), ledger, target));
    EXPECT_EQ(test::ReadAll(LedgerSettingsPath(target)), ini);
    // The VAT codes file takes the .moms ending, so the target's copy is Ny bok.moms.
    EXPECT_EQ(test::ReadAll(dir.File("Böcker/Ny bok.moms")), "3911 08\r\n");
    EXPECT_EQ(test::ReadAll(VatCodesPath(original)), "3911 08\r\n");  // left where it was
}

TEST_F(SaveLedgerTest, AFailingCopyIsFatalWithTheCommandsMessage) {
    test::FaultyFileLayer files;
    // The fake layer fails its first write, which stops the Save As before it completes.
    files.fail_write_number = 1;
    auto as = SaveLedgerAs(files, ledger, dir.File("Ny.bok"));
    ASSERT_FALSE(as);
    EXPECT_TRUE(as.failure().fatal);
    EXPECT_TRUE(as.failure().message.text.starts_with("Det gick inte att spara."));
    EXPECT_EQ(ledger.ledger_path, original);
    // A failed save leaves no half-written target and keeps the ledger on its original path.
    EXPECT_FALSE(fs::exists(dir.File("Ny.bok")));

    // Resetting the write count makes the copy's first write fail too.
    files.writes = 0;
    auto copy = SaveLedgerCopy(files, ledger, dir.File("Kopia.bok"));
    ASSERT_FALSE(copy);
    EXPECT_TRUE(copy.failure().message.text.starts_with("Det gick inte att kopiera."));
    EXPECT_FALSE(fs::exists(dir.File("Kopia.bok")));
    // The original is unchanged after both failures, its last copy path record included.
    EXPECT_TRUE(test::ReadAll(original) == before);
}

}  // namespace
}  // namespace mivra
