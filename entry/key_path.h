#pragma once
// The one way a key press reaches a field's key rule, in the entry window and
// in every dialog alike: the key is read as the rules know it, the field's
// rule gives its verdict, and the verdict is carried out on the field.

#include <functional>
#include <optional>

#include "entry/entry_rules.h"

class QKeyEvent;
class QLineEdit;

namespace mivra {

class UserInterface;

// What a key press types, as the key rules see it.
struct PressedKey {
    char key = 0;           // a Windows-1252 character, kBackspaceKey or kEnterKey
    bool in_cp1252 = true;  // false: a character no ledger text can hold
};

// Ctrl+letter types its control character. Nothing for keys that only move
// or edit (arrows, Tab, Delete) and for Escape, which belongs to the window.
std::optional<PressedKey> KeyOfPress(const QKeyEvent* event);

struct FieldKeyResult {
    bool consumed = false;  // the event has been dealt with and must not reach the field
    bool advance = false;   // the key is in and the focus moves on (the Markör tool)
};

// Runs `rule` on the key of `event` and carries out its verdict on `field`:
// the messages, the beep, and the key entered (or a replacement for it). A
// character outside Windows-1252 is refused with a beep before any rule
// sees it. Enter never reaches the field, so no button takes it. `beep`
// sounds the refusal; by default the system's beep.
FieldKeyResult TypeIntoField(QLineEdit* field, const QKeyEvent* event,
                             const std::function<KeyVerdict(char key)>& rule, UserInterface& ui,
                             const std::function<void()>& beep = {});

}  // namespace mivra
