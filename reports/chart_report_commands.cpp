/*
 * Builds the entries of the Rapporter menu and wires each one to its command. The VAT, balance and
 * income reports come from a table and run through RunChartReport, which wraps a plain builder for
 * RunReportCommand. The two declarations open dialogs, and the SRU report goes through its own
 * refusal and notice first. Each entry is first appended and then moved before an anchor, so the
 * balance-report action must already exist when the declarations are placed.
 */
#include "reports/chart_report_commands.h"

#include <QAction>
#include <QMenu>

#include "reports/balance_report.h"
#include "reports/income_statement.h"
#include "reports/report_commands.h"
#include "reports/sru_report.h"
#include "reports/tax_return_dialog.h"
#include "reports/vat_report.h"
#include "reports/vat_return_dialog.h"
#include "shell/main_window.h"

namespace mivra {

namespace {

using Build = std::string (*)(const Ledger&);

// The reports of this menu only read the ledger and cannot fail to build.
void RunChartReport(MainWindow& window, ReportKind kind, Build build) {
    // The builder's string is wrapped as a successful Outcome, so these reports reach
    // RunReportCommand in the same shape as commands whose builders can fail.
    RunReportCommand(window, kind, [build](Ledger& l) { return Outcome<std::string>(build(l)); });
}

}  // namespace

void SruReportCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    // A refusal returns before the notice, so the user is never asked about a report that will not
    // be built.
    if (auto refusal = SruReportRefusal(*ledger)) {
        window.HandleFailure(*refusal);
        return;
    }
    // The answer to Ask is not used; the report runs after the notice either way.
    window.Ask(SruReportNotice());
    RunChartReport(window, ReportKind::Sru, [](const Ledger& l) { return SruReport(l); });
}

void InstallChartReportCommands(MainWindow& window) {
    MainWindow* w = &window;
    QMenu* rapporter = window.menu("mnu_rapporter");
    QAction* before = window.action("mnu_egenrapport");
    // An action with this name that belongs to another menu is not used as an anchor; without an
    // anchor the three reports stay at the end of the menu in table order.
    if (before && !rapporter->actions().contains(before)) before = nullptr;

    struct Item {
        const char* name;
        const char* caption;
        ReportKind kind;
        Build build;
    } const items[] = {
        {"mnu_momsrapport", "Momsrapport", ReportKind::Vat, &VatReport},
        {"mnu_balansrapport", "Balansrapport", ReportKind::Balance, &BalanceReport},
        {"mnu_resultatrapport", "Resultatrapport", ReportKind::Income, &IncomeStatement},
    };
    // Each item is appended and then moved before the same anchor, which keeps table order: VAT,
    // balance, income, then the anchor.
    for (const Item& item : items) {
        QAction* a = window.AddAction(rapporter, item.name, QString::fromUtf8(item.caption));
        if (before) {
            rapporter->removeAction(a);
            rapporter->insertAction(before, a);
        }
        // Copied into locals so the lambda captures values; `items` is local to this function and
        // is gone when the signal fires.
        ReportKind kind = item.kind;
        Build build = item.build;
        // Passing `w` as the context object ends the connection when the window is destroyed.
        QObject::connect(a, &QAction::triggered, w,
                         [w, kind, build] { RunChartReport(*w, kind, build); });
    }

    QAction* declaration =
        window.AddAction(rapporter, "mnu_momsdeklaration", QStringLiteral("Momsdeklaration..."));
    // Beside the VAT report it builds on.
    rapporter->removeAction(declaration);
    // Inserted before the balance report, which puts it right after the VAT report.
    rapporter->insertAction(window.action("mnu_balansrapport"), declaration);
    QObject::connect(declaration, &QAction::triggered, w, [w] { ShowVatReturnDialog(*w); });

    // Every fiscal year has its income-tax return, unlike the old SRU report below.
    QAction* tax_return = window.AddAction(rapporter, "mnu_inkomstdeklaration",
                                           QStringLiteral("Inkomstdeklaration..."));
    rapporter->removeAction(tax_return);
    // Inserted before the balance report after the declaration was, so the order becomes VAT
    // report, Momsdeklaration, Inkomstdeklaration, balance report, income statement.
    rapporter->insertAction(window.action("mnu_balansrapport"), tax_return);
    QObject::connect(tax_return, &QAction::triggered, w, [w] { ShowTaxReturnDialog(*w); });

    QAction* separator = rapporter->addSeparator();
    // The object name lets other code find this separator by name.
    separator->setObjectName("separator3459");
    QAction* sru = window.AddAction(rapporter, "mnu_sru", QStringLiteral("SRU-rapport"));
    QObject::connect(sru, &QAction::triggered, w, [w] { SruReportCommand(*w); });
}

}  // namespace mivra
