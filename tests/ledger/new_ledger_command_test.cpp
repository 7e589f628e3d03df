// "Öppna ny bokföring..." and BokSelect: creating a ledger and importing from
// last year's, with the message boxes, the file dialogs and the modal
// properties dialog scripted.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "entry/year_result.h"
#include "ledger/ledger_settings.h"
#include "ledger/new_ledger_command.h"
#include "ledger/open_ledger.h"
#include "reports/general_ledger.h"
#include "shell/command_hooks.h"
#include "shell/settings.h"
#include "support/window_harness.h"
#include "text/cp1252.h"

using namespace mivra;
namespace fs = std::filesystem;

namespace {

// What the properties dialog showed, each time it was shown.
struct PropertiesSeen {
    QString name, start, end;
};

// Answers the modal properties dialog each time it is shown: OK (Command2)
// or Avbryt (Command1), after recording its fields.
class PropertiesAnswerer {
  public:
    // A zero-interval timer polls for the active modal widget while the command's modal loop runs.
    // It handles a dialog only when that dialog is Form2 and differs from the last one it handled.
    explicit PropertiesAnswerer(bool ok = true) : ok_(ok) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "Form2" || modal == last_) return;
            // Remembering the dialog stops it from being recorded and clicked again on later ticks
            // before it has closed.
            last_ = modal;
            seen.push_back({modal->findChild<QLineEdit*>("Text1")->text(),
                            modal->findChild<QLineEdit*>("Text2")->text(),
                            modal->findChild<QLineEdit*>("Text3")->text()});
            modal->findChild<QPushButton*>(ok_ ? "Command2" : "Command1")->click();
        });
        // Interval 0 fires whenever the event loop is idle, and that includes inside the dialog's
        // own modal loop.
        timer_.start(0);
    }
    std::vector<PropertiesSeen> seen;

  private:
    bool ok_;
    QTimer timer_;
    // Used only for address comparison, never dereferenced.
    QWidget* last_ = nullptr;
};

// A new ledger at `path` importing from `source` through all three steps,
// its balances carried over although they do not sum to zero.
void ScriptImportingCreation(test::ScriptedUi& ui, const std::string& path,
                             const std::string& source) {
    // File choices are consumed in dialog order: first the new ledger's name, then the source.
    ui.ChooseNext(path);
    ui.ChooseNext(source);
    ui.AnswerNext(Answer::Ok);   // creating
    ui.AnswerNext(Answer::Yes);  // import
    ui.AnswerNext(Answer::Ok);   // step 1
    ui.AnswerNext(Answer::Yes);  // step 2
    ui.AnswerNext(Answer::Yes);  // balances that do not sum to zero
    ui.AnswerNext(Answer::Yes);  // step 3
}

std::vector<std::string> Titles(const test::ScriptedUi& ui) {
    std::vector<std::string> t;
    for (const auto& b : ui.shown) t.push_back(b.title);
    return t;
}

// True when the text of any shown box starts with the prefix.
bool Shown(const test::ScriptedUi& ui, const std::string& text_start) {
    for (const auto& b : ui.shown)
        if (b.text.starts_with(text_start)) return true;
    return false;
}

