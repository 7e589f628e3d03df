/*
 * Tests that CopyLedgerFile copies a ledger file byte for byte and replaces an existing target.
 * They also check that a failed copy returns false, leaves the target's earlier content and leaves
 * only one file in the target folder. The fixture writes a patterned source of several megabytes
 * into a temporary folder whose names hold spaces and non-ASCII letters. Each test calls
 * CopyLedgerFile with either the real DiskFiles layer or a FaultyFileLayer set to fail a chosen
 * write or the sync.
 */
#include "ledger/copy_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

class CopyLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(dir.File("Säkerhets kopior"));
        // 3 << 20 is 3,145,728 bytes.
        content.resize(3 << 20);  // more than one copy block
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 7 % 251);
        test::WriteAll(from, content);
    }
    std::size_t FilesIn(const std::string& folder) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    }
    test::TempDir dir;
    std::string from = dir.File("Gammal bok.bok");
    std::string to = dir.File("Säkerhets kopior/Kopia å.bok");
    std::string content;
};

TEST_F(CopyLedgerTest, CopiesByteForByteAndReplacesAnExistingFile) {
    test::WriteAll(to, "older copy");
    ASSERT_TRUE(CopyLedgerFile(DiskFiles(), from, to));
    EXPECT_TRUE(test::ReadAll(to) == content);
    EXPECT_EQ(FilesIn(dir.File("Säkerhets kopior")), 1u);  // no temporary file left
}

TEST_F(CopyLedgerTest, AFailedCopyLeavesTheTargetAsItWasAndNoTemporaryFile) {
    struct Case {
        int fail_write;
        bool fail_sync;
    } cases[] = {{1, false}, {2, false}, {0, true}};
    for (const auto& c : cases) {
        test::WriteAll(to, "older copy");
        test::FaultyFileLayer files;
        files.fail_write_number = c.fail_write;
        files.short_bytes = 100;
        files.fail_sync = c.fail_sync;
        EXPECT_FALSE(CopyLedgerFile(files, from, to));
        EXPECT_EQ(test::ReadAll(to), "older copy");
        EXPECT_EQ(FilesIn(dir.File("Säkerhets kopior")), 1u);
    }
    // A missing source and a target in a folder that does not exist must both fail on the real
    // disk layer too.
    EXPECT_FALSE(CopyLedgerFile(DiskFiles(), dir.File("saknas.bok"), to));
    EXPECT_FALSE(CopyLedgerFile(DiskFiles(), from, dir.File("ingen mapp/Kopia.bok")));
}

TEST_F(CopyLedgerTest, NeverCopiesAFileOntoItself) {
    EXPECT_FALSE(CopyLedgerFile(DiskFiles(), from, from));
    // The ".." path spells the source another way, so a plain string comparison would not catch
    // it. The source must still hold its original bytes afterwards.
    EXPECT_FALSE(CopyLedgerFile(DiskFiles(), from, dir.File("Säkerhets kopior/../Gammal bok.bok")));
    EXPECT_TRUE(test::ReadAll(from) == content);
}

}  // namespace
}  // namespace mivra
