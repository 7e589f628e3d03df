// mivra-cli underlag and logg: attaching, listing and marking underlag, and
// the history the other commands leave behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ledger/attachments.h"
#include "ledger/history.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

class CliTrail : public ::testing::Test {
  protected:
    // Saves the ledger and two files to attach. `MIVRA_SIGNATUR` is the name the listings and
    // history show as Skript. `setenv` with 1 replaces any value already set, and the destructor
    // removes it so later tests do not see it.
    CliTrail() {
        path = dir.File("bok.bok");
        raw.Save(path);
        // The files are 11 and 9 bytes ("\x89" is one byte), the sizes the listing shows.
        test::WriteAll(dir.File("kvitto.pdf"), "%PDF kvitto");
        test::WriteAll(dir.File("foto.png"), "\x89PNG foto");
        setenv("MIVRA_SIGNATUR", "Skript", 1);
    }
    ~CliTrail() override { unsetenv("MIVRA_SIGNATUR"); }

    test::TempDir dir;
    test::RawLedger raw = test::RentLedger();  // vouchers 1 and 2
    std::string path;
};

TEST_F(CliTrail, UnderlagAttachesListsAndMarksWrong) {
    auto added = Cli({"underlag", path, "2", dir.File("kvitto.pdf"), dir.File("foto.png")});
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out,
              "kvitto.pdf är underlag till verifikation 2.\n"
              "foto.png är underlag till verifikation 2.\n");

    // Marks attachment 2 of voucher 2 as wrong, giving the reason the listing prints.
    auto marked = Cli({"underlag", path, "2", "--felaktig", "2", "hör till ver 1"});
    ASSERT_EQ(marked.code, 0) << marked.err;

    auto listed = Cli({"underlag", path, "2"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    const std::string folder = AttachmentFolder(path);
    const std::string day = IsoLocalTime(std::time(nullptr)).substr(0, 10);
    // Each stored copy is named by the SHA-256 of its content plus the original extension, inside
    // the ledger's attachment folder.
    EXPECT_EQ(listed.out, "1. kvitto.pdf (11 byte, " + day + " av Skript)\n   " + folder + "/" +
                              Sha256Hex("%PDF kvitto") + ".pdf\n" + "2. foto.png (9 byte, " + day +
                              " av Skript), FELAKTIGT: hör till ver 1\n   " + folder + "/" +
                              Sha256Hex("\x89PNG foto") + ".png\n");
    EXPECT_EQ(Cli({"underlag", path, "1"}).out, "Verifikation 1 har inget underlag.\n");

    auto shown = Cli({"visa", path, "2"});
    EXPECT_NE(shown.out.find("Underlag: kvitto.pdf"), std::string::npos) << shown.out;
}

TEST_F(CliTrail, UnderlagRefusesAndCopiesNothing) {
    // Exit 1 for voucher 3, which does not exist, for a missing file beside a valid one, for a
    // missing ledger, and for marking a voucher with no attachments. Exit 2 for a missing or
    // non-numeric voucher number.
    const std::pair<CliArgs, int> refused[] = {
        {{"underlag", path, "3", dir.File("kvitto.pdf")}, 1},
        {{"underlag", path, "1", dir.File("kvitto.pdf"), dir.File("saknas.pdf")}, 1},
        {{"underlag", dir.File("saknas.bok"), "1", dir.File("kvitto.pdf")}, 1},
        {{"underlag", path, "1", "--felaktig", "1", "inget finns"}, 1},
        {{"underlag", path}, 2},
        {{"underlag", path, "x"}, 2},
    };
    for (const auto& [args, code] : refused) {
        auto r = Cli(args);
        EXPECT_EQ(r.code, code) << args.back();
        EXPECT_NE(r.err, "") << args.back();
    }
    // The folder is never made, so even the valid kvitto.pdf given beside the missing file was not
    // copied.
    EXPECT_FALSE(std::filesystem::exists(AttachmentFolder(path)));
}

TEST_F(CliTrail, LoggPrintsWhatTheWritingCommandsRecorded) {
    EXPECT_EQ(Cli({"logg", path}).out, "");
    // Posts voucher 3 with account 5460, which the chart lacks, then corrects it into voucher 4
    // and attaches a file.
    ASSERT_EQ(Cli({"post", path, "--date", "150320", "--text", "KAFFE", "--row", "5460 KAFFE",
                   "50,00+", "--row", "1930 BANK", "50,00-"})
                  .code,
              0);
    ASSERT_EQ(Cli({"korrigera", path, "3", "--date", "150321"}).code, 0);
    ASSERT_EQ(Cli({"underlag", path, "3", dir.File("kvitto.pdf")}).code, 0);

    auto logg = Cli({"logg", path});
    ASSERT_EQ(logg.code, 0) << logg.err;
    auto lines = ParseHistory(logg.out);
    // The five lines are the start line, voucher 3, the added account, the correction and the
    // attachment.
    ASSERT_EQ(lines.size(), 5u) << logg.out;
    EXPECT_EQ(lines[0].details,
              "behandlingshistoriken börjar; verifikationerna 1-2 bokfördes innan den fanns");
    EXPECT_EQ(lines[1].details, "verifikation 3 (mivra-cli post)");
    // The voucher named an account the chart did not have.
    EXPECT_EQ(lines[2].kind, "konto");
    EXPECT_EQ(lines[2].details, "konto 5460 KAFFE lagt till");
    EXPECT_EQ(lines[3].details, "verifikation 4 korrigerar verifikation 3");
    EXPECT_EQ(lines[4].kind, "underlag");
    for (const auto& line : lines) EXPECT_EQ(line.signature, "Skript");

    auto shown = Cli({"visa", path, "3"});
    // The correction's own time gives the day that visa prints.
    const std::string day = lines[3].time.substr(0, 10);
    EXPECT_NE(shown.out.find("Korrigerad " + day + " av Skript genom verifikation 4"),
              std::string::npos)
        << shown.out;
    EXPECT_EQ(Cli({"logg", dir.File("saknas.bok")}).code, 1);
}

TEST_F(CliTrail, CheckTellsOfVouchersTheHistoryDoesNotKnow) {
    // A ledger from before the history: said once, for all its vouchers.
    auto older = Cli({"kontroll", path});
    EXPECT_EQ(older.code, 0);
    EXPECT_NE(older.out.find("Behandlingshistorik saknas för verifikationerna 1-2: de bokfördes "
                             "innan den började föras. Den börjar vid nästa ändring.\n"),
              std::string::npos)
        << older.out;

    // This history's start line covers only voucher 1, so voucher 2 is the one kontroll reports.
    test::WriteAll(HistoryPath(path),
                   "2015-01-02T10:00:00+01:00\tBo\thistorik\tbehandlingshistoriken börjar; "
                   "verifikationerna 1-1 bokfördes innan den fanns\n");
    auto missing = Cli({"kontroll", path});
    EXPECT_EQ(missing.code, 0);
    EXPECT_NE(missing.out.find("Verifikation 2 finns inte i behandlingshistoriken.\n"),
              std::string::npos)
        << missing.out;
}

TEST_F(CliTrail, NextYearTellsWhereItCameFrom) {
    const std::string next = dir.File("nasta.bok");
    // Makes next year's ledger from `path`. Its history starts with its creation and then records
    // what was carried over.
    auto made = Cli({"ny", next, "--från", path, "--force"});
    ASSERT_EQ(made.code, 0) << made.err;
    auto lines = ParseHistory(Cli({"logg", next}).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, "skapad");
    EXPECT_EQ(lines[1].kind, "från förra året");
    EXPECT_EQ(lines[1].details,
              "egenskaper och inställningar, kontoplan med utgående balanser som ingående, "
              "snabbkonteringar hämtade från " +
                  path);
}

}  // namespace
}  // namespace mivra
