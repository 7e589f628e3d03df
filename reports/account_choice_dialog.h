#pragma once
// The account-choice dialog of "Kontoutdrag..." (Form4, caption
// "Kontoutdrag"): the user types an account, "Verkställ" writes its
// statement and empties the field for the next one. A changed description
// renames the account first. Modeless; "Avbryt" closes and destroys it.
//
// Controls by object name: Label1 ("Konto:"), Text1 (the account field, at
// most 18 characters), Command2 ("Verkställ"), Command1 ("Avbryt").

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mivra {

class MainWindow;

class AccountChoiceDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit AccountChoiceDialog(MainWindow& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void TextChanged();
    void Confirm();

    MainWindow& window_;
    QLineEdit* text1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command1_ = nullptr;
};

// "Kontoutdrag...": shows the dialog (creating it when it is not open) and
// puts the focus in the account field.
AccountChoiceDialog* ShowAccountChoiceDialog(MainWindow& window);

}  // namespace mivra
