/*
 * Shows each account of the open ledger with its field on one income-tax return, INK2 or NE, and
 * on OK writes only the differences from the built-in fields back to the SRU settings file.
 * ShowSruCodesDialog picks the return, loads the settings and creates the dialog. The constructor
 * lays out the table, wires OK to Save and Standardfält to Fill with the stored changes cleared,
 * and fills the table from the loaded settings. Save rereads the file before merging the table
 * into it, records a history event when something changed and closes the dialog.
 */
#include "dialogs/sru_codes_dialog.h"

#include <QPushButton>
#include <QTableWidget>

#include "dialogs/account_code_table.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {

namespace {

constexpr const char* kCodesObjectName = "FormSrukoder";
constexpr const char* kCodesTitle = "SRU-koder";
// Must follow the order of the captions passed to LayOutAccountCodeDialog below.
enum CodeColumn { kCodeAccount, kCodeName, kCodeField, kCodeNonDeductible };

void Tell(MainWindow& window, const std::string& text) {
    window.Ask({kCodesTitle, text, Icon::Warning, Buttons::Ok});
}

}  // namespace

SruCodesDialog::SruCodesDialog(MainWindow& window, SruReturn kind, SruSettings settings)
    : QDialog(&window), window_(window), kind_(kind), loaded_(std::move(settings)) {
    setObjectName(kCodesObjectName);
    setWindowTitle(
        QString::fromUtf8(std::string(kCodesTitle) + " - " + std::string(SruReturnName(kind))));
    // The dialog is destroyed once it closes, so the lookup in ShowSruCodesDialog stops finding
    // it.
    setAttribute(Qt::WA_DeleteOnClose);

    AccountCodeParts parts =
        LayOutAccountCodeDialog(this, "tblSrukoder",
                                {QStringLiteral("Konto"), QStringLiteral("Namn"),
                                 QString::fromUtf8("Fält"), QStringLiteral("Ej avdragsgill")},
                                {460, 400}, "Standardfält");
    table_ = parts.table;
    // The hidden column is still filled by Fill, but Save reads it only for INK2.
    if (kind_ != SruReturn::Ink2) table_->hideColumn(kCodeNonDeductible);

    connect(parts.ok, &QPushButton::clicked, this, [this] { Save(); });
    connect(parts.defaults, &QPushButton::clicked, this, [this] {
        // Starts from the loaded settings, so goods_field stays. Only the table shows the built-in
        // fields; nothing is stored until OK.
        SruSettings plain = loaded_;
        plain.account_fields.clear();
        plain.non_deductible.clear();
        Fill(plain);
    });
    Fill(loaded_);
    FixFormSize(this);
}

void SruCodesDialog::Fill(const SruSettings& settings) {
    const Ledger* ledger = window_.ledger();
    table_->setRowCount(0);
    // Without a ledger the table stays empty.
    if (!ledger) return;
    const std::set<int> non_deductible = NonDeductibleAccounts(settings);
    AddAccountRows(table_, ledger->accounts, [&](int row, int n) {
        int field = SruFieldOf(kind_, settings, n);
        table_->setItem(row, kCodeField,
                        new QTableWidgetItem(field == 0 ? QString() : QString::number(field)));
        auto* check = new QTableWidgetItem;
        // Only checkable, so the cell has no text to edit.
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(non_deductible.contains(n) ? Qt::Checked : Qt::Unchecked);
        table_->setItem(row, kCodeNonDeductible, check);
    });
}

