/*
 * Tests the frame shared by all reports: each kind's file name, message word and voucher
 * requirement; the header lines written through ColumnWriter; the guard against ledgers with no
 * voucher; the error message; and handing a written file over to the export program. PublishReport
 * joins these steps, writing the file through a file layer and then starting the program through a
 * launcher. RecordingLauncher and ScriptedUi record what would have been started or shown.
 * ChooseExportProgram is driven through ScriptedUi, whose answers are queued before each call and
 * used up in order.
 */
#include "reports/report_frame.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reports/column_writer.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

using test::RecordingLauncher;
using test::ScriptedUi;
using test::TempDir;

TEST(ReportFrame, NamesWordsAndVoucherRequirement) {
    struct Case {
        ReportKind kind;
        const char* file;
        const char* word;
        bool requires_voucher;
    } cases[] = {
        {ReportKind::AccountList, "Konto.txt", "kontolista", false},
        {ReportKind::VoucherList, "Ver.txt", "verifikationslista", true},
        {ReportKind::TrialBalance, "Saldo.txt", "saldolista", false},
        {ReportKind::Statements, "Utdrag.txt", "kontoutdrag", false},
        {ReportKind::Vat, "Moms.txt", "Momsrapport", true},
        {ReportKind::Balance, "Balans.txt", "balansrapport", true},
        {ReportKind::Income, "Resultat.txt", "resultatrapport", true},
        {ReportKind::Sru, "Sru.txt", "SRU-rapport", true},
        {ReportKind::VatReturn, "Momsdeklaration.txt", "momsdeklarationen", false},
        {ReportKind::TaxReturn, "Deklarationsunderlag.txt", "deklarationsunderlaget", false},
    };
    // Each of the three lookups is checked for every kind in the table.
    for (const auto& c : cases) {
        EXPECT_EQ(ReportFileName(c.kind), c.file);
        EXPECT_EQ(ReportWord(c.kind), c.word);
        EXPECT_EQ(ReportRequiresVoucher(c.kind), c.requires_voucher) << c.file;
    }
    // ReportFilePath joins the folder and the kind's file name with a slash.
    EXPECT_EQ(ReportFilePath("/data/Mivra", ReportKind::TrialBalance), "/data/Mivra/Saldo.txt");
}

// Fiscal dates are yymmdd integers, so 70101 prints as 070101. The range forms take the next
// voucher number and print the last posted one: 42 gives 41, and 1 writes nothing at all. Forms A
// and B pad the number and end with a space; form C does not.
TEST(ReportFrame, HeaderLines) {
    LedgerProperties p;
    p.fiscal_start = 70101;
    p.fiscal_end = 71231;
    struct Case {
        const char* name;
        int next_voucher_no;
        // The lambdas capture nothing, so they convert to this plain function pointer; each
        // ignores the arguments it does not need.
        void (*write)(ColumnWriter&, const LedgerProperties&, int);
        const char* expected;
    } cases[] = {
        {"fiscal year", 1,
         [](ColumnWriter& w, const LedgerProperties& p, int) { WriteFiscalYearLine(w, p); },
         " R\xC4KENSKAPS\xC5R 070101-071231\r\n"},
        {"form A", 42,
         [](ColumnWriter& w, const LedgerProperties&, int n) { WriteVoucherRangeA(w, n); },
         " FR\xC5N OCH MED VER. 1 TILL OCH MED VER.  41 \r\n"},
        {"form A without voucher", 1,
         [](ColumnWriter& w, const LedgerProperties&, int n) { WriteVoucherRangeA(w, n); }, ""},
        {"form B", 42,
         [](ColumnWriter& w, const LedgerProperties&, int n) { WriteVoucherRangeB(w, n); },
         " TILL OCH MED VERIFIKATION  41 \r\n"},
        {"form B without voucher", 1,
         [](ColumnWriter& w, const LedgerProperties&, int n) { WriteVoucherRangeB(w, n); }, ""},
        {"form C", 42,
         [](ColumnWriter& w, const LedgerProperties&, int n) { WriteVoucherRangeC(w, n); },
         " FR.O.M VER. 1  T.O.M VER. 41\r\n"},
        {"rule", 1, [](ColumnWriter& w, const LedgerProperties&, int) { WriteRuleLine(w); },
         " --------------------------------------------------------------------\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh writer per case keeps each expected text separate.
        ColumnWriter w;
        c.write(w, p, c.next_voucher_no);
        EXPECT_EQ(w.bytes(), c.expected) << c.name;
    }
}

TEST(ReportFrame, VoucherGuardRefusesOnlyAnEmptyLedger) {
    // The guard takes the next voucher number: 2 means one voucher is posted, so it passes; 1
    // means none.
    EXPECT_FALSE(ReportVoucherGuard(2).has_value());
    auto refusal = ReportVoucherGuard(1);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message, (MessageBox{"Meddelande", "Inga verifikationer har bokförts.",
                                            Icon::Information, Buttons::Ok}));
    // The refusal is not fatal, so the program goes on after the box.
    EXPECT_FALSE(refusal->fatal);
}