// Last year's ledger: stored balances that the vouchers correct, an account
// that ends the year at 0,00, income and expense accounts, a quick posting.
test::RawLedger LastYear() {
    test::RawLedger raw;
    raw.SetProperties("GR\xD6NSAKSBODEN", 150101, 151231);
    raw.SetAccount(1910, "KASSA", 2000, 2000);
    raw.SetAccount(1920, "BANK", 10000, 10000);
    // Opening balances below 3000 sum to 2000 + 10000 - 1500 = 10500; without equity they do not
    // sum to zero, which the carry-over tests rely on.
    raw.SetAccount(2440, "LEV.SKULDER", -1500, -1500);
    raw.SetAccount(2640,
                   "ING\xC5"
                   "ENDE MOMS",
                   0, 0);
    raw.SetAccount(3000, "INT\xC4KTER", 0, 0);
    raw.SetAccount(4000, "INK\xD6P", 0, 0);
    raw.SetQuickPostingText('C', "HYRA");
    // From the vouchers 1920 closes at 10000 + 50000 - 47500 = 12500; 1910 and 2640 end where they
    // began, 2000 and 0.
    raw.AddVoucher({150301, "F\xD6RS\xC4LJNING", {{1920, 50000}, {3000, -50000}}, {}});
    raw.AddVoucher({150401, "INK\xD6P", {{4000, 47500}, {1920, -47500}}, {}});
    raw.AddVoucher({150501, "MOMS", {{2640, 125}, {1910, -125}}, {}});
    raw.AddVoucher({150601, "MOMS", {{2640, -125}, {1910, 125}}, {}});
    return raw;
}

// Account number -> the balance columns of its trial-balance line (opening
// and closing for 1000-2999, the balance alone from 3000).
std::map<int, std::vector<std::string>> TrialBalanceColumns(const Ledger& ledger) {
    std::map<int, std::vector<std::string>> out;
    std::istringstream lines(TrialBalanceReport(ledger));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Only lines with at least three words whose first word is four digits are account lines;
        // headings and totals are skipped.
        if (w.size() < 3 || w[0].size() != 4 ||
            w[0].find_first_not_of("0123456789") != std::string::npos)
            continue;
        int n = std::stoi(w[0]);
        // Balance-sheet accounts end in two amounts, later ones in one. Taking the last words
        // means a name of several words does not shift the columns.
        std::size_t amounts = n < 3000 ? 2 : 1;
        out[n].assign(w.end() - static_cast<std::ptrdiff_t>(amounts), w.end());
    }
    return out;
}

}  // namespace

// Each slot builds its own harness and queues file choices, answers and button presses in the
// order the command asks for them. The properties answerer has to exist before the action is
// triggered.
class NewLedgerCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void nextYearsLedgerCarriesLastYearsClosingBalances() {
        test::WindowHarness h;
        h.clock.date = {2016, 1, 5};
        // The new ledger goes in a folder whose name has a space and a non-ASCII letter.
        fs::create_directories(h.dir.File("Böcker/2016 år"));
        QVERIFY(h.Open(LastYear(), "Böcker/2015.bok"));
        const std::string source = h.dir.File("Böcker/2015.bok");
        const std::string source_bytes = test::ReadAll(source);
        const std::string path = h.dir.File("Böcker/2016 år/Ny bok 2016.bok");
        // What is set beside last year's ledger holds for the new one, except
        // last year's reported VAT periods.
        test::WriteAll(LedgerSettingsPath(source),
                       "Organisationsnummer=556036-0793\r\nF\xF6retagsform=AB\r\n"
                       "Momsredovisad=150101-150331\r\nEgen=1\r\n");
        // A VAT codes file beside the source is copied to the new ledger unchanged.
        test::WriteAll(VatCodesPath(source), "3911 08\r\n");

        ScriptImportingCreation(h.ui, path, source);
        PropertiesAnswerer properties;
        // The action runs the whole command synchronously; meanwhile the answerer handles the
        // modal properties dialog.
        h.window->action("mnu_open_new")->trigger();

