#include "dialogs/dialog_fields.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include "text/cp1252.h"
#include "entry/entry_panel.h"
#include "entry/field_look.h"
#include "platform/qt_services.h"
#include "shell/main_window.h"

namespace mivra {
namespace {

// The outer size of a dialog frame counts the title bar and the borders.
constexpr int kFrameWidthTwips = 90;
constexpr int kFrameHeightTwips = 405;

}  // namespace

QLineEdit* MakeField(QWidget* parent, const char* name, int x, int y, int width, int height,
                     int max_length) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(Twips(x), Twips(y), Twips(width), Twips(height));
    f->setFont(FieldFont());
    f->setMaxLength(max_length);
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
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void SetFixedDialogFrame(QDialog* dialog, int width, int height) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    dialog->setFixedSize(Twips(width - kFrameWidthTwips), Twips(height - kFrameHeightTwips));
}

void CentreOnScreen(QWidget* widget) {
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r = screen->geometry();
    widget->move(r.x() + (r.width() - widget->width()) / 2,
                 r.y() + (r.height() - widget->height()) / 2);
}

std::optional<char> KeyOfPress(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
            return kBackspaceKey;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kEnterKey;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
        case Qt::Key_Escape:
            return std::nullopt;
        default:
            break;
    }
    // Ctrl+letter types its control character, as in the entry window: the
    // digit fields refuse it (and so a paste), the text fields let it through.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        return static_cast<char>(event->key() - Qt::Key_A + 1);
    }
    const QString text = event->text();
    if (text.isEmpty()) return std::nullopt;
    // A character no ledger text can hold is left to the field's validator.
    auto bytes = Cp1252FromUtf8(FromQString(text.left(1)));
    if (!bytes || bytes->size() != 1) return std::nullopt;
    return (*bytes)[0];
}

bool ApplyKeyVerdict(QLineEdit* field, char key, const KeyVerdict& verdict, UserInterface& ui) {
    if (verdict.notice) ui.ShowMessage(*verdict.notice);
    if (!verdict.accepted) {
        if (verdict.beep) QApplication::beep();
        if (verdict.refusal) ui.ShowMessage(*verdict.refusal);
        return true;
    }
    if (key == kEnterKey) return true;  // a one-line field has no use for it
    if (verdict.key == key && !verdict.advance) return false;
    // A replaced key, or one the focus leaves the field after: enter it here,
    // before the focus moves.
    field->insert(ToQString(Utf8FromCp1252(std::string(1, verdict.key))));
    return true;
}

void UpdateFieldText(QLineEdit* field, const std::string& cp1252) {
    if (FieldText(field) != cp1252) SetFieldText(field, cp1252);
}

bool LeavesField(const QEvent* focus_out) {
    auto reason = static_cast<const QFocusEvent*>(focus_out)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

}  // namespace mivra
