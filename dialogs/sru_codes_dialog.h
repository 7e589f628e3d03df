#pragma once
// "SRU-koder..." (Egenskaper, and from "Inkomstdeklaration..."): every account
// of the open ledger with its field on the income-tax return, editable, and
// for INK2 whether it is a non-deductible cost (INK2S 7653). Only the changes
// from the built-in fields are stored, in "<ledger name>.sru". Modeless; it
// deletes itself when it closes.
//
// Controls by object name: tblSrukoder (Konto, Namn, Fält, Ej avdragsgill;
// Fält is editable, empty for no field, and the last column a check box),
// cmdOK ("OK"), cmdStandard ("Standardfält"), cmdAvbryt ("Avbryt").

#include <QDialog>
#include <optional>

#include "exchange/sru_fields.h"

class QTableWidget;

namespace mivra {

class MainWindow;

class SruCodesDialog final : public QDialog {
    Q_OBJECT

  public:
    SruCodesDialog(MainWindow& window, SruReturn kind, SruSettings settings);

  private:
    void Fill(const SruSettings& settings);
    void Save();

    MainWindow& window_;
    SruReturn kind_;
    SruSettings loaded_;
    QTableWidget* table_ = nullptr;
};

// The return of the ledger's company form (INK2 when it is not set), or
// `kind` when given. An unreadable "<name>.sru" is reported first and the
// built-in fields shown.
SruCodesDialog* ShowSruCodesDialog(MainWindow& window, std::optional<SruReturn> kind = {});

}  // namespace mivra
