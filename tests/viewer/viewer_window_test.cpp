// Textvy's window: start-up, loading, Open, Save as, Exit and the About box.

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "viewer_rig.h"

namespace mivra::test {
namespace {

// Shown when the file given at start-up cannot be shown; the window then ends with exit code 1.
const MessageBox kStartFailure{
    .title = "Felmeddelande",
    .text =
        "Ett fel har uppkommit. Filen som programmet försöker visa är kanske inte en textfil "
        "eller för stor för att visas i detta program. Välj ett annat program att exportera "
        "till.",
    .icon = Icon::Warning,
    .buttons = Buttons::Ok};

// The question asked before changed text is dropped. The action words are filled in: "öppna en ny
// fil" for Open, "avsluta programmet" for Exit. Yes goes on without saving, and No keeps the
// window as it is.
MessageBox LeaveQuestion(const std::string& action) {
    return {.title = "Avsluta",
            .text = "Du har gjort ändringar i texten. Vill Du " + action +
                    " utan att spara Dina ändringar?",
            .icon = Icon::Question,
            .buttons = Buttons::YesNo};
}

// A report as the bookkeeping program writes it: Windows-1252, CR LF.
const std::string kReport =
    "Saldolista                          R\xE4kenskaps\xE5r 2015\r\n"
    "\r\n"
    "1920 BANK                                 12 500,00+\r\n"
    "2440 LEVERANT\xD6RSSKULDER                  3 125,00-\r\n";
// kReport as the window shows it: the Windows-1252 bytes become ä, å and Ö, each CR LF becomes one
// line break, and the trailing CR LF leaves no empty last line.
const QString kReportShown = QStringLiteral(
    "Saldolista                          Räkenskapsår 2015\n"
    "\n"
    "1920 BANK                                 12 500,00+\n"
    "2440 LEVERANTÖRSSKULDER                  3 125,00-");

}  // namespace

class ViewerWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The window title names only the file, not its folder. The report's columns line up only in a
    // fixed-pitch font without wrapping; the family is whichever of the two the machine has, at 10
    // points.
    void showsAReportExactlyInAFixedPitchFont() {
        ViewerRig rig;
        ViewerWindow& w = rig.StartWith(kReport);
        QCOMPARE(rig.Text()->toPlainText(), kReportShown);
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Textvy - Saldo.txt"));
        QVERIFY(!w.modified());
        QVERIFY(rig.ui.shown.empty());
        QVERIFY(!rig.terminator.ended);
        const QFont font = rig.Text()->font();
        QVERIFY(QFontInfo(font).fixedPitch());
        QVERIFY(QStringList({"Courier New", "Liberation Mono"}).contains(QFontInfo(font).family()));
        QCOMPARE(font.pointSizeF(), 10.0);
        QCOMPARE(rig.Text()->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // Each case has one line of the given number of x's. The window is at least 594 pixels wide
    // and never wider than the screen.
    void opensWideEnoughForTheLongestLineUpToTheScreen() {
        struct Case {
            const char* what;
            std::size_t columns;
        } const cases[] = {{"a narrow report keeps the first width", 40},
                           {"a wide report shows its lines whole", 80},
                           {"a report wider than the screen", 2000}};
        for (const Case& c : cases) {
            ViewerRig rig;
            ViewerWindow& w = rig.StartWith("rad\r\n" + std::string(c.columns, 'x') + "\r\n");
            // Lets the window's start-up sizing settle before its geometry is read.
            QCoreApplication::processEvents();
            QPlainTextEdit* text = rig.Text();
            const QRect screen = w.screen()->availableGeometry();
            QVERIFY2(w.frameGeometry().width() <= screen.width(), c.what);
            QVERIFY2(w.width() >= 594, c.what);
            const qreal needed =
                QFontMetricsF(text->font()).horizontalAdvance(QString(c.columns, u'x'));
            // needed is the width of the longest line. If it plus 40 pixels fits on the screen,
            // the line shows whole: no sideways scrolling, and a line wider than 594 pixels widens
            // the window. Otherwise the window spans the screen, to within one pixel.
            if (needed + 40 < screen.width()) {
                // The whole line fits: nothing to scroll sideways.
                QVERIFY2(text->horizontalScrollBar()->maximum() == 0, c.what);
                QVERIFY2(needed < 594 || w.width() > 594, c.what);
            } else {
                QVERIFY2(w.frameGeometry().width() >= screen.width() - 1, c.what);
            }
        }
    }

    // The title follows the file Open loads. A window without a file is titled just "Textvy".
    void eachWindowIsTitledWithItsFile() {
        ViewerRig rig;
        rig.StartWith(kReport, "Moms.txt");
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Textvy - Moms.txt"));
        WriteAll(rig.dir.File("Resultat.txt"), "Resultatrapport\r\n");
        rig.ui.ChooseNext(rig.dir.File("Resultat.txt"));
        rig.Item("mnuOpen")->trigger();
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Textvy - Resultat.txt"));
        ViewerRig empty;
        QCOMPARE(empty.Start({}).windowTitle(), QStringLiteral("Textvy"));
    }

    void takesTheWholeCommandLineAsOnePath() {
        ViewerRig rig;
        const std::string folder = rig.dir.File("Mina rapporter");
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        const std::string path = folder + "/Kontoutdrag \xC3\xA5r 2015.txt";  // UTF-8 å
        WriteAll(path, "rad\r\n");
        // The path contains spaces, and its å is in UTF-8. It arrives as one argument, quoted,
        // split at each space, or split and quoted. Every form must name the same file, so the
        // arguments are taken together as one path.
        const std::vector<std::vector<std::string>> forms = {
            {path},
            {"\"" + path + "\""},
            {rig.dir.File("Mina"), "rapporter/Kontoutdrag", "\xC3\xA5r", "2015.txt"},
            {"\"" + rig.dir.File("Mina"), "rapporter/Kontoutdrag", "\xC3\xA5r", "2015.txt\""},
        };
        for (const auto& arguments : forms) {
            ViewerRig each;
            ViewerWindow& w = each.Start(arguments);
            QCOMPARE(each.Text()->toPlainText(), QStringLiteral("rad"));
            QCOMPARE(w.current_file(), QString::fromStdString(path));
            QVERIFY(each.ui.shown.empty());
        }
    }

    void startsEmptyWithoutAPath() {
        // No arguments, a lone quote and an empty argument all give an empty window without any
        // box.
        for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"\""}, {""}}) {
            ViewerRig rig;
            ViewerWindow& w = rig.Start(arguments);
            QCOMPARE(rig.Text()->toPlainText(), QString());
            QVERIFY(w.current_file().isEmpty());
            QVERIFY(!w.modified());
            QVERIFY(rig.ui.shown.empty());
            QVERIFY(!rig.terminator.ended);
        }
    }

    // A missing file, an empty file and a folder all give the same start-up message and end the
    // program with code 1.
    void endsWithAMessageWhenTheFileCannotBeShown() {
        ViewerRig rig;
        WriteAll(rig.dir.File("tom.txt"), "");
        for (const std::string& path :
             {rig.dir.File("saknas.txt"), rig.dir.File("tom.txt"), rig.dir.path()}) {
            ViewerRig each;
            each.Start({path});
            QCOMPARE(each.ui.shown.size(), 1u);
            QVERIFY(each.ui.shown[0] == kStartFailure);
            QVERIFY(each.terminator.ended);
            QCOMPARE(each.terminator.code, 1);
        }
    }

    // CR LF, a lone CR and a lone LF each end a line, and a trailing line end adds no empty line.
    // The last case passes its length, 11, because the literal holds NUL bytes. Bytes 0x03, 0x04
    // and 0x00 show as the control pictures U+2403, U+2404 and U+2400; 0xFF, 0xFE and 0x81 show as
    // U+00FF, U+00FE and U+0081, so a binary file loads without error.
    void splitsLinesAtCrLfLoneCrAndLoneLf() {
        const struct {
            std::string bytes;
            QString shown;
            int lines;
        } cases[] = {
            {"a\r\nb\r\n", "a\nb", 2},
            {"a\rb", "a\nb", 2},
            {"a\nb\n", "a\nb", 2},  // a text file written on Linux
            {"\r\n", "", 1},
            {std::string("PK\x03\x04\0\0\xFF\xFE\x81\r\n", 11),
             QStringLiteral("PK\u2403\u2404\u2400\u2400\u00FF\u00FE\u0081"), 1},
        };
        for (const auto& c : cases) {
            ViewerRig rig;
            rig.StartWith(c.bytes);
            QCOMPARE(rig.Text()->toPlainText(), c.shown);
            QCOMPARE(rig.Text()->blockCount(), c.lines);
            QVERIFY(rig.ui.shown.empty());
        }
    }

    // 40000 lines load whole. The last block is "Ver 40000", because the final CR LF adds no
    // block.
    void opensAFullLedgersVoucherList() {
        std::string bytes;
        for (int i = 1; i <= 40000; ++i) bytes += "Ver " + std::to_string(i) + "\r\n";
        ViewerRig rig;
        rig.StartWith(bytes, "Ver.txt");
        QCOMPARE(rig.Text()->blockCount(), 40000);
        QCOMPARE(rig.Text()->document()->lastBlock().text(), QStringLiteral("Ver 40000"));
        QVERIFY(rig.ui.shown.empty());
    }

    // Capacity 20 against a text that counts as 21 characters. The window shows a critical box and
    // hands the file to the desktop's editor: opened, not started as a program. It then ends with
    // code 0, not the error code 1.
    void handsATooLargeFileToTheDesktopEditor() {
        ViewerRig rig;
        WriteAll(rig.dir.File("Ver.txt"), "0123456789\r\n0123456789\r\n");
        rig.Make(/*capacity=*/20).Start({rig.dir.File("Ver.txt")});
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] ==
                (MessageBox{.title = "Textvy",
                            .text = "Filen är för stor för att öppnas i Textvy. Den öppnas i "
                                    "stället i skrivbordets textredigerare.",
                            .icon = Icon::Critical,
                            .buttons = Buttons::Ok}));
        QCOMPARE(rig.launcher.opened, std::vector<std::string>{rig.dir.File("Ver.txt")});
        QVERIFY(rig.launcher.started.empty());
        QVERIFY(rig.terminator.ended);
        QCOMPARE(rig.terminator.code, 0);

        // Exactly the capacity still fits: 10 + 1 + 10 characters is one too many above.
        ViewerRig fits;
        WriteAll(fits.dir.File("Ver.txt"), "0123456789\r\n0123456789\r\n");
        // With capacity 21 the same file loads without any box and the program keeps running.
        fits.Make(/*capacity=*/21).Start({fits.dir.File("Ver.txt")});
        QVERIFY(fits.ui.shown.empty());
        QVERIFY(!fits.terminator.ended);
    }

    // The item states are set only when the Arkiv menu opens. Until then Save is enabled, so
    // Ctrl+S in an empty window still asks for a file name.
    void arkivMenuDisablesSaveAndPrintWithoutAFile() {
        ViewerRig rig;
        rig.Start({});
        // Before the menu is first opened the shortcuts still work.
        QVERIFY(rig.Item("mnuSave")->isEnabled());
        // The window must be active for its Ctrl+S shortcut to reach the action.
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QTest::keyClick(rig.Text(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(rig.ui.dialogs.size(), 1u);
        // Once the menu has opened without a file, Save and Print are disabled. The second Ctrl+S
        // then asks for nothing, and the dialog count stays at 1.
        rig.OpenMenu("mnu_arkiv");
        QVERIFY(!rig.Item("mnuSave")->isEnabled());
        QVERIFY(!rig.Item("mnu_print")->isEnabled());
        QVERIFY(rig.Item("mnuOpen")->isEnabled());
        QTest::keyClick(rig.Text(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(rig.ui.dialogs.size(), 1u);

        ViewerRig loaded;
        loaded.StartWith("abc");
        loaded.OpenMenu("mnu_arkiv");
        QVERIFY(loaded.Item("mnuSave")->isEnabled());
        QVERIFY(loaded.Item("mnu_print")->isEnabled());
    }

    // An "&" marks a caption's access key. An empty shortcut string gives an empty QKeySequence.
    // All items are enabled before any menu has been opened.
    void menusCarryTheirCaptionsAndShortcuts() {
        ViewerRig rig;
        rig.Start({});
        const struct {
            const char* name;
            const char* caption;
            const char* shortcut;
        } items[] = {
            {"mnuOpen", "&Öppna...", "Ctrl+O"},
            {"mnuSave", "&Spara som...", "Ctrl+S"},
            {"mnu_print", "Skriv &ut...", "Ctrl+P"},
            {"mnu_avsluta", "&Avsluta", ""},
            {"mnuKlipp", "&Klipp ut", "Ctrl+X"},
            {"mnuKopiera", "K&opiera", "Ctrl+C"},
            {"mnuKlistra", "K&listra in", "Ctrl+V"},
            {"mnu_search", "&Sök...", "Ctrl+F"},
            {"menu_SelectAll", "&Markera allt", "Ctrl+A"},
            {"mnu_om", "&Om Textvy...", ""},
        };
        for (const auto& item : items) {
            QAction* action = rig.Item(item.name);
            QVERIFY2(action != nullptr, item.name);
            QCOMPARE(action->text(), QString::fromUtf8(item.caption));
            QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
            QVERIFY(action->isEnabled());
        }
        QCOMPARE(rig.window->findChild<QMenu*>("mnu_arkiv")->title(), QStringLiteral("&Arkiv"));
        QCOMPARE(rig.window->findChild<QMenu*>("mnuRedigera")->title(),
                 QStringLiteral("&Redigera"));
        QCOMPARE(rig.window->findChild<QMenu*>("mnu_help")->title(), QStringLiteral("&Hjälp"));
    }

    void openAsksBeforeDroppingChangesThenLoads() {
        ViewerRig rig;
        ViewerWindow& w = rig.StartWith("gammal");
        WriteAll(rig.dir.File("Ny.txt"), "ny text\r\n");
        // Typing one character marks the text as changed, so Open asks before dropping it.
        QTest::keyClicks(rig.Text(), "x");
        QVERIFY(w.modified());

        // Answering No keeps the changed text and opens no file dialog.
        rig.ui.AnswerNext(Answer::No);
        rig.Item("mnuOpen")->trigger();
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] == LeaveQuestion("öppna en ny fil"));
        QVERIFY(rig.ui.dialogs.empty());

        rig.ui.AnswerNext(Answer::Yes);
        rig.ui.ChooseNext(rig.dir.File("Ny.txt"));
        rig.Item("mnuOpen")->trigger();
        QCOMPARE(rig.ui.dialogs.size(), 1u);
        // The Open dialog starts in the current file's folder. Its filter is given in the
        // "description|pattern" form, index 1 picks that filter, and the file need not exist in
        // the dialog, since loading reports a bad choice.
        const FileDialogRequest& request = rig.ui.dialogs[0];
        QVERIFY(request.kind == FileDialogRequest::Kind::Open);
        QCOMPARE(request.folder, rig.dir.path());
        QCOMPARE(request.filter, std::string("Text (*.txt)|*.txt"));
        QCOMPARE(request.filter_index, 1);
        QVERIFY(!request.must_exist);
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("ny text"));
        QCOMPARE(w.current_file(), QString::fromStdString(rig.dir.File("Ny.txt")));
        QVERIFY(!w.modified());
    }

    void aFailedOpenSaysSoAndKeepsTheText() {
        ViewerRig rig;
        ViewerWindow& w = rig.StartWith("gammal");
        const QString before = w.current_file();

        // A cancelled file dialog leaves text, file and flag untouched.
        rig.ui.ChooseNext(std::nullopt);  // cancelled
        rig.Item("mnuOpen")->trigger();
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("gammal"));
        QVERIFY(!w.modified());

        WriteAll(rig.dir.File("tom.txt"), "");
        for (const std::string& path :
             {rig.dir.File("saknas.txt"), rig.dir.File("tom.txt"), rig.dir.path()}) {
            // The box list is cleared for each path, so index 0 is that path's message.
            rig.ui.shown.clear();
            rig.ui.ChooseNext(path);
            rig.Item("mnuOpen")->trigger();
            QCOMPARE(rig.ui.shown.size(), 1u);
            QCOMPARE(rig.ui.shown[0].text, "Filen " + path + " kunde inte öppnas.");
            QCOMPARE(rig.ui.shown[0].title, std::string("Felmeddelande"));
            QVERIFY(!rig.terminator.ended);
            QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("gammal"));
            QVERIFY(!w.modified());
            QCOMPARE(w.current_file(), before);
        }
    }

    void saveAsWritesTheTextWithOneLineEnd() {
        ViewerRig rig;
        // A lone LF and two CR LF: the text shows as the lines x, yå and z. The typed "abc" lands
        // before the x.
        ViewerWindow& w = rig.StartWith("x\ny\xE5\r\nz\r\n");
        QTest::keyClicks(rig.Text(), "abc");
        QVERIFY(w.modified());
        const std::string target = rig.dir.File("Kopia.txt");
        rig.ui.ChooseNext(target);
        rig.Item("mnuSave")->trigger();

        const FileDialogRequest& request = rig.ui.dialogs.at(0);
        QVERIFY(request.kind == FileDialogRequest::Kind::Save);
        // Save as proposes Dokument.txt in the current file's folder, not the name of the file
        // shown.
        QCOMPARE(request.proposed_path, rig.dir.File("Dokument.txt"));
        QCOMPARE(request.filter, std::string("Text (*.txt)|*.txt"));
        QVERIFY(request.confirm_overwrite);
        // The lone LF of the file read ended a line; saved, every line ends in CR LF.
        QCOMPARE(ReadAll(target), std::string("abcx\r\ny\xE5\r\nz\r\n"));
        QVERIFY(!w.modified());
        // After a save the flag is cleared, but the window keeps the file it showed rather than
        // taking the new name.
        QCOMPARE(w.current_file(), QString::fromStdString(rig.dir.File("Saldo.txt")));

        // Saved and opened again, the text is the same: it does not grow a line.
        rig.ui.ChooseNext(target);
        rig.Item("mnuOpen")->trigger();
        rig.ui.ChooseNext(target);
        rig.Item("mnuSave")->trigger();
        // The lone LF of the file read ended a line; saved, every line ends in CR LF.
        QCOMPARE(ReadAll(target), std::string("abcx\r\ny\xE5\r\nz\r\n"));
    }

    // A cancelled save writes nothing and shows nothing, and the text stays marked as changed.
    void saveAsKeepsTheModifiedFlagWhenNothingWasSaved() {
        ViewerRig rig;
        ViewerWindow& w = rig.StartWith("abc");
        QTest::keyClicks(rig.Text(), "x");
        rig.ui.ChooseNext(std::nullopt);
        rig.Item("mnuSave")->trigger();
        QVERIFY(w.modified());
        QVERIFY(rig.ui.shown.empty());

        // A folder that does not exist makes the write fail: a warning names the target, and the
        // text still counts as changed.
        const std::string target = rig.dir.File("saknas/Dokument.txt");
        rig.ui.ChooseNext(target);
        rig.Item("mnuSave")->trigger();
        QVERIFY(w.modified());
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] == (MessageBox{.title = "Felmeddelande",
                                               .text = "Filen " + target + " kunde inte sparas.",
                                               .icon = Icon::Warning,
                                               .buttons = Buttons::Ok}));
    }

    void saveAsNeverWritesOverALedger() {
        ViewerRig rig;
        ViewerWindow& w = rig.StartWith("abc");
        QTest::keyClicks(rig.Text(), "x");
        // A ledger of any name: the viewer knows no open ledger, only the file's first bytes.
        const std::string ledger = rig.dir.File("Bok.txt");
        const std::string bytes = std::string("Mivra bokf\xF6ring") + std::string(100, '\0');
        WriteAll(ledger, bytes);
        rig.ui.ChooseNext(ledger);
        rig.Item("mnuSave")->trigger();
        QVERIFY(w.modified());
        QCOMPARE(rig.ui.shown.size(), 1u);
        QCOMPARE(rig.ui.shown[0].text, "Filen " + ledger +
                                           " är en bokföringsbok och skrivs inte över. Välj ett "
                                           "annat filnamn.");
        QVERIFY(ReadAll(ledger) == bytes);
    }

    // Closing an unchanged window asks nothing.
    void exitAsksOnlyAfterAChange() {
        ViewerRig rig;
        ViewerWindow& w = rig.StartWith("abc");
        QVERIFY(w.close());
        QVERIFY(rig.ui.shown.empty());

        ViewerRig typed;
        ViewerWindow& t = typed.StartWith("abc");
        QTest::keyClicks(typed.Text(), "x");
        // After a change Exit asks. Answering No keeps the window open and the text, "x" typed at
        // the start, as it was.
        typed.ui.AnswerNext(Answer::No);
        typed.Item("mnu_avsluta")->trigger();
        QCOMPARE(typed.ui.shown.size(), 1u);
        QVERIFY(typed.ui.shown[0] == LeaveQuestion("avsluta programmet"));
        QVERIFY(t.isVisible());
        QCOMPARE(typed.Text()->toPlainText(), QStringLiteral("xabc"));

        // close() asks again, and Yes closes the window, so two questions in all have been shown.
        typed.ui.AnswerNext(Answer::Yes);
        QVERIFY(t.close());
        QVERIFY(!t.isVisible());
        QCOMPARE(typed.ui.shown.size(), 2u);
    }

    // Only the start and the end of the About text are checked: the description and version line
    // first, the last sentence at the end, and whatever lies between is left free.
    void aboutBoxNamesTheVersion() {
        ViewerRig rig;
        rig.Start({});
        rig.Item("mnu_om")->trigger();
        QCOMPARE(rig.ui.shown.size(), 1u);
        const MessageBox& box = rig.ui.shown[0];
        QCOMPARE(box.title, std::string("Information"));
        QVERIFY(box.icon == Icon::Information);
        const QString text = QString::fromStdString(box.text);
        QVERIFY(text.startsWith(QStringLiteral(
            "Textvy är ett textredigeringsprogram gjort för att användas med bokföringsprogrammen "
            "Mivra eller Mivra Plus för att visa listor, utdrag och rapporter med teckensnittet "
            "Courier New, Storlek 10, och skriva ut dem med samma teckensnitt.\n\nVersion 1.08")));
        QVERIFY(text.endsWith(QStringLiteral("All användning sker på egen risk!")));
    }
};

}  // namespace mivra::test

QTEST_MAIN(mivra::test::ViewerWindowTest)
#include "viewer_window_test.moc"
