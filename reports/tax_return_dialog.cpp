/*
 * Runs the income-tax return dialog: the constructor builds the form and fills it from the
 * ledger's settings file and its SRU settings, and KindChanged rebuilds the adjustments table for
 * the chosen return. Both buttons that produce output go through Prepare, which validates the
 * typed values in a fixed order, writes back what changed, reloads and merges the SRU choices into
 * sru_, and computes the values. ShowReport hands those values to the report command, and
 * SaveFiles writes the two SRU files. ShowTaxReturnDialog keeps one dialog per main window by
 * looking it up by object name.
 */
#include "reports/tax_return_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "dialogs/sru_codes_dialog.h"
#include "ledger/org_number.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "reports/report_commands.h"
#include "reports/tax_return_report.h"
#include "reports/vat_codes.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "widgets/busy_pointer.h"
#include "widgets/dialog_fields.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {

namespace {

// ShowTaxReturnDialog searches the window's direct children for this name, so changing it would
// let a second dialog be created.
constexpr const char* kObjectName = "FormDeklaration";
constexpr const char* kTitle = "Inkomstdeklaration";
// Column indices of adjustments_; only kAdjAmount gets an editable item.
enum AdjustmentColumn { kAdjField, kAdjName, kAdjAmount };

void Tell(MainWindow& window, const std::string& title, const std::string& text,
          Icon icon = Icon::Warning) {
    window.Ask({title, text, icon, Buttons::Ok});
}

// Whole kronor as typed: blanks between the digits allowed, a minus first.
std::optional<long long> Kronor(QString text) {
    // Blanks go first, so "1 250 000" parses as 1250000. An empty cell counts as zero, which
    // Prepare treats as no amount.
    text.remove(QLatin1Char(' '));
    if (text.isEmpty()) return 0;
    bool ok = false;
    long long v = text.toLongLong(&ok);
    // Text that is not a whole number, or lies beyond plus or minus 999 999 999 999, gives
    // nothing; Prepare then refuses that row.
    if (!ok || v > 999'999'999'999LL || v < -999'999'999'999LL) return std::nullopt;
    return v;
}

SruReturn ReturnOfForm(CompanyForm form) {
    // Only used to preselect the combo box: an enskild firma gets NE, and every other company form
    // gets INK2.
    return form == CompanyForm::EnskildFirma ? SruReturn::Ne : SruReturn::Ink2;
}

// The file again, so changes the other dialog saved meanwhile are kept.
std::optional<SruSettings> ReloadSru(MainWindow& window, const std::string& ledger_path,
                                     const std::string& title) {
    LoadedSruSettings loaded = LoadSruSettings(ledger_path, window.services().files);
    if (loaded.problem) {
        // Returning nothing makes Prepare stop before it overwrites a settings file it could not
        // read.
        Tell(window, title, *loaded.problem + " Rätta eller ta bort filen och försök igen.");
        return std::nullopt;
    }
    return loaded.settings;
}

}  // namespace

