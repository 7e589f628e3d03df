#include <QAction>

#include "dialogs/opening_balance_dialog.h"
#include "dialogs/properties_dialog.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"

namespace mivra {

void InstallDialogCommands(MainWindow& window) {
    QAction* properties = window.AddAction(window.menu("Egenskaper"), "mnu_egenskaper",
                                           QStringLiteral("Egenskaper..."));
    QObject::connect(properties, &QAction::triggered, &window,
                     [&window] { ShowPropertiesDialog(window); });

    QAction* opening = window.AddAction(window.menu("mnu_huvudbok"), "ingaende_saldo",
                                        QString::fromUtf8("Ingående balans..."));
    QObject::connect(opening, &QAction::triggered, &window,
                     [&window] { ShowOpeningBalanceDialog(window); });
}

}  // namespace mivra
