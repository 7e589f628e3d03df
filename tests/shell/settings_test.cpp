/*
 * Checks the settings line and its parser, the recent-file store, and the start-up rules for the
 * command line, the data folder, the export program and report files. The settings line is six
 * fourteen-character zones of -1 or 0, then the export program from index 84 and CR LF, optionally
 * followed by a signature line. Non-ASCII text is compared as single Windows-1252 bytes on disk.
 * Parsing keeps the default for anything it cannot read.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/startup_rules.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Six zones of 14 characters fill 84 columns, so the program name starts at index 84. Its ten
// characters make 94, plus CR LF.
TEST(Settings, DefaultLineIsNinetyFourCharactersWithTextvyAtColumn85) {
    std::string line = FormatSettingsLine(Settings{});
    EXPECT_EQ(line,
              "-1            -1            -1             0            -1             0            "
              "textvy.exe\r\n");
    EXPECT_EQ(line.size(), 94u + 2);
    EXPECT_EQ(line.find("textvy.exe"), 84u);
}

TEST(Settings, RoundTripsToolsAndProgram) {
    Settings s;
    // Toggling both flips the first zone from its default -1 to 0 and the sixth, at offset 70,
    // from 0 to -1, as the checks below show.
    s.tools.piltangenter = Toggle(s.tools.piltangenter);
    s.tools.datum = Toggle(s.tools.datum);
    s.export_program = "/opt/Redigerare åäö/bin/edit";
    std::string line = FormatSettingsLine(s);
    EXPECT_EQ(line.substr(70, 14), "-1            ");
    EXPECT_EQ(line.substr(0, 14), " 0            ");
    // Each non-ASCII letter of the UTF-8 path becomes one byte in the file.
    EXPECT_EQ(line.substr(84),
              "/opt/Redigerare \xE5\xE4\xF6/bin/edit\r\n");  // Windows-1252 in the file
    EXPECT_EQ(ParseSettings(line), s);
}

TEST(Settings, TheSignatureHasALineOfItsOwnAfterTheToolsAndProgram) {
    Settings s;
    s.signature = "Åsa Öberg";
    // A signature adds a second line, "Signatur=" and the name in single bytes, after a first line
    // that is unchanged.
    std::string bytes = FormatSettingsLine(s);
    EXPECT_EQ(bytes, FormatSettingsLine(Settings{}) +
                         "Signatur=\xC5sa \xD6"
                         "berg\r\n");
    EXPECT_EQ(ParseSettings(bytes), s);
    // A file from before the signature reads as before, with none.
    EXPECT_EQ(ParseSettings(FormatSettingsLine(Settings{})).signature, "");
}

TEST(Settings, ProgramPathThatWouldEndTheFieldIsQuotedAndReadBackWhole) {
    struct Case {
        std::string program;
        std::string field;  // as written after the six zones, before CR LF
    };
    // Quotes are added when the path holds a comma, begins with blanks, or holds CR or LF. An
    // inner blank alone leaves the path unquoted.
    const Case cases[] = {
        {"/opt/a,b/x", "\"/opt/a,b/x\""},
        {"  x.exe", "\"  x.exe\""},
        {"/opt/rad\nbrytning", "\"/opt/rad\nbrytning\""},
        {"/opt/vagn\rretur", "\"/opt/vagn\rretur\""},
        {"/opt/a b/x", "/opt/a b/x"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.export_program = c.program;
        std::string line = FormatSettingsLine(s);
        EXPECT_EQ(line.substr(84), c.field + "\r\n") << c.program;
        EXPECT_EQ(ParseSettings(line), s) << c.program;
    }
    std::string line = FormatSettingsLine(Settings{});
    // A file written by hand without quotes is still read up to the comma.
    std::string old = line.substr(0, 84) + "C:\\Program\\a,b\\x.exe\r\n";
    // Without quotes the comma ends the field, so only the part before it is taken.
    EXPECT_EQ(ParseSettings(old).export_program, "C:\\Program\\a");
}

// A line cut after two zones sets the first zone from its text and keeps the default of each zone
// after it. Non-numeric text, and NUL or 0xFF bytes, keep all defaults and the default program
// name.
TEST(Settings, GarbageAndShortFilesKeepDefaultsForWhatIsNotRead) {
    struct Case {
        std::string bytes;
        EntryTools tools;
        std::string program;
    } cases[] = {
        {"", EntryTools{}, "textvy.exe"},
        {" 0            -1", EntryTools{0, -1, -1, 0, -1, 0}, "textvy.exe"},
        {"xyz,abc", EntryTools{}, "textvy.exe"},
        {std::string("\0\0\xFF", 3), EntryTools{}, "textvy.exe"},
    };
    for (const auto& c : cases) {
        Settings s = ParseSettings(c.bytes);
        EXPECT_EQ(s.tools, c.tools) << c.bytes;
        EXPECT_EQ(s.export_program, c.program);
    }
}

// ReadRecentFile gives nothing when Recent.txt is absent. Writing stores the path in single bytes
// ending in CR LF, and writing into a folder that does not exist fails.
TEST(Settings, RecentFileAndAtomicWrites) {
    test::TempDir dir;
    EXPECT_FALSE(ReadRecentFile(dir.path()));
    ASSERT_TRUE(WriteRecentFile(dir.path(), "/home/anna/Böcker/2015.bok"));
    EXPECT_EQ(test::ReadAll(dir.File("Recent.txt")),
              "/home/anna/B\xF6"
              "cker/2015.bok\r\n");
    EXPECT_EQ(ReadRecentFile(dir.path()), "/home/anna/Böcker/2015.bok");
    EXPECT_FALSE(WriteRecentFile(dir.File("saknas"), "x"));
}

TEST(Settings, RecentFileKeepsEveryPathWhole) {
    test::TempDir dir;
    const std::string recent = dir.File("Recent.txt");
    struct Case {
        const char* stored;  // Recent.txt as found
        const char* path;
    } cases[] = {
        {"\"/hem/Bok, 2016.bok\"\r\n", "/hem/Bok, 2016.bok"},  // as written now
        {"/hem/Bok, 2016.bok\r\n", "/hem/Bok, 2016.bok"},      // as older versions wrote it
        {"/hem/X.BOK  \r\n", "/hem/X.BOK"},
        {"/hem/a.bok", "/hem/a.bok"},
    };
    // Each stored form reads back as the whole path: quotes removed, trailing blanks trimmed and a
    // missing CR LF accepted. An unquoted comma is kept, unlike in the settings line.
    for (const auto& c : cases) {
        test::WriteAll(recent, c.stored);
        EXPECT_EQ(ReadRecentFile(dir.path()), c.path) << c.stored;
    }
    // Writing now quotes a path that holds a comma.
    ASSERT_TRUE(WriteRecentFile(dir.path(), "/hem/Bok, 2016.bok"));
    EXPECT_EQ(test::ReadAll(recent), "\"/hem/Bok, 2016.bok\"\r\n");
    EXPECT_EQ(ReadRecentFile(dir.path()), "/hem/Bok, 2016.bok");

    // A name given relative to the folder the program was started in is stored absolute.
    ASSERT_TRUE(WriteRecentFile(dir.path(), "Böcker/../2016.bok"));
    // The dot-dot is resolved, so Böcker/../2016.bok ends up as 2016.bok directly under the
    // current folder.
    EXPECT_EQ(ReadRecentFile(dir.path()), (std::filesystem::current_path() / "2016.bok").string());
}

// The quotes around a path are stripped and its bytes are kept as given. The .bok extension is
// matched without regard to case. A bare ".bok", another extension or empty text gives no path.
TEST(StartupRules, CommandLine) {
    struct Case {
        const char* text;
        std::optional<std::string> path;
    } cases[] = {
        {"\"C:\\B\xC3\xB6"
         "cker\\2015.bok\"",
         "C:\\B\xC3\xB6"
         "cker\\2015.bok"},
        {"/hem/a b/2015.BoK", "/hem/a b/2015.BoK"},
        {".bok", std::nullopt},
        {"/hem/a.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LedgerPathFromCommandLine(c.text), c.path) << c.text;
}

// With both folders present, the data folder becomes a Mivra subfolder of the candidate, and files
// left in the program folder are moved there. Recent.txt arrives with its content, Mivra.ini is
// gone from the old place, and no Test.txt is left in the candidate. A missing or empty candidate
// falls back to the program folder.
TEST(StartupRules, DataFolderMovesOldFilesAndFallsBack) {
    test::TempDir dir;
    std::string program = dir.File("program");
    std::string candidate = dir.File("data");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(candidate);
    test::WriteAll(program + "/Recent.txt", "/x.bok\r\n");
    test::WriteAll(program + "/Mivra.ini", "ini");
    EXPECT_EQ(ChooseDataFolder(candidate, program), candidate + "/Mivra");
    EXPECT_EQ(test::ReadAll(candidate + "/Mivra/Recent.txt"), "/x.bok\r\n");
    EXPECT_FALSE(std::filesystem::exists(program + "/Mivra.ini"));
    EXPECT_FALSE(std::filesystem::exists(candidate + "/Test.txt"));
    EXPECT_EQ(ChooseDataFolder(dir.File("saknas"), program), program);
    EXPECT_EQ(ChooseDataFolder("", program), program);
}

TEST(StartupRules, ExportProgramFallbackAndReportDeletion) {
    test::TempDir dir;
    // A bare name is kept even though no such file exists in the folder, while a path to a missing
    // file falls back to the default name.
    EXPECT_EQ(ExportProgramAfterStartup("notepad.exe", dir.path()), "notepad.exe");
    EXPECT_EQ(ExportProgramAfterStartup("/saknas/prog", dir.path()), "textvy.exe");
    test::WriteAll(dir.File("prog"), "");
    EXPECT_EQ(ExportProgramAfterStartup("prog", dir.path()), "prog");
    test::WriteAll(dir.File("Saldo.txt"), "x");
    test::WriteAll(dir.File("Sru.txt"), "x");
    test::WriteAll(dir.File("Annat.txt"), "x");
    // Only Saldo.txt and Sru.txt are removed; other files stay, and a second path that does not
    // exist causes no trouble.
    DeleteReportFiles(dir.path(), dir.File("saknas"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Saldo.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Sru.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("Annat.txt")));
}

}  // namespace
}  // namespace mivra
