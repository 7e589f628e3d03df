#pragma once
// The properties dialog (Form2, "Egenskaper"): business name, fiscal year and
// chart type of a ledger. Edit mode works on the main window's open ledger and
// is modeless; new-ledger mode is shown modally by the new-ledger command and
// the import wizard right after a ledger file has been created.
//
// Controls by object name: Text1 (business name), Text2 (fiscal year start,
// YYMMDD), Text3 (fiscal year end), Option1 (BAS), Option2 (EU-BAS) in the
// frame Frame1 ("Kontoplan"), cboForetagsform (the company form, kept in the
// ledger's settings file, not in the ledger), Command2 ("OK"), Command1
// ("Avbryt").

#include <QDialog>
#include <optional>
#include <string>

#include "dialogs/properties_rules.h"
#include "ledger/history.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace mivra {

class MainWindow;
class Ledger;

class PropertiesDialog final : public QDialog {
    Q_OBJECT

  public:
    // The created state: centred on the screen, Option1 selected, then
    // Option2 when the main window shows the chart type EU-BAS. In edit mode
    // OK works on window.ledger() as it is when OK is pressed; in new-ledger
    // mode on `target`, which must stay alive while the dialog is open.
    PropertiesDialog(MainWindow& window, PropertiesMode mode, Ledger* target = nullptr);

    PropertiesMode mode() const { return mode_; }

    // Text1 = business name without surrounding blanks; Text2 and Text3 = the
    // dates as six digits (50301 shows as 050301).
    void Fill(const LedgerProperties& properties);
    // The company form as the ledger's settings file has it; OK stores a change there.
    void FillCompanyForm(CompanyForm form);

    // How a failed write of OK is reported; it always ends the program.
    void set_write_failure(Failure failure) { write_failure_ = std::move(failure); }

    // True once OK has stored the values.
    bool saved() const { return saved_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Ok();
    PropertiesInput Input() const;
    void MoveFocusByArrow(QObject* field, bool down);
    std::optional<HistoryEvent> SaveCompanyForm(const Ledger& ledger);

    MainWindow& window_;
    PropertiesMode mode_;
    Ledger* target_;
    Failure write_failure_;
    bool saved_ = false;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QComboBox* company_form_ = nullptr;
    CompanyForm loaded_form_ = CompanyForm::Unknown;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "Egenskaper...": edit mode on the open ledger, shown modeless with the focus
// on "Avbryt" and the caption "Egenskaper - " + the ledger's file name. An
// edit-mode dialog that is already open is filled again and raised. Nothing
// happens when no ledger is open. The dialog deletes itself when it closes.
PropertiesDialog* ShowPropertiesDialog(MainWindow& window);

// New-ledger mode: fills Text1-Text3 from ledger.properties, shows the dialog
// modally (caption "Egenskaper") and returns when it closes. OK stores the
// name, fiscal year and chart flag in `ledger` (its file open, or reopened
// from ledger_path), writes LedgerProperties and the settings slot, syncs, and
// sets the main window's caption and chart type. True when OK saved; false
// after Avbryt or the close box (nothing written). A failed write shows
// `write_failure` and ends the program: check window.ended() afterwards.
// An edit-mode dialog that is still open is discarded first.
//
// Tests drive the modal dialog from a zero-time QTimer: find it with
// QApplication::activeModalWidget() and click Command2 or Command1.
bool RunNewLedgerProperties(MainWindow& window, Ledger& ledger, const Failure& write_failure);

}  // namespace mivra
