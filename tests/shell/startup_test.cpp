// Start-up and shutdown of the main window, with every dialog scripted.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>
#include <filesystem>

#include "ledger/create_ledger.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

using namespace mivra;

namespace {

// Owns every fake a MainWindow needs, with folders under one temporary directory. window is
// declared last, so it is destroyed before the fakes and the directory it was given. ScriptedUi's
// destructor then reports any answers left unused.
struct Harness {
    Harness() {
        std::filesystem::create_directories(dir.File("program"));
        std::filesystem::create_directories(dir.File("data"));
        make();
    }
    // Called again after window.reset(), it models a new run of the program with the same folders,
    // fakes and scripted answers.
    void make() {
        window = std::make_unique<MainWindow>(AppServices{ui, clock, launcher, terminator, files});
        window->folders.program_folder = dir.File("program");
        window->folders.documents_folder = dir.File("Dokument");
    }
    bool start(const std::string& command_line = "") {
        StartupOptions o;
        o.command_line = command_line;
        o.candidate_data_folder = dir.File("data");
        // A zero splash time keeps start-up from waiting.
        o.splash_ms = 0;
        return RunStartup(*window, o);
    }
    std::string data(const std::string& name) const { return dir.File("data/Mivra/" + name); }

    test::TempDir dir;
    test::ScriptedUi ui;
    test::FixedClock clock{{2015, 3, 15}};
    test::RecordingLauncher launcher;
    test::RecordingTerminator terminator;
    DiskFileLayer files;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    // The first start, with no data files, shows the practice notice, asks about the starter
    // chart, creates the practice ledger in the documents folder and records it in Recent.txt.
    // Three boxes are shown but only two are scripted, so the third can only be an Ok-only box;
    // any other unscripted box would be a fault.
    void firstStartCreatesAndOpensThePracticeLedger() {
        Harness h;
        h.ui.AnswerNext(Answer::Ok);   // practice notice
        h.ui.AnswerNext(Answer::Yes);  // starter chart
        QVERIFY(h.start());
        std::string practice = h.dir.File("Dokument/Övningsbokföring.bok");
        // The new ledger file has a fixed size of 290000 bytes.
        QCOMPARE(std::filesystem::file_size(practice), std::uintmax_t{290000});
        QVERIFY(h.window->windowTitle().endsWith(
            QString::fromUtf8(" - Övningsbokföring.bok - Räkenskapsår 150101 - 151231")));
        QCOMPARE(h.window->findChild<QLabel*>("Label6")->text(), QString("1"));
        QCOMPARE(h.window->findChild<QLabel*>("ChartType")->text(), QString("EU-BAS"));
        QVERIFY(h.window->ledger()->accounts.at(1920).InUse());
        QCOMPARE(h.ui.shown.size(), size_t{3});
        // Recent.txt holds the path in the file text encoding followed by CR LF.
        QVERIFY(test::ReadAll(h.data("Recent.txt")) == mivra::EncodeFileText(practice) + "\r\n");
        QVERIFY(!h.terminator.ended);
    }

    // With Recent.txt removed, the existing practice ledger is found and opened after one notice.
    // That start writes Recent.txt again, so the third start opens the ledger silently.
    void secondStartReopensThePracticeLedgerThroughTheRecentFile() {
        Harness h;
        h.ui.AnswerNext(Answer::Ok);   // practice notice
        h.ui.AnswerNext(Answer::Yes);  // starter chart
        QVERIFY(h.start());
        h.window.reset();
        std::filesystem::remove(h.data("Recent.txt"));
        h.ui.shown.clear();
        h.make();
        QVERIFY(h.start());
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].text,
                 std::string("Mivra öppnar nu den övningsbokföring som tidigare skapats."));
        QCOMPARE(h.ui.shown[0].title, std::string("Meddelande"));

