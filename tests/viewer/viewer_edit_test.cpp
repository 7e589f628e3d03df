// Textvy's Redigera menu and search dialog.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include "viewer/search_dialog.h"
#include "viewer_rig.h"

namespace mivra::test {
namespace {

// Builds the box expected when a search runs past its last hit. Exactly one hit takes the singular
// "träff"; every other count, 0 included, takes "träffar". So Completed(3) reads "Texten är
// genomsökt. Det blev 3 träffar."
MessageBox Completed(int hits) {
    return {.title = "Textvy",
            .text = "Texten är genomsökt. Det blev " + std::to_string(hits) +
                    (hits == 1 ? " träff." : " träffar."),
            .icon = Icon::None,
            .buttons = Buttons::Ok};
}

// The first setPosition puts the anchor at start, and the second moves only the cursor, so the
// selection runs from start up to start + length. Positions count characters of the document,
// where each line break is one character: Select(text, 5, 4) on "1920 BANK" selects "BANK".
void Select(QPlainTextEdit* text, int start, int length) {
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
}

// A selection as start and length, the way the hits are written below; the defaulted == is what
// lets QCOMPARE compare two of them.
struct Selection {
    int start;
    int length;
    bool operator==(const Selection&) const = default;
};
// selectionStart and selectionEnd come back ordered whichever end holds the anchor, so the length
// is never negative. With nothing selected the result is the cursor position with length 0.
Selection SelectionOf(QPlainTextEdit* text) {
    const QTextCursor c = text->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

// The search dialog's controls.
struct Search {
    // Looks up the dialog's controls by their object names. The pointers come from the rig's
    // window, so a Search is used only within the test whose rig built that window.
    explicit Search(ViewerRig& rig) : dialog(rig.window->search_dialog()) {
        term = dialog->findChild<QLineEdit*>("Text1");
        ok = dialog->findChild<QPushButton*>("OKButton");
        cancel = dialog->findChild<QPushButton*>("CancelButton");
    }
    SearchDialog* dialog;
    QLineEdit* term;
    QPushButton* ok;
    QPushButton* cancel;
};

}  // namespace

// Each private slot runs as one test case, and init runs before every one of them.
class ViewerEditTest : public QObject {
    Q_OBJECT

  private slots:
    // The system clipboard outlives the tests. Clearing it keeps the "empty clipboard" check and
    // the clipboard comparisons from seeing text left by an earlier test or by the desktop.
    void init() { QGuiApplication::clipboard()->clear(); }

    // The Redigera items get their states only when the menu is about to show. That is why the
    // menu is opened again after each change of selection or clipboard: cut and copy need a
    // selection, paste needs clipboard text, and search needs some text.
    void redigeraMenuFollowsSelectionClipboardAndText() {
        ViewerRig rig;
        rig.StartWith("1920 BANK");
        rig.OpenMenu("mnuRedigera");
        QVERIFY(!rig.Item("mnuKlipp")->isEnabled());
        QVERIFY(!rig.Item("mnuKopiera")->isEnabled());
        QVERIFY(!rig.Item("mnuKlistra")->isEnabled());  // empty clipboard
        QVERIFY(rig.Item("mnu_search")->isEnabled());
        QVERIFY(rig.Item("menu_SelectAll")->isEnabled());

        // "1920 BANK": position 5 with length 4 selects "BANK".
        Select(rig.Text(), 5, 4);
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        rig.OpenMenu("mnuRedigera");
        QVERIFY(rig.Item("mnuKlipp")->isEnabled());
        QVERIFY(rig.Item("mnuKopiera")->isEnabled());
        QVERIFY(rig.Item("mnuKlistra")->isEnabled());

        // A window started without arguments holds no text, so there is nothing to search.
        ViewerRig empty;
        empty.Start({});
        empty.OpenMenu("mnuRedigera");
        QVERIFY(!empty.Item("mnu_search")->isEnabled());
    }

    void cutCopyAndPasteGoThroughTheSystemClipboard() {
        ViewerRig rig;
        // In the document the CR LF becomes a single line break, so "1920 BANK" takes positions 0
        // to 8, the break is 9 and "1930" is 10 to 13.
        ViewerWindow& w = rig.StartWith("1920 BANK\r\n1930 F\xD6RETAGSKONTO");
        QClipboard* clipboard = QGuiApplication::clipboard();

        // Positions 5 to 13 are copied. The clipboard gets a bare "\n", not the file's CR LF.
        Select(rig.Text(), 5, 9);  // "BANK", the line end and "1930"
        rig.Item("mnuKopiera")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("BANK\n1930"));
        // Copying leaves the text as it is, so the window must not count it as changed; cutting
        // below does.
        QVERIFY(!w.modified());

        Select(rig.Text(), 0, 5);
        rig.Item("mnuKlipp")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("1920 "));
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("BANK\n1930 FÖRETAGSKONTO"));
        QVERIFY(w.modified());