        QVERIFY(!h.terminator.ended);
        // The dialog is shown once, filled with the source's name and the year that follows the
        // source's year.
        QCOMPARE(properties.seen.size(), size_t{1});
        QCOMPARE(properties.seen[0].name, QString::fromUtf8("GRÖNSAKSBODEN"));
        QCOMPARE(properties.seen[0].start, QString("160101"));
        QCOMPARE(properties.seen[0].end, QString("161231"));
        // Seven boxes: the creation notice, the import question, the three steps with the zero-sum
        // warning between steps 2 and 3, and the closing reminder.
        QCOMPARE(Titles(h.ui), (std::vector<std::string>{"Meddelande", "Import", "Import", "Import",
                                                         "Import", "Import", "Meddelande"}));
        QCOMPARE(h.ui.shown[0].text, NewLedgerNotice(path));
        QCOMPARE(h.ui.shown[3].text,
                 std::string("Steg 2 av 3. Vill Du importera kontoplan och ingående balanser?"));
        // Last year's result was never booked to equity: 2000 + 12500 - 1500 is left over.
        QVERIFY(
            h.ui.shown[4].text.starts_with("De ingående balanser som förs över summerar inte "
                                           "till noll: skillnaden är 13000,00 kr."));
        QCOMPARE(h.ui.shown[4].buttons, Buttons::YesNo);
        QCOMPARE(h.ui.shown[5].text,
                 std::string("Steg 3 av 3. Vill Du importera snabbkonteringar?"));
        QVERIFY(h.ui.shown[6].text.starts_with(
            "VIKTIGT! Kontrollera noga att räkenskapsårets början 160101 stämmer"));
        // The name dialog proposes no name and accepts one that does not exist yet.
        QCOMPARE(h.ui.dialogs[0].proposed_path, std::string());
        QCOMPARE(h.ui.dialogs[0].filter, std::string("Bokföringsbok (*.bok)|*.bok"));
        QVERIFY(!h.ui.dialogs[0].must_exist);
        // Its own title, and it starts beside the ledger that was open.
        QCOMPARE(h.ui.dialogs[0].title, std::string("Ny bokföringsbok"));
        QCOMPARE(h.ui.dialogs[0].folder, h.dir.File("Böcker"));

        // The new ledger is the open one, and everything shown describes it.
        Ledger* l = h.window->ledger();
        QCOMPARE(l->ledger_path, path);
        QCOMPARE(h.window->ledger_year, std::string("2016"));
        QCOMPARE(h.window->windowTitle(),
                 QString::fromUtf8(
                     "Mivra - GRÖNSAKSBODEN - Ny bok 2016.bok - Räkenskapsår 160101 - 161231"));
        QCOMPARE(h.window->voucher_label()->text(), QString("1"));
        QCOMPARE(l->quick_posting_names[2], PadField("HYRA", 23));
        // The new ledger is recorded as the most recent file.
        QCOMPARE(ReadRecentFile(h.window->folders.data_folder).value_or(""), path);
        QVERIFY(test::ReadAll(source) == source_bytes);
        // The reported VAT period is dropped; the other lines, the unknown key among them, keep
        // their order.
        QCOMPARE(
            test::ReadAll(LedgerSettingsPath(path)),
            std::string("Organisationsnummer=556036-0793\r\nF\xF6retagsform=AB\r\nEgen=1\r\n"));
        QCOMPARE(test::ReadAll(VatCodesPath(path)), std::string("3911 08\r\n"));

