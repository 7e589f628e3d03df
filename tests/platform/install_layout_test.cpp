/*
 * Checks how ProgramFilePath finds a data file for the program from its bin folder. The copy
 * beside the program wins, then the one under the prefix's share/mivra folder; with neither
 * present, the path beside the program is named anyway.
 */
#include "platform/install_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace mivra {
namespace {

using test::TempDir;
using test::WriteAll;

// Lays out the files of one case below a prefix and asks from <prefix>/bin.
struct LayoutCase {
    const char* what;
    std::vector<const char*> files;  // relative to the prefix
    const char* expected;            // relative to the prefix
};

TEST(ProgramFilePath, FindsTheFileInTheBuildOrTheInstalledLayout) {
    // Each case gets a fresh prefix with only a bin folder and the listed files; data under
    // share/other is not picked up.
    const LayoutCase cases[] = {
        {"build folder", {"bin/handbok/mivra.htm"}, "bin/handbok/mivra.htm"},
        {"installed", {"share/mivra/handbok/mivra.htm"}, "share/mivra/handbok/mivra.htm"},
        {"both: the one beside the program wins",
         {"bin/handbok/mivra.htm", "share/mivra/handbok/mivra.htm"},
         "bin/handbok/mivra.htm"},
        {"neither: named beside the program", {}, "bin/handbok/mivra.htm"},
        {"another program's data is not ours",
         {"share/other/handbok/mivra.htm"},
         "bin/handbok/mivra.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir prefix;
        std::filesystem::create_directories(prefix.File("bin"));
        for (const char* file : c.files) {
            std::filesystem::create_directories(
                std::filesystem::path(prefix.File(file)).parent_path());
            WriteAll(prefix.File(file), "<html></html>");
        }
        EXPECT_EQ(ProgramFilePath(prefix.File("bin"), "handbok/mivra.htm"),
                  prefix.File(c.expected));
        // A trailing slash on the bin folder must give the same result.
        EXPECT_EQ(ProgramFilePath(prefix.File("bin") + "/", "handbok/mivra.htm"),
                  prefix.File(c.expected));
    }
}

}  // namespace
}  // namespace mivra