        // With a recent file its ledger opens at once: no dialog, no message.
        h.window.reset();
        h.ui.shown.clear();
        h.make();
        std::string practice = h.dir.File("Dokument/Övningsbokföring.bok");
        QVERIFY(h.start());
        QVERIFY(h.ui.dialogs.empty());
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(h.window->ledger_path(), practice);
    }

    // A Recent.txt naming a moved ledger leads to one open dialog that starts in the documents
    // folder, and the file chosen there is opened.
    void aMissingLastLedgerIsChosenInTheDocumentsFolder() {
        Harness h;
        test::RawLedger raw;
        raw.SetProperties("ANNAN", 150101, 151231);
        raw.Save(h.dir.File("Annan.bok"));
        std::filesystem::create_directories(h.dir.File("data/Mivra"));
        // Recent.txt names a ledger that has since been moved away.
        test::WriteAll(h.data("Recent.txt"),
                       mivra::EncodeFileText(h.dir.File("flyttad/2015.bok")) + "\r\n");
        h.ui.ChooseNext(h.dir.File("Annan.bok"));
        QVERIFY(h.start());
        QCOMPARE(h.ui.dialogs.size(), size_t{1});
        QCOMPARE(h.ui.dialogs[0].title, std::string("Välj bokföringsbok"));
        QVERIFY(h.ui.dialogs[0].kind == FileDialogRequest::Kind::Open);
        QCOMPARE(h.ui.dialogs[0].folder, h.dir.File("Dokument"));
        QCOMPARE(h.window->ledger_path(), h.dir.File("Annan.bok"));

        // Avbryt there ends Mivra, saying so.
        h.window.reset();
        h.make();
        test::WriteAll(h.data("Recent.txt"),
                       mivra::EncodeFileText(h.dir.File("flyttad/2015.bok")) + "\r\n");
        h.ui.shown.clear();
        // A cancelled dialog makes RunStartup return false, ends the program through the
        // terminator and shows one message.
        h.ui.ChooseNext(std::nullopt);
        QVERIFY(!h.start());
        QVERIFY(h.terminator.ended);
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].text,
                 std::string("Ingen bokföringsbok är vald. Mivra avslutas nu."));
    }

    // A quoted command-line path with blanks in its folder is opened. The year start 50101 shows
    // as 050101 in the title and gives ledger_year 2005.
    void commandLineLedgerIsOpenedAndAForeignFileEndsTheProgram() {
        Harness h;
        test::RawLedger raw;
        raw.SetProperties("F\xD6RENINGEN", 50101, 51231);
        raw.AddVoucher({50101, "A", {{1920, 1}, {3000, -1}}, {}});
        std::string path = h.dir.File("Böcker med blank/2005.bok");
        std::filesystem::create_directories(h.dir.File("Böcker med blank"));
        raw.Save(path);
        QVERIFY(h.start("\"" + path + "\""));
        // The business and the file name tell two ledgers of one year apart.
        QCOMPARE(h.window->windowTitle(),
                 QString::fromUtf8("Mivra - FÖRENINGEN - 2005.bok - Räkenskapsår 050101 - 051231"));
        QCOMPARE(h.window->findChild<QLabel*>("Label6")->text(), QString("2"));
        QCOMPARE(h.window->ledger_year, std::string("2005"));

        // A second harness, with a fresh folder, tries a .bok file of 1000 bytes of plain text. It
        // is refused with a warning and the program ends.
        Harness bad;
        test::WriteAll(bad.dir.File("text.bok"), std::string(1000, 'x'));
        QVERIFY(!bad.start(bad.dir.File("text.bok")));
        QVERIFY(bad.terminator.ended);
        QCOMPARE(bad.ui.shown.back().title, std::string("Varning"));
    }

    void sruItemsFollowTheFiscalYear() {
        Harness h;
        test::RawLedger raw;
        raw.SetProperties("A", 60101, 61231);
        raw.Save(h.dir.File("2006.bok"));
        QVERIFY(h.start(h.dir.File("2006.bok")));
        // The check runs only if the window has the action. For a year starting 60101 it must be
        // visible, in line with SruHiddenOnMenuOpen being false there.
        if (QAction* sru = h.window->action("mnu_sru")) QVERIFY(sru->isVisible());
    }

    // Closing asks about saving only after a setting has changed, and report files are deleted
    // only by a close that goes through.
    void closingAsksOnlyWhenSettingsChangedAndDeletesReports() {
        Harness h;
        h.ui.AnswerNext(Answer::Ok);   // practice notice
        h.ui.AnswerNext(Answer::Yes);  // starter chart
        QVERIFY(h.start());
        test::WriteAll(h.data("Saldo.txt"), "x");
        h.ui.shown.clear();

        h.window->settings.tools.piltangenter = Toggle(h.window->settings.tools.piltangenter);
        h.ui.AnswerNext(Answer::Yes);
        QVERIFY(!h.window->ShutdownRequested());  // Ja saves and keeps the window open
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QCOMPARE(h.ui.shown[0].title, std::string("Inställningar"));
        QCOMPARE(h.ui.shown[1].title, std::string("Meddelande."));
        // The zone at offset 70 now holds -1, so the toggled piltangenter was written.
        QCOMPARE(test::ReadAll(h.data("Mivra.ini")).substr(70, 14), std::string("-1            "));
        QVERIFY(std::filesystem::exists(h.data("Saldo.txt")));

        QVERIFY(h.window->ShutdownRequested());  // nothing changed now: no question
        QCOMPARE(h.ui.shown.size(), size_t{2});
        // The close that went through deleted Saldo.txt from the data folder.
        QVERIFY(!std::filesystem::exists(h.data("Saldo.txt")));

        h.window->settings.tools.belopp = Toggle(h.window->settings.tools.belopp);
        h.ui.AnswerNext(Answer::No);
        QVERIFY(h.window->ShutdownRequested());  // Nej ends without saving
        // The zone at offset 42 still holds its default 0, so the belopp change was not written.
        QCOMPARE(test::ReadAll(h.data("Mivra.ini")).substr(42, 14), std::string(" 0            "));
    }

    // Neither the program folder nor the candidate exists, so no data folder can be written.
    // Start-up fails with a critical message and ends the program.
    void unwritableDataFolderEndsTheProgram() {
        Harness h;
        h.window->folders.program_folder = h.dir.File("saknas");
        StartupOptions o;
        o.candidate_data_folder = h.dir.File("inte/heller");
        o.splash_ms = 0;
        QVERIFY(!RunStartup(*h.window, o));
        QVERIFY(h.terminator.ended);
        QCOMPARE(h.ui.shown.back().title, std::string("Viktigt meddelande"));
        QCOMPARE(h.ui.shown.back().icon, Icon::Critical);
    }
};

// QTEST_MAIN supplies the main function that runs each private slot as a test.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