        // Its trial balance opens with last year's closing balances; 2640
        // (0,00) opens at 0,00 and the income and expense accounts start at 0.
        auto last_year = OpenLedger(h.files, source, {.read_only = true});
        QVERIFY(last_year.ok());
        auto before = TrialBalanceColumns(last_year->ledger);
        auto after = TrialBalanceColumns(*l);
        auto zero = [](const std::string& amount) { return amount.starts_with("0,00"); };
        // Last year's figure is computed from its vouchers: 10000 + 50000 - 47500.
        QVERIFY(before.at(1920).back().starts_with("12500,00"));
        QVERIFY(zero(before.at(2640).back()));
        for (const auto& [n, columns] : before) {
            if (n >= 3000) {
                QCOMPARE(after.at(n).size(), size_t{1});
                QVERIFY(zero(after.at(n)[0]));
            } else {
                // Each balance-sheet line of the new ledger shows last year's closing amount as
                // both its opening and its balance.
                QCOMPARE(after.at(n), (std::vector<std::string>{columns.back(), columns.back()}));
            }
        }
        // The same accounts are in use in both ledgers, so none was dropped or added.
        QCOMPARE(after.size(), before.size());
    }

    void theCarryOverWarningCanCancelTheChartAndABookedResultNeedsNone() {
        struct Case {
            const char* what;
            bool book_result;
            Answer to_warning;
            bool chart_imported;
        } const cases[] = {
            {"warned, cancelled", false, Answer::No, false},
            {"result booked first, not warned", true, Answer::Ok, true},
        };
        for (const auto& c : cases) {
            test::WindowHarness h;
            h.clock.date = {2016, 1, 5};
            test::RawLedger last_year = LastYear();
            // With its equity the year opened balanced; booking the result keeps it so.
            if (c.book_result) last_year.SetAccount(2010, "EGET KAPITAL", -10500, -10500);
            QVERIFY(h.Open(last_year, "2015.bok"));
            // Books last year's result, 50000 of income less 47500 of expense, to 2010. Balances
            // below 3000 then sum to 2000 + 12500 - 1500 - 10500 - 2500 = 0.
            if (c.book_result) QVERIFY(PostYearResult(*h.window->ledger(), 2010, "151231").ok());
            h.ui.ChooseNext(h.dir.File("2016.bok"));
            h.ui.ChooseNext(h.dir.File("2015.bok"));
            // Answers for creating, import, step 1 and step 2; the warning gets an answer only
            // when it will be shown.
            for (Answer a : {Answer::Ok, Answer::Yes, Answer::Ok, Answer::Yes}) h.ui.AnswerNext(a);
            if (!c.book_result) h.ui.AnswerNext(c.to_warning);
            h.ui.AnswerNext(Answer::No);  // step 3
            PropertiesAnswerer properties;
            h.window->action("mnu_open_new")->trigger();

            // The warning appears exactly when the result was not booked.
            QVERIFY2(Shown(h.ui, "De ingående balanser") != c.book_result, c.what);
            Ledger* l = h.window->ledger();
            QCOMPARE(l->ledger_path, h.dir.File("2016.bok"));
            // Answering No to the warning leaves the chart out, so 1920 is unused.
            QCOMPARE(l->accounts.at(1920).InUse(), c.chart_imported);
            double opening_sum = 0;
            for (int n = kFirstAccount; n < 3000; ++n)
                opening_sum += l->accounts.at(n).opening_balance;
            // Either way the new ledger's balance-sheet openings sum to zero: there is no chart at
            // all, or a balanced one.
            QVERIFY2(std::fabs(opening_sum) < 0.001, c.what);
        }
    }

    void withoutImportTheNewLedgerKeepsTheDefaults() {
        test::WindowHarness h;
        h.clock.date = {2016, 2, 1};
        QVERIFY(h.Open(LastYear()));
        const std::string path = h.dir.File("Böcker 2016.bok");
        h.ui.ChooseNext(path);
        // Answers the creation notice, then says No to the import.
        h.ui.AnswerNext(Answer::Ok);
        h.ui.AnswerNext(Answer::No);
        h.ui.PressNext(0);  // Tom kontoplan
        PropertiesAnswerer properties;
        h.window->action("mnu_open_new")->trigger();

        QCOMPARE(properties.seen.size(), size_t{1});
        QCOMPARE(properties.seen[0].name, QString());  // no sample name to overlook
        QCOMPARE(properties.seen[0].start, QString("160101"));
        QCOMPARE(properties.seen[0].end, QString("161231"));
        // Notice, import question, chart choice, a hint about the properties window, then the
        // reminder.
        QCOMPARE(h.ui.shown.size(), size_t{5});
        QCOMPARE(h.ui.shown[2].title, std::string("Kontoplan"));
        QVERIFY(h.ui.shown[3].text.starts_with("Du kan ändra i egenskapsfönstret"));
        QVERIFY(h.ui.shown[4].text.starts_with("VIKTIGT!"));
        QVERIFY(!h.window->ledger()->accounts.at(1930).InUse());
        QCOMPARE(h.window->ledger_path(), path);
        QCOMPARE(h.window->voucher_label()->text(), QString("1"));
        // The created ledger file is 290000 bytes.
        QCOMPARE(fs::file_size(path), std::uintmax_t{290000});
        QVERIFY(!h.window->ledger()->accounts.at(1920).InUse());
    }

    // Without an import the user can start from the chart of the company's
    // form; the form is remembered beside the ledger.
    void aNewLedgerCanStartWithTheChartOfItsCompanyForm() {
        test::WindowHarness h;
        h.clock.date = {2016, 1, 10};
        QVERIFY(h.Open(LastYear()));
        const std::string path = h.dir.File("AB 2016.bok");
        h.ui.ChooseNext(path);
        h.ui.AnswerNext(Answer::Ok);
        h.ui.AnswerNext(Answer::No);
        // Button 1 is the first company-form chart in the set checked below.
        h.ui.PressNext(1);
        PropertiesAnswerer properties;
        h.window->action("mnu_open_new")->trigger();

        QCOMPARE(h.ui.button_sets.size(), size_t{1});
        QCOMPARE(h.ui.button_sets[0], (std::vector<std::string>{"Tom kontoplan", "Aktiebolag",
                                                                "Enskild firma", "Förening"}));
        QCOMPARE(h.window->ledger_path(), path);
        const Ledger& ledger = *h.window->ledger();
        // The chart chosen brings share capital at 2081.
        QCOMPARE(ledger.accounts.at(2081).name, PadField("AKTIEKAPITAL", 13));
        QVERIFY(ledger.accounts.at(1930).InUse());
        QVERIFY(!ledger.accounts.at(2010).InUse());  // a sole trader's equity
        // The chosen form is saved in the settings file beside the new ledger.
        auto settings = LoadLedgerSettings(path);
        QVERIFY(settings);
        QCOMPARE(settings->company_form, CompanyForm::Aktiebolag);
    }

    void noChartButQuickPostings() {
        test::WindowHarness h;
        QVERIFY(h.Open(LastYear()));
        const std::string path = h.dir.File("Ny.bok");
        h.ui.ChooseNext(path);
        // The source is the ledger that is already open in the harness.
        h.ui.ChooseNext(h.dir.File("test.bok"));
        // Creating, import, step 1, then No to the chart and Yes to quick postings; with no chart
        // carried over, no zero-sum warning comes.
        for (Answer a : {Answer::Ok, Answer::Yes, Answer::Ok, Answer::No, Answer::Yes})
            h.ui.AnswerNext(a);
        PropertiesAnswerer properties(false);  // Avbryt keeps what step 1 wrote
        h.window->action("mnu_open_new")->trigger();
        Ledger* l = h.window->ledger();
        QCOMPARE(l->ledger_path, path);
        QCOMPARE(l->properties.business_name, PadField("GR\xD6NSAKSBODEN", 40));
        QCOMPARE(l->quick_posting_names[2], PadField("HYRA", 23));
        // Every account is unused because the chart was declined.
        for (int n = kFirstAccount; n <= kLastAccount; ++n) QVERIFY(!l->accounts.at(n).InUse());
    }

    void endingWithoutImportStillOpensTheNewLedger() {
        struct Case {
            const char* what;
            // Queues the source dialog's answer for this case and is given the new ledger's path.
            std::function<void(test::WindowHarness&, const std::string&)> source;
            std::vector<std::string> last_texts;
            bool reminder;
        } const cases[] = {
            {"source dialog cancelled",
             [](test::WindowHarness& h, const std::string&) { h.ui.ChooseNext(std::nullopt); },
             {},
             false},
            {"the new ledger as its own source",
             [](test::WindowHarness& h, const std::string& path) { h.ui.ChooseNext(path); },
             {"Du kan inte importera från samma bokföringsbok som den Du skapar. Importen "
              "avbryts."},
             false},
            {"no such source",
             [](test::WindowHarness& h, const std::string&) {
                 h.ui.ChooseNext(h.dir.File("saknas.bok"));
             },
             {"Bokföringsboken finns inte!"},
             true},
            {"a source that is no ledger",
             [](test::WindowHarness& h, const std::string&) {
                 test::WriteAll(h.dir.File("text.bok"), std::string(300000, 'x'));
                 h.ui.ChooseNext(h.dir.File("text.bok"));
             },
             {"Filen Du valt att importera från har ej skapats av Mivra. Importen avbryts."},
             true},
        };
        for (const auto& c : cases) {
            test::WindowHarness h;
            QVERIFY(h.Open(LastYear()));
            const std::string path = h.dir.File("Nya året.bok");
            h.ui.ChooseNext(path);
            h.ui.AnswerNext(Answer::Ok);   // creating
            h.ui.AnswerNext(Answer::Yes);  // import
            c.source(h, path);
            PropertiesAnswerer properties;
            h.window->action("mnu_open_new")->trigger();
            QVERIFY2(!h.terminator.ended, c.what);
            // The source step ends the import before the properties dialog is reached.
            QVERIFY2(properties.seen.empty(), c.what);
            QVERIFY2(h.window->ledger_path() == path, c.what);
            QVERIFY2(h.window->ledger()->is_open(), c.what);
            QVERIFY2(h.window->windowTitle().endsWith(
                         QString::fromUtf8(" - Nya året.bok - Räkenskapsår 150101 - 151231")),
                     c.what);
            QCOMPARE(h.window->voucher_label()->text(), QString("1"));
            QVERIFY2(!h.window->ledger()->accounts.at(1920).InUse(), c.what);
            QCOMPARE(ReadRecentFile(h.window->folders.data_folder).value_or(""), path);
            // The closing reminder comes last only when the source was missing or was not a
            // ledger; after a cancel or a choice of the new ledger itself, some other box is last.
            QCOMPARE(h.ui.shown.back().text.starts_with("VIKTIGT!"), c.reminder);
            for (const auto& text : c.last_texts) QVERIFY2(Shown(h.ui, text), c.what);
        }
    }

    void anExistingNameOpensThatLedgerAndCancellingChangesNothing() {
        test::WindowHarness h;
        QVERIFY(h.Open(LastYear()));
        test::RawLedger other;
        other.SetProperties("ANDRA", 50101, 51231);
        other.Save(h.dir.File("Andra.bok"));
        const std::string other_bytes = test::ReadAll(h.dir.File("Andra.bok"));

        // Cancelling the name dialog shows nothing and keeps the open ledger.
        h.ui.ChooseNext(std::nullopt);
        h.window->action("mnu_open_new")->trigger();
        QCOMPARE(h.window->ledger_path(), h.dir.File("test.bok"));
        QVERIFY(h.ui.shown.empty());

        // An existing ledger's name opens that ledger with no message and leaves its bytes alone.
        h.ui.ChooseNext(h.dir.File("Andra.bok"));
        h.window->action("mnu_open_new")->trigger();
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(h.window->ledger_path(), h.dir.File("Andra.bok"));
        // The year comes from its fiscal start, 50101.
        QCOMPARE(h.window->ledger_year, std::string("2005"));
        QVERIFY(test::ReadAll(h.dir.File("Andra.bok")) == other_bytes);
    }

    void bokSelectOpensFromTheDocumentsFolderAndLeavesOpeningToStartup() {
        test::WindowHarness h;
        const std::string existing = h.dir.File("Böcker 2015.bok");
        LastYear().Save(existing);

        h.ui.ChooseNext(existing);
        // BokSelect returns the chosen path without opening it, so the window still has no ledger.
        QCOMPARE(BokSelect(*h.window), existing);
        QCOMPARE(h.ui.dialogs.size(), size_t{1});
        const FileDialogRequest& asked = h.ui.dialogs[0];
        QVERIFY(asked.kind == FileDialogRequest::Kind::Open);
        QVERIFY(!asked.must_exist);  // a new name still makes a ledger
        QCOMPARE(asked.title, std::string("Välj bokföringsbok"));
        QCOMPARE(asked.folder, h.window->folders.documents_folder);
        QVERIFY(h.ui.shown.empty());
        QVERIFY(h.window->ledger() == nullptr);

        // Avbryt says that Mivra ends before it does.
        h.ui.ChooseNext(std::nullopt);
        QCOMPARE(BokSelect(*h.window), std::string());
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].text,
                 std::string("Ingen bokföringsbok är vald. Mivra avslutas nu."));
        // Ending the program goes through the harness terminator, which records it.
        QVERIFY(h.terminator.ended);
    }

    void bokSelectCreatesAndImportsButNeverOpens() {
        // A new ledger with the import: the step-2 question of start-up.
        test::WindowHarness h;
        h.clock.date = {2016, 1, 2};
        const std::string source = h.dir.File("2015.bok");
        LastYear().Save(source);
        const std::string path = h.dir.File("2016.bok");
        ScriptImportingCreation(h.ui, path, source);
        PropertiesAnswerer properties;
        // Returns the new path after creating and importing; the file is checked by opening it
        // directly.
        QCOMPARE(BokSelect(*h.window), path);
        QVERIFY(!h.terminator.ended);
        QVERIFY(Shown(h.ui, "Steg 2 av 3. Vill Du importera kontoplan och ingående balanser?"));
        auto opened = OpenLedger(h.files, path);
        QVERIFY(opened.ok());
        // 12500 comes from 10000 + 50000 - 47500.
        QCOMPARE(opened->ledger.accounts.at(1920).opening_balance, 12500.0);

        // The new ledger as its own source: empty, so start-up falls back.
        test::WindowHarness s;
        s.ui.ChooseNext(s.dir.File("Ny.bok"));
        s.ui.AnswerNext(Answer::Ok);   // creating
        s.ui.AnswerNext(Answer::Yes);  // import
        s.ui.ChooseNext(s.dir.File("Ny.bok"));
        QCOMPARE(BokSelect(*s.window), std::string());
        QVERIFY(!s.terminator.ended);
        // The empty new ledger created before the import question stays on disk.
        QVERIFY(fs::exists(s.dir.File("Ny.bok")));

        // Cancelling the source dialog at start-up ends the program.
        test::WindowHarness c;
        c.ui.ChooseNext(c.dir.File("Ny.bok"));
        c.ui.AnswerNext(Answer::Ok);   // creating
        c.ui.AnswerNext(Answer::Yes);  // import
        c.ui.ChooseNext(std::nullopt);
        QCOMPARE(BokSelect(*c.window), std::string());
        QVERIFY(c.terminator.ended);
        QCOMPARE(c.ui.shown.size(), size_t{2});  // creating, import question: nothing after
    }

    void aLedgerInTheProgramFolderIsRefusedByCreation() {
        test::WindowHarness h;
        QVERIFY(h.Open(LastYear()));
        h.ui.ChooseNext("Ny.bok");  // relative: the program folder
        h.window->action("mnu_open_new")->trigger();
        // Creation refuses a ledger in the program folder with a warning and ends the program
        // without making the file.
        QVERIFY(h.terminator.ended);
        QCOMPARE(h.ui.shown.back().title, std::string("Varningsmeddelande"));
        QVERIFY(!fs::exists(h.window->folders.program_folder + "/Ny.bok"));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot as a test.
QTEST_MAIN(NewLedgerCommandTest)
#include "new_ledger_command_test.moc"
