/*
 * Adds the menu actions that open the properties, VAT code, SRU code and opening-balance dialogs,
 * and connects each one so that choosing it calls that dialog's Show function with the main
 * window.
 */
#include <QAction>

#include "dialogs/opening_balance_dialog.h"
#include "dialogs/properties_dialog.h"
#include "dialogs/sru_codes_dialog.h"
#include "dialogs/vat_codes_dialog.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"

namespace mivra {

void InstallDialogCommands(MainWindow& window) {
    // The first three actions go in the Egenskaper menu and the opening-balance one under
    // mnu_huvudbok.
    QAction* properties = window.AddAction(window.menu("Egenskaper"), "mnu_egenskaper",
                                           QStringLiteral("Egenskaper..."));
    QObject::connect(properties, &QAction::triggered, &window,
                     [&window] { ShowPropertiesDialog(window); });

    QAction* vat_codes = window.AddAction(window.menu("Egenskaper"), "mnu_momskoder",
                                          QStringLiteral("Momskoder..."));
    QObject::connect(vat_codes, &QAction::triggered, &window,
                     [&window] { ShowVatCodesDialog(window); });

    QAction* sru_codes =
        window.AddAction(window.menu("Egenskaper"), "mnu_srukoder", QStringLiteral("SRU-koder..."));
    QObject::connect(sru_codes, &QAction::triggered, &window,
                     [&window] { ShowSruCodesDialog(window); });

    QAction* opening = window.AddAction(window.menu("mnu_huvudbok"), "ingaende_saldo",
                                        QString::fromUtf8("Ingående balans..."));
    QObject::connect(opening, &QAction::triggered, &window,
                     [&window] { ShowOpeningBalanceDialog(window); });
}

}  // namespace mivra
