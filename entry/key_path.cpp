#include "entry/key_path.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "text/cp1252.h"
#include "widgets/field_text.h"

namespace mivra {

std::optional<PressedKey> KeyOfPress(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
            return PressedKey{kBackspaceKey};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return PressedKey{kEnterKey};
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
        case Qt::Key_Escape:
            return std::nullopt;
        default:
            break;
    }
    // Some platforms give Ctrl+letter no text; the rules still see the
    // control character, so the digit fields refuse it (and so a paste).
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        return PressedKey{static_cast<char>(event->key() - Qt::Key_A + 1)};
    }
    const QString text = event->text();
    if (text.isEmpty()) return std::nullopt;
    auto bytes = Cp1252FromUtf8(FromQString(text.left(1)));
    if (!bytes || bytes->size() != 1) return PressedKey{0, false};
    return PressedKey{(*bytes)[0]};
}

FieldKeyResult TypeIntoField(QLineEdit* field, const QKeyEvent* event,
                             const std::function<KeyVerdict(char key)>& rule, UserInterface& ui,
                             const std::function<void()>& beep) {
    auto sound = [&beep] { beep ? beep() : QApplication::beep(); };
    std::optional<PressedKey> pressed = KeyOfPress(event);
    if (!pressed) return {};
    if (!pressed->in_cp1252) {
        sound();
        return {.consumed = true};
    }
    const char key = pressed->key;
    const KeyVerdict verdict = rule(key);
    if (verdict.notice) ui.ShowMessage(*verdict.notice);
    if (!verdict.accepted) {
        if (verdict.beep) sound();
        if (verdict.refusal) ui.ShowMessage(*verdict.refusal);
        return {.consumed = true};
    }
    if (key == kEnterKey) return {.consumed = true};        // a one-line field has no use for it
    if (verdict.key == key && !verdict.advance) return {};  // the field types it itself
    // A replaced key, or one the focus leaves the field after: enter it here,
    // before the focus moves.
    field->insert(QStringFromCp1252(std::string(1, verdict.key)));
    return {.consumed = true, .advance = verdict.advance};
}

}  // namespace mivra
