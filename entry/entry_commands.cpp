/*
 * Installs the entry window's commands. It creates the EntryPanel and adds the voucher, quick
 * posting and year result commands. It also adds one checkable Verktyg action for each entry tool,
 * whose check state is refreshed from window.settings.tools when the menu opens and after each
 * switch. Two further entry points answer whether the entry form holds a typed voucher and run the
 * startup step that fills in today's date and may show the guide.
 */
#include <QAction>
#include <QMenu>

#include "entry/entry_panel.h"
#include "entry/entry_tools.h"
#include "entry/guide.h"
#include "entry/quick_posting_commands.h"
#include "entry/voucher_window.h"
#include "entry/year_result_dialog.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"

namespace mivra {
namespace {

void ShowToolChecks(MainWindow& window) {
    for (EntryTool tool : kEntryTools) {
        if (QAction* a = window.action(ToolText(tool).object_name)) {
            a->setChecked(ToolOn(window.settings.tools, tool));
        }
    }
}

void SwitchTool(MainWindow& window, EntryTool tool) {
    // Any value but 0 counts as on, so switching writes the two canonical
    // values rather than inverting bits (a stored 1 would stay on).
    std::int16_t& flag = ToolFlag(window.settings.tools, tool);
    // For example, a stored 1 and a stored -1 both become 0, and 0 becomes -1.
    flag = flag != 0 ? 0 : -1;
    ShowToolChecks(window);
    window.services().ui.ShowMessage(
        {"Verktyg", ToolText(tool).message, Icon::Information, Buttons::Ok});
}

}  // namespace

void InstallEntryCommands(MainWindow& window) {
    // The panel takes the window as its QObject parent. EntryPanel::Of finds it again later by its
    // object name.
    new EntryPanel(window);
    InstallVoucherCommands(window);
    InstallQuickPostingCommands(window);
    InstallYearResultCommand(window);

    QMenu* tools = window.menu("mnu_verktyg");
    for (EntryTool tool : kEntryTools) {
        const EntryToolText& text = ToolText(tool);
        QAction* a = window.AddAction(tools, text.object_name, QString::fromUtf8(text.caption));
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, &window,
                         [&window, tool] { SwitchTool(window, tool); });
    }
    // Refreshing the checks as the menu opens keeps them in step with settings.tools.
    QObject::connect(tools, &QMenu::aboutToShow, &window, [&window] { ShowToolChecks(window); });
    ShowToolChecks(window);

    // Nothing has been posted yet in this run of the program.
    if (QAction* recent = window.action("Verifikationslista_senaste")) recent->setEnabled(false);
}

bool EntryHoldsVoucher(MainWindow& window) {
    const EntryPanel* panel = EntryPanel::Of(window);
    return panel && panel->HoldsVoucher();
}

void EntryStartupShown(MainWindow& window) {
    if (EntryPanel* panel = EntryPanel::Of(window)) panel->ShowTodaysDate();
    // The guide opens only when the ledger's next voucher number is 1, that is, before its first
    // voucher.
    if (const Ledger* ledger = window.ledger(); ledger && ledger->next_voucher_no == 1) {
        ShowGuide(window);
    }
}

}  // namespace mivra
