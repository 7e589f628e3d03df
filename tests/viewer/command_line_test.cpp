/*
 * Checks that the program's arguments are read as one file path: they are joined with single
 * blanks and a leading or trailing double quote is removed.
 */
#include "viewer/command_line.h"

#include <gtest/gtest.h>

namespace mivra {
namespace {

// A lone quote or a pair of quotes leaves an empty path, and a quote at only one end is still
// removed; UTF-8 bytes pass through unchanged.
TEST(PathFromCommandLine, TakesTheWholeLineAsOnePathWithoutItsQuotes) {
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
    } cases[] = {
        {{}, ""},
        {{""}, ""},
        {{"\""}, ""},
        {{"\"\""}, ""},
        {{"Saldo.txt"}, "Saldo.txt"},
        {{"\"/data/Mivra/Saldo.txt\""}, "/data/Mivra/Saldo.txt"},
        {{"/data/Mina rapporter/S\xC3\xA5ld\xC3\xB6.txt"},
         "/data/Mina rapporter/S\xC3\xA5ld\xC3\xB6.txt"},
        {{"/data/Mina", "rapporter/Saldo.txt"}, "/data/Mina rapporter/Saldo.txt"},
        {{"\"/data/Mina", "rapporter/Saldo.txt\""}, "/data/Mina rapporter/Saldo.txt"},
        {{"\"Saldo.txt"}, "Saldo.txt"},
        {{"Saldo.txt\""}, "Saldo.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathFromCommandLine(c.arguments), c.path) << testing::PrintToString(c.arguments);
    }
}

}  // namespace
}  // namespace mivra
