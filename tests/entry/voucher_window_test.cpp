// The "Verifikationer..." window and the voucher window, driven by object
// names on a small ledger; the correction checked on the file and against
// mivra-cli korrigera.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "entry/correction.h"
#include "entry/entry_panel.h"
#include "entry/quick_postings.h"
#include "entry/voucher_window.h"
#include "ledger/attachments.h"
#include "ledger/history.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "reports/vat_return.h"
#include "support/cli_run.h"
#include "support/window_harness.h"
#include "text/text_conventions.h"

using namespace mivra;

namespace {

struct Rig : test::WindowHarness {
    // The added voucher becomes voucher 3, the HYRA FEL line that the tests find by account 1930
    // and amount 10-.
    Rig() {
        raw.AddVoucher({150312, "HYRA FEL", {{5010, 10}, {1930, -10}}, {}});
        raw.SetAccount(1930, "BANK", 5000, 3820);
        raw.SetAccount(5010, "LOKALHYRA", 0, 930);
    }
    // Each step returns false on failure so tests can QVERIFY it. Waiting for the window to be
    // active matters because later checks read the focus widget and the active window.
    [[nodiscard]] bool Start() {
        if (!Open(raw)) return false;
        window->show();
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        panel = EntryPanel::Of(*window);
        return panel != nullptr;
    }
    // The search window is reached through its menu action and then found by object name. The
    // result is kept in finder for List and Cell.
    VoucherFinder* Finder() {
        window->action("mnu_verifikationer")->trigger();
        finder = window->findChild<VoucherFinder*>("frmVerifikationer");
        return finder;
    }
    template <class T>
    T* In(QWidget* parent, const char* name) {
        return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    QTableView* List() { return In<QTableView>(finder, "tblVerifikationer"); }
    QString Cell(int row, int column) {
        return List()->model()->index(row, column).data().toString();
    }
    // The voucher window is looked up anew on every call. A closed window must be deleted first,
    // or findChild may still return it.
    VoucherViewWindow* View() { return window->findChild<VoucherViewWindow*>("frmVerifikation"); }
    void Click(QWidget* parent, const char* name) {
        QTest::mouseClick(In<QPushButton>(parent, name), Qt::LeftButton);
    }

    test::RawLedger raw = test::RentLedger();
    EntryPanel* panel = nullptr;
    VoucherFinder* finder = nullptr;
};

}  // namespace

class VoucherWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void listsEveryVoucherNewestLastAndFilters() {
        Rig r;
        QVERIFY(r.Start());
        QMenu* dagbok = r.window->menu("mnu_dagbok");
        QAction* item = r.window->action("mnu_verifikationer");
        QVERIFY(dagbok->actions().contains(item));
        QCOMPARE(item->text(), QStringLiteral("Verifikationer..."));

        QVERIFY(r.Finder());
        QCOMPARE(r.List()->model()->rowCount(), 3);
        // The newest voucher, the last row, starts as the current row.
        QCOMPARE(r.List()->currentIndex().row(), 2);
        QCOMPARE(r.In<QLabel>(r.finder, "lblAntal")->text(), QStringLiteral("3 verifikationer"));
        // Columns run: number, date, text, debit sum, the attachment count (empty here) and the
        // accounts in row order.
        const QStringList first = {"1", "150302", "HYRA MARS", "1250,00", "", "5010 2640 1930"};
        for (int column = 0; column < first.size(); ++column)
            QCOMPARE(r.Cell(0, column), first[column]);
        QCOMPARE(r.Cell(1, 2), QString::fromUtf8("ÅTERBETALNING"));

