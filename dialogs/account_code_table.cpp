/*
 * Builds the layout shared by the account code dialogs and fills their table with one row per
 * account in use. LayOutAccountCodeDialog returns the table and the OK and defaults buttons
 * without connecting them, so each dialog wires its own saving and defaults; only Avbryt is
 * connected here. AddAccountRows appends the rows and hands each one to the dialog's callback for
 * its own columns.
 */
#include "dialogs/account_code_table.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "text/cp1252.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_text.h"

namespace mivra {

AccountCodeParts LayOutAccountCodeDialog(QDialog* dialog, const char* table_name,
                                         const QStringList& headers, QSize minimum,
                                         const char* defaults_caption) {
    // The table starts with no rows, which AddAccountRows adds; the header count sets the columns.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), dialog);
    table->setObjectName(table_name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(minimum);

    QPushButton* ok = MakeLayoutButton(dialog, "cmdOK", "OK");
    QPushButton* defaults = MakeLayoutButton(dialog, "cmdStandard", defaults_caption);
    QPushButton* cancel = MakeLayoutButton(dialog, "cmdAvbryt", "Avbryt");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(defaults);
    // The stretch keeps Avbryt at the right edge, apart from OK and the defaults button.
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {table, ok, defaults};
}

void AddAccountRows(QTableWidget* table, const AccountTable& accounts,
                    const std::function<void(int row, int account)>& codes) {
    // Rows follow ascending account number; they are appended, so a second call on the same table
    // adds every row again.
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        const AccountRecord& account = accounts.at(n);
        if (!account.InUse()) continue;
        int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, MakeFixedItem(QString::number(n)));
        // Trailing blanks of the fixed-width name are trimmed before the Windows-1252 text is
        // converted for display.
        table->setItem(row, 1, MakeFixedItem(QStringFromCp1252(TrimRight(account.name))));
        codes(row, n);
    }
}

}  // namespace mivra
