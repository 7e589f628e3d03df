#pragma once
// "Bokför årets resultat..." (Dagbok): shows the year's result, lets the user
// choose the equity account and the date, and posts the closing voucher.
// Window-modal; "Avbryt" closes it and it is destroyed on close.
//
// Controls by object name: Resultat (the result), Combo1 (equity account),
// Text1 (date, YYMMDD), Command1 ("Bokför"), Command2 ("Avbryt").

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace mivra {

class MainWindow;

class YearResultDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit YearResultDialog(MainWindow& window);

  private:
    void Post();

    MainWindow& window_;
    QComboBox* account_ = nullptr;
    QLineEdit* date_ = nullptr;
};

// The menu command: the question before a second booking, then the dialog
// (nullptr when there is nothing to post or the user said no).
YearResultDialog* RunYearResultCommand(MainWindow& window);

void InstallYearResultCommand(MainWindow& window);

}  // namespace mivra
