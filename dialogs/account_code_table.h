#pragma once
// What the account code dialogs ("Momskoder...", "SRU-koder...") share: a
// table of the accounts in use, their number and name fixed and the code
// beside them editable, over OK, a button back to the defaults and Avbryt.

#include <QSize>
#include <QStringList>
#include <functional>

#include "ledger/ledger.h"

class QDialog;
class QPushButton;
class QTableWidget;

namespace mivra {

struct AccountCodeParts {
    QTableWidget* table;
    QPushButton* ok;        // cmdOK, for the dialog to connect to its saving
    QPushButton* defaults;  // cmdStandard, for the dialog to connect to its defaults
};

// Lays out `dialog`: the table (`headers` begin with Konto and Namn) above
// the row of buttons. Avbryt closes the dialog without saving.
AccountCodeParts LayOutAccountCodeDialog(QDialog* dialog, const char* table_name,
                                         const QStringList& headers, QSize minimum,
                                         const char* defaults_caption);

// Adds a row for each account in use in `accounts`, number and name fixed;
// `codes(row, account)` fills the dialog's own columns of the row.
void AddAccountRows(QTableWidget* table, const AccountTable& accounts,
                    const std::function<void(int row, int account)>& codes);

}  // namespace mivra
