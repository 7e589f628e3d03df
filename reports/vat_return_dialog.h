#pragma once
// "Momsdeklaration..." (Rapporter): the user picks the period and the
// organisation number; the dialog shows the report, saves the upload file
// for the e-service and books the settlement voucher. Modeless; it works on
// the main window's open ledger as it is at each click.
//
// Controls by object name: cboPeriodtyp (Månad, Kvartal, Hela
// räkenskapsåret), spnAr (year), cboPeriod (month or quarter), txtOrgnr,
// cmdVisa ("Visa rapport"), cmdEskd ("Spara fil för e-tjänsten..."),
// cmdBokfor ("Bokför momsavräkning"), cmdStang ("Stäng").

#include <QDialog>
#include <optional>

#include "reports/vat_return.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace mivra {

class MainWindow;

class VatReturnDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit VatReturnDialog(MainWindow& window);

  private:
    struct Prepared {
        VatReturn vat;
        std::string org_nr;
        LedgerSettings settings;
        bool codes_usable = true;
    };
    // The chosen period's return, or nothing after the refusal was shown.
    // `need_org_nr`: an empty organisation number is refused too.
    std::optional<Prepared> Prepare(bool need_org_nr);
    void KindChanged();
    void ShowReport();
    void SaveEskd();
    void PostSettlement();

    MainWindow& window_;
    QComboBox* kind_ = nullptr;
    QSpinBox* year_ = nullptr;
    QComboBox* period_ = nullptr;
    QLineEdit* org_nr_ = nullptr;
};

// Shows the dialog (creating it when it is not open). Nothing happens when
// no ledger is open.
VatReturnDialog* ShowVatReturnDialog(MainWindow& window);

}  // namespace mivra
