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
//
// It opens on the last whole period before today of the kind last chosen for
// the ledger. A month or quarter that reaches into the next or previous
// fiscal year asks for that year's ledger and counts its months from there.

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
    VatPeriodKind Kind() const;
    // The other fiscal year's ledger for `choice`, asked for unless the one
    // chosen before fits; nothing after a cancel or a refusal shown.
    std::optional<std::string> OtherYearPath(const VatPeriodChoice& choice,
                                             const LedgerProperties& properties);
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
    std::string other_year_path_;
};

// Shows the dialog (creating it when it is not open). Nothing happens when
// no ledger is open.
VatReturnDialog* ShowVatReturnDialog(MainWindow& window);

}  // namespace mivra
