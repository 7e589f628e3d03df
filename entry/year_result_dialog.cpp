/*
 * Builds the year-closing dialog and the menu command that opens it. InstallYearResultCommand adds
 * a Dagbok action that runs RunYearResultCommand. That command stops with a notice when the result
 * formats as zero, or when the user declines a second booking, and only then creates the dialog.
 * The constructor computes the result once for its label and fills the combo with the equity
 * choices plus the proposed account. Post reads the chosen account number and the date text and
 * posts through PostYearResult. On success it refreshes the main window's voucher counter and
 * recent-list action, closes, and shows the notices.
 */
#include "entry/year_result_dialog.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "entry/year_result.h"
#include "ledger/ledger_settings.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_look.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {

YearResultDialog::YearResultDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
    setObjectName("FormBokslut");
    setWindowTitle(QString::fromUtf8(kYearResultTitle));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setFont(FormFont());
    setFixedSize(Twips(5400), Twips(2400));

    const Ledger& ledger = *window.ledger();
    const double result = YearResult(ledger.accounts);
    // A negative result is a profit, so the sign only chooses this word; the amount beside it
    // comes from FormatMagnitude.
    const char* kind = result <= 0 ? "vinst" : "förlust";

    MakeLabel(this, "Label1", QString::fromUtf8("Årets resultat:"), 240, 240, 2200, 255);
    MakeLabel(this, "Resultat",
              QString::fromUtf8((FormatMagnitude(result) + " kr (" + kind + ")").c_str()), 2520,
              240, 2640, 255);

    MakeLabel(this, "Label2", QString::fromUtf8("Konto för eget kapital:"), 240, 690, 2200, 255);
    account_ = new QComboBox(this);
    account_->setObjectName("Combo1");
    account_->setFont(FieldFont());
    account_->setGeometry(Twips(2520), Twips(660), Twips(2640), Twips(315));
    // An unreadable settings file does not stop the dialog: a default-constructed LedgerSettings
    // then supplies the company form for the proposal.
    const CompanyForm form = LoadLedgerSettings(ledger.ledger_path, window.services().files)
                                 .value_or(LedgerSettings{})
                                 .company_form;
    const int proposed = ProposedEquityAccount(ledger.accounts, form);
    std::vector<int> choices = EquityChoices(ledger.accounts);
    // The proposal is added and the list re-sorted when EquityChoices lacks it, so findData below
    // always finds it and the combo opens on it rather than at index -1.
    if (std::find(choices.begin(), choices.end(), proposed) == choices.end()) {
        choices.push_back(proposed);
        std::sort(choices.begin(), choices.end());
    }
    for (int n : choices) {
        const std::string text = AccountFieldText(n, EquityAccountName(ledger.accounts, n));
        // The item data is the account number, which Post reads back with currentData().toInt(),
        // so the shown text never has to be parsed.
        account_->addItem(QStringFromCp1252(text), n);
    }
    account_->setCurrentIndex(account_->findData(proposed));

    MakeLabel(this, "Label3", QStringLiteral("Datum:"), 240, 1140, 2200, 255);
    date_ = new QLineEdit(this);
    date_->setObjectName("Text1");
    date_->setFont(FieldFont());
    date_->setMaxLength(6);
    // The pattern allows 0 to 6 digits so the field can be emptied while typing; a short or empty
    // date still reaches PostYearResult, which decides whether it is acceptable.
    date_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), date_));
    date_->setGeometry(Twips(2520), Twips(1110), Twips(1200), Twips(315));
    // The proposed date is the last day of the fiscal year.
    date_->setText(QString::fromStdString(FormatLedgerDate(ledger.properties.fiscal_end)));

    auto* post = new QPushButton(QString::fromUtf8("Bokför"), this);
    post->setObjectName("Command1");
    post->setGeometry(Twips(2520), Twips(1740), Twips(1215), Twips(375));
    post->setDefault(true);
    connect(post, &QPushButton::clicked, this, [this] { Post(); });
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName("Command2");
    cancel->setGeometry(Twips(3945), Twips(1740), Twips(1215), Twips(375));
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    FixFormSize(this);
}

void YearResultDialog::Post() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    const int account = account_->currentData().toInt();
    const std::string date = Cp1252FromUtf8Lossy(FromQString(date_->text()));
    auto posted = PostYearResult(*ledger, account, date);
    // On failure the dialog stays open for another try, unless HandleFailure has left the window
    // ended.
    if (!posted) {
        window_.HandleFailure(posted.failure());
        if (window_.ended()) close();
        return;
    }
    // Posting has already advanced next_voucher_no, so the label shows the number the next voucher
    // will get.
    window_.voucher_label()->setText(QString::number(ledger->next_voucher_no));
    if (QAction* recent = window_.action("Verifikationslista_senaste")) recent->setEnabled(true);
    close();
    for (const PostedVoucher& p : *posted) {
        // Only the first history failure is shown. The vouchers are posted either way, so the
        // success notice still follows.
        if (p.history_failure) {
            window_.services().ui.ShowMessage(*p.history_failure);
            break;
        }
    }
    window_.services().ui.ShowMessage(
        {kYearResultTitle, YearResultPostedText(*posted, account), Icon::Information, Buttons::Ok});
}

YearResultDialog* RunYearResultCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return nullptr;
    // The formatted text is compared, not the double. A result of 0.004 shows as 0,00 and so
    // counts as nothing to post, matching what the dialog would display.
    if (FormatMagnitude(YearResult(ledger->accounts)) == "0,00") {
        window.services().ui.ShowMessage(
            {kYearResultTitle, kNothingToBookText, Icon::Information, Buttons::Ok});
        return nullptr;
    }
    // The question is asked only when 8999 already holds a balance. Any answer but Yes ends the
    // command without a dialog.
    if (YearResultBooked(ledger->accounts) &&
        window.Ask(BookAgainQuestion(ledger->accounts)) != Answer::Yes) {
        return nullptr;
    }
    auto* dialog = new YearResultDialog(window);
    dialog->show();
    return dialog;
}

void InstallYearResultCommand(MainWindow& window) {
    QMenu* dagbok = window.menu("mnu_dagbok");
    // The separator is added only when the menu already has items, so the menu never starts with
    // one.
    if (!dagbok->actions().isEmpty()) dagbok->addSeparator();
    QAction* item =
        window.AddAction(dagbok, "mnu_bokslut", QString::fromUtf8("Bokför årets resultat..."));
    MainWindow* w = &window;
    QObject::connect(item, &QAction::triggered, w, [w] { (void)RunYearResultCommand(*w); });
}

}  // namespace mivra