        // Typed filter, Enter runs it.
        QLineEdit* text = r.In<QLineEdit>(r.finder, "txtText");
        text->setFocus();
        // Lower-case "åter" finds the upper-case ÅTERBETALNING, so case is folded.
        QTest::keyClicks(text, QString::fromUtf8("åter"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(r.List()->model()->rowCount(), 1);
        QCOMPARE(r.Cell(0, 0), QStringLiteral("2"));
        // The count label uses the singular for one voucher.
        QCOMPARE(r.In<QLabel>(r.finder, "lblAntal")->text(), QStringLiteral("1 verifikation"));

        // The text field is cleared first, so only account and amount filter. Voucher 3 is the one
        // crediting 1930 by 10.
        text->clear();
        r.In<QLineEdit>(r.finder, "txtKonto")->setText("1930");
        r.In<QLineEdit>(r.finder, "txtBelopp")->setText("10-");
        r.Click(r.finder, "cmdSok");
        QCOMPARE(r.List()->model()->rowCount(), 1);
        QCOMPARE(r.Cell(0, 0), QStringLiteral("3"));

        // A wrong field says which, and the list stays.
        r.In<QLineEdit>(r.finder, "txtFranDatum")->setText("150230");
        r.Click(r.finder, "cmdSok");
        QCOMPARE(r.ui.shown.back().text,
                 std::string("Från-datum felaktigt angivet! Skriv datum som ÅÅMMDD."));
        // The failed search leaves the previous one-row result in the list.
        QCOMPARE(r.List()->model()->rowCount(), 1);

        r.Click(r.finder, "cmdAlla");
        QCOMPARE(r.List()->model()->rowCount(), 3);
        // "Alla" empties every filter field as well as listing all vouchers again.
        QVERIFY(r.In<QLineEdit>(r.finder, "txtFranDatum")->text().isEmpty());
        QVERIFY(r.In<QLineEdit>(r.finder, "txtKonto")->text().isEmpty());
    }

    void enterShowsTheVoucherWithNamesAndSums() {
        Rig r;
        QVERIFY(r.Start());
        QVERIFY(r.Finder());
        // Enter on the selected row opens that voucher in its own window.
        r.List()->setCurrentIndex(r.List()->model()->index(0, 0));
        r.List()->setFocus();
        QTest::keyClick(r.List(), Qt::Key_Return);
        VoucherViewWindow* view = r.View();
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("Verifikation 1"));
        QCOMPARE(r.In<QLabel>(view, "lblDatum")->text(), QStringLiteral("Datum: 150302"));
        QCOMPARE(r.In<QLabel>(view, "lblText")->text(), QStringLiteral("Text: HYRA MARS"));
        auto* rows = r.In<QTableWidget>(view, "tblRader");
        // The rows table has three columns: account number, account name, and amount with a
        // trailing side sign.
        QCOMPARE(rows->rowCount(), 3);
        const QStringList second = {"2640", QString::fromUtf8("INGÅENDE MOMS"), "250,00+"};
        for (int column = 0; column < 3; ++column)
            QCOMPARE(rows->item(1, column)->text(), second[column]);
        QCOMPARE(rows->item(2, 2)->text(), QStringLiteral("1250,00-"));
        QCOMPARE(r.In<QLabel>(view, "lblDebet")->text(), QStringLiteral("Summa debet: 1250,00"));
        QCOMPARE(r.In<QLabel>(view, "lblKredit")->text(), QStringLiteral("Summa kredit: 1250,00"));
        // Today lies in the fiscal year.
        QCOMPARE(r.In<QLineEdit>(view, "txtKorrDatum")->text(), QStringLiteral("150315"));
    }

