/*
 * Tests attaching receipt files to vouchers. AttachFiles copies each file into the ledger's
 * attachment folder under its SHA-256 and the lower-cased extension, then records it in index.txt
 * and in the history. LoadAttachments, AttachmentsOf and StoredPath read those records back, and
 * MarkAttachmentWrong flags one with a reason but keeps the file. The fixture saves a two-voucher
 * ledger and three source files, two of them with identical bytes, and opens the ledger read-only;
 * attaching still succeeds on it. The failure tests check that a refused or failed call leaves no
 * index entry and no half-written copy.
 */
#include "ledger/attachments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ledger/history.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

class Attachments : public ::testing::Test {
  protected:
    Attachments() {
        raw.SetAccount(1920, "BANK", 0, 0);
        raw.SetAccount(4000, "INK\xD6P", 0, 0);
        raw.AddVoucher({150105, "KONTORSMATERIAL", {{4000, 80}, {1920, -80}}, {}});
        raw.AddVoucher({150106, "HYRA", {{4000, 500}, {1920, -500}}, {}});
        path = dir.File("bok.bok");
        raw.Save(path);
        // "kvitto.PDF" and "samma igen.pdf" have the same content, so they must end up as one
        // stored file. The upper-case extension is stored as ".pdf".
        test::WriteAll(dir.File("kvitto.PDF"), "%PDF-1.4 kvitto");
        test::WriteAll(dir.File("samma igen.pdf"), "%PDF-1.4 kvitto");
        test::WriteAll(dir.File("foto.jpg"), "\xFF\xD8\xFF bild");
        setenv("MIVRA_SIGNATUR", "Anna", 1);
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        EXPECT_TRUE(opened.ok());
        ledger = std::move(opened->ledger);
    }
    ~Attachments() override { unsetenv("MIVRA_SIGNATUR"); }

    // The error_code overload turns a missing attachment folder into an empty list instead of an
    // exception. The refusal tests rely on that.
    std::vector<std::string> StoredFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(AttachmentFolder(path), ec)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
    Ledger ledger;
};

TEST(Sha256, MatchesTheStandardsTestVector) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(Attachments, AreCopiedUnderTheirHashAndTheSameContentIsStoredOnce) {
    auto first = AttachFiles(ledger, 1, {dir.File("kvitto.PDF"), dir.File("foto.jpg")});
    ASSERT_TRUE(first.ok()) << first.failure().message.text;
    auto again = AttachFiles(ledger, 2, {dir.File("samma igen.pdf")});
    ASSERT_TRUE(again.ok());

    // The two PDFs share one hash. The folder therefore holds three entries: "<sha>.pdf", the jpg
    // under its own hash, and index.txt.
    const std::string sha = Sha256Hex("%PDF-1.4 kvitto");
    std::vector<std::string> expected = {Sha256Hex("\xFF\xD8\xFF bild") + ".jpg", sha + ".pdf",
                                         "index.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(StoredFiles(), expected);
    // Copied, never moved.
    EXPECT_TRUE(fs::exists(dir.File("kvitto.PDF")));
    EXPECT_EQ(test::ReadAll(AttachmentFolder(path) + "/" + sha + ".pdf"), "%PDF-1.4 kvitto");

    auto all = LoadAttachments(path);
    ASSERT_TRUE(all.ok());
    // There are three index records for only two stored files, because deduplication applies to
    // storage and not to records.
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ(AttachmentsOf(*all, 1).size(), 2u);
    const Attachment second = AttachmentsOf(*all, 2).front();
    EXPECT_EQ(second.original_name, "samma igen.pdf");
    EXPECT_EQ(second.sha256, sha);
    // 15 is the byte length of "%PDF-1.4 kvitto": 8 + 1 + 6.
    EXPECT_EQ(second.size, 15);
    EXPECT_EQ(second.signature, "Anna");
    EXPECT_EQ(StoredPath(path, second), AttachmentFolder(path) + "/" + sha + ".pdf");

    auto history = ParseHistory(*ReadHistory(path));
    // The history has four entries. The first is from before, and kvitto.PDF comes right after it,
    // named with its original spelling and its hash.
    ASSERT_EQ(history.size(), 4u);  // the history began with two vouchers on file
    EXPECT_EQ(history[1].kind, "underlag");
    EXPECT_EQ(history[1].details, "verifikation 1: kvitto.PDF (SHA-256 " + sha + ")");
}

TEST_F(Attachments, ARefusedCallCopiesNothing) {
    struct Case {
        int voucher;
        std::vector<std::string> files;
        std::string says;
    };
    // Voucher 3 lies past the two saved vouchers, and 0 is refused too. One missing file among
    // valid ones refuses the whole call, and a directory is no regular file. In every case the
    // attachment folder is never created.
    const Case cases[] = {
        {3, {dir.File("kvitto.PDF")}, "Verifikation 3 finns inte"},
        {0, {dir.File("kvitto.PDF")}, "Verifikation 0 finns inte"},
        {1, {dir.File("kvitto.PDF"), dir.File("saknas.pdf")}, "saknas.pdf finns inte"},
        {1, {dir.path()}, "ingen vanlig fil"},
    };
    for (const auto& c : cases) {
        auto refused = AttachFiles(ledger, c.voucher, c.files);
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.failure().message.text.find(c.says), std::string::npos)
            << refused.failure().message.text;
        EXPECT_FALSE(fs::exists(AttachmentFolder(path)));
    }
}