TEST(ReportFrame, ErrorMessageNamesTheReportTwice) {
    // The failure tests below compare their messages with ReportError, so this test pins its text
    // once. Vat's word fills both places in the sentence.
    Failure f = ReportError(ReportKind::Vat);
    EXPECT_EQ(f.message.title, "Felmeddelande");
    EXPECT_EQ(f.message.icon, Icon::Warning);
    EXPECT_EQ(f.message.text,
              "Ett fel uppstod vid visning av Momsrapport. Kontrollera att inte Momsrapport redan "
              "visas i programmet Du valt att exportera till. Stäng då detta och försök igen. "
              "Kontrollera också att programmet Du valt att exportera till är ett "
              "ordbehandlingsprogram som kan visa textfiler. Mer information finns i handboken.");
    EXPECT_FALSE(f.fatal);
}

// The report path holds spaces, a semicolon and a shell command, and must reach the program as one
// argument, unchanged. textvy.exe, in any case, maps to textvy in the program folder, and
// notepad.exe becomes a desktop open with no start. Any other value is started as the path given,
// spaces and all.
TEST(HandOverReport, PassesThePathAsOneArgument) {
    struct Case {
        const char* export_program;
        const char* program;  // expected Start program; empty: desktop open
    } cases[] = {
        {"textvy.exe", "/opt/mivra/bin/textvy"},
        {"TEXTVY.EXE", "/opt/mivra/bin/textvy"},
        {"notepad.exe", ""},
        {"/usr/bin/my editor", "/usr/bin/my editor"},
    };
    const std::string report = "/data/My Data; rm -rf ~/Saldo.txt";
    for (const auto& c : cases) {
        RecordingLauncher launcher;
        EXPECT_TRUE(HandOverReport(launcher, c.export_program, "/opt/mivra/bin", report));
        // An empty expected program marks the desktop-open case.
        if (*c.program == '\0') {
            EXPECT_TRUE(launcher.started.empty());
            EXPECT_EQ(launcher.opened, std::vector<std::string>{report});
        } else {
            ASSERT_EQ(launcher.started.size(), 1u);
            EXPECT_EQ(launcher.started[0].program, c.program);
            EXPECT_EQ(launcher.started[0].arguments, std::vector<std::string>{report});
        }
    }
}

// Publishing the same kind twice replaces the file: only the shorter second text remains, with no
// tail of the first left over. Each publish starts the program with the file's path.
TEST(PublishReport, WritesReplacesAndHandsOver) {
    TempDir dir;
    RecordingLauncher launcher;
    ReportTarget target{dir.path(), "textvy.exe", "/prog"};
    ASSERT_TRUE(PublishReport(DiskFiles(), launcher, target, ReportKind::TrialBalance,
                              "first, longer text\r\n")
                    .ok());
    ASSERT_TRUE(
        PublishReport(DiskFiles(), launcher, target, ReportKind::TrialBalance, "\r\n X").ok());
    EXPECT_EQ(test::ReadAll(dir.File("Saldo.txt")), "\r\n X");
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[1].arguments, std::vector<std::string>{dir.File("Saldo.txt")});
}

TEST(PublishReport, FailuresGiveTheReportErrorAndNoHandOver) {
    TempDir dir;
    {
        // The folder does not exist: the file cannot be created.
        RecordingLauncher launcher;
        ReportTarget target{dir.File("missing"), "textvy.exe", "/prog"};
        auto status = PublishReport(DiskFiles(), launcher, target, ReportKind::AccountList, "x");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().message, ReportError(ReportKind::AccountList).message);
        EXPECT_TRUE(launcher.started.empty());
    }
    {
        // A file layer whose sync fails: the write counts as failed, and no program is started.
        test::FaultyFileLayer files;
        files.fail_sync = true;
        RecordingLauncher launcher;
        ReportTarget target{dir.path(), "textvy.exe", "/prog"};
        auto status = PublishReport(files, launcher, target, ReportKind::Statements, "x");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().message, ReportError(ReportKind::Statements).message);
        EXPECT_TRUE(launcher.started.empty());
    }
    {
        RecordingLauncher launcher;
        launcher.start_succeeds = false;
        // The launcher refuses to start. The error is the same, but unlike the other two cases the
        // file was already written.
        ReportTarget target{dir.path(), "/no/such/program", "/prog"};
        auto status = PublishReport(DiskFiles(), launcher, target, ReportKind::VoucherList, "x");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().message, ReportError(ReportKind::VoucherList).message);
        EXPECT_EQ(test::ReadAll(dir.File("Ver.txt")), "x");  // the file stays
    }
}