    void correctionPostsLikeTheCommandLineAndOffersTheRows() {
        Rig r;
        QVERIFY(r.Start());
        // The CLI copy is saved before anything is posted, so both copies start from the same
        // bytes and can be compared byte for byte at the end.
        const std::string cli_copy = r.dir.File("cli.bok");
        r.raw.Save(cli_copy);
        QVERIFY(r.Finder());
        QVERIFY(ShowVoucher(*r.window, 1, r.finder));
        VoucherViewWindow* view = r.View();
        QVERIFY(view);
        // This snapshot proves that answering No writes nothing to the file.
        const std::string unposted = test::ReadAll(r.window->ledger_path());

        // The correction is shown before it is posted; Nej, the default, posts nothing.
        r.ui.AnswerNext(Answer::No);
        r.Click(view, "cmdKorrigera");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(r.ui.shown[0].text.starts_with(
            "Verifikation 1 korrigeras med denna verifikation:\n\nDatum: 150315\n"
            "Text: KORR VER 1 HYRA MARS\n\n5010 LOKALHYRA   1000,00-\n"));
        QCOMPARE(r.ui.shown[0].buttons, Buttons::YesNoDefaultNo);
        QVERIFY(test::ReadAll(r.window->ledger_path()) == unposted);
        r.ui.shown.clear();

        r.ui.AnswerNext(Answer::Yes);  // post the correction shown
        r.ui.AnswerNext(Answer::Yes);  // the rows into the entry window
        r.Click(view, "cmdKorrigera");

        // Two boxes: the preview of the correction, then the offer of voucher 1's rows.
        QCOMPARE(r.ui.shown.size(), std::size_t{2});
        QCOMPARE(
            r.ui.shown[1].text,
            std::string("Verifikation 4 har bokförts och korrigerar verifikation 1. Ska den "
                        "ursprungliga verifikationens rader föras in i inmatningen, så att den "
                        "rätta verifikationen kan skrivas utifrån dem?"));
        // The label shows the next free number: the correction became 4, so it reads 5.
        QCOMPARE(r.window->voucher_label()->text(), QStringLiteral("5"));
        QCOMPARE(r.List()->model()->rowCount(), 4);
        QCOMPARE(r.Cell(3, 2), QStringLiteral("KORR VER 1 HYRA MARS"));
        // The offer answered Yes puts voucher 1's text, accounts and amounts into the entry
        // fields, each row with its side sign.
        QCOMPARE(FieldText(r.panel->text_field()), std::string("HYRA MARS"));
        QCOMPARE(FieldText(r.panel->account_field(1)), std::string("2640 ING\xC5"
                                                                   "ENDE MOMS"));
        QCOMPARE(FieldText(r.panel->amount_field(1)), std::string("250,00+"));
        QCOMPARE(FieldText(r.panel->account_field(3)), std::string("1930 BANK"));
        // The corrected rows balance, yet Enter must not post them again:
        // the entry window has the focus, in the text and not on Bokför.
        QTRY_VERIFY(QApplication::activeWindow() == r.window.get());
        QCOMPARE(QApplication::focusWidget(), r.panel->text_field());

        // The CLI correction with the same date must leave a file byte-identical to the one the
        // window wrote.
        auto cli = test::RunCliCaptured({"korrigera", cli_copy, "1", "--date", "150315"});
        QCOMPARE(cli.code, 0);
        QVERIFY(test::ReadAll(cli_copy) == test::ReadAll(r.window->ledger_path()));

        // Every balance is back where it was before voucher 1.
        auto reread = OpenLedger(r.files, r.window->ledger_path(), {.read_only = true});
        QVERIFY(reread.ok());
        QVERIFY(reread->repairs.empty());
        const std::pair<int, double> before[] = {{1930, 5070}, {5010, -70}, {2640, 0}};
        for (const auto& [account, balance] : before) {
            QCOMPARE(FormatDecimal(reread->ledger.accounts.at(account).balance),
                     FormatDecimal(balance));
        }
    }

    void secondCorrectionAsksWithNoAsTheDefault() {
        Rig r;
        QVERIFY(r.Start());
        QVERIFY(r.Finder());
        // Voucher 3 is corrected once: the correction becomes voucher 4, and its rows are not
        // copied.
        QVERIFY(ShowVoucher(*r.window, 3, r.finder));
        r.ui.AnswerNext(Answer::Yes);  // post the correction shown
        r.ui.AnswerNext(Answer::No);   // keep the entry fields as they are
        r.Click(r.View(), "cmdKorrigera");
        const std::string once = test::ReadAll(r.window->ledger_path());

        // The question's default, No: nothing is posted.
        r.ui.AnswerNext(Answer::No);
        r.Click(r.View(), "cmdKorrigera");
        // A second correction first asks whether voucher 3, already corrected by 4, should be
        // corrected again. No leaves the file as it was.
        QCOMPARE(r.ui.shown.back(), AlreadyCorrectedQuestion(3, 4));
        QVERIFY(test::ReadAll(r.window->ledger_path()) == once);

        // Yes to the question, Yes to the preview, No to the row offer: a second correction is
        // posted as voucher 5.
        r.ui.AnswerNext(Answer::Yes);
        r.ui.AnswerNext(Answer::Yes);
        r.ui.AnswerNext(Answer::No);
        r.Click(r.View(), "cmdKorrigera");
        QCOMPARE(r.window->ledger()->voucher_count(), 5);
    }

