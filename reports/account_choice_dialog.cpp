#include "reports/account_choice_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "text/cp1252.h"
#include "entry/entry_rules.h"
#include "entry/field_look.h"
#include "platform/qt_services.h"
#include "reports/account_choice.h"
#include "reports/general_ledger.h"
#include "reports/report_commands.h"
#include "shell/main_window.h"

namespace mivra {

namespace {


// The character a key press stands for, as the field rules know it; nothing
// for keys that type no character (arrows, Delete, function keys).
std::optional<char> TypedCharacter(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Backspace) return kChoiceBackspace;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return kChoiceEnter;
    if (key->text().isEmpty()) return std::nullopt;
    std::string bytes = Cp1252FromUtf8Lossy(FromQString(key->text().left(1)));
    if (bytes.empty()) return std::nullopt;
    return bytes[0];
}

}  // namespace

AccountChoiceDialog::AccountChoiceDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
    setObjectName("Form4");
    setWindowTitle(QStringLiteral("Kontoutdrag"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(Twips(4110), Twips(1620));

    auto* label = new QLabel(QStringLiteral("Konto:"), this);
    label->setObjectName("Label1");
    label->setGeometry(Twips(240), Twips(240), Twips(735), Twips(255));

    text1_ = new QLineEdit(this);
    text1_->setObjectName("Text1");
    text1_->setMaxLength(kAccountChoiceMaxLength);
    text1_->setFont(FieldFont());
    text1_->setGeometry(Twips(960), Twips(210), Twips(2895), Twips(315));
    text1_->installEventFilter(this);
    connect(text1_, &QLineEdit::textChanged, this, [this] { TextChanged(); });

    command2_ = new QPushButton(QString::fromUtf8("Verkställ"), this);
    command2_->setObjectName("Command2");
    command2_->setGeometry(Twips(960), Twips(840), Twips(1335), Twips(375));
    command2_->setAutoDefault(false);
    connect(command2_, &QPushButton::clicked, this, [this] { Confirm(); });

    command1_ = new QPushButton(QStringLiteral("Avbryt"), this);
    command1_->setObjectName("Command1");
    command1_->setGeometry(Twips(2520), Twips(840), Twips(1335), Twips(375));
    command1_->setAutoDefault(false);
    connect(command1_, &QPushButton::clicked, this, [this] { close(); });

    if (QScreen* screen = window.screen() ? window.screen() : QApplication::primaryScreen()) {
        QRect frame = screen->availableGeometry();
        move(frame.center() - rect().center());
    }
}

std::string AccountChoiceDialog::FieldBytes() const {
    return Cp1252FromUtf8Lossy(FromQString(text1_->text()));
}

void AccountChoiceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    text1_->setFocus();
}

bool AccountChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text1_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    std::optional<char> typed = TypedCharacter(static_cast<QKeyEvent*>(event));
    if (!typed) return false;
    // The flag is the one every account field of the program shares.
    ChoiceKeyVerdict verdict = AccountChoiceKey(FieldBytes(), *typed, last_key_was_backspace);
    if (verdict.beep) QApplication::beep();
    for (const MessageBox& box : verdict.messages) window_.services().ui.ShowMessage(box);
    // Enter never reaches the dialog's buttons: it only gives the advice.
    if (!verdict.accept || *typed == kChoiceEnter) return true;
    return false;
}

void AccountChoiceDialog::TextChanged() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    const EntryTools& tools = window_.settings.tools;
    ChoiceChange change = AccountChoiceChanged(FieldBytes(), ledger->accounts, tools.kontonamn != 0,
                                               tools.markor != 0, last_key_was_backspace);
    if (change.warning) window_.services().ui.ShowMessage(*change.warning);
    if (change.completed) text1_->setText(ToQString(Utf8FromCp1252(*change.completed)));
    if (change.focus_to_confirm) command2_->setFocus();
}

void AccountChoiceDialog::Confirm() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    Outcome<int> chosen = ConfirmAccountChoice(FieldBytes(), *ledger);
    if (!chosen) {
        window_.HandleFailure(chosen.failure());
        return;
    }
    int account = *chosen;
    RunReportCommand(window_, ReportKind::Statements,
                     [account](Ledger& l) { return StatementReport(l, account); });
    text1_->clear();
    text1_->setFocus();
}

AccountChoiceDialog* ShowAccountChoiceDialog(MainWindow& window) {
    auto* dialog = window.findChild<AccountChoiceDialog*>("Form4");
    if (!dialog) dialog = new AccountChoiceDialog(window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->findChild<QLineEdit*>("Text1")->setFocus();
    return dialog;
}

}  // namespace mivra
