// The Inkomstdeklaration and SRU-koder dialogs and the company form in
// Egenskaper, with every message box and file dialog scripted.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>

#include "dialogs/properties_dialog.h"
#include "dialogs/sru_codes_dialog.h"
#include "exchange/sru_fields.h"
#include "ledger/ledger_settings.h"
#include "reports/tax_return_dialog.h"
#include "reports/vat_fixture.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Opens the small VAT ledger as Test.bok in a temporary folder; message boxes are recorded in
// ui.shown, file dialogs in ui.dialogs and started programs in launcher.started, and ChooseNext
// scripts the next file dialog's answer.
struct Rig : test::WindowHarness {
    Rig() {
        opened = Open(test::SmallVatLedger(), "Test.bok");
        path = dir.File("Test.bok");
    }
    // Triggers the menu item and finds the dialog by object name, giving null if the action
    // created no such dialog.
    TaxReturnDialog* Declaration() {
        window->action("mnu_inkomstdeklaration")->trigger();
        return window->findChild<TaxReturnDialog*>("FormDeklaration");
    }
    template <class T>
    static T* In(QWidget* parent, const char* name) {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    static void Type(QWidget* d, const char* name, const char* text) {
        In<QLineEdit>(d, name)->setText(QString::fromUtf8(text));
    }
    static void Click(QWidget* d, const char* name) { In<QPushButton>(d, name)->click(); }
    // Column 0 holds the account or field number as text; the result is -1 when no row has the
    // key.
    static int RowOf(QTableWidget* table, int key) {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text().toInt() == key) return row;
        return -1;
    }
    // Matches on part of the text, so a check survives changes to the rest of the wording.
    bool Said(const std::string& part) const {
        for (const auto& box : ui.shown)
            if (box.text.find(part) != std::string::npos) return true;
        return false;
    }
    bool opened = false;
    std::string path;
};

}  // namespace

class TaxReturnDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void menuItemsAndTheCompanyFormField() {
        Rig r;
        QVERIFY(r.opened);
        QAction* declaration = r.window->action("mnu_inkomstdeklaration");
        QVERIFY(declaration && declaration->isVisible());
        QVERIFY(r.window->menu("mnu_rapporter")->actions().contains(declaration));
        QAction* codes = r.window->action("mnu_srukoder");
        QVERIFY(codes);
        QVERIFY(r.window->menu("Egenskaper")->actions().contains(codes));

        r.window->action("mnu_egenskaper")->trigger();
        auto* props = r.window->findChild<PropertiesDialog*>("Form2");
        QVERIFY(props);
        auto* form = Rig::In<QComboBox>(props, "cboForetagsform");
        QCOMPARE(form->currentText(), QString("(ej angiven)"));
        // Index 2 is the sole-trader form; Command2 saves it, and the check reads it back from
        // disk.
        form->setCurrentIndex(2);
        QCOMPARE(form->currentText(), QString::fromUtf8("Enskild näringsverksamhet"));
        Rig::Click(props, "Command2");
        QCOMPARE(LoadLedgerSettings(r.path)->company_form, CompanyForm::EnskildFirma);

