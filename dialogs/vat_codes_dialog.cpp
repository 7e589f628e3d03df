/*
 * Shows each account of the open ledger with its box on the VAT return and on OK saves the edited
 * boxes as VatCodes. Fill takes the boxes from the codes for the ledger's chart, BAS or EU-BAS.
 * Save checks each row, builds codes from the whole table, keeps stored changes for accounts the
 * table lacks and records the difference in the history. ShowVatCodesDialog raises a dialog that
 * is already open and otherwise loads the codes, reporting a read problem first.
 */
#include "dialogs/vat_codes_dialog.h"

#include <QPushButton>
#include <QTableWidget>

#include "dialogs/account_code_table.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {

namespace {

constexpr const char* kTitle = "Momskoder";
constexpr const char* kObjectName = "FormMomskoder";
enum Column { kAccount, kName, kBox };

QString BoxText(int box) {
    // Box 0 shows empty; other boxes show as two digits: 5 gives "05", 62 gives "62".
    return box == 0 ? QString() : QStringLiteral("%1").arg(box, 2, 10, QChar('0'));
}

}  // namespace

VatCodesDialog::VatCodesDialog(MainWindow& window, VatCodes codes)
    : QDialog(&window), window_(window), loaded_(std::move(codes)) {
    setObjectName(kObjectName);
    setWindowTitle(QString::fromUtf8(kTitle));
    setAttribute(Qt::WA_DeleteOnClose);

    AccountCodeParts parts = LayOutAccountCodeDialog(
        this, "tblMomskoder",
        {QStringLiteral("Konto"), QStringLiteral("Namn"), QStringLiteral("Ruta")}, {360, 400},
        "Standardkoder");
    table_ = parts.table;

    connect(parts.ok, &QPushButton::clicked, this, [this] { Save(); });
    // Empty codes show the built-in boxes; nothing is stored until OK.
    connect(parts.defaults, &QPushButton::clicked, this, [this] { Fill({}); });
    Fill(loaded_);
    FixFormSize(this);
}

void VatCodesDialog::Fill(const VatCodes& codes) {
    const Ledger* ledger = window_.ledger();
    table_->setRowCount(0);
    if (!ledger) return;
    // The built-in boxes depend on the chart, so EU-BAS ledgers get their own.
    const bool bas = !ledger->IsEuBas();
    AddAccountRows(table_, ledger->accounts, [&](int row, int n) {
        table_->setItem(row, kBox, new QTableWidgetItem(BoxText(VatBoxOf(codes, n, bas))));
    });
}

void VatCodesDialog::Save() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    std::map<int, int> boxes;
    for (int row = 0; row < table_->rowCount(); ++row) {
        int account = table_->item(row, kAccount)->text().toInt();
        QString text = table_->item(row, kBox)->text().trimmed();
        bool number = false;
        // An empty cell is stored as 0, no box.
        int box = text.isEmpty() ? 0 : text.toInt(&number);
        // The first invalid row stops the save with nothing written and its cell selected.
        if (!text.isEmpty() && (!number || !IsAssignableBox(box))) {
            window_.Ask({kTitle,
                         "Konto " + std::to_string(account) + ": \"" + FromQString(text) +
                             "\" är ingen momsruta. Ange en ruta från 05 till 62 (inte 49), eller "
                             "lämna fältet tomt för ingen ruta.",
                         Icon::Warning, Buttons::Ok});
            table_->setCurrentCell(row, kBox);
            return;
        }
        // Every account in the table gets an entry, including those left at their built-in box.
        boxes[account] = box;
    }
    // Changes for accounts not in use (yet) are kept as they were.
    VatCodes codes = VatCodesFor(boxes, !ledger->IsEuBas());
    for (auto [account, box] : loaded_.changes)
        if (!boxes.contains(account)) codes.changes[account] = box;
    // On a failed write the dialog stays open and no history is recorded.
    if (!SaveVatCodes(ledger->ledger_path, codes, window_.services().files)) {
        window_.Ask({kTitle,
                     "Momskoderna kunde inte sparas i " + VatCodesPath(ledger->ledger_path) +
                         ". Kontrollera att du får skriva i mappen.",
                     Icon::Warning, Buttons::Ok});
        return;
    }
    // Compared with the codes loaded when the dialog opened, not with the file as it is now.
    std::string changes = VatCodeChanges(loaded_, codes, !ledger->IsEuBas());
    if (!changes.empty()) window_.RecordInHistory({VatCodesChangedEvent(changes)});
    accept();
}

VatCodesDialog* ShowVatCodesDialog(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return nullptr;
    auto* dialog = window.findChild<VatCodesDialog*>(kObjectName, Qt::FindDirectChildrenOnly);
    // An open dialog is raised as it is, with any unsaved edits; the file is read only for a new
    // one.
    if (!dialog) {
        LoadedVatCodes loaded = LoadVatCodes(ledger->ledger_path, window.services().files);
        if (loaded.problem) window.Ask({kTitle, *loaded.problem, Icon::Warning, Buttons::Ok});
        dialog = new VatCodesDialog(window, std::move(loaded.codes));
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

}  // namespace mivra
