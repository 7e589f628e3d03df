#pragma once
// "Bankhändelser": the lines of a bank statement read in with Arkiv – "Läs in
// kontoutdrag...", each with its proposed counter-account and status, posted
// from here. Modeless; it deletes itself when it closes.
//
// Controls by object name: tblBank (Datum, Belopp, Text, Motkonto, Moms,
// Status; Motkonto and Moms are editable, the account completed to "5010
// LOKALHYRA" as in every account field), cmdBokfor ("Bokför markerade", the
// selected rows), cmdRegel ("Spara som regel", the current row), cmdRegler
// ("Regler...", the rules file in dialog FormRegler: txtRegler, cmdOK,
// cmdAvbryt), cmdStang ("Stäng"), lblSaldo (the balance check and the file's
// own sums), prgLas (progress while the table fills).

#include <QDialog>
#include <map>
#include <string>

#include "exchange/bank_posting.h"

class QLabel;
class QMenu;
class QProgressBar;
class QTableWidget;

namespace mivra {

class MainWindow;

class BankWindow final : public QDialog {
    Q_OBJECT

  public:
    BankWindow(MainWindow& window, std::string statement_bytes, BankReading reading,
               int bank_account);

  private:
    void Fill();
    void ShowBalance();
    void AccountEdited(int row);
    void VatEdited(int row);
    void PostSelected();
    void SaveAsRule();
    void EditRules();
    // Reads the statement again against the ledger and the rules as they
    // now are, keeping the user's own choices for lines not yet posted.
    void Reread();

    MainWindow& window_;
    std::string bytes_;
    BankReading reading_;
    int bank_account_;
    std::map<std::size_t, std::pair<int, int>> chosen_by_user_;  // line -> account, VAT
    QTableWidget* table_ = nullptr;
    QLabel* balance_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool filling_ = false;
};

// The Arkiv command "Läs in kontoutdrag..." (mnu_las_kontoutdrag).
void InstallBankCommands(MainWindow& window, QMenu* arkiv);

}  // namespace mivra
