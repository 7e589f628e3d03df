/*
 * Installs the main window's report menu entries and runs them. Most entries pass a builder lambda
 * to RunReportCommand. That function needs an open ledger, applies the voucher guard for kinds
 * that require one, and builds the bytes under the busy pointer. It then publishes the bytes
 * through the window's services to the target that ReportTargetOf reads from the window's folders
 * and settings. The custom report and the export-program choice call their own functions instead.
 */
#include "reports/report_commands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStandardPaths>

#include "reports/account_choice_dialog.h"
#include "reports/chart_report_commands.h"
#include "reports/custom_report.h"
#include "reports/general_ledger.h"
#include "reports/history_report.h"
#include "reports/lists.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"
#include "widgets/busy_pointer.h"
#include "widgets/qt_services.h"

namespace mivra {

namespace {

// Wraps the result of a builder that cannot fail in the Outcome type that the builder signature of
// RunReportCommand requires.
Outcome<std::string> Bytes(std::string bytes) { return bytes; }

// Gives the custom report no desktop folder when Qt returns an empty writable desktop location.
std::optional<std::string> DesktopFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) return std::nullopt;
    return FromQString(desktop);
}

// Stores the result directly; ChooseExportProgram returns the current value on cancel, so
// cancelling leaves the setting as it was.
void ChooseExportProgramCommand(MainWindow& window) {
    AppServices& s = window.services();
    window.settings.export_program = ChooseExportProgram(
        s.ui, s.launcher, window.settings.export_program, window.folders.program_folder);
}

// Runs without RunReportCommand and its voucher guard; only a failed status is shown.
void CustomReportCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    Status status =
        RunCustomReport(*ledger, window.services().ui, window.services().files, DesktopFolder());
    if (!status) window.HandleFailure(status.failure());
}

void InstallDagbok(MainWindow& window) {
    MainWindow* w = &window;
    QMenu* dagbok = window.menu("mnu_dagbok");
    QAction* kontolista = window.AddAction(dagbok, "kontolista", QStringLiteral("Kontolista"));
    // The lambda captures the window pointer, and the window is also the context object, so Qt
    // drops the connection when the window is destroyed.
    QObject::connect(kontolista, &QAction::triggered, w, [w] {
        RunReportCommand(*w, ReportKind::AccountList,
                         [](Ledger& l) { return Bytes(AccountListReport(l)); });
    });

    // The two entries of this submenu differ only in the first voucher they pass: 1 for all
    // vouchers, or the ledger's first_new_voucher_no for the latest ones.
    QMenu* lists = dagbok->addMenu(QStringLiteral("Verifikationslista"));
    lists->setObjectName("Verifikationslista_dummy");
    QAction* all =
        window.AddAction(lists, "Verifikationslista", QString::fromUtf8("alla bokförda"));
    QObject::connect(all, &QAction::triggered, w, [w] {
        RunReportCommand(*w, ReportKind::VoucherList,
                         [](Ledger& l) { return VoucherListReport(l, 1); });
    });
    // Enabled by the first posting; nothing disables it again.
    QAction* latest =
        window.AddAction(lists, "Verifikationslista_senaste", QString::fromUtf8("senast bokförda"));
    latest->setEnabled(false);
    // VoucherListReport raises a first voucher below 1 to 1, and writes only the header lines when
    // the first voucher lies past the last one posted.
    QObject::connect(latest, &QAction::triggered, w, [w] {
        RunReportCommand(*w, ReportKind::VoucherList,
                         [](Ledger& l) { return VoucherListReport(l, l.first_new_voucher_no); });
    });
}