    void correctionInAReportedVatPeriodAsksFirst() {
        Rig r;
        QVERIFY(r.Start());
        LedgerSettings reported;
        // The reported period covers voucher 3's date, 150312, and the correction date, 150315.
        reported.vat_reported = {{150301, 150331}};
        QVERIFY(SaveLedgerSettings(r.window->ledger_path(), reported));
        QVERIFY(r.Finder());
        QVERIFY(ShowVoucher(*r.window, 3, r.finder));
        const std::string before = test::ReadAll(r.window->ledger_path());

        r.ui.AnswerNext(Answer::Yes);  // post the correction shown
        // After the preview is accepted, the reported-period question comes next. No stops the
        // posting and the file stays as it was.
        r.ui.AnswerNext(Answer::No);
        r.Click(r.View(), "cmdKorrigera");
        QCOMPARE(r.ui.shown.back().text, std::string(kReportedPeriodText));
        QVERIFY(test::ReadAll(r.window->ledger_path()) == before);

        // Answered Yes, the question lets the correction through as voucher 4, and the row offer
        // is declined.
        r.ui.AnswerNext(Answer::Yes);
        r.ui.AnswerNext(Answer::Yes);
        r.ui.AnswerNext(Answer::No);  // keep the entry fields as they are
        r.Click(r.View(), "cmdKorrigera");
        QCOMPARE(r.window->ledger()->voucher_count(), 4);
    }

    void correctionOutsideTheYearIsRefusedAndDefaultsToTheLastDay() {
        Rig r;
        // The clock is set after the fiscal year, so the correction date defaults to the year's
        // last day instead of today.
        r.clock.date = {2016, 1, 12};
        QVERIFY(r.Start());
        QVERIFY(ShowVoucher(*r.window, 2, r.window.get()));
        QLineEdit* date = r.In<QLineEdit>(r.View(), "txtKorrDatum");
        QCOMPARE(date->text(), QStringLiteral("151231"));
        date->setText("160112");
        const std::string bytes = test::ReadAll(r.window->ledger_path());
        r.Click(r.View(), "cmdKorrigera");
        QCOMPARE(r.ui.shown.back().text, std::string(kOutsideYearText));
        QVERIFY(test::ReadAll(r.window->ledger_path()) == bytes);
        // Still 4 as the next number: no voucher was posted.
        QCOMPARE(r.window->voucher_label()->text(), QStringLiteral("4"));
    }

    void copyToEntryFillsANewVoucherAndAsksBeforeReplacing() {
        Rig r;
        QVERIFY(r.Start());
        QVERIFY(r.Finder());
        QVERIFY(ShowVoucher(*r.window, 2, r.finder));
        QPointer<VoucherViewWindow> view = r.View();
        QTRY_VERIFY(QApplication::activeWindow() == view);
        // Copying needs no question while the entry fields are empty, and it posts nothing, so the
        // count stays 3.
        r.Click(view, "cmdKopiera");
        // The entry window comes forward over Verifikationer, with the focus.
        QTRY_VERIFY(QApplication::activeWindow() == r.window.get());
        QVERIFY(r.window->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(r.ui.shown.empty());
        QCOMPARE(FieldText(r.panel->text_field()), std::string("\xC5TERBETALNING"));
        QCOMPARE(FieldText(r.panel->account_field(0)), std::string("1930 BANK"));
        QCOMPARE(FieldText(r.panel->amount_field(0)), std::string("80,00+"));
        QCOMPARE(FieldText(r.panel->amount_field(1)), std::string("80,00-"));
        QCOMPARE(r.window->ledger()->voucher_count(), 3);
        // The voucher window is deleted after copying. Flushing deferred deletes lets the QPointer
        // show it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view.isNull());

        // The fields now hold a voucher being typed: "Nej" (the default) keeps it.
        QVERIFY(ShowVoucher(*r.window, 1, r.window.get()));
        // The fields now hold voucher 2, so copying voucher 1 asks first. No keeps voucher 2's
        // text, and Yes replaces it.
        r.ui.AnswerNext(Answer::No);
        r.Click(r.View(), "cmdKopiera");
        QCOMPARE(r.ui.shown.back(), ReplaceFilledFieldsQuestion());
        QCOMPARE(FieldText(r.panel->text_field()), std::string("\xC5TERBETALNING"));
        r.ui.AnswerNext(Answer::Yes);
        r.Click(r.View(), "cmdKopiera");
        QCOMPARE(FieldText(r.panel->text_field()), std::string("HYRA MARS"));
        QVERIFY(FieldText(r.panel->account_field(2)).empty());
    }

    void underlagFromTheEntryWindowShowInVerifikationer() {
        Rig r;
        QVERIFY(r.Start());
        test::WriteAll(r.dir.File("kvitto.pdf"), "%PDF kvitto");
        test::WriteAll(r.dir.File("foto.jpg"), "JPEG foto");
        SetFieldText(r.panel->date_field(), "150315");
        SetFieldText(r.panel->text_field(), "PAPPER");
        SetFieldText(r.panel->account_field(0), "5010 LOKALHYRA");
        SetFieldText(r.panel->amount_field(0), "40,00+");
        SetFieldText(r.panel->account_field(1), "1930 BANK");
        SetFieldText(r.panel->amount_field(1), "40,00-");
        // One chosen in the dialog, one dropped on the window.
        r.ui.ChooseNext(r.dir.File("kvitto.pdf"));
        QTest::mouseClick(r.panel->attach_button(), Qt::LeftButton);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(r.dir.File("foto.jpg")))});
        // Qt delivers a drop only to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(r.window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(r.window.get(), &drop);
        // The button counts attachments waiting for the voucher being typed. After posting it
        // drops the count.
        QCOMPARE(r.panel->attach_button()->text(), QStringLiteral("Underlag (2)..."));
        QTest::mouseClick(r.panel->post_button(), Qt::LeftButton);
        QCOMPARE(r.window->ledger()->voucher_count(), 4);
        QCOMPARE(r.panel->attach_button()->text(), QStringLiteral("Underlag..."));

