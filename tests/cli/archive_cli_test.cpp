// mivra-cli arkivera and arkiv-kontroll, with the PDFs made by the Textvy
// built beside the tests.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "exchange/archive.h"
#include "ledger/history.h"
#include "reports/report_frame.h"
#include "shell/help_rules.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

class CliArchive : public ::testing::Test {
  protected:
    CliArchive() {
        setenv("MIVRA_SIGNATUR", "Skript", 1);
        path = dir.File("bok.bok");
        test::RentLedger().Save(path);
        test::WriteAll(dir.File("kvitto.jpg"), "\xFF\xD8 kvitto");
    }
    ~CliArchive() override { unsetenv("MIVRA_SIGNATUR"); }

    // The programs the archive needs lie beside the tests in a build with windows.
    static bool ProgramsAtHand() {
        const std::string folder = ExecutableFolder();
        return FileExists(TextvyProgramPath(folder)) && FileExists(ManualPath(folder));
    }

    test::TempDir dir;
    std::string path;
    std::string archive = dir.File("bok-arkiv.zip");
};

TEST_F(CliArchive, ArchivesAndChecksTheYear) {
    if (!ProgramsAtHand()) GTEST_SKIP() << "Textvy and the manual are built with the windows";
    ASSERT_EQ(Cli({"underlag", path, "1", dir.File("kvitto.jpg")}).code, 0);

    auto made = Cli({"arkivera", path, archive});
    ASSERT_EQ(made.code, 0) << made.err;
    // The ledger has neither a reported VAT period nor a company form: the
    // archive is made without those parts, and the user is told so at once.
    EXPECT_EQ(made.out,
              "R\xC3\xA4kenskaps\xC3\xA5ret \xC3\xA4r arkiverat i " + archive +
                  ": 14 filer, varav 1 underlag.\n\n"
                  "Detta saknas i arkivet (det st\xC3\xA5r ocks\xC3\xA5 i L\xC3\x84SMIG.txt):\n"
                  "- Momsdeklarationer: ingen period \xC3\xA4r markerad som redovisad.\n"
                  "- Inkomstdeklarationens filer: de g\xC3\xB6rs bara f\xC3\xB6r aktiebolag och "
                  "enskild n\xC3\xA4ringsverksamhet, och f\xC3\xB6retagsformen \xC3\xA4r inte "
                  "angiven i inst\xC3\xA4llningarna.\n");
    const std::string history = *ReadHistory(path);
    EXPECT_NE(history.find("\tSkript\tarkiverad\tr\xC3\xA4kenskaps\xC3\xA5ret till " + archive +
                           " (14 filer, 1 underlag)\n"),
              std::string::npos)
        << history;

    // Textvy's PDFs, not the texts.
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(z, nullptr);
    zip_file_t* f = zip_fopen(z, "rapporter/Saldolista.pdf", 0);
    ASSERT_NE(f, nullptr);
    char head[5] = {};
    EXPECT_EQ(zip_fread(f, head, 4), 4);
    zip_fclose(f);
    zip_discard(z);
    EXPECT_STREQ(head, "%PDF");

    auto checked = Cli({"arkiv-kontroll", archive});
    EXPECT_EQ(checked.code, 0) << checked.out;
    EXPECT_EQ(checked.out,
              "Arkivet \xC3\xA4r helt: 13 filer st\xC3\xA4mmer med MANIFEST.txt, SIE-filens "
              "balanser med bokf\xC3\xB6ringsboken och 1 underlag med sin f\xC3\xB6rteckning.\n");

    // One changed byte somewhere in the file: a zip entry that no longer
    // reads, or a file whose hash no longer holds.
    std::string bytes = test::ReadAll(archive);
    const auto at = bytes.find("\xFF\xD8 kvitto");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = 'K';
    test::WriteAll(archive, bytes);
    auto spoilt = Cli({"arkiv-kontroll", archive});
    EXPECT_EQ(spoilt.code, 1);
    EXPECT_TRUE(spoilt.out.starts_with("Arkivet st\xC3\xA4mmer inte:\n  underlag/")) << spoilt.out;
}

TEST_F(CliArchive, ShowsHowFarTheCheckHasComeOnATerminal) {
    // A large archive, as far as the count goes: the check fails, but the
    // progress line is what is looked at.
    std::string manifest;
    for (int i = 0; i < 250; ++i)
        manifest += "# 1 byte\n" + std::string(64, '0') + "  fil" + std::to_string(i) + "\n";
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE, &error);
    ASSERT_NE(z, nullptr);
    zip_file_add(z, "MANIFEST.txt", zip_source_buffer(z, manifest.data(), manifest.size(), 0), 0);
    ASSERT_EQ(zip_close(z), 0);

    std::ostringstream out, err;
    CliIo io{out, err, DiskFiles(), false, true};
    EXPECT_EQ(RunCli({"arkiv-kontroll", archive}, io), 1);
    EXPECT_EQ(err.str(),
              "\rKontrollerar 50 av 250 filer...\rKontrollerar 100 av 250 filer..."
              "\rKontrollerar 150 av 250 filer...\rKontrollerar 200 av 250 filer..."
              "\rKontrollerar 250 av 250 filer...\n");
    EXPECT_EQ(Cli({"arkiv-kontroll", archive}).err, "");  // not on a terminal
}

TEST_F(CliArchive, RefusesAndSaysHow) {
    test::WriteAll(dir.File("trasig.zip"), "inget zip-arkiv");
    const std::pair<CliArgs, int> cases[] = {
        {{"arkivera", path}, 2},
        {{"arkivera", path, archive, "--okänd"}, 2},
        {{"arkivera", dir.File("saknas.bok"), archive}, 1},
        {{"arkivera", path, path}, 1},
        {{"arkiv-kontroll"}, 2},
        {{"arkiv-kontroll", dir.File("saknas.zip")}, 2},
        {{"arkiv-kontroll", dir.File("trasig.zip")}, 2},
    };
    for (const auto& [args, code] : cases) {
        auto r = Cli(args);
        EXPECT_EQ(r.code, code) << args.back();
        EXPECT_NE(r.err, "") << args.back();
        EXPECT_EQ(r.out, "") << args.back();
    }
    EXPECT_FALSE(std::filesystem::exists(archive));
    EXPECT_EQ(*ReadHistory(path), "");
}

TEST_F(CliArchive, HelpNamesBothCommands) {
    auto help = Cli({"--hjälp"});
    EXPECT_NE(help.out.find("  arkivera BOK ARKIV.zip [--wait SEKUNDER]\n"), std::string::npos);
    EXPECT_NE(help.out.find("  arkiv-kontroll ARKIV.zip\n"), std::string::npos);
}

}  // namespace
}  // namespace mivra
