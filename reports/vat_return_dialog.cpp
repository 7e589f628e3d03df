/*
 * A dialog for the VAT return in which the user picks a month, a quarter or the whole fiscal year
 * and an organisation number, and then shows the report, saves the file for the e-service or posts
 * the settlement voucher. All three actions first call Prepare, which turns the choice into dates
 * and loads the ledger settings. When the period crosses into another fiscal year, Prepare opens
 * that year's ledger read-only and finds the settlements of both years before computing the
 * return. The dialog remembers the other year's ledger path in other_year_path_ between calls.
 * Prepare writes the organisation number, the period kind and any settlements it finds into the
 * ledger settings, and posting adds the reported period and the new settlement.
 */
#include "reports/vat_return_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "exchange/eskd_file.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "reports/report_commands.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "widgets/busy_pointer.h"
#include "widgets/dialog_fields.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {

namespace {

// ShowVatReturnDialog finds an open dialog by this name, so a window has at most one of these
// dialogs as a direct child.
constexpr const char* kObjectName = "FormMoms";
constexpr const char* kTitle = "Momsdeklaration";

// Indexed 0-11 in the order of period_'s items, so Prepare's item index + 1 is the month number.
const char* const kMonths[] = {"januari",   "februari", "mars",     "april",
                               "maj",       "juni",     "juli",     "augusti",
                               "september", "oktober",  "november", "december"};

// fiscal_start is a YYMMDD LedgerDate: 240701 gives yy 24 and year 2024, while 99xxxx gives 1999.
// So yy 00-98 maps to 2000-2098, the same span as year_'s range.
int FiscalStartYear(const Ledger& ledger) {
    int yy = ledger.properties.fiscal_start / 10000;
    return yy == 99 ? 1999 : 2000 + yy;
}

// Shows a warning by default, always with only an OK button.
void Tell(MainWindow& window, const std::string& text, Icon icon = Icon::Warning) {
    window.Ask({kTitle, text, icon, Buttons::Ok});
}

// The kinds in the order of cboPeriodtyp, with the word the settings keep.
constexpr VatPeriodKind kKinds[] = {VatPeriodKind::Month, VatPeriodKind::Quarter,
                                    VatPeriodKind::FiscalYear};
// Same order as kKinds and as kind_'s items, so one index serves all three. The word is what
// vat_period_kind stores in the settings.
constexpr std::string_view kKindWords[] = {"m\xE5nad", "kvartal", "\xE5r"};

// An unknown or empty stored word falls back to index 0, the month.
int KindIndex(std::string_view word) {
    for (int i = 0; i < 3; ++i)
        if (word == kKindWords[i]) return i;
    return 0;
}

// Treats the fiscal year as a VatPeriod so that InVatPeriod orders the 99xxxx dates correctly.
bool InFiscalYear(const LedgerProperties& properties, int date) {
    return InVatPeriod({properties.fiscal_start, properties.fiscal_end}, date);
}

}  // namespace

