/*
 * Builds dialog widgets placed in twips and styled the ledger's way, and adds form-wide behaviour.
 * PressOnEnter puts one EnterPresser on all of a form's buttons present at the call, so that
 * Return clicks the focused button. MakeButton switches off auto-default, so Enter is left to that
 * filter. SetFixedDialogFrame turns an outer frame size in twips into a fixed client size, and
 * CentreOnScreen centres in the screen's working area. LeavesField tells a real departure from a
 * field apart from focus lost to the window, a popup or the menu bar.
 */
#include "widgets/dialog_fields.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidgetItem>

#include "widgets/field_look.h"
#include "widgets/twips.h"

namespace mivra {
namespace {

// The outer size of a dialog frame counts the title bar and the borders.
constexpr int kFrameWidthTwips = 90;
// Subtracted from the outer size in SetFixedDialogFrame. For example, a 4000 by 3000 twip frame
// gives a client of 3910 by 2595 twips.
constexpr int kFrameHeightTwips = 405;

// Watches the buttons of one form; parented to the form.
class EnterPresser final : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Return or Enter, with no modifier except the keypad flag, clicks an enabled button and
    // consumes the key. Everything else goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled()) return false;
        // A held key presses once: a second "Spara" would store the next,
        // still empty entry.
        if (!key->isAutoRepeat()) button->click();
        // An auto-repeated Enter is also consumed here, so it does nothing at all.
        return true;
    }
};

}  // namespace

QLineEdit* MakeField(QWidget* parent, const char* name, int x, int y, int width, int height,
                     int max_length) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(Twips(x), Twips(y), Twips(width), Twips(height));
    f->setFont(FieldFont());
    f->setMaxLength(max_length);
    // Parented to the field, so the validator goes when the field does.
    f->setValidator(NewCp1252Validator(f));
    return f;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y,
                  int width, int height) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(Twips(x), Twips(y), Twips(width), Twips(height));
    return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int width, int height) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(Twips(x), Twips(y), Twips(width), Twips(height));
    // With neither auto-default nor default set, Enter does not go to some other button of the
    // dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QPushButton* MakeLayoutButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QTableWidgetItem* MakeFixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is cleared: the item can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

void PressOnEnter(QWidget* form) {
    // A single filter, owned by the form, serves all of its buttons. Buttons added after this call
    // get no Enter handling.
    auto* presser = new EnterPresser(form);
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        button->installEventFilter(presser);
    }
}

void SetFixedDialogFrame(QDialog* dialog, int width, int height) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    // Fixed size: the user cannot resize the dialog, and the flags give it only a title and a
    // close button.
    dialog->setFixedSize(Twips(width - kFrameWidthTwips), Twips(height - kFrameHeightTwips));
}

void CentreOnScreen(QWidget* widget) {
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The working area: a window centred under a panel would lose its title bar.
    QRect r = screen->availableGeometry();
    widget->move(r.x() + (r.width() - widget->width()) / 2,
                 r.y() + (r.height() - widget->height()) / 2);
}

bool LeavesField(const QEvent* focus_out) {
    // The caller must pass a FocusOut or FocusIn event, since the cast does not check the type.
    auto reason = static_cast<const QFocusEvent*>(focus_out)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

}  // namespace mivra
