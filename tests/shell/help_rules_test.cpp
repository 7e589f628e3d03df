/*
 * Checks three small shell rules: which desktop calculator is found through the launcher, for
 * which fiscal years the SRU items are hidden, and where the manual lies relative to the program
 * folder.
 */
#include "shell/help_rules.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace mivra {
namespace {

// The fake launcher's FindProgram answers "/usr/bin/" plus a name only for names listed in
// installed. The third and fourth cases show that FindCalculator's own order of preference
// decides, not the order the names are installed in. The last case shows that look-alike names
// never match.
TEST(FindCalculator, StartsTheFirstInstalledOfTheDesktopCalculators) {
    struct Case {
        std::vector<std::string> installed;
        std::optional<std::string> expected;
    } const cases[] = {
        {{}, std::nullopt},
        {{"xcalc"}, "/usr/bin/xcalc"},
        {{"xcalc", "kcalc", "galculator"}, "/usr/bin/kcalc"},
        {{"qalculate-gtk", "gnome-calculator"}, "/usr/bin/gnome-calculator"},
        {{"calc", "Calc.exe", "bc"}, std::nullopt},
    };
    for (const auto& c : cases) {
        test::RecordingLauncher launcher;
        launcher.installed = c.installed;
        // Streaming the list size labels a failing case in the output.
        EXPECT_EQ(FindCalculator(launcher), c.expected) << c.installed.size();
    }
}

TEST(SruHiddenOnMenuOpen, OnlyFiscalYearsStartingAfterTheFirstOfJanuary2007) {
    EXPECT_FALSE(SruHiddenOnMenuOpen(60101));
    EXPECT_FALSE(SruHiddenOnMenuOpen(70101));
    EXPECT_TRUE(SruHiddenOnMenuOpen(70102));
    EXPECT_TRUE(SruHiddenOnMenuOpen(70201));
}

TEST(ManualPath, LiesInTheManualFolderBesideTheProgram) {
    EXPECT_EQ(ManualPath("/opt/mivra"), "/opt/mivra/handbok/mivra.htm");
    // A trailing slash on the folder gives no doubled separator.
    EXPECT_EQ(ManualPath("/opt/mivra/"), "/opt/mivra/handbok/mivra.htm");
}

}  // namespace
}  // namespace mivra