VatReturnDialog::VatReturnDialog(MainWindow& window) : QDialog(&window), window_(window) {
    setObjectName(kObjectName);
    setWindowTitle(QString::fromUtf8(kTitle));
    // The dialog is deleted when closed, so the next ShowVatReturnDialog builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);

    kind_ = new QComboBox(this);
    kind_->setObjectName("cboPeriodtyp");
    kind_->addItems({QString::fromUtf8("Månad"), QStringLiteral("Kvartal"),
                     QString::fromUtf8("Hela räkenskapsåret")});
    year_ = new QSpinBox(this);
    year_->setObjectName("spnAr");
    year_->setRange(1999, 2098);
    period_ = new QComboBox(this);
    period_->setObjectName("cboPeriod");
    org_nr_ = new QLineEdit(this);
    org_nr_->setObjectName("txtOrgnr");
    // Eleven characters is exactly the NNNNNN-NNNN form.
    org_nr_->setMaxLength(11);
    org_nr_->setPlaceholderText(QStringLiteral("NNNNNN-NNNN"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Period:"), kind_);
    form->addRow(QString::fromUtf8("År:"), year_);
    form->addRow(QString::fromUtf8("Månad/kvartal:"), period_);
    form->addRow(QStringLiteral("Organisationsnummer:"), org_nr_);

    QPushButton* show = MakeLayoutButton(this, "cmdVisa", "Visa rapport");
    QPushButton* eskd = MakeLayoutButton(this, "cmdEskd", "Spara fil för e-tjänsten...");
    QPushButton* post = MakeLayoutButton(this, "cmdBokfor", "Bokför momsavräkning");
    QPushButton* close = MakeLayoutButton(this, "cmdStang", "Stäng");
    show->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {show, eskd, post, close}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(show, &QPushButton::clicked, this, [this] { ShowReport(); });
    connect(eskd, &QPushButton::clicked, this, [this] { SaveEskd(); });
    connect(post, &QPushButton::clicked, this, [this] { PostSettlement(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    if (const Ledger* ledger = window_.ledger()) {
        year_->setValue(FiscalStartYear(*ledger));
        if (auto settings = LoadLedgerSettings(ledger->ledger_path, window_.services().files)) {
            org_nr_->setText(QStringFromCp1252(settings->org_nr));
            // The signal is blocked so that setting the stored kind does not run KindChanged; it
            // then runs only once, at the end of the constructor.
            const QSignalBlocker quiet(kind_);
            kind_->setCurrentIndex(KindIndex(settings->vat_period_kind));
        }
    }
    // Runs whether or not a ledger or settings were found, so period_ is always filled and a
    // period is proposed.
    KindChanged();
    FixFormSize(this);
}

VatPeriodKind VatReturnDialog::Kind() const {
    // The index is clamped because an empty or unselected combo box returns -1.
    return kKinds[std::clamp(kind_->currentIndex(), 0, 2)];
}

void VatReturnDialog::KindChanged() {
    // The list is rebuilt for the new kind. For the whole year it stays empty, so currentIndex is
    // -1 and Prepare sends number 0.
    period_->clear();
    switch (kind_->currentIndex()) {
        case 0:
            for (const char* m : kMonths) period_->addItem(QString::fromUtf8(m));
            break;
        case 1:
            for (int q = 1; q <= 4; ++q) period_->addItem(QStringLiteral("kvartal %1").arg(q));
            break;
        default:
            break;
    }
    bool whole_year = kind_->currentIndex() == 2;
    period_->setEnabled(!whole_year);
    year_->setEnabled(!whole_year);
    // The period due is the last one that has ended; today's is not over yet.
    if (const Ledger* ledger = window_.ledger(); ledger && !whole_year) {
        // The proposal replaces whatever year and period were shown before.
        VatPeriodChoice proposed =
            ProposedVatPeriod(Kind(), window_.services().clock.Today(), ledger->properties);
        year_->setValue(proposed.year);
        // proposed.number is 1-based: quarter 3 selects item 2.
        period_->setCurrentIndex(proposed.number - 1);
    }
}

std::optional<std::string> VatReturnDialog::OtherYearPath(const VatPeriodChoice& choice,
                                                          const LedgerProperties& properties) {
    FileLayer& files = window_.services().files;
    // The remembered ledger is reused only if it still opens and lets the period resolve.
    // Otherwise the user is asked again, for example when the period now crosses the other turn of
    // the year.
    if (!other_year_path_.empty()) {
        auto before = OpenLedger(files, other_year_path_, {.read_only = true});
        if (before && ResolveVatPeriod(choice, properties, &before->ledger.properties))
            return other_year_path_;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Bokföringsboken för det andra räkenskapsåret i perioden";
    request.folder = std::filesystem::path(window_.ledger()->ledger_path).parent_path().string();
    request.filter = "Bokföringsbok (*.bok)|*.bok";
    request.must_exist = true;
    auto chosen = window_.services().ui.ChooseFile(request);
    if (!chosen) return std::nullopt;
    // The other year must be a different ledger from the open one, whose vouchers are already
    // read.
    if (std::filesystem::path(*chosen) == std::filesystem::path(window_.ledger()->ledger_path)) {
        Tell(window_, "Välj det andra räkenskapsårets bokföringsbok, inte den som är öppen.");
        return std::nullopt;
    }
    // Stored only after an accepted choice, so a cancelled dialog keeps the earlier path.
    other_year_path_ = *chosen;
    return other_year_path_;
}

// Returns nothing once the user has been told why. need_org_nr is true only for the e-service
// file. The order is: period, settings, organisation number, codes, settlements, return.
std::optional<VatReturnDialog::Prepared> VatReturnDialog::Prepare(bool need_org_nr) {
    Ledger* ledger = window_.ledger();
    if (!ledger) return std::nullopt;
    FileLayer& files = window_.services().files;
    Prepared p;

    VatPeriodChoice choice;
    choice.kind = Kind();
    choice.year = year_->value();
    choice.number = period_->currentIndex() + 1;
    std::optional<OpenedLedger> other;
    std::optional<LedgerSettings> other_settings;
    // Both the other ledger and its settings must load, because its settlements must be left out
    // just like this ledger's.
    if (NeedsOtherFiscalYear(choice, ledger->properties)) {
        auto path = OtherYearPath(choice, ledger->properties);
        if (!path) return std::nullopt;
        auto opened = OpenLedger(files, *path, {.read_only = true});
        if (!opened) {
            Tell(window_, *path + ": " + opened.failure().message.text);
            return std::nullopt;
        }
        other = std::move(*opened);
        other_settings = LoadLedgerSettings(*path, files);
        if (!other_settings) {
            Tell(window_, "Inställningarna i " + LedgerSettingsPath(*path) +
                              " kunde inte läsas. Kontrollera filen och försök igen.");
            return std::nullopt;
        }
    }
    // Refused when the dates lie outside the fiscal year, or outside both years when the other
    // ledger is given.
    auto period =
        ResolveVatPeriod(choice, ledger->properties, other ? &other->ledger.properties : nullptr);
    if (!period) {
        window_.HandleFailure(period.failure());
        return std::nullopt;
    }

    auto settings = LoadLedgerSettings(ledger->ledger_path, files);
    if (!settings) {
        Tell(window_, "Inställningarna i " + LedgerSettingsPath(ledger->ledger_path) +
                          " kunde inte läsas. Kontrollera filen och försök igen.");
        return std::nullopt;
    }
    p.settings = *settings;
    std::string typed = FromQString(org_nr_->text());
    // The number is checked when the user typed one or when the file needs it. An empty field is
    // fine for the report and for posting.
    if (!Trim(typed).empty() || need_org_nr) {
        std::string why;
        auto normal = NormalizeOrgNumber(typed, &why);
        if (!normal) {
            // When the required number is simply missing, this says so. Otherwise it shows the
            // normaliser's own reason.
            Tell(window_, need_org_nr && Trim(typed).empty()
                              ? "Filen för e-tjänsten behöver organisationsnumret (NNNNNN-NNNN)."
                              : why);
            org_nr_->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        p.org_nr = *normal;
        org_nr_->setText(ToQString(p.org_nr));
        // Remembered for this ledger, shared with the SIE export.
        if (p.settings.org_nr != p.org_nr) {
            p.settings.org_nr = p.org_nr;
            // A failed save is only reported; the return is still worked out with the typed
            // number.
            if (!SaveLedgerSettings(ledger->ledger_path, p.settings, files)) {
                Tell(window_, "Organisationsnumret kunde inte sparas i " +
                                  LedgerSettingsPath(ledger->ledger_path) + ".");
            }
        }
    }

    LoadedVatCodes codes = LoadVatCodes(ledger->ledger_path, files);
    // Faulty codes still allow the report and the file, but codes_usable = false makes
    // PostSettlement refuse.
    if (codes.problem) {
        Tell(window_, *codes.problem);
        p.codes_usable = false;
    }
    std::optional<Failure> failure;
    bool found_settlements = false;
    {
        BusyPointer busy;
        // It may fill p.settings with settlements found by their text. found_settlements then
        // causes the settings to be saved below.
        auto settlements = VatSettlements(*ledger, p.settings, &found_settlements);
        std::optional<OtherVatYear> other_year;
        Outcome<std::set<int>> other_settlements = std::set<int>{};
        if (other) {
            // The other year's settlements are read without a found flag, so its own settings file
            // is never written from here.
            other_settlements = VatSettlements(other->ledger, *other_settings);
            if (other_settlements)
                other_year.emplace(OtherVatYear{other->ledger, *other_settlements});
        }
        // Failures are reported in a fixed order: this ledger's settlements, then the other
        // year's, then the computation.
        if (!settlements) {
            failure = settlements.failure();
        } else if (!other_settlements) {
            failure = other_settlements.failure();
        } else {
            auto vat = ComputeVatReturn(*ledger, codes.codes, *period, *settlements,
                                        other_year ? &*other_year : nullptr);
            if (vat) {
                p.vat = std::move(*vat);
            } else {
                failure = vat.failure();
            }
        }
    }
    if (failure) {
        window_.HandleFailure(*failure);
        return std::nullopt;
    }
    const std::string kind_word(kKindWords[kind_->currentIndex()]);
    // The settings are saved when settlements were found or when the kind changed.
    if (found_settlements || p.settings.vat_period_kind != kind_word) {
        p.settings.vat_period_kind = kind_word;
        // Both only spare the user a step next time; a failure costs nothing
        // that is not worked out again.
        (void)SaveLedgerSettings(ledger->ledger_path, p.settings, files);
    }
    return p;
}

void VatReturnDialog::ShowReport() {
    // The report needs no organisation number; VatReturnReport accepts an empty one.
    auto p = Prepare(false);
    if (!p) return;
    RunReportCommand(window_, ReportKind::VatReturn, [&](Ledger& l) {
        return Outcome<std::string>(VatReturnReport(l, p->vat, p->org_nr));
    });
}

void VatReturnDialog::SaveEskd() {
    auto p = Prepare(true);
    if (!p) return;
    Ledger* ledger = window_.ledger();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Spara fil för e-tjänsten";
    // The proposed name is derived from the period's dates.
    request.proposed_path = EskdFileName(p->vat.period);
    request.folder = window_.folders.documents_folder;
    request.filter = "Fil för e-tjänsten (*.eskd)|*.eskd";
    request.confirm_overwrite = true;
    auto chosen = window_.services().ui.ChooseFile(request);
    if (!chosen) return;
    // The chosen target is checked against the open ledger's path before anything is written, and
    // writing stops if it is refused.
    if (auto refusal =
            OutputTargetRefusal(*chosen, ledger->ledger_path, window_.services().files)) {
        Tell(window_, *refusal);
        return;
    }
    // The file is written atomically, so a failed write leaves any earlier file as it was.
    if (!WriteFileAtomically(*chosen, EskdFile(p->vat, p->org_nr), window_.services().files)) {
        Tell(window_, "Det gick inte att spara " + *chosen +
                          ". Kontrollera att mappen finns och att du får skriva i den.");
        return;
    }
    Tell(window_, "Filen " + *chosen + " är sparad. Lämna in den i Skatteverkets e-tjänst.",
         Icon::Information);
}

void VatReturnDialog::PostSettlement() {
    auto p = Prepare(false);
    if (!p) return;
    Ledger* ledger = window_.ledger();
    // The voucher is dated the period's last day, which must lie in this ledger's fiscal year. For
    // a period crossing into the next year, it is posted from that year's ledger.
    if (!InFiscalYear(ledger->properties, p->vat.period.last)) {
        Tell(window_,
             "Momsavräkningen dateras periodens sista dag, som ligger i nästa räkenskapsår. "
             "Bokför den i den bokföringsboken.");
        return;
    }
    if (!p->codes_usable) {
        Tell(window_,
             "Rätta momskoderna under Egenskaper - Momskoder... innan momsavräkningen "
             "bokförs.");
        return;
    }
    // Asks only when some day of the period is already reported. The question defaults to No, and
    // any answer but Yes stops here.
    if (OverlapsReportedPeriod(p->settings, p->vat.period) &&
        window_.Ask({kTitle, kReportedPeriodText, Icon::Question, Buttons::YesNoDefaultNo}) !=
            Answer::Yes) {
        return;
    }
    // Refused when nothing needs settling or the rows do not fit in one voucher.
    auto input = SettlementVoucher(*ledger, p->vat);
    if (!input) {
        window_.HandleFailure(input.failure());
        return;
    }
    auto posted = PostVoucher(*ledger, *input, PostedBy::VatSettlement);
    if (!posted) {
        window_.HandleFailure(posted.failure());
        return;
    }
    if (posted->history_failure) window_.services().ui.ShowMessage(*posted->history_failure);
    // Keeps the main window's next-voucher number and its latest-voucher-list action in step with
    // the posting.
    window_.voucher_label()->setText(QString::number(ledger->next_voucher_no));
    if (QAction* recent = window_.action("Verifikationslista_senaste")) recent->setEnabled(true);
    // Recording the period and the voucher number makes later posts into it ask the question, and
    // leaves the voucher out of later returns. If saving fails, the voucher remains posted and the
    // message says so.
    p->settings.vat_reported.emplace_back(p->vat.period.first, p->vat.period.last);
    RecordVatSettlement(p->settings, ledger->properties, posted->voucher_no);
    if (!SaveLedgerSettings(ledger->ledger_path, p->settings, window_.services().files)) {
        Tell(window_, "Momsavräkningen är bokförd som verifikation " +
                          std::to_string(posted->voucher_no) +
                          ", men det gick inte att spara att perioden är momsredovisad i " +
                          LedgerSettingsPath(ledger->ledger_path) + ".");
        return;
    }
    Tell(window_,
         "Momsavräkningen är bokförd som verifikation " + std::to_string(posted->voucher_no) + ".",
         Icon::Information);
}

// Returns null when no ledger is open. Otherwise it reuses or creates the single dialog and brings
// it to the front.
VatReturnDialog* ShowVatReturnDialog(MainWindow& window) {
    if (!window.ledger()) return nullptr;
    auto* dialog = window.findChild<VatReturnDialog*>(kObjectName, Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new VatReturnDialog(window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

}  // namespace mivra