void SruCodesDialog::Save() {
    Ledger* ledger = window_.ledger();
    // Without a ledger OK does nothing and the dialog stays open.
    if (!ledger) return;
    // The file again, so adjustments the return's dialog saved meanwhile are kept.
    LoadedSruSettings reloaded = LoadSruSettings(ledger->ledger_path, window_.services().files);
    // On a read problem the merge starts from the settings the dialog opened with.
    SruSettings settings = reloaded.problem ? loaded_ : reloaded.settings;
    const std::set<int> defaults(DefaultNonDeductibleAccounts().begin(),
                                 DefaultNonDeductibleAccounts().end());
    for (int row = 0; row < table_->rowCount(); ++row) {
        int account = table_->item(row, kCodeAccount)->text().toInt();
        QString text = table_->item(row, kCodeField)->text().trimmed();
        bool number = false;
        int field = text.isEmpty() ? 0 : text.toInt(&number);
        // Text that is not a number, or a number that is no field of this return, stops the whole
        // save at that row: nothing is written and the cell is selected.
        if (!text.isEmpty() && (!number || !FindAccountField(kind_, field))) {
            Tell(window_, "Konto " + std::to_string(account) + ": \"" + FromQString(text) +
                              "\" är inget fält i " + (kind_ == SruReturn::Ink2 ? "INK2R" : "NE") +
                              " som konton kan föras till. Lämna fältet tomt för inget fält.");
            table_->setCurrentCell(row, kCodeField);
            return;
        }
        auto own = settings.account_fields.find(account);
        // A change made for the other form stays unless this one is changed.
        bool own_is_this_form = own != settings.account_fields.end() &&
                                (own->second == 0 || FindAccountField(kind_, own->second));
        // A change is stored only where the field differs from the built-in one. Setting a field
        // back to its built-in value removes a stored change that is 0 or a field of this return,
        // but keeps one that is a field of the other return only.
        if (field != DefaultAccountField(kind_, account, settings.goods_field)) {
            settings.account_fields[account] = field;
        } else if (own_is_this_form) {
            settings.account_fields.erase(own);
        }
        if (kind_ == SruReturn::Ink2) {
            bool on = table_->item(row, kCodeNonDeductible)->checkState() == Qt::Checked;
            // Only differences from the built-in list are kept: unchecking a built-in account
            // stores false, and checking it again removes the entry.
            if (on == defaults.contains(account)) {
                settings.non_deductible.erase(account);
            } else {
                settings.non_deductible[account] = on;
            }
        }
    }
    // On a failed write the dialog stays open and no history is recorded.
    if (!SaveSruSettings(ledger->ledger_path, settings, window_.services().files)) {
        Tell(window_, "SRU-koderna kunde inte sparas i " + SruSettingsPath(ledger->ledger_path) +
                          ". Kontrollera att du får skriva i mappen.");
        return;
    }
    // The same base the merge started from, so the history lists only what this dialog changed.
    const SruSettings& before = reloaded.problem ? loaded_ : reloaded.settings;
    std::string changes = SruSettingsChanges(before, settings);
    if (!changes.empty()) window_.RecordInHistory({SruFieldsChangedEvent(changes)});
    accept();
}

SruCodesDialog* ShowSruCodesDialog(MainWindow& window, std::optional<SruReturn> kind) {
    Ledger* ledger = window.ledger();
    if (!ledger) return nullptr;
    // Unlike the VAT dialog, an open dialog is not reused: it is closed and a new one is built for
    // the requested return.
    auto* dialog = window.findChild<SruCodesDialog*>(kCodesObjectName, Qt::FindDirectChildrenOnly);
    if (dialog) dialog->close();  // it may show the other form
    if (!kind) {
        auto settings = LoadLedgerSettings(ledger->ledger_path, window.services().files);
        // EnskildFirma gives NE; any other form, or settings that could not be read, gives INK2.
        kind = settings && settings->company_form == CompanyForm::EnskildFirma ? SruReturn::Ne
                                                                               : SruReturn::Ink2;
    }
    LoadedSruSettings loaded = LoadSruSettings(ledger->ledger_path, window.services().files);
    // The problem is reported before the dialog opens with the settings the loader returned.
    if (loaded.problem) Tell(window, *loaded.problem);
    dialog = new SruCodesDialog(window, *kind, std::move(loaded.settings));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

}  // namespace mivra