        // The return follows the form.
        TaxReturnDialog* d = r.Declaration();
        QVERIFY(d);
        // The dialog opened after saving follows the stored form: return index 1, with the
        // organisation number field disabled.
        QCOMPARE(Rig::In<QComboBox>(d, "cboBlankett")->currentIndex(), 1);
        QVERIFY(!Rig::In<QLineEdit>(d, "txtOrgnr")->isEnabled());
    }

    void reportFilesAndRememberedChoices() {
        Rig r;
        QVERIFY(r.opened);
        TaxReturnDialog* d = r.Declaration();
        QVERIFY(d && !d->isModal());
        Rig::Type(d, "txtOrgnr", "5560360793");
        Rig::Type(d, "txtPostnr", "123 45");
        Rig::Type(d, "txtPostort", "Östby");
        Rig::In<QComboBox>(d, "cboVarukonton")->setCurrentIndex(1);
        auto* adjustments = Rig::In<QTableWidget>(d, "tblJusteringar");
        int row = Rig::RowOf(adjustments, 7652);
        QVERIFY(row >= 0);
        // Field 7650 has no row because its value is worked out, not typed.
        QVERIFY(Rig::RowOf(adjustments, 7650) < 0);  // worked out, not entered
        // The amount is typed with a space separator and stored as 1500.
        adjustments->item(row, 2)->setText("1 500");

        Rig::Click(d, "cmdVisa");
        // The first message, if any, becomes the failure text, so an unexpected refusal shows its
        // reason.
        QVERIFY2(r.ui.shown.empty(), r.ui.shown.empty() ? "" : r.ui.shown[0].text.c_str());
        const std::string report = test::ReadAll(r.dir.File("data/Deklarationsunderlag.txt"));
        QVERIFY(report.find("DEKLARATIONSUNDERLAG INK2") != std::string::npos);
        QVERIFY(report.find("7512") != std::string::npos);
        QCOMPARE(r.launcher.started.size(), std::size_t{1});
        auto settings = LoadLedgerSettings(r.path);
        // Settings are stored normalised: a hyphen is inserted in the organisation number, the
        // postal code loses its space, and the place name is stored as the byte string shown
        // rather than the UTF-8 that was typed.
        QCOMPARE(settings->org_nr, std::string("556036-0793"));
        QCOMPARE(settings->postnr, std::string("12345"));
        QCOMPARE(settings->postort, std::string("\xD6stby"));
        // Only the chosen goods account and the one non-zero adjustment are written to the SRU
        // settings file.
        QCOMPARE(test::ReadAll(SruSettingsPath(r.path)),
                 std::string("varukonton 7512\r\njustering 7652 1500\r\n"));

        // INFO.SRU is written into the same folder as the chosen BLANKETTER.SRU.
        r.ui.ChooseNext(r.dir.File("Dokument/BLANKETTER.SRU"));
        Rig::Click(d, "cmdSpara");
        QCOMPARE(r.ui.dialogs.back().proposed_path, std::string("BLANKETTER.SRU"));
        const std::string info = test::ReadAll(r.dir.File("Dokument/INFO.SRU"));
        // In INFO.SRU the organisation number has no hyphen and gains a 16 in front.
        QVERIFY(info.find("#ORGNR 165560360793\r\n") != std::string::npos);
        const std::string forms = test::ReadAll(r.dir.File("Dokument/BLANKETTER.SRU"));
        QVERIFY(forms.find("#BLANKETT INK2R-2015P4\r\n") != std::string::npos);
        QVERIFY(forms.find("#UPPGIFT 7652 1500\r\n") != std::string::npos);
        QVERIFY(r.Said("är sparade"));

        // A ledger is never written over, whatever it is called.
        r.ui.shown.clear();
        // A file holding the ledger's bytes is placed where INFO.SRU would go; the save must show
        // exactly one message, leave that file unchanged and create no BLANKETTER.SRU.
        std::filesystem::create_directory(r.dir.File("Andra"));
        const std::string ledger_bytes = test::ReadAll(r.path);
        test::WriteAll(r.dir.File("Andra/INFO.SRU"), ledger_bytes);
        r.ui.ChooseNext(r.dir.File("Andra/BLANKETTER.SRU"));
        Rig::Click(d, "cmdSpara");
        QCOMPARE(r.ui.shown.size(), std::size_t{1});
        QVERIFY(test::ReadAll(r.dir.File("Andra/INFO.SRU")) == ledger_bytes);
        QVERIFY(!std::filesystem::exists(r.dir.File("Andra/BLANKETTER.SRU")));
    }

    // Each refusal shows a message and opens no file dialog, which the empty ui.dialogs confirms
    // at the end.
    void refusalsWriteNoFiles() {
        Rig r;
        QVERIFY(r.opened);
        TaxReturnDialog* d = r.Declaration();
        QVERIFY(d);
        Rig::In<QComboBox>(d, "cboBlankett")->setCurrentIndex(1);
        Rig::Type(d, "txtPostnr", "12345");
        Rig::Type(d, "txtPostort", "Ort");
        Rig::Click(d, "cmdSpara");
        QVERIFY(r.Said("NE behöver ägarens personnummer"));
        // A twelve-digit number with a wrong last digit; the number typed later differs only in
        // that digit.
        Rig::Type(d, "txtPersonnr", "191212121213");
        Rig::Click(d, "cmdSpara");
        QVERIFY(r.Said("kontrollsiffra"));
        auto* adjustments = Rig::In<QTableWidget>(d, "tblJusteringar");
        Rig::Type(d, "txtPersonnr", "191212121212");
        // RowOf is used without a check here, so the table must contain a 7705 row.
        adjustments->item(Rig::RowOf(adjustments, 7705), 2)->setText("-5");  // never negative
        Rig::Click(d, "cmdSpara");
        QVERIFY(r.Said("Fält 7705"));
        QVERIFY(r.ui.dialogs.empty());

        // Settings written straight to disk behind the open dialog are read again when Visa is
        // clicked, and the association form is refused before any program is started.
        LedgerSettings settings;
        settings.company_form = CompanyForm::Forening;
        QVERIFY(SaveLedgerSettings(r.path, settings));
        r.ui.shown.clear();
        Rig::Click(d, "cmdVisa");
        QVERIFY(r.Said("ideell förening"));
        QVERIFY(r.launcher.started.empty());
    }

    void sruCodesDialogStoresOnlyTheChanges() {
        Rig r;
        QVERIFY(r.opened);
        r.window->action("mnu_srukoder")->trigger();
        auto* d = r.window->findChild<SruCodesDialog*>("FormSrukoder");
        QVERIFY(d);
        auto* table = Rig::In<QTableWidget>(d, "tblSrukoder");
        QCOMPARE(table->item(Rig::RowOf(table, 1930), 2)->text(), QString("7281"));
        QCOMPARE(table->item(Rig::RowOf(table, 3911), 2)->text(), QString("7413"));

        // The refused change shows a message and writes no settings file.
        table->item(Rig::RowOf(table, 1930), 2)->setText("7260");  // an NE field
        Rig::Click(d, "cmdOK");
        QVERIFY(r.Said("Konto 1930"));
        QVERIFY(!std::filesystem::exists(SruSettingsPath(r.path)));

        table->item(Rig::RowOf(table, 1930), 2)->setText("7271");
        // A cleared field is stored as 0, which differs from keeping the default 7413.
        table->item(Rig::RowOf(table, 3911), 2)->setText("");
        table->item(Rig::RowOf(table, 4010), 3)->setCheckState(Qt::Checked);
        Rig::Click(d, "cmdOK");
        QCOMPARE(test::ReadAll(SruSettingsPath(r.path)),
                 std::string("1930 7271\r\n3911 0\r\nejavdragsgill 4010 ja\r\n"));
        // QTRY_VERIFY polls until the dialog is gone after OK.
        QTRY_VERIFY(!r.window->findChild<SruCodesDialog*>("FormSrukoder"));

        // Standardfält and OK: nothing left to keep, so no file either.
        r.window->action("mnu_srukoder")->trigger();
        d = r.window->findChild<SruCodesDialog*>("FormSrukoder");
        QVERIFY(d);
        // Standardfält brings back every default, so the OK that follows removes the file written
        // above.
        Rig::Click(d, "cmdStandard");
        Rig::Click(d, "cmdOK");
        QVERIFY(!std::filesystem::exists(SruSettingsPath(r.path)));
    }
};

QTEST_MAIN(TaxReturnDialogTest)
#include "tax_return_dialog_test.moc"