TaxReturnDialog::TaxReturnDialog(MainWindow& window) : QDialog(&window), window_(window) {
    setObjectName(kObjectName);
    setWindowTitle(QString::fromUtf8(kTitle));
    // Closing destroys the dialog, so the next ShowTaxReturnDialog builds a fresh one from the
    // files.
    setAttribute(Qt::WA_DeleteOnClose);

    kind_ = new QComboBox(this);
    kind_->setObjectName("cboBlankett");
    kind_->addItems(
        {QStringLiteral("INK2 (aktiebolag)"), QString::fromUtf8("NE (enskild näringsverksamhet)")});
    auto field = [this](const char* name, int length, const char* placeholder) {
        auto* f = new QLineEdit(this);
        f->setObjectName(name);
        f->setMaxLength(length);
        f->setPlaceholderText(QString::fromUtf8(placeholder));
        return f;
    };
    // The max lengths 11, 13, 6 and 40 only limit typing; the numbers are normalized in Prepare.
    org_nr_ = field("txtOrgnr", 11, "NNNNNN-NNNN");
    personnummer_ = field("txtPersonnr", 13, "ÅÅÅÅMMDDNNNN");
    postnr_ = field("txtPostnr", 6, "NNNNN");
    postort_ = field("txtPostort", 40, "");
    goods_ = new QComboBox(this);
    goods_->setObjectName("cboVarukonton");
    goods_->addItems(
        {QString::fromUtf8("7511 Råvaror och förnödenheter"), QStringLiteral("7512 Handelsvaror")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Blankett:"), kind_);
    form->addRow(QStringLiteral("Organisationsnummer:"), org_nr_);
    form->addRow(QStringLiteral("Personnummer:"), personnummer_);
    form->addRow(QStringLiteral("Postnummer:"), postnr_);
    form->addRow(QStringLiteral("Postort:"), postort_);
    form->addRow(QStringLiteral("Konto 4000-4799 till:"), goods_);

    adjustments_ = new QTableWidget(0, 3, this);
    adjustments_->setObjectName("tblJusteringar");
    adjustments_->setHorizontalHeaderLabels(
        {QString::fromUtf8("Fält"), QStringLiteral("Namn"), QStringLiteral("Belopp")});
    adjustments_->verticalHeader()->setVisible(false);
    adjustments_->horizontalHeader()->setSectionResizeMode(kAdjName, QHeaderView::Stretch);
    adjustments_->setMinimumSize(520, 260);

    QPushButton* show = MakeLayoutButton(this, "cmdVisa", "Visa deklarationsunderlag");
    QPushButton* save = MakeLayoutButton(this, "cmdSpara", "Spara SRU-filer...");
    QPushButton* codes = MakeLayoutButton(this, "cmdKoder", "SRU-koder...");
    QPushButton* close = MakeLayoutButton(this, "cmdStang", "Stäng");
    show->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {show, save, codes, close}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QString::fromUtf8("Belopp som inget konto ger (hela kronor):"), this));
    layout->addWidget(adjustments_);
    layout->addLayout(buttons);

    if (const Ledger* ledger = window_.ledger()) {
        FileLayer& files = window_.services().files;
        if (auto settings = LoadLedgerSettings(ledger->ledger_path, files)) {
            org_nr_->setText(QStringFromCp1252(settings->org_nr));
            personnummer_->setText(QStringFromCp1252(settings->personnummer));
            postnr_->setText(QStringFromCp1252(settings->postnr));
            postort_->setText(QStringFromCp1252(settings->postort));
            // If the ledger settings cannot be read, the fields stay empty without a message;
            // Prepare reports that case.
            kind_->setCurrentIndex(ReturnOfForm(settings->company_form) == SruReturn::Ne ? 1 : 0);
        }
        LoadedSruSettings loaded = LoadSruSettings(ledger->ledger_path, files);
        // Even after a problem, the settings the loader returned are used for the table and the
        // goods choice.
        if (loaded.problem) Tell(window_, kTitle, *loaded.problem);
        sru_ = loaded.settings;
        // 7512 selects index 1, and any other value shows 7511.
        goods_->setCurrentIndex(sru_.goods_field == 7512 ? 1 : 0);
    }
    // The signal is connected after the combo is preset, so that preset does not rebuild the
    // table; the explicit KindChanged call below does it once.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(show, &QPushButton::clicked, this, [this] { ShowReport(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveFiles(); });
    connect(codes, &QPushButton::clicked, this, [this] { ShowSruCodesDialog(window_, Kind()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    KindChanged();
    FixFormSize(this);
}

SruReturn TaxReturnDialog::Kind() const {
    // Depends on the order of addItems above: index 1 is NE.
    return kind_->currentIndex() == 1 ? SruReturn::Ne : SruReturn::Ink2;
}

// Rebuilding from sru_ drops amounts typed but not yet remembered by Prepare whenever the return
// type is switched.
void TaxReturnDialog::KindChanged() {
    const SruReturn kind = Kind();
    org_nr_->setEnabled(kind == SruReturn::Ink2);
    personnummer_->setEnabled(kind == SruReturn::Ne);
    goods_->setEnabled(kind == SruReturn::Ink2);
    adjustments_->setRowCount(0);
    for (const SruField& f : SruFields(kind)) {
        if (!IsAdjustableField(kind, f.code)) continue;
        int row = adjustments_->rowCount();
        adjustments_->insertRow(row);
        adjustments_->setItem(row, kAdjField, MakeFixedItem(QString::number(f.code)));
        // The row label goes in front of the name unless it is empty or already starts the name;
        // for example, row "R1" with name "Sales" becomes "R1 Sales".
        std::string name = (f.row.empty() || f.name.starts_with(f.row) ? "" : f.row + " ") + f.name;
        adjustments_->setItem(row, kAdjName, MakeFixedItem(QString::fromUtf8(name)));
        auto it = sru_.adjustments.find(f.code);
        // A plain item stays editable, unlike the MakeFixedItem cells, and an empty cell means no
        // stored amount.
        adjustments_->setItem(
            row, kAdjAmount,
            new QTableWidgetItem(it == sru_.adjustments.end() ? QString()
                                                              : QString::number(it->second)));
    }
}

// Order of steps: read the ledger settings, check that the return fits the company form, check the
// amounts, then the numbers; only after that is anything saved and the return computed. Any
// refusal returns nothing with focus on the offending field.
std::optional<TaxReturnDialog::Prepared> TaxReturnDialog::Prepare(bool for_files) {
    Ledger* ledger = window_.ledger();
    if (!ledger) return std::nullopt;
    FileLayer& files = window_.services().files;
    Prepared p;
    p.kind = Kind();

    auto settings = LoadLedgerSettings(ledger->ledger_path, files);
    if (!settings) {
        Tell(window_, kTitle,
             "Inställningarna i " + LedgerSettingsPath(ledger->ledger_path) +
                 " kunde inte läsas. Kontrollera filen och försök igen.");
        return std::nullopt;
    }
    // A mismatch between the ledger's company form and the chosen return stops here, before
    // anything is saved.
    if (auto refusal = SruReturnRefusal(settings->company_form, p.kind)) {
        Tell(window_, kTitle, *refusal);
        return std::nullopt;
    }

    std::map<int, long long> entered;
    for (int row = 0; row < adjustments_->rowCount(); ++row) {
        // The code comes from the fixed first column, so it is always one of the adjustable fields
        // of the current kind.
        int code = adjustments_->item(row, kAdjField)->text().toInt();
        QString text = adjustments_->item(row, kAdjAmount)->text().trimmed();
        auto kronor = Kronor(text);
        const SruField* f = nullptr;
        for (const SruField& x : SruFields(p.kind))
            if (x.code == code) f = &x;
        // Refused cases: text that is not a number, or a negative amount in a field of kind
        // Positive; for example, "-500" there gets the longer message. The cell is then selected
        // for correction.
        if (!kronor || (*kronor < 0 && f && f->kind == SruKind::Positive)) {
            Tell(window_, kTitle,
                 "Fält " + std::to_string(code) + ": \"" + FromQString(text) +
                     "\" är inget belopp i hela kronor" +
                     (kronor ? " som fältet tar (det får inte vara negativt)." : "."));
            adjustments_->setCurrentCell(row, kAdjAmount);
            return std::nullopt;
        }
        // Zeros are left out, so clearing a cell removes that code once the choices are merged
        // below.
        if (*kronor != 0) entered[code] = *kronor;
    }

    SruIdentityInput identity{FromQString(org_nr_->text()), FromQString(personnummer_->text()),
                              FromQString(postnr_->text()),
                              postort_->text().trimmed().toStdString()};
    // An empty organisation number is accepted only for showing the report; saving files always
    // requires a valid one.
    if (p.kind == SruReturn::Ink2 && (!Trim(identity.org_nr).empty() || for_files)) {
        std::string why;
        auto normal = NormalizeOrgNumber(identity.org_nr, &why);
        if (!normal) {
            Tell(window_, kTitle,
                 Trim(identity.org_nr).empty() ? "INK2 behöver aktiebolagets organisationsnummer "
                                                 "(NNNNNN-NNNN)."
                                               : why);
            org_nr_->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        identity.org_nr = *normal;
        // The normalized form is written back into the field so the user sees what will be used.
        org_nr_->setText(ToQString(*normal));
    }
    if (p.kind == SruReturn::Ne && !Trim(identity.personnummer).empty()) {
        std::string why;
        auto normal = NormalizePersonnummer(identity.personnummer, &why);
        if (!normal) {
            Tell(window_, kTitle, why);
            personnummer_->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        identity.personnummer = *normal;
        personnummer_->setText(ToQString(*normal));
    }
    // The postal code is normalized only in the remembered value; its field keeps the text as
    // typed.
    if (!Trim(identity.postnr).empty()) {
        std::string why;
        auto normal = NormalizePostnummer(identity.postnr, &why);
        if (!normal) {
            Tell(window_, kTitle, why);
            postnr_->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        identity.postnr = *normal;
    }
    const std::string name(TrimRight(ledger->properties.business_name));
    auto sender = SruSenderFor(p.kind, identity, name, for_files);
    // A missing sender only matters for files; the report is still made without one.
    if (!sender && for_files) {
        Tell(window_, kTitle, sender.failure().message.text);
        return std::nullopt;
    }
    if (sender) p.sender = *sender;
    p.id_text = p.kind == SruReturn::Ink2 ? identity.org_nr : identity.personnummer;

    // Remembered for this ledger: the numbers and address in its settings,
    // the return's choices beside it.
    LedgerSettings updated = *settings;
    // An empty organisation number keeps the stored one, while the personnummer is stored even
    // when empty, clearing it.
    if (p.kind == SruReturn::Ink2 && !identity.org_nr.empty()) updated.org_nr = identity.org_nr;
    if (p.kind == SruReturn::Ne) updated.personnummer = identity.personnummer;
    updated.postnr = identity.postnr;
    updated.postort = Cp1252FromUtf8Lossy(identity.postort);
    // A failed save is reported but does not stop the return from being computed.
    if (!(updated == *settings) && !SaveLedgerSettings(ledger->ledger_path, updated, files)) {
        Tell(window_, kTitle,
             "Uppgifterna kunde inte sparas i " + LedgerSettingsPath(ledger->ledger_path) + ".");
    }
    // The file is reread so changes saved meanwhile by the other dialog are kept.
    auto sru = ReloadSru(window_, ledger->ledger_path, kTitle);
    if (!sru) return std::nullopt;
    SruSettings choices = *sru;
    if (p.kind == SruReturn::Ink2) choices.goods_field = goods_->currentIndex() == 1 ? 7512 : 7511;
    // Dropping every adjustable field of this kind before merging makes cleared cells disappear,
    // while amounts of the other return survive. Since those keys are gone, merge moves every
    // entered amount in.
    std::erase_if(choices.adjustments,
                  [&](const auto& kv) { return IsAdjustableField(p.kind, kv.first); });
    choices.adjustments.merge(entered);
    // Saving and the history record happen only on a real change, and the record lists just the
    // fields that differ.
    if (!(choices == *sru)) {
        if (SaveSruSettings(ledger->ledger_path, choices, files)) {
            window_.RecordInHistory({SruFieldsChangedEvent(SruSettingsChanges(*sru, choices))});
        } else {
            Tell(window_, kTitle,
                 "Uppgifterna kunde inte sparas i " + SruSettingsPath(ledger->ledger_path) + ".");
        }
    }
    // sru_ takes the choices even when saving failed, so KindChanged shows what was computed.
    sru_ = choices;

    LoadedVatCodes vat = LoadVatCodes(ledger->ledger_path, files);
    // A VAT code problem is reported only for NE, and the loaded codes are used either way.
    if (vat.problem && p.kind == SruReturn::Ne) Tell(window_, kTitle, *vat.problem);
    // Keeps the busy pointer shown until Prepare returns.
    BusyPointer busy;
    p.values = ComputeSru(*ledger, p.kind, sru_, vat.codes);
    return p;
}

void TaxReturnDialog::ShowReport() {
    auto p = Prepare(false);
    if (!p) return;
    // The report is built from the values Prepare computed, with the organisation number or
    // personnummer as its identity text.
    RunReportCommand(window_, ReportKind::TaxReturn, [&](Ledger& l) {
        return Outcome<std::string>(TaxReturnReport(l, p->values, p->id_text));
    });
}

void TaxReturnDialog::SaveFiles() {
    // With for_files true, Prepare returns only when a sender exists, so *p->sender below is set.
    auto p = Prepare(true);
    if (!p) return;
    Ledger* ledger = window_.ledger();
    FileLayer& files = window_.services().files;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Spara SRU-filer (INFO.SRU och BLANKETTER.SRU i samma mapp)";
    request.proposed_path = kBlanketterSruName;
    request.folder = window_.folders.documents_folder;
    request.filter = "SRU-filer (*.SRU)|*.SRU";
    request.confirm_overwrite = true;
    auto chosen = window_.services().ui.ChooseFile(request);
    if (!chosen) return;
    // Only the folder of the chosen path is used; both files always get their fixed names inside
    // it.
    const std::filesystem::path folder = std::filesystem::path(*chosen).parent_path();
    const std::string info = (folder / kInfoSruName).string();
    const std::string blanketter = (folder / kBlanketterSruName).string();
    // Both targets are checked before either is written, so a refusal leaves no file changed.
    for (const std::string& target : {info, blanketter}) {
        if (auto refusal = OutputTargetRefusal(target, ledger->ledger_path, files)) {
            Tell(window_, kTitle, *refusal);
            return;
        }
    }
    // One stamp shared by both files.
    const SruStamp stamp = SruStampNow();
    for (auto [path, bytes] : {std::pair{&blanketter, BlanketterSruFile(p->values, *p->sender,
                                                                        ledger->properties, stamp)},
                               std::pair{&info, InfoSruFile(*p->sender, stamp)}}) {
        if (!WriteFileAtomically(*path, bytes, files)) {
            Tell(window_, kTitle,
                 "Det gick inte att spara " + *path +
                     ". Kontrollera att mappen finns och att du får skriva i den.");
            return;
        }
    }
    Tell(window_, kTitle,
         "Filerna " + info + " och " + blanketter +
             " är sparade. Lämna in dem i Skatteverkets e-tjänst Filöverföring.",
         Icon::Information);
}

TaxReturnDialog* ShowTaxReturnDialog(MainWindow& window) {
    if (!window.ledger()) return nullptr;
    // Reuses an open dialog so its typed state is kept, and raises it to the front.
    auto* dialog = window.findChild<TaxReturnDialog*>(kObjectName, Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new TaxReturnDialog(window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

}  // namespace mivra
