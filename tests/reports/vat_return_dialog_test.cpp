// The Momsdeklaration and Momskoder dialogs and the reported-period question
// of the entry window, with every message box and file dialog scripted.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <tuple>

#include "dialogs/vat_codes_dialog.h"
#include "ledger/ledger_settings.h"
#include "reports/vat_fixture.h"
#include "reports/vat_return_dialog.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Reads an expected file from the directory named by MIVRA_VAT_GOLDEN_DIR. The non-window tests
// compare against the same files, so the window and the library calls must write the same bytes.
std::string Golden(const std::string& name) {
    return test::ReadAll(std::string(MIVRA_VAT_GOLDEN_DIR) + "/" + name);
}

// Opens SmallVatLedger in the window as Test.bok and keeps its full path, so tests can read the
// ledger file and its settings back after clicking. opened is false if the open failed, and each
// test checks it first.
struct Rig : test::WindowHarness {
    Rig() {
        opened = Open(test::SmallVatLedger(), "Test.bok");
        path = dir.File("Test.bok");
    }
    // Triggers the menu action, then looks the dialog up by object name; null means the action
    // made no FormMoms window.
    VatReturnDialog* Declaration() {
        window->action("mnu_momsdeklaration")->trigger();
        return window->findChild<VatReturnDialog*>("FormMoms");
    }
    template <class T>
    static T* In(QWidget* parent, const char* name) {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    // Sets the kind first, since changing it replaces the proposed period, as
    // opensOnTheLastWholePeriodOfTheKindLastChosen shows; year, period index and number follow.
    // Kind index 1 is the quarter, as the stored kvartal shows.
    static void Choose(QWidget* d, int kind, int year, int period, const char* org_nr) {
        In<QComboBox>(d, "cboPeriodtyp")->setCurrentIndex(kind);
        In<QSpinBox>(d, "spnAr")->setValue(year);
        In<QComboBox>(d, "cboPeriod")->setCurrentIndex(period);
        In<QLineEdit>(d, "txtOrgnr")->setText(QString::fromUtf8(org_nr));
    }
    static void Click(QWidget* d, const char* name) { In<QPushButton>(d, name)->click(); }
    // The message texts in the order shown, for comparing the whole list at once and for failure
    // output.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : ui.shown) texts.push_back(box.text);
        return texts;
    }
    bool opened = false;
    std::string path;
};

}  // namespace

class VatReturnDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void menuItemsSitWhereABookkeeperLooks() {
        Rig r;
        QVERIFY(r.opened);
        // Each action is found by object name, then its text and the menu holding it are checked.
        QAction* declaration = r.window->action("mnu_momsdeklaration");
        QVERIFY(declaration);
        QCOMPARE(declaration->text(), QString("Momsdeklaration..."));
        QVERIFY(r.window->menu("mnu_rapporter")->actions().contains(declaration));
        QAction* codes = r.window->action("mnu_momskoder");
        QVERIFY(codes);
        QCOMPARE(codes->text(), QString("Momskoder..."));
        QVERIFY(r.window->menu("Egenskaper")->actions().contains(codes));
    }

    void reportUploadFileAndSettlementMatchTheCommandLine() {
        Rig r;
        QVERIFY(r.opened);
        VatReturnDialog* d = r.Declaration();
        // Not modal, so the ledger window stays usable while it is open.
        QVERIFY(d && !d->isModal());
        QCOMPARE(Rig::In<QSpinBox>(d, "spnAr")->value(), 2015);
        // The first quarter of 2015, with the organisation number typed without its dash.
        Rig::Choose(d, 1, 2015, 0, "5560360793");

        Rig::Click(d, "cmdVisa");
        // No message box is expected; if one shows, its text becomes the failure message.
        QVERIFY2(r.ui.shown.empty(), r.Texts().empty() ? "" : r.Texts()[0].c_str());
        const std::string report = r.dir.File("data/Momsdeklaration.txt");
        QVERIFY(test::ReadAll(report) == Golden("Momsdeklaration.txt"));
        // The report goes to the launcher once, with the report path as its only argument.
        QCOMPARE(r.launcher.started.size(), std::size_t{1});
        QCOMPARE(r.launcher.started[0].arguments, std::vector<std::string>{report});
        // The number is shown as it is written and remembered for the ledger.
        QCOMPARE(Rig::In<QLineEdit>(d, "txtOrgnr")->text(), QString("556036-0793"));
        QCOMPARE(LoadLedgerSettings(r.path)->org_nr, std::string("556036-0793"));

        const std::string eskd = r.dir.File("Dokument/moms_201503.eskd");
        // The scripted file dialog returns eskd. Its request must carry a name built from the
        // period's last month, 201503, and the Dokument folder.
        r.ui.ChooseNext(eskd);
        Rig::Click(d, "cmdEskd");
        QCOMPARE(r.ui.dialogs.back().proposed_path, std::string("moms_201503.eskd"));
        QCOMPARE(r.ui.dialogs.back().folder, r.dir.File("Dokument"));
        QVERIFY(test::ReadAll(eskd) == Golden("moms_201503.eskd"));
        r.ui.shown.clear();

        // The ledger itself is never an upload file.
        r.ui.ChooseNext(r.path);
        // Choosing the ledger's own path must show one message and leave its bytes untouched.
        const std::string before = test::ReadAll(r.path);
        Rig::Click(d, "cmdEskd");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(test::ReadAll(r.path) == before);
        r.ui.shown.clear();

        // The fixture holds seven vouchers, so the settlement becomes voucher 8 and the label
        // moves on to 9. The quarter is then recorded as reported, and voucher 8 as a settlement
        // of the fiscal year starting 150101.
        Rig::Click(d, "cmdBokfor");
        QCOMPARE(r.Texts(),
                 std::vector<std::string>{"Momsavräkningen är bokförd som verifikation 8."});
        QCOMPARE(r.window->voucher_label()->text(), QString("9"));
        QCOMPARE(LoadLedgerSettings(r.path)->vat_reported,
                 (std::vector<std::pair<int, int>>{{150101, 150331}}));
        QVERIFY(LoadLedgerSettings(r.path)->vat_settlements == (VatSettlementRecord{150101, {8}}));
        r.ui.shown.clear();

        // A second settlement asks first, and No (the default) books nothing.
        r.ui.AnswerNext(Answer::No);
        // The question is the same kReportedPeriodText the entry window asks; the label staying at
        // 9 shows no voucher was posted.
        Rig::Click(d, "cmdBokfor");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.ui.shown[0].text, std::string(kReportedPeriodText));
        QCOMPARE(r.ui.shown[0].buttons, Buttons::YesNoDefaultNo);
        QCOMPARE(r.window->voucher_label()->text(), QString("9"));
    }

    void opensOnTheLastWholePeriodOfTheKindLastChosen() {
        Rig r;
        QVERIFY(r.opened);
        VatReturnDialog* d = r.Declaration();
        QVERIFY(d);
        // Reads kind index, year and period index together, so each check covers all three.
        auto shown = [&] {
            return std::make_tuple(Rig::In<QComboBox>(d, "cboPeriodtyp")->currentIndex(),
                                   Rig::In<QSpinBox>(d, "spnAr")->value(),
                                   Rig::In<QComboBox>(d, "cboPeriod")->currentIndex());
        };
        // 15 March: February is the last whole month, and the quarter not yet over
        // is the year's first one.
        QCOMPARE(shown(), std::make_tuple(0, 2015, 1));
        Rig::In<QComboBox>(d, "cboPeriodtyp")->setCurrentIndex(1);
        QCOMPARE(shown(), std::make_tuple(1, 2015, 0));
        // Showing the report stores the chosen kind, which the next opening starts from.
        Rig::Click(d, "cmdVisa");
        QCOMPARE(LoadLedgerSettings(r.path)->vat_period_kind, std::string("kvartal"));

        Rig::Click(d, "cmdStang");
        QTRY_VERIFY(!r.window->findChild<VatReturnDialog*>("FormMoms"));
        // On 20 August the second quarter has ended and the third has not, so the reopened dialog
        // proposes quarter index 1.
        r.clock.date = {2015, 8, 20};
        d = r.Declaration();
        QVERIFY(d);
        QCOMPARE(shown(), std::make_tuple(1, 2015, 1));
    }

    void aQuarterAcrossTheYearAsksForTheOtherYearsLedger() {
        // Two broken years, 140501-150430 and 150501-160430; the second quarter of 2015, April to
        // June, falls in both.
        test::WindowHarness h;
        const std::vector<test::VatAccount> chart{{1930, "BANK"},     {2610, "UTG MOMS"},
                                                  {2640, "ING MOMS"}, {2650, "MOMSREDOVISN"},
                                                  {3010, "F\xD6RS"},  {4010, "INK"}};
        auto earlier = test::VatLedger(
            chart, {{150410, "APRIL", {{1930, 1250}, {3010, -1000}, {2610, -250}}, {}}});
        earlier.SetProperties("Testfirman AB", 140501, 150430);
        const std::string last_year = h.dir.File("Bok 2014.bok");
        earlier.Save(last_year);
        auto current = test::VatLedger(
            chart, {{150520, "MAJ", {{1930, 2500}, {3010, -2000}, {2610, -500}}, {}},
                    {150615, "JUNI", {{4010, 400}, {2640, 100}, {1930, -500}}, {}}});
        current.SetProperties("Testfirman AB", 150501, 160430);
        QVERIFY(h.Open(current, "Bok 2015.bok"));
        h.window->action("mnu_momsdeklaration")->trigger();
        auto* d = h.window->findChild<VatReturnDialog*>("FormMoms");
        QVERIFY(d);
        // Quarter index 1 of 2015, April to June.
        Rig::Choose(d, 1, 2015, 1, "5560360793");

        // Cancelling the question for the other ledger does nothing more.
        h.ui.ChooseNext(std::nullopt);
        // The scripted nullopt cancels the open dialog asking for the other year's ledger, and no
        // save dialog or message follows.
        Rig::Click(d, "cmdEskd");
        QCOMPARE(h.ui.dialogs.size(), std::size_t{1});
        QCOMPARE(h.ui.dialogs[0].kind, FileDialogRequest::Kind::Open);
        QCOMPARE(h.ui.dialogs[0].filter, std::string("Bokföringsbok (*.bok)|*.bok"));
        QVERIFY(h.ui.shown.empty());

        const std::string eskd = h.dir.File("Dokument/moms_201506.eskd");
        // Two answers are queued, the earlier year's ledger and then the upload path, making three
        // dialogs with the cancelled one.
        h.ui.ChooseNext(last_year);
        h.ui.ChooseNext(eskd);
        Rig::Click(d, "cmdEskd");
        QCOMPARE(h.ui.dialogs.size(), std::size_t{3});
        const std::string file = test::ReadAll(eskd);
        // Sales of 1000 in April plus 2000 in May give 3000, output VAT is 250 + 500 = 750, input
        // VAT is 100, and 750 - 100 = 650 is to pay.
        for (const char* box : {"<ForsMomsEjAnnan>3000<", "<MomsUtgHog>750<", "<MomsIngAvdr>100<",
                                "<MomsBetala>650<"})
            QVERIFY2(file.find(box) != std::string::npos, box);

        // The ledger chosen is kept for the next click.
        h.ui.shown.clear();
        // No new file dialog opens, since the ledger chosen before is reused. The current ledger
        // holds two vouchers, so the settlement is number 3.
        Rig::Click(d, "cmdBokfor");
        QCOMPARE(h.ui.dialogs.size(), std::size_t{3});
        QCOMPARE(h.ui.shown.size(), std::size_t{1});
        QCOMPARE(h.ui.shown[0].text, std::string("Momsavräkningen är bokförd som verifikation 3."));
    }

    void refusalsLeaveEverythingAsItWas() {
        Rig r;
        QVERIFY(r.opened);
        VatReturnDialog* d = r.Declaration();
        QVERIFY(d);
        const std::string before = test::ReadAll(r.path);

        // 2016 lies outside the 2015 fiscal year, so showing the report is refused with a message.
        Rig::Choose(d, 0, 2016, 0, "");
        Rig::Click(d, "cmdVisa");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(r.ui.shown[0].text.find("ligger utanför räkenskapsåret") != std::string::npos);

        // 556036-0794 fails the check digit.
        Rig::Choose(d, 0, 2015, 0, "556036-0794");
        Rig::Click(d, "cmdBokfor");
        QCOMPARE(r.ui.shown.size(), std::size_t{2});
        QVERIFY(r.ui.shown[1].text.find("kontrollsiffra") != std::string::npos);

        // With an empty number the upload is refused before any file dialog opens.
        Rig::Choose(d, 0, 2015, 0, "");
        Rig::Click(d, "cmdEskd");
        QCOMPARE(r.ui.shown.size(), std::size_t{3});
        QVERIFY(r.ui.dialogs.empty());

        // None of the three refusals launched a report, changed the ledger or wrote a settings
        // file.
        QVERIFY(r.launcher.started.empty());
        QVERIFY(test::ReadAll(r.path) == before);
        QVERIFY(!std::filesystem::exists(LedgerSettingsPath(r.path)));
    }

    void vatCodesDialogStoresOnlyTheChanges() {
        Rig r;
        QVERIFY(r.opened);
        r.window->action("mnu_momskoder")->trigger();
        auto* d = r.window->findChild<VatCodesDialog*>("FormMomskoder");
        QVERIFY(d);
        auto* table = Rig::In<QTableWidget>(d, "tblMomskoder");
        // One row for each of SmallVatLedger's ten accounts.
        QCOMPARE(table->rowCount(), 10);
        auto row_of = [&](int account) {
            for (int row = 0; row < table->rowCount(); ++row)
                if (table->item(row, 0)->text().toInt() == account) return row;
            return -1;
        };
        // Column 2 holds the box code: the defaults 05 and 48, and none for 3911. Column 1 is
        // read-only.
        QCOMPARE(table->item(row_of(3010), 2)->text(), QString("05"));
        QCOMPARE(table->item(row_of(2640), 2)->text(), QString("48"));
        QCOMPARE(table->item(row_of(3911), 2)->text(), QString());
        QVERIFY(!(table->item(row_of(3010), 1)->flags() & Qt::ItemIsEditable));

        // Code 49 is refused for 3911 with a message naming the account, and nothing is written.
        table->item(row_of(3911), 2)->setText("49");
        Rig::Click(d, "cmdOK");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(r.ui.shown[0].text.find("Konto 3911") != std::string::npos);
        QVERIFY(!std::filesystem::exists(VatCodesPath(r.path)));

        // Only the two changed accounts are written: 8 as 08, and the cleared code as 0.
        table->item(row_of(3911), 2)->setText("8");
        table->item(row_of(3108), 2)->setText("");
        Rig::Click(d, "cmdOK");
        QCOMPARE(test::ReadAll(VatCodesPath(r.path)), std::string("3108 0\r\n3911 08\r\n"));
        // QTRY_VERIFY processes events while it polls, so a dialog removed after the click returns
        // is still seen as gone.
        QTRY_VERIFY(!r.window->findChild<VatCodesDialog*>("FormMomskoder"));

        // Standardkoder and OK: no change left, so no file either.
        r.window->action("mnu_momskoder")->trigger();
        d = r.window->findChild<VatCodesDialog*>("FormMomskoder");
        QVERIFY(d);
        // Standardkoder returns every code to its default; with no change left, OK removes the
        // file written above.
        Rig::Click(d, "cmdStandard");
        Rig::Click(d, "cmdOK");
        QVERIFY(!std::filesystem::exists(VatCodesPath(r.path)));
        QTRY_VERIFY(!r.window->findChild<VatCodesDialog*>("FormMomskoder"));

        // Avbryt closes it with nothing saved.
        r.window->action("mnu_momskoder")->trigger();
        d = r.window->findChild<VatCodesDialog*>("FormMomskoder");
        QVERIFY(d);
        table = Rig::In<QTableWidget>(d, "tblMomskoder");
        table->item(row_of(3911), 2)->setText("8");
        // The edit to 3911 is thrown away, and still no file exists.
        Rig::Click(d, "cmdAvbryt");
        QTRY_VERIFY(!r.window->findChild<VatCodesDialog*>("FormMomskoder"));
        QVERIFY(!std::filesystem::exists(VatCodesPath(r.path)));
    }

    void unreadableCodesAreReportedBeforeTheDefaultsShow() {
        Rig r;
        QVERIFY(r.opened);
        // A code that is not a number makes the file unreadable; the message comes first and the
        // dialog still opens.
        test::WriteAll(VatCodesPath(r.path), "3911 ruta\r\n");
        r.window->action("mnu_momskoder")->trigger();
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(r.ui.shown[0].text.find("standardkoderna används") != std::string::npos);
        QVERIFY(r.window->findChild<VatCodesDialog*>("FormMomskoder"));
    }

    void entryWindowAsksBeforePostingIntoAReportedPeriod() {
        Rig r;
        QVERIFY(r.opened);
        // Marks the first quarter as reported.
        LedgerSettings s;
        s.vat_reported = {{150101, 150331}};
        QVERIFY(SaveLedgerSettings(r.path, s));
        // Key clicks need an active window, and fill moves focus from field to field as a user
        // would.
        r.window->show();
        QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
        auto field = [&](const QString& name) { return r.window->findChild<QLineEdit*>(name); };
        // Clears the header and first two rows, then types the date, the text SEN and a balanced
        // pair: 10 debit on 1930 and 10 credit on 3010.
        auto fill = [&](const char* date) {
            for (const char* name :
                 {"Text1", "Text2", "Text3(0)", "Text4(0)", "Text3(1)", "Text4(1)"})
                field(name)->clear();
            field("Text1")->setFocus();
            QTest::keyClicks(field("Text1"), date);
            field("Text2")->setFocus();
            QTest::keyClicks(field("Text2"), "SEN");
            field("Text3(0)")->setFocus();
            QTest::keyClicks(field("Text3(0)"), "1930");
            QTest::keyClicks(field("Text4(0)"), "10+");
            field("Text3(1)")->setFocus();
            QTest::keyClicks(field("Text3(1)"), "3010");
            QTest::keyClicks(field("Text4(1)"), "10-");
        };
        auto* post = r.window->findChild<QPushButton*>("Command1");
        // 150331 is the last day of the reported quarter, so posting asks, and No keeps the next
        // number at 8.
        fill("150331");
        r.ui.shown.clear();
        r.ui.AnswerNext(Answer::No);
        post->click();
        QCOMPARE(r.Texts(), std::vector<std::string>{kReportedPeriodText});
        QCOMPARE(r.ui.shown[0].buttons, Buttons::YesNoDefaultNo);
        QCOMPARE(r.window->voucher_label()->text(), QString("8"));

        // Yes posts voucher 8.
        r.ui.AnswerNext(Answer::Yes);
        post->click();
        QCOMPARE(r.window->voucher_label()->text(), QString("9"));

        // Outside the reported period nothing is asked.
        r.ui.shown.clear();
        // 150401 lies outside the quarter, so it posts as voucher 9 with no question.
        fill("150401");
        post->click();
        QVERIFY(r.ui.shown.empty());
        QCOMPARE(r.window->voucher_label()->text(), QString("10"));
    }
};

// Runs the private slots in declaration order, each building its own Rig.
QTEST_MAIN(VatReturnDialogTest)
#include "vat_return_dialog_test.moc"
