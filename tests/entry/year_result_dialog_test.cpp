// "Bokför årets resultat..." in Dagbok, driven by object name with every
// message box scripted.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "entry/year_result.h"
#include "entry/year_result_dialog.h"
#include "ledger/open_ledger.h"
#include "support/window_harness.h"
#include "text/cp1252.h"

using namespace mivra;

namespace {

// One sale of 12000 in a year 150101-151231 gives a result of 12000 profit, ready to book.
test::RawLedger LastYear() {
    test::RawLedger raw;
    raw.SetProperties("GR\xD6NSAKSBODEN", 150101, 151231);
    raw.SetAccount(1920, "BANK", 0, 12000);
    raw.SetAccount(2010, "EGET KAPITAL", 0, 0);
    raw.SetAccount(2019, "\xC5RETS RESULTAT", 0, 0);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -12000);
    raw.AddVoucher({150301, "F\xD6RS\xC4LJNING", {{1920, 12000}, {3000, -12000}}, {}});
    return raw;
}

// Returns null when the action ends in a notice or a refused question instead of the dialog.
YearResultDialog* Trigger(test::WindowHarness& h) {
    h.window->action("mnu_bokslut")->trigger();
    return h.window->findChild<YearResultDialog*>("FormBokslut");
}

}  // namespace

class YearResultDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void postsTheResultAgainstTheChosenEquityAccount() {
        test::WindowHarness h;
        QVERIFY(h.Open(LastYear()));
        QAction* item = h.window->action("mnu_bokslut");
        QVERIFY(item && h.window->menu("mnu_dagbok")->actions().contains(item));
        QCOMPARE(item->text(), QString::fromUtf8("Bokför årets resultat..."));

        YearResultDialog* d = Trigger(h);
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QString::fromUtf8("Bokför årets resultat"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->findChild<QLabel*>("Resultat")->text(),
                 QString::fromUtf8("12000,00 kr (vinst)"));
        auto* combo = d->findChild<QComboBox*>("Combo1");
        // Every equity account of the chart and of BAS can be chosen.
        QCOMPARE(combo->count(), int(EquityChoices(h.window->ledger()->accounts).size()));
        QVERIFY(combo->count() > 50);
        QCOMPARE(combo->currentText(), QString::fromUtf8("2019 ÅRETS RESULTA"));
        // The date defaults to the last day of the fiscal year.
        QCOMPARE(d->findChild<QLineEdit*>("Text1")->text(), QString("151231"));

        combo->setCurrentIndex(0);  // 2010 EGET KAPITAL
        d->findChild<QLineEdit*>("Text1")->setText("151230");
        QPointer<YearResultDialog> closed(d);
        d->findChild<QPushButton*>("Command1")->click();
        QTRY_VERIFY(closed.isNull());
        // The result booking becomes voucher 2, after the sale.
        QCOMPARE(h.ui.shown.back().text,
                 std::string("Årets resultat (vinst 12000,00) har bokförts mot konto 2010 som "
                             "verifikation 2."));
        QCOMPARE(h.window->voucher_label()->text(), QString("3"));  // the next number
        VoucherRecord v;
        QVERIFY(h.window->ledger()->ReadVoucher(2, v));
        QCOMPARE(v.date, 151230);
        // The booking moves the result between 8999 and the chosen account: 8999 is debited 12000,
        // and 2010 is credited 12000.
        QCOMPARE(h.window->ledger()->accounts.at(2010).balance, -12000.0);
        QCOMPARE(h.window->ledger()->accounts.at(8999).balance, 12000.0);

        // Nothing left: a notice, no dialog.
        QVERIFY(!Trigger(h));
        QCOMPARE(h.ui.shown.back().text, std::string(kNothingToBookText));
    }

    // A new aktiebolag whose chart holds only a sole trader's 2010.
    void anAktiebolagIsOffered2099AndGetsItCreated() {
        test::WindowHarness h;
        test::RawLedger raw = LastYear();
        raw.SetAccount(2019, "", 0, 0);
        raw.Save(h.dir.File("ab.bok"));
        // The ledger's settings file marks the company form as AB, which moves the default to
        // 2099.
        test::WriteAll(h.dir.File("ab.bok.ini"), "F\xF6retagsform=AB\r\n");
        QVERIFY(h.Open(raw, "ab.bok"));
        YearResultDialog* d = Trigger(h);
        QVERIFY(d);
        auto* combo = d->findChild<QComboBox*>("Combo1");
        QCOMPARE(combo->currentText(), QString::fromUtf8("2099 ÅRETS RESULT."));
        QCOMPARE(combo->itemText(0), QString::fromUtf8("2010 EGET KAPITAL"));
        d->findChild<QPushButton*>("Command1")->click();
        // Posting against 2099 creates that account with a padded name and books the result on it.
        QCOMPARE(h.window->ledger()->accounts.at(2099).name,
                 PadField("\xC5RETS RESULT.", kAccountNameWidth));
        QCOMPARE(h.window->ledger()->accounts.at(2099).balance, -12000.0);
    }

    void aSecondBookingAsksFirstAndARefusalKeepsTheDialog() {
        test::WindowHarness h;
        QVERIFY(h.Open(LastYear()));
        // The year is booked once, then a late voucher adds 100 of income, so there is again
        // something to book.
        QVERIFY(PostYearResult(*h.window->ledger(), 2019, "151231").ok());
        VoucherInput late{
            "151231", "SENT", {"1920 BANK", "3000 INT\xC4KTER"}, {"100,00+", "100,00-"}};
        QVERIFY(PostVoucher(*h.window->ledger(), late, PostedBy::Window).ok());

        // The "already booked" question answered No opens no dialog.
        h.ui.AnswerNext(Answer::No);
        QVERIFY(!Trigger(h));
        QVERIFY(h.ui.shown.back().text.starts_with("Årets resultat har redan bokförts"));

        h.ui.AnswerNext(Answer::Yes);
        YearResultDialog* d = Trigger(h);
        QVERIFY(d);
        // 161231 lies outside the year. The refusal keeps the dialog open, and the next number
        // stays 4, after vouchers 1-3.
        d->findChild<QLineEdit*>("Text1")->setText("161231");
        d->findChild<QPushButton*>("Command1")->click();
        QCOMPARE(h.ui.shown.back().text, std::string(kOutsideYearText));
        QVERIFY(d->isVisible());
        QCOMPARE(h.window->ledger()->next_voucher_no, 4);
        QPointer<YearResultDialog> closed(d);
        // Command2 closes the dialog without posting.
        d->findChild<QPushButton*>("Command2")->click();
        QTRY_VERIFY(closed.isNull());
    }
};

QTEST_MAIN(YearResultDialogTest)
#include "year_result_dialog_test.moc"