        // With the cursor at the end and nothing selected, the paste appends the clipboard's "1920
        // ".
        rig.Text()->moveCursor(QTextCursor::End);
        rig.Item("mnuKlistra")->trigger();
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("BANK\n1930 FÖRETAGSKONTO1920 "));

        // Pasting over a selection replaces it; a copy of nothing empties the clipboard.
        Select(rig.Text(), 0, 4);
        // Positions 0 to 3 are "BANK", and they are replaced by the clipboard's "1920 ".
        rig.Item("mnuKlistra")->trigger();
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("1920 \n1930 FÖRETAGSKONTO1920 "));
        rig.Text()->moveCursor(QTextCursor::Start);
        // Nothing is selected here, and the copy leaves an empty clipboard rather than the earlier
        // "1920 ".
        rig.Item("mnuKopiera")->trigger();
        QCOMPARE(clipboard->text(), QString());
    }

    // "bank\r\nBank" shows as 9 characters (4 + one line break + 4), so select all gives {0, 9}.
    // Cutting all of it leaves no text, and the open search dialog is hidden with it.
    void selectAllThenCutEmptiesTheTextAndHidesTheSearch() {
        ViewerRig rig;
        rig.StartWith("bank\r\nBank");
        rig.Item("mnu_search")->trigger();
        QVERIFY(rig.window->search_dialog()->isVisible());
        rig.Item("menu_SelectAll")->trigger();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{0, 9}));
        rig.Item("mnuKlipp")->trigger();
        QCOMPARE(rig.Text()->toPlainText(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bank\nBank"));
        QVERIFY(!rig.window->search_dialog()->isVisible());
    }

    // The dialog exists from start-up but stays hidden until Sök is chosen. The Tool flag makes it
    // a tool window over the viewer. Label1 is read through its "text" property, so its widget
    // class does not matter here.
    void searchDialogHasItsCaptionAndControls() {
        ViewerRig rig;
        rig.Start({});
        Search s(rig);
        QCOMPARE(s.dialog->objectName(), QStringLiteral("Dialog"));
        QCOMPARE(s.dialog->windowTitle(), QStringLiteral("Textvy - Sök"));
        QVERIFY(!s.dialog->isVisible());
        QVERIFY(s.dialog->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(s.dialog->findChild<QWidget*>("Label1")->property("text").toString(),
                 QStringLiteral("Sök i texten efter:"));
        QCOMPARE(s.ok->text(), QStringLiteral("Sök"));
        QCOMPARE(s.cancel->text(), QStringLiteral("Avbryt"));
    }

    // Hits sit at 5 ("bank"), 10 ("Bank", after the line break at 9) and 15 ("BANK", after the
    // break at 14). Each hit only selects text and renames the button to "Sök nästa"; no message
    // comes up.
    void searchStepsThroughTheHitsAndReportsTheCount() {
        ViewerRig rig;
        rig.StartWith("1920 bank\r\nBank\r\nBANK");
        rig.Item("mnu_search")->trigger();
        Search s(rig);
        QVERIFY(s.dialog->isVisible());
        QTest::keyClicks(s.term, "BANK");

        const Selection hits[] = {{5, 4}, {10, 4}, {15, 4}};
        for (const Selection& hit : hits) {
            s.ok->click();
            QCOMPARE(SelectionOf(rig.Text()), hit);
            QCOMPARE(s.ok->text(), QStringLiteral("Sök nästa"));
            QVERIFY(rig.ui.shown.empty());
        }
        // The fourth click finds no more hits. It shows the count, hides the dialog, turns the
        // button back to "Sök" and leaves no busy cursor behind.
        s.ok->click();
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] == Completed(3));
        QVERIFY(!s.dialog->isVisible());
        QCOMPARE(s.ok->text(), QStringLiteral("Sök"));
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // The next search starts from the beginning again.
        rig.Item("mnu_search")->trigger();
        // The report reset the search state, so the first click after it finds position 5 again
        // rather than reporting at once.
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{5, 4}));
    }

    // The first line, "2440 LEVERANTÖRSSKULDER", fills positions 0 to 22 and its break is 23, so
    // "Räkenskapsår" starts at 24 and its "år" is at 34. "ÅR" follows at 37. "ÄR" at 40 is no hit,
    // because ä is another letter than å.
    void searchMatchesSwedishLettersInEitherCase() {
        ViewerRig rig;
        rig.StartWith("2440 LEVERANT\xD6RSSKULDER\r\nR\xE4kenskaps\xE5r \xC5R \xC4R");
        rig.Item("mnu_search")->trigger();
        Search s(rig);
        QTest::keyClicks(s.term, QStringLiteral("år"));
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{34, 2}));
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{37, 2}));
        s.ok->click();
        QVERIFY(rig.ui.shown.at(0) == Completed(2));

        // A new term starts the search over, so "leverantör" is found at 5 (10 characters) in the
        // upper-case first line.
        s.term->setText(QStringLiteral("leverantör"));
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{5, 10}));
    }

    void enterAfterAHitSearchesOnAndNeverTypesOverIt() {
        ViewerRig rig;
        std::string text;
        // 200 lines "RAD n" with CR LF put "KASSA" far below the first screen, so finding it needs
        // scrolling.
        for (int line = 1; line <= 200; ++line) text += "RAD " + std::to_string(line) + "\r\n";
        text += "KASSA";
        rig.StartWith(text);
        // The window and the dialog have to be shown and active for the key clicks to go through
        // real focus handling.
        rig.window->show();
        rig.Item("mnu_search")->trigger();
        Search s(rig);
        QVERIFY(QTest::qWaitForWindowActive(s.dialog));
        QTest::keyClicks(s.term, "kassa");
        // Return in the term field runs the search as the OK button would.
        QTest::keyClick(s.term, Qt::Key_Return);

        // text.size() counts bytes, and the document counts each of the 200 CR LF as one
        // character. So 200 comes off, and 5 more for "KASSA" itself, to get its start.
        const int at = static_cast<int>(text.size()) - 5 - 200;  // each CR LF is one character
        QCOMPARE(SelectionOf(rig.Text()), (Selection{at, 5}));
        // After a hit, focus sits on the OK button in the dialog, which stays the active window. A
        // second Return therefore presses "Sök nästa" and never reaches the text box, where it
        // would type over the selected hit.
        QCOMPARE(s.dialog->focusWidget(), static_cast<QWidget*>(s.ok));
        QVERIFY(QApplication::activeWindow() == s.dialog);
        // The hit at the end of a long text is scrolled into view.
        const QRect caret = rig.Text()->cursorRect();
        QVERIFY(rig.Text()->viewport()->rect().contains(caret.center()));

        // Enter again searches on: the text is untouched and the one hit is told.
        QTest::keyClick(s.ok, Qt::Key_Return);
        QVERIFY(!rig.window->modified());
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] == Completed(1));
        // Checks the singular wording in full, beyond what Completed(1) builds.
        QCOMPARE(rig.ui.shown[0].text, std::string("Texten är genomsökt. Det blev 1 träff."));
    }

    // "aa" in "aaaa" overlaps at 0, 1 and 2, and two clicks stop at {1, 2}. Avbryt hides the
    // dialog but keeps its position and count.
    void cancelKeepsTheSearchAndANewTermStartsOver() {
        ViewerRig rig;
        rig.StartWith("aaaa");
        rig.Item("mnu_search")->trigger();
        Search s(rig);
        QTest::keyClicks(s.term, "aa");
        s.ok->click();
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{1, 2}));
        s.cancel->click();
        QVERIFY(!s.dialog->isVisible());

        rig.Item("mnu_search")->trigger();
        QVERIFY(s.dialog->isVisible());
        // Reopened, the dialog keeps its term. The next click goes on to the third hit at 2, and
        // the count of 3 shows the earlier two were kept.
        QCOMPARE(s.term->text(), QStringLiteral("aa"));
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{2, 2}));
        QCOMPARE(s.dialog->state().hit_count, 3);

        // Editing the term resets the state at once, before any click: the button reads "Sök"
        // again, search_start goes back to 1 and the count to 0, so "a" is found from position 0.
        s.term->setText(QStringLiteral("a"));
        QCOMPARE(s.ok->text(), QStringLiteral("Sök"));
        QCOMPARE(s.dialog->state().search_start, 1u);
        QCOMPARE(s.dialog->state().hit_count, 0);
        s.ok->click();
        QCOMPARE(SelectionOf(rig.Text()), (Selection{0, 1}));
    }

    void searchWithNoPossibleHitReportsAtOnce() {
        // "bank" does not occur in "abc", and "abcd" and "abcde" are longer than it by one and by
        // two characters. Each case reports 0 hits on its first click and leaves no busy cursor.
        for (const char* term : {"bank", "abcd", "abcde"}) {
            ViewerRig rig;
            rig.StartWith("abc");
            rig.Item("mnu_search")->trigger();
            Search s(rig);
            s.term->setText(QString::fromLatin1(term));
            s.ok->click();
            QCOMPARE(rig.ui.shown.size(), 1u);
            QVERIFY(rig.ui.shown[0] == Completed(0));
            QVERIFY(QApplication::overrideCursor() == nullptr);
        }

        // A text shortened behind the search ends it with the hits so far.
        ViewerRig rig;
        rig.StartWith("xxxxxxxx bank");
        rig.Item("mnu_search")->trigger();
        Search s(rig);
        s.term->setText(QStringLiteral("bank"));
        // The hit at 9 moves the search past it. Then the text is cut to "bank", which ends before
        // where the next search would begin.
        s.ok->click();
        rig.Text()->setPlainText(QStringLiteral("bank"));
        rig.Item("mnu_search")->trigger();
        // This click finds nothing more and reports the one hit counted before the text was
        // shortened.
        s.ok->click();
        QVERIFY(rig.ui.shown.at(0) == Completed(1));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

}  // namespace mivra::test

// QTEST_MAIN runs every private slot of the class under a QApplication. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(mivra::test::ViewerEditTest)
#include "viewer_edit_test.moc"
