/*
 * A modeless account-choice dialog over the main window's open ledger. Key presses in Text1 pass
 * through the shared account-key rule, each text change may warn or complete the account name, and
 * "Verkställ" confirms the account, possibly renaming it. A rename is then recorded in the history
 * before the statement report runs. Every step does nothing while no ledger is open.
 */
#include "reports/account_choice_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "entry/entry_rules.h"
#include "entry/key_path.h"
#include "reports/account_choice.h"
#include "reports/general_ledger.h"
#include "reports/report_commands.h"
#include "shell/main_window.h"
#include "text/text_conventions.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_text.h"
#include "widgets/fit_captions.h"

namespace mivra {

AccountChoiceDialog::AccountChoiceDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
    setObjectName("Form4");
    setWindowTitle(QStringLiteral("Kontoutdrag"));
    // Each close destroys the dialog, so ShowAccountChoiceDialog builds a new one the next time.
    setAttribute(Qt::WA_DeleteOnClose);
    // A confirmed account is renamed in the open ledger: never in the next one.
    connect(&window, &MainWindow::ledgerClosing, this, &QWidget::close);
    setModal(false);
    setFixedSize(Twips(4110), Twips(1620));

    MakeLabel(this, "Label1", QStringLiteral("Konto:"), 240, 240, 735, 255);

    text1_ = MakeField(this, "Text1", 960, 210, 2895, 315, kAccountChoiceMaxLength);
    // Text1's key presses reach eventFilter before the field handles them.
    text1_->installEventFilter(this);
    connect(text1_, &QLineEdit::textChanged, this, [this] { TextChanged(); });

    command2_ = MakeButton(this, "Command2", QString::fromUtf8("Verkställ"), 960, 840, 1335, 375);
    connect(command2_, &QPushButton::clicked, this, [this] { Confirm(); });

    command1_ = MakeButton(this, "Command1", QStringLiteral("Avbryt"), 2520, 840, 1335, 375);
    connect(command1_, &QPushButton::clicked, this, [this] { close(); });
    PressOnEnter(this);

    FixFormSize(this);
    CentreOnScreen(this);
}

void AccountChoiceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    text1_->setFocus();
}

bool AccountChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in Text1 are filtered; everything else takes the default path.
    if (watched != text1_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The account keys and the Backspace flag are those of every account
    // field of the program.
    auto rule = [this](char key) {
        return AccountKeyPress(key, FieldText(text1_).size(), window_.last_key_was_backspace);
    };
    // A consumed key never reaches the field.
    return TypeIntoField(text1_, static_cast<QKeyEvent*>(event), rule, window_.services().ui)
        .consumed;
}

void AccountChoiceDialog::TextChanged() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    const EntryTools& tools = window_.settings.tools;
    ChoiceChange change =
        AccountChoiceChanged(FieldText(text1_), ledger->accounts, tools.kontonamn != 0,
                             tools.markor != 0, window_.last_key_was_backspace);
    if (change.warning) window_.services().ui.ShowMessage(*change.warning);
    // If setting the text raises textChanged again, the completed text is longer than four
    // characters and yields no further change.
    if (change.completed) SetFieldText(text1_, *change.completed);
    if (change.focus_to_confirm) command2_->setFocus();
}

void AccountChoiceDialog::Confirm() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    // The name is read before confirming, because ConfirmAccountChoice may rename the account; a
    // number outside the chart gives an empty name.
    const int typed = SplitAccountField(FieldText(text1_)).number;
    const std::string name_before =
        AccountTable::IsAccount(typed) ? ledger->accounts.at(typed).name : std::string();
    Outcome<int> chosen = ConfirmAccountChoice(FieldText(text1_), *ledger);
    if (!chosen) {
        window_.HandleFailure(chosen.failure());
        return;
    }
    int account = *chosen;
    const std::string& name = ledger->accounts.at(account).name;
    // The old and new names are recorded only when the confirmed account's stored name actually
    // changed.
    if (account == typed && name != name_before)
        window_.RecordInHistory({AccountNamedEvent(account, name_before, name)});
    RunReportCommand(window_, ReportKind::Statements,
                     [account](Ledger& l) { return StatementReport(l, account); });
    // The field is emptied for the next account; the dialog stays open.
    text1_->clear();
    text1_->setFocus();
}

AccountChoiceDialog* ShowAccountChoiceDialog(MainWindow& window) {
    // Finding the child named Form4 reuses an open dialog instead of making a second one.
    auto* dialog = window.findChild<AccountChoiceDialog*>("Form4");
    if (!dialog) dialog = new AccountChoiceDialog(window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The focus is set here too, because showing an already visible dialog sends no new showEvent.
    dialog->findChild<QLineEdit*>("Text1")->setFocus();
    return dialog;
}

}  // namespace mivra
