#pragma once
// The opening-balances dialog (Form3, "Ingående saldo"): one balance-sheet
// account at a time gets its name and opening balance, its balance moved by
// the change. Modeless; it works on the main window's open ledger as it is at
// each event, and its account field shares the entry window's rules and its
// last_key_was_backspace flag.
//
// Controls by object name: Text1 (account, "1920 BANK"), Text2 (opening
// balance as AmountText), Command2 ("Spara"), Command1 ("Avbryt").

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mivra {

class MainWindow;

class OpeningBalanceDialog final : public QDialog {
    Q_OBJECT

  public:
    // Created centred on the screen with both fields empty; deletes itself
    // when it closes.
    explicit OpeningBalanceDialog(MainWindow& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AccountChanged();
    void Save();
    void Cancel();
    bool AccountKey(QEvent* event);
    bool AmountKey(QEvent* event);
    void ArrowReleased(QLineEdit* field, bool up);

    MainWindow& window_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "Ingående balans...": shows the dialog (creating it when it is not open)
// and puts the focus in Text1. Nothing happens when no ledger is open.
OpeningBalanceDialog* ShowOpeningBalanceDialog(MainWindow& window);

}  // namespace mivra