TEST_F(Attachments, AFailedCopyLeavesNothingBehind) {
    // fail_write_number picks which numbered write fails. With 1 the copy itself fails; with 2 the
    // copy is complete and the index write fails.
    for (int failing : {1, 2}) {  // the copy, then the index
        test::FaultyFileLayer faulty;
        faulty.fail_write_number = failing;
        auto failed = AttachFiles(ledger, 1, {dir.File("foto.jpg")}, faulty);
        ASSERT_FALSE(failed.ok());
        auto all = LoadAttachments(path);
        ASSERT_TRUE(all.ok());
        EXPECT_TRUE(all->empty());
        for (const auto& name : StoredFiles()) {
            // A whole copy no index names may stay; never a half-written one.
            EXPECT_EQ(name, Sha256Hex("\xFF\xD8\xFF bild") + ".jpg") << failing;
        }
    }
}

// A reason of only spaces is refused. The mark lands on foto.jpg, the second attachment of voucher
// 1, and a further mark on that voucher is refused. The file stays on disk, and its line shows
// "FELAKTIGT:" with the reason.
TEST_F(Attachments, AWrongOneIsMarkedWithItsReasonAndKept) {
    ASSERT_TRUE(AttachFiles(ledger, 1, {dir.File("kvitto.PDF"), dir.File("foto.jpg")}).ok());
    auto refused = MarkAttachmentWrong(ledger, 1, "  ");
    EXPECT_FALSE(refused.ok());
    auto marked = MarkAttachmentWrong(ledger, 1, "fel verifikation");
    ASSERT_TRUE(marked.ok());
    EXPECT_FALSE(MarkAttachmentWrong(ledger, 1, "igen").ok());

    auto all = LoadAttachments(path);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_FALSE((*all)[0].wrong());
    EXPECT_EQ((*all)[1].wrong_reason, "fel verifikation");
    EXPECT_TRUE(fs::exists(StoredPath(path, (*all)[1])));
    EXPECT_NE(AttachmentLine((*all)[1]).find("FELAKTIGT: fel verifikation"), std::string::npos);
    EXPECT_EQ(ParseHistory(*ReadHistory(path)).back().kind, "felaktigt underlag");
}

// The index is one tab-separated line per attachment, and parsing a formatted list gives the same
// list back. Lines of the wrong shape, such as one with too few fields or a short hash like
// "kort", are skipped rather than failing the index. StoredName is the hash plus the original
// extension, or the hash alone when the name has none.
TEST(AttachmentIndex, ReadsBackWhatItWritesAndSkipsLinesItCannotRead) {
    std::vector<Attachment> list = {
        {12, std::string(64, 'a'), "kvitto mars.pdf", 48213, "2026-03-14T10:02:11+01:00", "Anna",
         ""},
        {3, std::string(64, 'b'), "bild", 7, "2026-03-15T08:00:00+01:00", "Bo", "fel bok"},
    };
    std::string bytes = FormatAttachmentIndex(list);
    EXPECT_EQ(ParseAttachmentIndex(bytes), list);
    bytes += "inte\ten\trad\n12\tkort\tx\t1\tt\ts\t\n";
    EXPECT_EQ(ParseAttachmentIndex(bytes), list);
    EXPECT_EQ(StoredName(list[0]), std::string(64, 'a') + ".pdf");
    EXPECT_EQ(StoredName(list[1]), std::string(64, 'b'));
}

}  // namespace
}  // namespace mivra