void InstallHuvudbok(MainWindow& window) {
    MainWindow* w = &window;
    QMenu* huvudbok = window.menu("mnu_huvudbok");
    QAction* saldolista = window.AddAction(huvudbok, "Saldolista", QStringLiteral("Saldolista"));
    QObject::connect(saldolista, &QAction::triggered, w, [w] {
        RunReportCommand(*w, ReportKind::TrialBalance,
                         [](Ledger& l) { return Bytes(TrialBalanceReport(l)); });
    });
    QAction* utdrag = window.AddAction(huvudbok, "Kontoutdrag", QStringLiteral("Kontoutdrag..."));
    QObject::connect(utdrag, &QAction::triggered, w, [w] { ShowAccountChoiceDialog(*w); });
    QAction* samtliga =
        window.AddAction(huvudbok, "Kontoutdrag_samtliga", QStringLiteral("Kontoutdrag samtliga"));
    QObject::connect(samtliga, &QAction::triggered, w, [w] {
        RunReportCommand(*w, ReportKind::Statements,
                         [](Ledger& l) { return StatementReport(l, kAllAccounts); });
    });
}

void InstallRapporter(MainWindow& window) {
    MainWindow* w = &window;
    QMenu* rapporter = window.menu("mnu_rapporter");
    QAction* egen = window.AddAction(rapporter, "mnu_egenrapport", QStringLiteral("Egen rapport"));
    QObject::connect(egen, &QAction::triggered, w, [w] { CustomReportCommand(*w); });
    QAction* history = window.AddAction(rapporter, "mnu_behandlingshistorik",
                                        QStringLiteral("Behandlingshistorik"));
    QObject::connect(history, &QAction::triggered, w, [w] {
        // This builder also captures the window, because HistoryReport is given the window's file
        // layer.
        RunReportCommand(*w, ReportKind::History,
                         [w](Ledger& l) { return HistoryReport(l, w->services().files); });
    });
}

void InstallArkiv(MainWindow& window) {
    MainWindow* w = &window;
    QMenu* arkiv = window.menu("mnu_arkiv");
    // Adds a separator only when the menu already has entries, so the new entry never sits under a
    // leading separator.
    if (!arkiv->actions().isEmpty()) arkiv->addSeparator();
    QAction* export_to =
        window.AddAction(arkiv, "mnu_exportval", QStringLiteral("Exportera till..."));
    QObject::connect(export_to, &QAction::triggered, w, [w] { ChooseExportProgramCommand(*w); });
}

}  // namespace

// Copies the folders and export program at the moment of the call, so a later change of settings
// affects only later reports.
ReportTarget ReportTargetOf(const MainWindow& window) {
    return {window.folders.data_folder, window.settings.export_program,
            window.folders.program_folder};
}

void RunReportCommand(MainWindow& window, ReportKind kind,
                      const std::function<Outcome<std::string>(Ledger&)>& build) {
    Ledger* ledger = window.ledger();
    // With no open ledger the command does nothing and shows no message.
    if (!ledger) return;
    if (ReportRequiresVoucher(kind)) {
        if (auto refusal = ReportVoucherGuard(ledger->next_voucher_no)) {
            window.HandleFailure(*refusal);
            return;
        }
    }
    // The failure is kept outside the busy block, so it is shown only after BusyPointer has been
    // destroyed.
    std::optional<Failure> failure;
    {
        BusyPointer busy;
        Outcome<std::string> bytes = build(*ledger);
        // A builder failure skips publishing, so no report file is written.
        if (!bytes) {
            failure = bytes.failure();
        } else {
            AppServices& s = window.services();
            Status published =
                PublishReport(s.files, s.launcher, ReportTargetOf(window), kind, *bytes);
            if (!published) failure = published.failure();
        }
    }
    if (failure) window.HandleFailure(*failure);
}

// Each installer looks up its menu on the window by object name; Arkiv's entry goes after whatever
// that menu already holds.
void InstallReportCommands(MainWindow& window) {
    InstallArkiv(window);
    InstallDagbok(window);
    InstallHuvudbok(window);
    InstallRapporter(window);
    InstallChartReportCommands(window);
}

}  // namespace mivra
