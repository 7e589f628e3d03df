// "Bankhändelser": the table a statement fills, editing a counter-account,
// "Spara som regel" and "Bokför markerade", with every box scripted.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "exchange/bank_seen.h"
#include "exchange/bank_window.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// ICA Banken's layout, oldest first: a line a rule takes, one the ledger's
// own voucher teaches, and one nothing takes.
const char* kIca =
    "Datum;Text;Typ;Budgetgrupp;Belopp;Saldo\r\n"
    "2015-03-01;Hyresvärden AB;E-faktura;Boende;-1 250,00 kr;8 750,00 kr\r\n"
    "2015-03-02;Telia;Autogiro;Telefon;-300,00 kr;8 450,00 kr\r\n"
    "2015-03-03;Okänd kund;Insättning;;500,00 kr;8 950,00 kr\r\n";

// Opens a ledger with a chart of five accounts and one voucher that posts TELIA to 6212. It writes
// the ICA statement and a rules file whose one rule maps text containing "hyresvärden" to 5010
// with 25 in its third field. Tests read the statement through the menu action and inspect the
// resulting window.
struct Rig : test::WindowHarness {
    Rig() {
        test::RawLedger raw;
        raw.SetAccount(1930, "BANK", 10000, 10000 - 200);
        raw.SetAccount(2641, "ING MOMS", 0, 0);
        raw.SetAccount(3010, "F\xD6RS\xC4LJNING", 0, 0);
        raw.SetAccount(5010, "LOKALHYRA", 0, 0);
        raw.SetAccount(6212, "TELEFON", 0, 200);
        // This voucher is what teaches the Telia line its account, shown as "inlärd".
        raw.AddVoucher({150110, "TELIA", {{6212, 200}, {1930, -200}}, {}});
        opened = Open(raw, "Bok.bok");
        path = dir.File("Bok.bok");
        statement = dir.File("ica.csv");
        test::WriteAll(statement, kIca);
        test::WriteAll(dir.File("Bok.regler"), "hyresvärden;5010;25\n");
    }
    BankWindow* Read() {
        // The file choice is queued before the action fires, so the file dialog answers without
        // user input.
        ui.ChooseNext(statement);
        window->action("mnu_las_kontoutdrag")->trigger();
        return window->findChild<BankWindow*>("FormBankhandelser");
    }
    static QString Cell(QWidget* w, int row, int column) {
        // Assumes the cell exists; an empty cell would have a null item.
        return w->findChild<QTableWidget*>("tblBank")->item(row, column)->text();
    }
    static void Click(QWidget* w, const char* name) { w->findChild<QPushButton*>(name)->click(); }
    bool opened = false;
    std::string path, statement;
};

}  // namespace

class BankWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Row 1 is taken by the rule, row 2 is learned from the TELIA voucher, and row 3 is left
    // without an account.
    void tableShowsEachLineWithItsProposal() {
        Rig r;
        QVERIFY(r.opened);
        QAction* read = r.window->action("mnu_las_kontoutdrag");
        QVERIFY(read);
        QCOMPARE(read->text(), QString("Läs in kontoutdrag..."));
        QVERIFY(r.window->menu("mnu_arkiv")->actions().contains(read));
        BankWindow* w = r.Read();
        QVERIFY(w && !w->isModal());
        QCOMPARE(w->windowTitle(), QString("Bankhändelser"));
        auto* table = w->findChild<QTableWidget*>("tblBank");
        QCOMPARE(table->rowCount(), 3);
        const QStringList want[] = {
            {"2015-03-01", "-1 250,00", "Hyresvärden AB", "5010 LOKALHYRA", "25", "regel"},
            {"2015-03-02", "-300,00", "Telia", "6212 TELEFON", "", "inlärd"},
            {"2015-03-03", "500,00", "Okänd kund", "", "", "ny"},
        };
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 6; ++column)
                QCOMPARE(Rig::Cell(w, row, column), want[row][column]);
        }
        // The lines with an account are marked for posting at once.
        QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
        // The label compares the statement's last balance, 8 950,00, with account 1930 in the
        // ledger on the same day, 9 800,00. The difference is 8 950 - 9 800 = -850,00.
        QCOMPARE(w->findChild<QLabel*>("lblSaldo")->text(),
                 QString("Saldo enligt kontoutdraget 2015-03-03: 8 950,00. Saldo på 1930 i "
                         "bokföringen samma dag: 9 800,00. Skillnad: -850,00."));
        // Minimum, maximum and actual size are equal, so the window cannot be resized.
        QCOMPARE(w->size(), w->minimumSize());
        QCOMPARE(w->size(), w->maximumSize());
    }

    void editedAccountCompletesAndIsSavedAsARule() {
        Rig r;
        BankWindow* w = r.Read();
        QVERIFY(w);
        auto* table = w->findChild<QTableWidget*>("tblBank");
        // Typing a bare account number completes it with the account's name.
        table->item(2, 3)->setText("3010");
        QCOMPARE(Rig::Cell(w, 2, 3), QString("3010 FÖRSÄLJNING"));
        table->setCurrentCell(2, 0);
        // Saves the current row as a rule: its text upper-cased and the account, with no third
        // field. It is appended to the rules file, and the row becomes "regel".
        Rig::Click(w, "cmdRegel");
        QCOMPARE(test::ReadAll(r.dir.File("Bok.regler")),
                 std::string("hyresvärden;5010;25\nOKÄND KUND;3010\n"));
        QCOMPARE(Rig::Cell(w, 2, 5), QString("regel"));

        // An account that is not in the chart is refused and the field put back.
        table->item(1, 3)->setText("4010");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.ui.shown[0].text, std::string("Konto saknas eller felaktigt!"));
        QCOMPARE(Rig::Cell(w, 1, 3), QString("6212 TELEFON"));
    }

    void postsTheMarkedLinesOnce() {
        Rig r;
        BankWindow* w = r.Read();
        QVERIFY(w);
        // Posts the two marked rows as vouchers 2 and 3, so the next voucher number becomes 4.
        // Their status column then shows the voucher.
        Rig::Click(w, "cmdBokfor");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.ui.shown[0].text, std::string("Bokförda verifikationer: 2–3."));
        QCOMPARE(r.window->voucher_label()->text(), QString("4"));
        QCOMPARE(Rig::Cell(w, 0, 5), QString("redan bokförd (ver 2)"));
        QCOMPARE(Rig::Cell(w, 1, 5), QString("redan bokförd (ver 3)"));
        // The file of posted lines now exists beside the ledger. That is what makes rows read as
        // already posted.
        QVERIFY(FileExists(BankSeenPath(r.path)));
        // Nothing left marked that can be posted: pressing again posts nothing.
        r.ui.shown.clear();
        // After selectAll, only row 3 is left unposted, and it has no counter-account, so the
        // message names it and no voucher is added.
        w->findChild<QTableWidget*>("tblBank")->selectAll();
        Rig::Click(w, "cmdBokfor");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(r.ui.shown[0].text.find("motkonto saknas") != std::string::npos);
        QCOMPARE(r.window->voucher_label()->text(), QString("4"));
    }

    void anUnknownCsvIsDescribedOnceAndReadByItsColumns() {
        Rig r;
        const std::string own = r.dir.File("sparbank.csv");
        test::WriteAll(own, "Dag;Vad;Summa\r\n2015-03-05;Kaffe;-45,00\r\n");
        r.ui.ChooseNext(own);
        // The Yes answer leads to the column dialog for a file in no known layout.
        r.ui.AnswerNext(Answer::Yes);
        // The single-shot runs inside the modal dialog's event loop, which is started by the
        // trigger below. That is when the dialog is the active modal widget.
        QTimer::singleShot(0, [] {
            auto* d = QApplication::activeModalWidget();
            QVERIFY(d && d->objectName() == "FormKolumner");
            d->findChild<QSpinBox*>("spnBelopp")->setValue(3);
            d->findChild<QLineEdit*>("txtTextkolumner")->setText("2");
            d->findChild<QPushButton*>("cmdOK")->click();
        });
        r.window->action("mnu_las_kontoutdrag")->trigger();
        BankWindow* w = r.window->findChild<BankWindow*>("FormBankhandelser");
        QVERIFY(w);
        QCOMPARE(Rig::Cell(w, 0, 1), QString("-45,00"));
        QCOMPARE(Rig::Cell(w, 0, 2), QString("Kaffe"));
        // The mapping is saved for bank account 1930 with date column 1 and amount column 3.
        QVERIFY(test::ReadAll(r.dir.File("Bok.kolumner"))
                    .starts_with("konto=1930\ndatum=1\nbelopp=3\n"));
        // The next file of the same bank is read without asking.
        w->close();
        // No dialog is scripted for this read, so the saved mapping must apply on its own.
        r.ui.ChooseNext(own);
        r.window->action("mnu_las_kontoutdrag")->trigger();
        QVERIFY(r.window->findChild<BankWindow*>("FormBankhandelser"));
    }
};

// Creates the QApplication that the windows and dialogs need, and runs every private slot as a
// test.
QTEST_MAIN(BankWindowTest)
#include "bank_window_test.moc"
