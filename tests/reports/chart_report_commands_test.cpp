// The VAT, balance, income and SRU commands of the Rapporter menu, driven
// through their menu items: the files they write are the bytes mivra-cli
// writes for the same ledger.
#include <QAction>
#include <QMenu>
#include <QtTest>
#include <filesystem>

#include "cli/commands.h"
#include "reports/chart_fixture.h"
#include "reports/report_fixture.h"
#include "reports/report_frame.h"
#include "reports/sru_report.h"
#include "support/cli_run.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Object names of the menu's items, separators as "-" or their own name.
QStringList MenuItems(QMenu* menu) {
    // Separators without an object name are left out, so only named items, including a named
    // separator, appear in the list.
    QStringList items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() && a->objectName().isEmpty()) continue;
        items << a->objectName();
    }
    return items;
}

// Runs the command-line report on the same ledger file. On a nonzero exit it returns "failed: "
// plus stderr, so a byte comparison fails with the tool's own message instead of comparing against
// empty output.
std::string CliReport(const char* kind, const std::string& ledger_path) {
    test::CliRun run = test::RunReportCaptured({kind, ledger_path});
    return run.code == 0 ? run.out : "failed: " + run.err;
}

// Opens the raw ledger in a window harness. Paths are built inside the harness directory, with
// report files under its data folder.
struct Rig {
    explicit Rig(const test::RawLedger& raw) {
        QVERIFY(h.Open(raw));
        // The fixture's vouchers only move balances and need not balance, so
        // opening it tells of damaged vouchers; the reports are what is tested.
        h.ui.shown.clear();
    }
    std::string ledger_path() const { return h.dir.File("test.bok"); }
    std::string data(const char* name) const { return h.dir.File(std::string("data/") + name); }
    // Looks up the action by object name and fires it, as choosing it from the menu would.
    void trigger(const char* action) { h.window->action(action)->trigger(); }
    test::WindowHarness h;
};

}  // namespace

class ChartReportCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void rapporterMenuOrder() {
        Rig r(test::EuBasLossLedger());
        MainWindow& w = *r.h.window;
        QStringList items = MenuItems(w.menu("mnu_rapporter"));
        QStringList expected = {
            "mnu_momsrapport",         "mnu_momsdeklaration", "mnu_inkomstdeklaration",
            "mnu_balansrapport",       "mnu_resultatrapport", "mnu_egenrapport",
            "mnu_behandlingshistorik", "separator3459",       "mnu_sru"};
        QCOMPARE(items, expected);
        // The separator is looked up by name like any other action, so its visibility can be
        // checked alongside the SRU item.
        QVERIFY(w.action("separator3459")->isSeparator());
        QCOMPARE(w.action("mnu_momsrapport")->text(), QString("Momsrapport"));
        QCOMPARE(w.action("mnu_balansrapport")->text(), QString("Balansrapport"));
        QCOMPARE(w.action("mnu_resultatrapport")->text(), QString("Resultatrapport"));
        QCOMPARE(w.action("mnu_sru")->text(), QString("SRU-rapport"));
    }

    // Opening a ledger shows the SRU item only for years ending by 061231.
    void sruItemFollowsTheFiscalYear() {
        struct Year {
            std::int32_t start, end;
            bool shown;
        } const years[] = {{60101, 61231, true}, {60701, 70630, false}};
        for (const Year& y : years) {
            test::RawLedger raw = test::EuBasLossLedger();
            raw.SetProperties("Testfirman AB", y.start, y.end);
            Rig r(raw);
            bool shown = y.shown;
            QCOMPARE(r.h.window->action("mnu_sru")->isVisible(), shown);
            QCOMPARE(r.h.window->action("separator3459")->isVisible(), shown);
        }
    }

    void eachCommandWritesTheCliBytesAndHandsTheFileOver() {
        // Both charts are run so that each command is compared against the command-line output for
        // a BAS and an EU-BAS ledger.
        for (const test::RawLedger& raw : {test::BasProfitLedger(), test::EuBasLossLedger()}) {
            Rig r(raw);
            struct Case {
                const char* action;
                const char* file;
                const char* kind;
            } const cases[] = {
                {"mnu_momsrapport", "Moms.txt", "momsrapport"},
                {"mnu_balansrapport", "Balans.txt", "balansrapport"},
                {"mnu_resultatrapport", "Resultat.txt", "resultatrapport"},
            };
            for (const Case& c : cases) {
                r.trigger(c.action);
                QVERIFY2(test::SameBytes(test::ReadAll(r.data(c.file)),
                                         CliReport(c.kind, r.ledger_path())),
                         c.action);
                // After each command, the most recent launch must receive exactly the written file
                // as its only argument.
                const auto& started = r.h.launcher.started.back();
                QCOMPARE(started.arguments, std::vector<std::string>{r.data(c.file)});
            }
            // One launch per command and no other; the empty shown list means none of the three
            // commands displayed a message.
            QCOMPARE(r.h.launcher.started.size(), std::size(cases));
            QVERIFY(r.h.ui.shown.empty());
        }
    }

    void sruReportShowsItsNoticeFirst() {
        Rig r(test::EuBasLossLedger());
        r.trigger("mnu_sru");
        // The notice is the only message, and it comes before the file is written and launched.
        QCOMPARE(r.h.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.h.ui.shown[0], SruReportNotice());
        QVERIFY(test::SameBytes(test::ReadAll(r.data("Sru.txt")),
                                CliReport("sru-rapport", r.ledger_path())));
        QCOMPARE(r.h.launcher.started.back().arguments,
                 std::vector<std::string>{r.data("Sru.txt")});
    }

    void refusalsWriteNothing() {
        const std::string kNoVoucher = "Inga verifikationer har bokförts.";
        struct Case {
            double chart;
            int vouchers;
            const char* action;
            const char* file;
            std::string message;
        } const cases[] = {
            {test::kBas, 0, "mnu_momsrapport", "Moms.txt", kNoVoucher},
            {test::kEuBas, 0, "mnu_balansrapport", "Balans.txt", kNoVoucher},
            {test::kBas, 0, "mnu_resultatrapport", "Resultat.txt", kNoVoucher},
            {test::kBas, 0, "mnu_sru", "Sru.txt", kNoVoucher},
            {test::kBas, 1, "mnu_sru", "Sru.txt",
             "Denna rapport är tillgänglig om Du använder EU-BAS kontoplan"},
        };
        for (const Case& c : cases) {
            // The balance is 5.0 × vouchers. With 0 vouchers the change is zero, so there is no
            // row and nothing is posted. With 1 voucher the single row fills it, so the last case
            // is refused for its BAS chart rather than for lacking vouchers.
            Rig r(test::ChartLedger(c.chart, {{1930, "BANK", 0, 5.0 * c.vouchers}}, c.vouchers));
            r.trigger(c.action);
            QCOMPARE(r.h.ui.shown.size(), std::size_t{1});
            QCOMPARE(r.h.ui.shown[0].text, c.message);
            QCOMPARE(r.h.ui.shown[0].icon, Icon::Information);
            // A refusal must leave no report file behind and start no program.
            QVERIFY(!std::filesystem::exists(r.data(c.file)));
            QVERIFY(r.h.launcher.started.empty());
        }
    }

    void aFileThatCannotBeWrittenGivesTheReportError() {
        Rig r(test::EuBasLossLedger());
        // Pointing the data folder at a subfolder the test never creates makes every report write
        // fail.
        r.h.window->folders.data_folder = r.h.dir.File("saknas");
        r.trigger("mnu_balansrapport");
        QCOMPARE(r.h.ui.shown.size(), std::size_t{1});
        QCOMPARE(r.h.ui.shown[0], ReportError(ReportKind::Balance).message);
        r.trigger("mnu_sru");
        // The SRU command shows its notice first, so its error is the last message rather than the
        // only one.
        QCOMPARE(r.h.ui.shown.back(), ReportError(ReportKind::Sru).message);
        QVERIFY(r.h.launcher.started.empty());
        // A failed write is not fatal; the window stays open for the next command.
        QVERIFY(!r.h.terminator.ended);
    }
};

QTEST_MAIN(ChartReportCommandsTest)
#include "chart_report_commands_test.moc"