class ChooseExportProgramTest : public ::testing::Test {
  protected:
    // Passes /prog as the program folder; each test queues its answers on ui before calling.
    std::string Choose(const std::string& current) {
        return ChooseExportProgram(ui, launcher, current, "/prog");
    }
    ScriptedUi ui;
    RecordingLauncher launcher;
    TempDir dir;
};

// Textvy, the text editors that are installed (and no others), another
// program, or Avbryt; closing the box keeps the program as well.
TEST_F(ChooseExportProgramTest, OffersTextvyAndTheEditorsFoundOnTheSystem) {
    // Of the three names installed, the button set offers the two without .exe after Textvy, in
    // alphabetical order.
    launcher.installed = {"kate", "gedit", "notepad.exe"};
    // Four answers for four calls: index 4 cancels, nullopt is the box being closed, 0 picks
    // Textvy, and 2 is the third button.
    ui.PressNext(4);  // Avbryt
    ui.PressNext(std::nullopt);
    ui.PressNext(0);
    ui.PressNext(2);
    EXPECT_EQ(Choose("/usr/bin/mousepad"), "/usr/bin/mousepad");
    EXPECT_EQ(Choose("/usr/bin/mousepad"), "/usr/bin/mousepad");
    EXPECT_EQ(Choose("/usr/bin/mousepad"), "textvy.exe");
    EXPECT_EQ(Choose("textvy.exe"), "kate");
    ASSERT_EQ(ui.button_sets.size(), 4u);
    EXPECT_EQ(ui.button_sets[0],
              (std::vector<std::string>{"Textvy", "gedit", "kate", "Annat program...", "Avbryt"}));
    EXPECT_EQ(ui.shown[0].title, "Val av exportfil");
    EXPECT_EQ(ui.shown[0].icon, Icon::Question);
    // No box text may name either of these two programs.
    for (const MessageBox& box : ui.shown) {
        EXPECT_EQ(box.text.find("NotePad"), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find("WordPad"), std::string::npos) << box.text;
    }
    // Picking a listed button opens no file dialog and starts no trial.
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(ChooseExportProgramTest, ChosenProgramIsConfirmedAndTried) {
    std::string program = dir.File("my editor");
    test::WriteAll(program, "");
    // With no editor installed the set is Textvy, Annat program..., Avbryt, so index 1 opens the
    // file dialog.
    ui.PressNext(1);  // no editor installed: Annat program...
    ui.ChooseNext(program);
    EXPECT_EQ(Choose("textvy.exe"), program);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    // The dialog proposes the current program and offers all files.
    EXPECT_EQ(ui.dialogs[0].proposed_path, "textvy.exe");
    EXPECT_EQ(ui.dialogs[0].filter, "Alla filer (*)|*");
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1], (MessageBox{"Exportfil",
                                       "Programmet Du valt att exportera till är " + program +
                                           " som Mivra nu försöker öppna. Om det inte blir bra "
                                           "måste Du välja en annan exportfil.",
                                       Icon::Information, Buttons::Ok}));
    // The chosen program is started once, with no arguments, as a trial.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, program);
    EXPECT_TRUE(launcher.started[0].arguments.empty());
}

TEST_F(ChooseExportProgramTest, CancelledOrMissingChoiceKeepsTheProgram) {
    // A cancelled dialog and a path that does not exist both keep the current program. Only the
    // button box is shown each time, so there are two boxes in all.
    ui.PressNext(1);
    ui.ChooseNext(std::nullopt);
    EXPECT_EQ(Choose("/usr/bin/gedit"), "/usr/bin/gedit");
    ui.PressNext(1);
    ui.ChooseNext(dir.File("gone"));
    EXPECT_EQ(Choose("/usr/bin/gedit"), "/usr/bin/gedit");
    EXPECT_EQ(ui.shown.size(), 2u);  // no confirmation
    EXPECT_TRUE(launcher.started.empty());
}

TEST_F(ChooseExportProgramTest, ThisProgramOrItsUninstallerBecomesNotepad) {
    // The names cover mixed case with .exe, an uninstaller file name and the bare name without
    // .exe; each is replaced by notepad.exe, which the confirmation box names.
    for (const char* name : {"MiVrA.ExE", "unins000.exe", "mivra"}) {
        std::string program = dir.File(name);
        test::WriteAll(program, "");
        ui.PressNext(1);
        ui.ChooseNext(program);
        EXPECT_EQ(Choose("textvy.exe"), "notepad.exe") << name;
        EXPECT_NE(ui.shown.back().text.find("är notepad.exe som"), std::string::npos);
    }
    EXPECT_TRUE(launcher.started.empty());  // the desktop editor has no trial start
}

}  // namespace
}  // namespace mivra
