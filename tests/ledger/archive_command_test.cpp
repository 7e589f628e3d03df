// Arkiv – "Arkivera räkenskapsåret...": the file dialog's proposal, the
// archive written with Textvy's PDFs, the message naming it and the history line.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QtTest>
#include <cstdlib>
#include <filesystem>

#include "exchange/archive_check.h"
#include "ledger/history.h"
#include "support/window_harness.h"

using namespace mivra;
namespace fs = std::filesystem;

// Qt calls init before each test function and cleanup after it. The signature set here is the name
// the history check in the first test expects, between tabs before "arkiverad".
class ArchiveCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { setenv("MIVRA_SIGNATUR", "Anna", 1); }
    void cleanup() { unsetenv("MIVRA_SIGNATUR"); }

    void archivesTheYearInTheChosenFile() {
        test::WindowHarness h;
        // Textvy and the manual as an installed program finds them beside itself.
        const fs::path built = QCoreApplication::applicationDirPath().toStdString();
        // The harness's "program" folder stands in as the folder of the installed program. Textvy
        // is linked to the built binary rather than copied, and the manual is copied, so the
        // archive command can write its PDFs.
        const fs::path program = h.dir.File("program");
        fs::create_symlink(built / "textvy", program / "textvy");
        fs::create_directories(program / "handbok");
        fs::copy_file(built / "handbok" / "mivra.htm", program / "handbok" / "mivra.htm");
        QVERIFY(h.Open(test::RentLedger(), "Bok 2015.bok"));

        QAction* item = h.window->action("mnu_arkivera");
        QVERIFY(item);
        QVERIFY(h.window->menu("mnu_arkiv")->actions().contains(item));
        QCOMPARE(item->text(), QStringLiteral("Arkivera räkenskapsåret..."));

        const std::string chosen = h.dir.File("Arkiv 2015.zip");
        // ChooseNext sets the path the scripted file dialog returns. The dialog still records its
        // own proposal, so the proposal checked below and the path actually used differ.
        h.ui.ChooseNext(chosen);
        item->trigger();

        QCOMPARE(h.ui.dialogs.size(), size_t{1});
        // The proposal comes from the open ledger's name: "Bok 2015.bok" gives "Bok
        // 2015-arkiv.zip" in the same folder.
        QCOMPARE(h.ui.dialogs[0].proposed_path, h.dir.File("Bok 2015-arkiv.zip"));
        QCOMPARE(h.ui.shown.size(), size_t{1});
        // What the archive lacks is told with it, and the box warns.
        QVERIFY(h.ui.shown[0].text.starts_with("Räkenskapsåret är arkiverat i " + chosen +
                                               ": 11 filer, varav 0 underlag.\n\n"
                                               "Detta saknas i arkivet"));
        QVERIFY(h.ui.shown[0].text.find("\n- Momsdeklarationer: ingen period") !=
                std::string::npos);
        QCOMPARE(h.ui.shown[0].icon, Icon::Warning);
        // CheckYearArchive reads the written zip back and finds no problems, even though the
        // message lists items the archive lacks.
        auto checked = CheckYearArchive(chosen);
        QVERIFY(checked.ok());
        QVERIFY(checked->problems.empty());
        QVERIFY(ReadHistory(h.dir.File("Bok 2015.bok"))->find("\tAnna\tarkiverad\t") !=
                std::string::npos);
    }

    // This harness has no Textvy in its program folder. The command refuses before anything is
    // written, so the chosen zip path must not exist afterwards.
    void aFailureIsToldAndLeavesNothing() {
        test::WindowHarness h;  // no Textvy beside the program
        QVERIFY(h.Open(test::RentLedger()));
        h.ui.ChooseNext(h.dir.File("arkiv.zip"));
        h.window->action("mnu_arkivera")->trigger();
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QVERIFY(h.ui.shown[0].text.starts_with("Textvy, som gör PDF-filerna, finns inte"));
        QVERIFY(!fs::exists(h.dir.File("arkiv.zip")));
    }
};

QTEST_MAIN(ArchiveCommandTest)
#include "archive_command_test.moc"