        QVERIFY(r.Finder());
        // Column Attachments shows 2 on voucher 4 and stays empty on voucher 3, which has none.
        QCOMPARE(r.Cell(3, VoucherListModel::Attachments), QStringLiteral("2"));
        QVERIFY(r.Cell(2, VoucherListModel::Attachments).isEmpty());
        QVERIFY(ShowVoucher(*r.window, 4, r.finder));
        auto* list = r.In<QListWidget>(r.View(), "lstUnderlag");
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        // 11 byte is the length of "%PDF kvitto".
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("kvitto.pdf (11 byte, ")));
        r.Click(r.View(), "cmdVisaUnderlag");
        // The stored copy is named by the SHA-256 of its contents plus the original extension,
        // inside the ledger's attachment folder, and it holds the original bytes.
        const std::string stored = AttachmentFolder(r.window->ledger()->ledger_path) + "/" +
                                   Sha256Hex("%PDF kvitto") + ".pdf";
        QCOMPARE(r.launcher.opened.back(), stored);
        QCOMPARE(test::ReadAll(stored), std::string("%PDF kvitto"));

        // Marked wrong with its reason; the file stays.
        r.ui.TypeNext("fel kvitto");
        r.Click(r.View(), "cmdFelaktigt");
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral("FELAKTIGT: fel kvitto")));
        QCOMPARE(list->count(), 2);

        // The correction line on both vouchers.
        r.ui.AnswerNext(Answer::Yes);  // post the correction shown
        r.ui.AnswerNext(Answer::No);   // the offer of the original rows
        r.Click(r.View(), "cmdKorrigera");
        // The old window is closed and deleted before the next ShowVoucher, so View finds the new
        // window.
        r.View()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ShowVoucher(*r.window, 4, r.window.get()));
        QString note = r.In<QLabel>(r.View(), "lblKorrigering")->text();
        // The corrected voucher's note holds a date starting with the century, the signature and
        // the correcting voucher 5. The correcting voucher names voucher 4.
        QVERIFY2(note.startsWith(QStringLiteral("Korrigerad 20")) &&
                     note.endsWith(QString::fromStdString(" av " + CurrentSignature() +
                                                          " genom verifikation 5")),
                 qPrintable(note));
        r.View()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ShowVoucher(*r.window, 5, r.window.get()));
        QCOMPARE(r.In<QLabel>(r.View(), "lblKorrigering")->text(),
                 QStringLiteral("Korrigerar verifikation 4"));
    }
};

QTEST_MAIN(VoucherWindowTest)
#include "voucher_window_test.moc"
