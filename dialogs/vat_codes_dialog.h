#pragma once
// "Momskoder..." (Egenskaper): every account of the open ledger with the
// VAT box it reports in, editable. Only the changes from the built-in boxes
// are stored, in "<ledger name>.moms" beside the ledger. Modeless; it
// deletes itself when it closes.
//
// Controls by object name: tblMomskoder (Konto, Namn, Ruta; only Ruta is
// editable, empty for no box), cmdOK ("OK"), cmdStandard
// ("Standardkoder", every box back to its default), cmdAvbryt ("Avbryt").

#include <QDialog>

#include "reports/vat_codes.h"

class QTableWidget;

namespace mivra {

class MainWindow;

class VatCodesDialog final : public QDialog {
    Q_OBJECT

  public:
    VatCodesDialog(MainWindow& window, VatCodes codes);

  private:
    void Fill(const VatCodes& codes);
    void Save();

    MainWindow& window_;
    VatCodes loaded_;
    QTableWidget* table_ = nullptr;
};

// Loads the codes (an unreadable file is reported first and the defaults
// shown), then shows the dialog, or the one already open. Nothing happens
// when no ledger is open.
VatCodesDialog* ShowVatCodesDialog(MainWindow& window);

}  // namespace mivra
