// The information commands of the main window, driven through their menu items.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QtTest>
#include <filesystem>

#include "shell/help_rules.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Lists a menu's actions by object name, with "-" for each separator, so a whole menu layout can
// be compared as one string list.
QStringList MenuItems(QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->objectName());
    return items;
}

}  // namespace

// Each slot builds its own WindowHarness; its ui records the message boxes the window shows, and
// its launcher records what is opened or started, with flags that make opening or starting fail.
class HelpCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // Beyond Hjälp's layout, this checks that F1 is the manual's shortcut, that Skriv ut lives in
    // Arkiv, and that kalkylatorn comes last in Verktyg.
    void hjalpMenuHoldsFourItemsBetweenSeparators() {
        test::WindowHarness h;
        QCOMPARE(MenuItems(h.window->menu("mnu_hjalp")),
                 QStringList({"Handbok", "-", "hemsida", "-", "Support", "-", "Om_programmet"}));
        QCOMPARE(h.window->action("Handbok")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(h.window->action("Skriv_ut")->text(), QString("Skriv ut..."));
        QVERIFY(h.window->menu("mnu_arkiv")->actions().contains(h.window->action("Skriv_ut")));
        QStringList tools = MenuItems(h.window->menu("mnu_verktyg"));
        QCOMPARE(tools.last(), QString("kalkylatorn"));
        // The separator before kalkylatorn is checked only when Verktyg holds more than that one
        // item.
        if (tools.size() > 1) QCOMPARE(tools[tools.size() - 2], QString("-"));
    }

    // F1 opens the local manual at once, with nothing said of the Internet;
    // a manual nothing can show, or one that is missing, is said.
    void manualOpensTheLocalFileAndSaysWhenItCannot() {
        test::WindowHarness h;
        std::string manual = h.dir.File("program/handbok/mivra.htm");
        // The manual file does not exist yet, so nothing is opened and the window shows the
        // not-shown box in its missing form, passed false, naming the path followed by " saknas".
        h.window->action("Handbok")->trigger();
        QVERIFY(h.launcher.opened.empty());
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0], ManualNotShown(manual, false));
        QVERIFY(h.ui.shown[0].text.find(manual + " saknas") != std::string::npos);

        std::filesystem::create_directories(h.dir.File("program/handbok"));
        test::WriteAll(manual, "<html></html>");
        // Once the file exists, the launcher opens it and no further box appears, so the count
        // stays at one.
        h.window->action("Handbok")->trigger();
        QCOMPARE(h.launcher.opened, std::vector<std::string>{manual});
        QCOMPARE(h.ui.shown.size(), size_t{1});

        // With the launcher refusing, the window shows the other form of the box, passed true.
        h.launcher.open_succeeds = false;
        h.window->action("Handbok")->trigger();
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QCOMPARE(h.ui.shown[1], ManualNotShown(manual, true));
        // Neither form mentions the Internet, and each offers only OK.
        for (const MessageBox& box : h.ui.shown) {
            QVERIFY(box.text.find("Internet") == std::string::npos);
            QCOMPARE(box.buttons, Buttons::Ok);
        }
    }

    void manualIsInstalledBesideThePrograms() {
        // Tests are built into the programs' folder, so the manual lies beside them too.
        QString program_folder = QCoreApplication::applicationDirPath();
        // ManualPath maps the program folder to the manual's place, so this passes only when the
        // manual was installed into the build output.
        QVERIFY(
            QFileInfo(QString::fromStdString(ManualPath(program_folder.toStdString()))).isFile());
    }

    void homePageOpensAndTellsItsAddressOnlyWhenTheDesktopRefuses() {
        test::WindowHarness h;
        h.window->action("hemsida")->trigger();
        QCOMPARE(h.launcher.opened, std::vector<std::string>{"https://mivra.se/"});
        QVERIFY(h.ui.shown.empty());

        // The address is given in a box only after the launcher refuses; the expected text ends
        // with a space after the address.
        h.launcher.open_succeeds = false;
        h.window->action("hemsida")->trigger();
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].title, std::string("Hemsida"));
        QCOMPARE(h.ui.shown[0].text, std::string("Hemsidan finns på https://mivra.se/ "));
    }

    void notesShowTheirBoxes() {
        test::WindowHarness h;
        h.window->action("Support")->trigger();
        h.window->action("Om_programmet")->trigger();
        h.window->action("Skriv_ut")->trigger();
        // Each command shows exactly one information box in trigger order, and none of them starts
        // a program.
        QCOMPARE(h.ui.shown.size(), size_t{3});
        QCOMPARE(h.ui.shown[0].text,
                 std::string("Mer information finns på Mivra hemsida https://mivra.se/ där också "
                             "senaste version av programmet kan hämtas."));
        QCOMPARE(h.ui.shown[1].title, std::string("Om programmet"));
        QVERIFY(h.ui.shown[1].text.starts_with("Mivra bokföring, version 15.03\n\n"));
        QCOMPARE(h.ui.shown[2].title, std::string("Skriv ut"));
        for (const MessageBox& box : h.ui.shown) QCOMPARE(box.icon, Icon::Information);
        QVERIFY(h.launcher.started.empty());
    }

    void calculatorStartsTheFirstInstalledOrSaysItIsMissing() {
        test::WindowHarness h;
        h.window->action("kalkylatorn")->trigger();
        QVERIFY(h.launcher.started.empty());
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0], CalculatorMissing());

        // Both xcalc and galculator are listed as installed, yet galculator is started from
        // /usr/bin with no arguments, so the window's own order of preference decides, not the
        // order in installed.
        h.launcher.installed = {"xcalc", "galculator"};
        h.window->action("kalkylatorn")->trigger();
        QCOMPARE(h.launcher.started.size(), size_t{1});
        QCOMPARE(h.launcher.started[0].program, std::string("/usr/bin/galculator"));
        QVERIFY(h.launcher.started[0].arguments.empty());
        QCOMPARE(h.ui.shown.size(), size_t{1});

        // A failed start is reported with the same box as a missing calculator.
        h.launcher.start_succeeds = false;
        h.window->action("kalkylatorn")->trigger();
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QCOMPARE(h.ui.shown[1], CalculatorMissing());
    }

    void openingRapporterHidesSruOnceTheFiscalYearMovesPast2006() {
        test::WindowHarness h;
        QMenu* rapporter = h.window->menu("mnu_rapporter");
        // The report commands own these items; stand-ins when they are not built in.
        QAction* separator = h.window->action("separator3459");
        if (!separator) {
            separator = rapporter->addSeparator();
            separator->setObjectName("separator3459");
        }
        QAction* sru = h.window->action("mnu_sru");
        if (!sru) sru = h.window->AddAction(rapporter, "mnu_sru", QStringLiteral("SRU-rapport"));

        test::RawLedger raw;
        raw.SetProperties("A", 60101, 61231);
        QVERIFY(h.Open(raw));
        // Emitting aboutToShow runs the menu's update step without popping up the menu.
        emit rapporter->aboutToShow();
        QVERIFY(sru->isVisible());
        QVERIFY(separator->isVisible());

        // As after the properties dialog moved the fiscal year.
        h.window->ledger()->properties.fiscal_start = 70201;
        h.window->ledger()->properties.fiscal_end = 80131;
        emit rapporter->aboutToShow();
        QVERIFY(!sru->isVisible());
        QVERIFY(!separator->isVisible());

        // Moving the start back does not bring the items back: once hidden by the update, they
        // stay hidden, as the next check asserts.
        h.window->ledger()->properties.fiscal_start = 60101;  // never shown again by the menu
        emit rapporter->aboutToShow();
        QVERIFY(!sru->isVisible());
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn; the moc include
// provides the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(HelpCommandsTest)
#include "help_commands_test.moc"
