/*
 * Qt window of the opening-balance dialog: it lays out two fields and two buttons, runs the
 * fields' key and focus events through the shared entry rules, and leaves Spara and Avbryt to
 * opening_balance_rules. Each handler reads the main window's current ledger and settings when it
 * runs and does nothing when no ledger is open. Changes to the account text drive name completion
 * and the move on to the amount, and leaving a field normalises its text. ShowOpeningBalanceDialog
 * keeps a single instance, found by object name among the window's direct children.
 */
#include "dialogs/opening_balance_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/opening_balance_rules.h"
#include "entry/entry_rules.h"
#include "entry/key_path.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_text.h"
#include "widgets/fit_captions.h"

namespace mivra {
namespace {

// Outer frame size in twips; SetFixedDialogFrame subtracts the title bar and borders.
constexpr int kDialogWidth = 3600;
constexpr int kDialogHeight = 1800;
constexpr int kAccountFieldMax = 18;
constexpr int kAmountFieldMax = 13;
// ShowOpeningBalanceDialog finds an open instance by this name, so no other direct child of the
// window may use it.
constexpr const char* kObjectName = "Form3";

// Up and Down are swallowed on press and acted on at release, in ArrowReleased.
bool IsArrow(const QKeyEvent* e) { return e->key() == Qt::Key_Up || e->key() == Qt::Key_Down; }

}  // namespace

OpeningBalanceDialog::OpeningBalanceDialog(MainWindow& window) : QDialog(&window), window_(window) {
    setObjectName(kObjectName);
    setWindowTitle(QString::fromUtf8("Ingående saldo"));
    // Deleted when closed, so a show after a close builds a new dialog with empty fields.
    setAttribute(Qt::WA_DeleteOnClose);
    // Its account field and amount belong to the ledger it was opened for.
    connect(&window, &MainWindow::ledgerClosing, this, &QWidget::close);
    SetFixedDialogFrame(this, kDialogWidth, kDialogHeight);

    MakeLabel(this, "Label1", QStringLiteral("Konto:"), 120, 150, 1140, 255);
    text1_ = MakeField(this, "Text1", 1260, 120, 2130, 285, kAccountFieldMax);
    MakeLabel(this, "Label2", QString::fromUtf8("Ingående saldo:"), 120, 510, 1140, 255);
    text2_ = MakeField(this, "Text2", 1260, 480, 2130, 285, kAmountFieldMax);
    text2_->setAlignment(Qt::AlignRight);
    save_ = MakeButton(this, "Command2", QStringLiteral("Spara"), 1260, 900, 1005, 375);
    cancel_ = MakeButton(this, "Command1", QStringLiteral("Avbryt"), 2385, 900, 1005, 375);

    connect(text1_, &QLineEdit::textChanged, this, &OpeningBalanceDialog::AccountChanged);
    connect(save_, &QPushButton::clicked, this, &OpeningBalanceDialog::Save);
    connect(cancel_, &QPushButton::clicked, this, &OpeningBalanceDialog::Cancel);
    PressOnEnter(this);
    text1_->installEventFilter(this);
    text2_->installEventFilter(this);
    FixFormSize(this);
    CentreOnScreen(this);
}

bool OpeningBalanceDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Events of any other object go straight to QDialog.
    if (field != text1_ && field != text2_) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            if (IsArrow(static_cast<QKeyEvent*>(event))) return true;  // acted on when released
            return field == text1_ ? AccountKey(event) : AmountKey(event);
        case QEvent::KeyRelease:
            if (auto* key_event = static_cast<QKeyEvent*>(event); IsArrow(key_event)) {
                ArrowReleased(field, key_event->key() == Qt::Key_Up);
                return true;
            }
            break;
        case QEvent::FocusOut:
            // Focus lost to a message box, menu or other window leaves the text as typed, so a
            // message shown during typing does not reformat the field.
            if (!LeavesField(event)) break;
            if (field == text1_) {
                UpdateFieldText(text1_, UpperCp1252(FieldText(text1_)));
            } else {
                // An empty amount becomes "0,00 " here.
                UpdateFieldText(text2_, NormalizeOpeningAmount(FieldText(text2_)));
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

bool OpeningBalanceDialog::AccountKey(QEvent* event) {
    auto rule = [this](char key) {
        // The rule sees the current length of the account text and the window's shared backspace
        // flag, which AccountChanged also passes to the completion.
        return AccountKeyPress(key, FieldText(text1_).size(), window_.last_key_was_backspace);
    };
    return TypeIntoField(text1_, static_cast<QKeyEvent*>(event), rule, window_.services().ui)
        .consumed;
}

bool OpeningBalanceDialog::AmountKey(QEvent* event) {
    auto rule = [this](char key) {
        // The markor setting reaches the amount rule as a flag.
        return AmountKeyPress(key, window_.settings.tools.markor != 0);
    };
    FieldKeyResult result =
        TypeIntoField(text2_, static_cast<QKeyEvent*>(event), rule, window_.services().ui);
    // An advancing key sends the focus to Spara, not to the next field in tab order.
    if (result.advance) save_->setFocus(Qt::TabFocusReason);
    return result.consumed;
}

void OpeningBalanceDialog::ArrowReleased(QLineEdit* field, bool up) {
    // With piltangenter either arrow switches between the two fields; without it only the amount
    // field reacts, Up to the start and Down to the end of the text, capped at its 13 places.
    if (window_.settings.tools.piltangenter) {
        (field == text1_ ? text2_ : text1_)->setFocus(Qt::OtherFocusReason);
    } else if (field == text2_) {
        // Down goes to the field's last place, which is the end of a shorter text.
        text2_->setCursorPosition(
            up ? 0 : std::min(kAmountFieldMax, static_cast<int>(text2_->text().size())));
    }
}

void OpeningBalanceDialog::AccountChanged() {
    const Ledger* ledger = window_.ledger();
    if (!ledger) return;
    CompletionTools tools;
    tools.kontonamn = window_.settings.tools.kontonamn != 0;
    tools.markor = window_.settings.tools.markor != 0;
    // Completion in this dialog never warns about high account numbers.
    tools.warn_high_accounts = false;
    AccountChange change = AccountFieldChangeRule(FieldText(text1_), ledger->accounts, tools,
                                                  window_.last_key_was_backspace);
    // Message first, then the completed text, then the focus move, so the amount field gets the
    // focus after the account text is final.
    if (change.message) window_.services().ui.ShowMessage(*change.message);
    if (change.completed) UpdateFieldText(text1_, *change.completed);
    if (change.advance) text2_->setFocus(Qt::TabFocusReason);
}

void OpeningBalanceDialog::Save() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    auto saved =
        SaveOpeningBalance(*ledger, window_.services().files, FieldText(text1_), FieldText(text2_));
    // A failed save goes to the window's failure handling and leaves both fields as typed, so
    // Spara can be pressed again.
    if (!saved) {
        window_.HandleFailure(saved.failure());
        return;
    }
    if (saved->history_failure) window_.services().ui.ShowMessage(*saved->history_failure);
    // After a save both fields are cleared and the focus goes back to the account, ready for the
    // next one.
    text1_->clear();
    text2_->clear();
    text1_->setFocus(Qt::OtherFocusReason);
}

void OpeningBalanceDialog::Cancel() {
    // The reminder is only a message: the dialog closes whether or not the balances sum to zero.
    if (const Ledger* ledger = window_.ledger()) {
        if (auto reminder = OpeningBalanceReminder(ledger->accounts)) {
            window_.services().ui.ShowMessage(*reminder);
        }
    }
    close();
}

OpeningBalanceDialog* ShowOpeningBalanceDialog(MainWindow& window) {
    // Returns nullptr without a ledger, or when the window refuses writes to a read-only ledger.
    if (!window.ledger() || window.RefuseWriteIfReadOnly()) return nullptr;
    auto* dialog = window.findChild<OpeningBalanceDialog*>(kObjectName, Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new OpeningBalanceDialog(window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Text1 is looked up by name, so an already open dialog also gets the focus in its account
    // field.
    dialog->findChild<QLineEdit*>("Text1")->setFocus(Qt::OtherFocusReason);
    return dialog;
}

}  // namespace mivra
