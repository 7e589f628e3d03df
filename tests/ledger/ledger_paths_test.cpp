/*
 * Checks the path helpers: an extension test that ignores case and needs a name before the dot,
 * names resolved against a folder unless they are absolute, and file identity that follows the
 * file system rather than the spelling.
 */
#include "ledger/ledger_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace mivra {
namespace {

TEST(LedgerPathsTest, ExtensionIsComparedInUpperCaseAndMustFollowAName) {
    struct Case {
        const char* path;
        bool bok;
    } cases[] = {
        {"/hem/Ny.bok", true},  {"/hem/Ny.BOK", true}, {"/hem/Ny.Bok", true},
        {"/hem/Ny.txt", false}, {"/hem/Ny", false},    {".bok", false},
        {"a.bok", true},        {"/hem/Nybok", false}, {"/hem/Årsbok.bok", true},
    };
    // ".bok" alone has nothing before the dot, so it is not a ledger name; "Nybok" has no dot at
    // all.
    for (const auto& c : cases) EXPECT_EQ(HasExtension(c.path, ".bok"), c.bok) << c.path;
    EXPECT_TRUE(HasExtension("/gammal/2004.RPD", ".rpd"));
}

TEST(LedgerPathsTest, RelativeNamesReferToTheProgramFolder) {
    EXPECT_EQ(ResolveInFolder("/prog", "Ny.bok"), "/prog/Ny.bok");
    EXPECT_EQ(ResolveInFolder("/prog", "/hem/Ny.bok"), "/hem/Ny.bok");
    // An empty name stays empty instead of becoming the folder itself.
    EXPECT_EQ(ResolveInFolder("/prog", ""), "");
}

TEST(LedgerPathsTest, SameFileSeesThroughOtherSpellings) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("a b"));
    test::WriteAll(dir.File("a b/Bok med å.bok"), "x");
    EXPECT_TRUE(SameFile(dir.File("a b/Bok med å.bok"), dir.File("a b/../a b/Bok med å.bok")));
    EXPECT_FALSE(SameFile(dir.File("a b/Bok med å.bok"), dir.File("a b/saknas.bok")));
    // A missing file is not the same as itself: both names must exist.
    EXPECT_FALSE(SameFile(dir.File("saknas.bok"), dir.File("saknas.bok")));
}

}  // namespace
}  // namespace mivra
