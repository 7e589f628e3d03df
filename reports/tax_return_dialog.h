#pragma once
// "Inkomstdeklaration..." (Rapporter): the year's income-tax return, INK2 for
// an aktiebolag or NE for enskild näringsverksamhet. The user gives the
// numbers and postal address the e-service's files need (remembered in the
// ledger's settings), the choice for accounts 4000-4799 and the amounts no
// account gives (remembered in "<ledger name>.sru"); the dialog shows the
// report "Deklarationsunderlag" and saves INFO.SRU and BLANKETTER.SRU.
// Modeless; it works on the main window's open ledger as it is at each click.
//
// Controls by object name: cboBlankett (INK2, NE), txtOrgnr, txtPersonnr,
// txtPostnr, txtPostort, cboVarukonton (7511, 7512), tblJusteringar (Fält,
// Namn, Belopp; only Belopp is editable), cmdVisa ("Visa
// deklarationsunderlag"), cmdSpara ("Spara SRU-filer..."), cmdKoder
// ("SRU-koder..."), cmdStang ("Stäng").

#include <QDialog>
#include <optional>

#include "exchange/sru_fields.h"
#include "exchange/sru_file.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace mivra {

class MainWindow;

class TaxReturnDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit TaxReturnDialog(MainWindow& window);

  private:
    struct Prepared {
        SruReturn kind = SruReturn::Ink2;
        SruValues values;
        std::optional<SruSender> sender;
        std::string id_text;
    };
    // The return as the dialog stands, its choices remembered; nothing after
    // a refusal was shown. `for_files`: numbers and address are required.
    std::optional<Prepared> Prepare(bool for_files);
    SruReturn Kind() const;
    void KindChanged();
    void ShowReport();
    void SaveFiles();

    MainWindow& window_;
    QComboBox* kind_ = nullptr;
    QLineEdit* org_nr_ = nullptr;
    QLineEdit* personnummer_ = nullptr;
    QLineEdit* postnr_ = nullptr;
    QLineEdit* postort_ = nullptr;
    QComboBox* goods_ = nullptr;
    QTableWidget* adjustments_ = nullptr;
    SruSettings sru_;
};

// Shows the dialog (creating it when it is not open). Nothing happens when
// no ledger is open.
TaxReturnDialog* ShowTaxReturnDialog(MainWindow& window);

}  // namespace mivra
