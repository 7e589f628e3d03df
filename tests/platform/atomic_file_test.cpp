/*
 * Checks that WriteFileAtomically replaces a file's whole content or, on any failure, leaves the
 * old file byte for byte with nothing left beside it. Faults are injected through a fake file
 * layer: a failing write, a short write, a failing sync and a refused temporary file. StagedFile
 * is checked on its own: its temporary file sits in the target's folder and is removed when the
 * object goes away uncommitted.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Lists entry names in directory order; every comparison here is against at most one name, so that
// unspecified order does not matter.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(WriteFileAtomically, ReplacesTheWholeFile) {
    test::TempDir dir;
    const std::string path = dir.File("Saldo.txt");
    test::WriteAll(path, "an older and much longer text\r\n");
    ASSERT_TRUE(WriteFileAtomically(path, "ny\r\n"));
    EXPECT_EQ(test::ReadAll(path), "ny\r\n");
    // Empty content is written too, giving an empty file rather than keeping the old one.
    ASSERT_TRUE(WriteFileAtomically(path, ""));
    EXPECT_EQ(test::ReadAll(path), "");
    // No temporary file remains after two successful writes.
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"Saldo.txt"});
}

// Whatever part of the write fails, the user's old file is left byte for byte
// and nothing of the attempt stays beside it.
TEST(WriteFileAtomically, AFailureLeavesTheOldFileAsItWas) {
    // Each case turns on one fault in the fake layer: short_bytes 3 cuts a write after 3 bytes,
    // and refuse_suffix '.tmp' makes the layer refuse to create the temporary file.
    struct Case {
        const char* what;
        int fail_write_number;
        std::optional<std::size_t> short_bytes;
        bool fail_sync;
        std::string refuse_suffix;
    } cases[] = {
        {"the write fails", 1, std::nullopt, false, ""},
        {"the disk is full half-way", 1, 3, false, ""},
        {"the sync fails", 0, std::nullopt, true, ""},
        {"the temporary file cannot be made", 0, std::nullopt, false, ".tmp"},
    };
    const std::string old_bytes = "1910 KASSA     100,00\r\n1920 BANK     2500,00\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.File("Saldo.txt");
        test::WriteAll(path, old_bytes);
        test::FaultyFileLayer files;
        files.fail_write_number = c.fail_write_number;
        files.short_bytes = c.short_bytes;
        files.fail_sync = c.fail_sync;
        files.refuse_suffix = c.refuse_suffix;

        EXPECT_FALSE(WriteFileAtomically(path, "a new text that never lands\r\n", files));
        EXPECT_EQ(test::ReadAll(path), old_bytes);
        EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"Saldo.txt"});
    }
}

TEST(WriteFileAtomically, FailsInAFolderThatIsNotThere) {
    test::TempDir dir;
    // A missing parent folder fails the write and creates nothing, not even that folder.
    EXPECT_FALSE(WriteFileAtomically(dir.File("saknas/Saldo.txt"), "x"));
    EXPECT_TRUE(FolderNames(dir.path()).empty());
}

TEST(StagedFile, AStagedFileNeverCommittedIsRemovedAndTheTargetUntouched) {
    test::TempDir dir;
    const std::string path = dir.File("bok.bok");
    test::WriteAll(path, "old");
    {
        StagedFile staged(path);
        EXPECT_EQ(std::filesystem::path(staged.temp_path()).parent_path(),
                  std::filesystem::path(path).parent_path());
        test::WriteAll(staged.temp_path(), "half");
    }
    // The staged object left scope without a commit, so the target keeps its bytes and the
    // half-written temporary file is gone.
    EXPECT_EQ(test::ReadAll(path), "old");
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"bok.bok"});
}

}  // namespace
}  // namespace mivra
