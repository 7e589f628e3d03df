/*
 * Dialog that edits a ledger's business name, fiscal year, chart of accounts and company form. It
 * runs in two modes: Edit, a modeless instance for the main window's open ledger opened by
 * ShowPropertiesDialog, and NewLedger, a modal one run by RunNewLedgerProperties for a ledger the
 * window has not opened yet. Fill and FillCompanyForm load the values before it shows. Ok checks
 * the input with CheckProperties, writes it with SaveProperties, stores the company form in the
 * ledger's separate settings file and records every change in the history.
 */
#include "dialogs/properties_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "entry/entry_rules.h"
#include "entry/key_path.h"
#include "ledger/open_ledger.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_text.h"
#include "widgets/fit_captions.h"

namespace mivra {
namespace {

constexpr int kDialogWidth = 6855;
constexpr int kDialogHeight = 2700;
constexpr int kDateFieldMax = 6;
// Both ShowPropertiesDialog and RunNewLedgerProperties find an open instance by this name.
constexpr const char* kObjectName = "Form2";
// The company forms in the order the field lists them.
constexpr CompanyForm kCompanyForms[] = {CompanyForm::Unknown, CompanyForm::Aktiebolag,
                                         CompanyForm::EnskildFirma, CompanyForm::Forening};

// The main window's chart label, null when it has none; its text picks the radio button checked at
// first, and Ok updates it.
QLabel* ChartTypeLabel(MainWindow& window) { return window.findChild<QLabel*>("ChartType"); }

// The file name after the last folder separator of the ledger's path.
std::string LedgerFileName(const std::string& path) {
    // Both separators are searched, so "C:\data\bok.dat" and "data/bok.dat" give "bok.dat"; a path
    // with neither is returned whole.
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {

// An unreadable settings file shows the form unset; OK then says it cannot store a change.
void FillCompanyFormOf(PropertiesDialog& dialog, MainWindow& window, const Ledger& ledger) {
    auto settings = LoadLedgerSettings(ledger.ledger_path, window.services().files);
    // A failed load falls back to Unknown, which then also becomes loaded_form_.
    dialog.FillCompanyForm(settings ? settings->company_form : CompanyForm::Unknown);
}

}  // namespace

PropertiesDialog::PropertiesDialog(MainWindow& window, PropertiesMode mode, Ledger* target)
    : QDialog(&window),
      window_(window),
      mode_(mode),
      target_(target),
      write_failure_(LedgerReadWriteFailure()) {
    setObjectName(kObjectName);
    setWindowTitle(QStringLiteral("Egenskaper"));
    SetFixedDialogFrame(this, kDialogWidth, kDialogHeight);

    MakeLabel(this, "Label1", QStringLiteral("Verksamhetens namn:"), 120, 150, 1695, 255);
    text1_ = MakeField(this, "Text1", 1920, 120, 4725, 285, static_cast<int>(kBusinessNameWidth));
    MakeLabel(this, "Label2", QString::fromUtf8("Räkenskapsår fr o m:"), 120, 510, 1695, 255);
    text2_ = MakeField(this, "Text2", 1920, 480, 855, 285, kDateFieldMax);
    MakeLabel(this, "Label3", QStringLiteral("t o m:"), 3000, 510, 600, 255);
    text3_ = MakeField(this, "Text3", 3600, 480, 855, 285, kDateFieldMax);

    auto* frame = new QGroupBox(QStringLiteral("Kontoplan"), this);
    frame->setObjectName("Frame1");
    frame->setGeometry(Twips(120), Twips(840), Twips(4335), Twips(795));
    option1_ = new QRadioButton(QStringLiteral("BAS 96 eller tidigare"), frame);
    option1_->setObjectName("Option1");
    option1_->setGeometry(Twips(120), Twips(330), Twips(2055), Twips(315));
    option2_ = new QRadioButton(QStringLiteral("EU-BAS 99 eller senare"), frame);
    option2_->setObjectName("Option2");
    option2_->setGeometry(Twips(2175), Twips(330), Twips(2100), Twips(315));
    // BAS 96 is checked unless the window's chart label reads "EU-BAS".
    option1_->setChecked(true);
    if (QLabel* chart = ChartTypeLabel(window_); chart && chart->text() == "EU-BAS") {
        option2_->setChecked(true);
    }

    MakeLabel(this, "Label4", QString::fromUtf8("Företagsform:"), 120, 1875, 1695, 255);
    company_form_ = new QComboBox(this);
    company_form_->setObjectName("cboForetagsform");
    company_form_->setGeometry(Twips(1920), Twips(1845), Twips(2535), Twips(315));
    for (CompanyForm form : kCompanyForms) {
        std::string_view name = CompanyFormName(form);
        // The unknown form has an empty name and is listed as "(ej angiven)".
        company_form_->addItem(name.empty()
                                   ? QStringLiteral("(ej angiven)")
                                   : QString::fromUtf8(name.data(), qsizetype(name.size())));
    }

    ok_ = MakeButton(this, "Command2", QStringLiteral("OK"), 4680, 1200, 915, 375);
    cancel_ = MakeButton(this, "Command1", QStringLiteral("Avbryt"), 5730, 1200, 915, 375);
    connect(ok_, &QPushButton::clicked, this, &PropertiesDialog::Ok);
    // Avbryt rejects without saving, so saved_ stays false.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    PressOnEnter(this);

    for (QLineEdit* field : {text1_, text2_, text3_}) field->installEventFilter(this);
    FixFormSize(this);
    CentreOnScreen(this);
}

void PropertiesDialog::Fill(const LedgerProperties& properties) {
    // The name is trimmed of its padding; the dates are shown through FormatLedgerDate.
    SetFieldText(text1_, Trim(properties.business_name));
    text2_->setText(ToQString(FormatLedgerDate(properties.fiscal_start)));
    text3_->setText(ToQString(FormatLedgerDate(properties.fiscal_end)));
}

void PropertiesDialog::FillCompanyForm(CompanyForm form) {
    // The loaded form is kept so that SaveCompanyForm writes only a different choice; a form
    // missing from kCompanyForms leaves the combo box where it was.
    loaded_form_ = form;
    for (int i = 0; i < static_cast<int>(std::size(kCompanyForms)); ++i)
        if (kCompanyForms[i] == form) company_form_->setCurrentIndex(i);
}

std::optional<HistoryEvent> PropertiesDialog::SaveCompanyForm(const Ledger& ledger) {
    // With no current item (index -1) the first entry, Unknown, is taken.
    CompanyForm chosen = kCompanyForms[std::max(0, company_form_->currentIndex())];
    if (chosen == loaded_form_) return std::nullopt;
    FileLayer& files = window_.services().files;
    auto settings = LoadLedgerSettings(ledger.ledger_path, files);
    // The settings are loaded again here; the event is returned only after a successful save, and
    // updating loaded_form_ keeps a second OK from recording it twice.
    if (settings) {
        settings->company_form = chosen;
        if (SaveLedgerSettings(ledger.ledger_path, *settings, files)) {
            HistoryEvent changed = PropertyChangedEvent(
                "Företagsform", CompanyFormName(loaded_form_), CompanyFormName(chosen));
            loaded_form_ = chosen;
            return changed;
        }
    }
    // Both a failed load and a failed save end at this warning; the properties written before it
    // stay written.
    window_.services().ui.ShowMessage(
        {"Egenskaper",
         "Företagsformen kunde inte sparas i " + LedgerSettingsPath(ledger.ledger_path) +
             ". Kontrollera att filen går att läsa och att du får skriva i mappen.",
         Icon::Warning, Buttons::Ok});
    return std::nullopt;
}

PropertiesInput PropertiesDialog::Input() const {
    // The fourth value is whether EU-BAS is chosen.
    return {FieldText(text1_), FieldText(text2_), FieldText(text3_), option2_->isChecked()};
}

bool PropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    // The filter is installed on the three line edits only; any other object goes to QDialog.
    if (!field) return QDialog::eventFilter(watched, event);
    UserInterface& ui = window_.services().ui;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key_event = static_cast<QKeyEvent*>(event);
            // Up and Down presses are always swallowed; the focus moves, if at all, on release.
            if (key_event->key() == Qt::Key_Up || key_event->key() == Qt::Key_Down) return true;
            auto rule = [&](char key) {
                // The name field takes text keys and both date fields take date keys.
                return field == text1_ ? TextKeyPress(key) : DateKeyPress(key);
            };
            if (TypeIntoField(field, key_event, rule, ui).consumed) return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto* key_event = static_cast<QKeyEvent*>(event);
            bool up = key_event->key() == Qt::Key_Up;
            // Without piltangenter the release falls through to the field.
            if ((up || key_event->key() == Qt::Key_Down) && window_.settings.tools.piltangenter) {
                MoveFocusByArrow(field, !up);
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            // Only the name is uppercased on leaving; the dates keep their text.
            if (field == text1_ && LeavesField(event)) {
                UpdateFieldText(text1_, UpperCp1252(FieldText(text1_)));
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void PropertiesDialog::MoveFocusByArrow(QObject* field, bool down) {
    QLineEdit* fields[] = {text1_, text2_, text3_};
    // The fields are numbered 1 to 3 for PropertiesArrowTarget, and its answer minus one indexes
    // the array.
    int from = field == text1_ ? 1 : field == text2_ ? 2 : 3;
    fields[PropertiesArrowTarget(from, down) - 1]->setFocus(Qt::OtherFocusReason);
}

void PropertiesDialog::Ok() {
    // A refusal shows its message and leaves the dialog open for correction.
    auto checked = CheckProperties(Input(), mode_, window_.ledger_year);
    if (!checked) {
        window_.services().ui.ShowMessage(checked.failure().message);
        return;
    }
    // Edit mode takes the window's ledger at the moment of OK and NewLedger the target given at
    // construction; with neither the dialog is rejected.
    Ledger* ledger = mode_ == PropertiesMode::Edit ? window_.ledger() : target_;
    if (!ledger) {
        reject();
        return;
    }
    // The old properties and chart flag are copied before saving, so that PropertyChanges can
    // compare them with the checked input.
    const LedgerProperties before = ledger->properties;
    const double chart_before = ledger->accounts.chart_flag();
    if (!SaveProperties(*ledger, window_.services().files, *checked)) {
        // A failed write shows the failure for this mode and closes without setting saved_.
        window_.HandleFailure(write_failure_);
        reject();
        return;
    }
    // saved_ is set before the company form and the history are handled, so their failures do not
    // make RunNewLedgerProperties report the save as failed.
    saved_ = true;
    std::vector<HistoryEvent> changes = PropertyChanges(before, chart_before, *checked);
    if (auto form = SaveCompanyForm(*ledger)) changes.push_back(*form);
    if (auto failed = RecordHistory(ledger->ledger_path, changes, window_.services().files,
                                    ledger->voucher_count()))
        window_.services().ui.ShowMessage(*failed);
    if (QLabel* chart = ChartTypeLabel(window_)) chart->setText(ToQString(checked->ChartType()));
    // A new ledger is not the window's yet; it gets its caption when it opens.
    if (ledger == window_.ledger()) window_.ShowLedger();
    accept();
}

PropertiesDialog* ShowPropertiesDialog(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger || window.RefuseWriteIfReadOnly()) return nullptr;
    auto* dialog = window.findChild<PropertiesDialog*>(kObjectName, Qt::FindDirectChildrenOnly);
    if (dialog && dialog->mode() != PropertiesMode::Edit) return nullptr;  // a modal one is up
    if (!dialog) {
        dialog = new PropertiesDialog(window, PropertiesMode::Edit);
        // Only the edit-mode instance deletes itself on close; the modal one lives in
        // RunNewLedgerProperties.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // It shows one ledger's values; OK must never write them into another.
        QObject::connect(&window, &MainWindow::ledgerClosing, dialog, &QWidget::close);
    }
    // An open dialog is refilled from the ledger at each show, discarding edits that were not
    // saved.
    dialog->Fill(ledger->properties);
    FillCompanyFormOf(*dialog, window, *ledger);
    dialog->setWindowTitle(ToQString("Egenskaper - " + LedgerFileName(ledger->ledger_path)));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The focus starts on Avbryt, not in a field.
    dialog->findChild<QPushButton*>("Command1")->setFocus(Qt::OtherFocusReason);
    return dialog;
}

bool RunNewLedgerProperties(MainWindow& window, Ledger& ledger, const Failure& write_failure) {
    // One properties dialog at a time: an edit-mode one still open belongs to
    // the ledger the new one replaces.
    if (auto* open = window.findChild<PropertiesDialog*>(kObjectName, Qt::FindDirectChildrenOnly)) {
        delete open;
    }
    PropertiesDialog dialog(window, PropertiesMode::NewLedger, &ledger);
    dialog.set_write_failure(write_failure);
    dialog.Fill(ledger.properties);
    FillCompanyFormOf(dialog, window, ledger);
    // exec blocks until the dialog closes; the result is saved_, not exec's value, so true means
    // SaveProperties succeeded.
    dialog.exec();
    return dialog.saved();
}

}  // namespace mivra
