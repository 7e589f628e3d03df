#pragma once
// What a typed key does to a text field of the dialogs: the dialog rules decide,
// the windows carry it out. Keys are character codes as typed, with Backspace
// and Enter as their control characters.

#include <optional>

#include "platform/services.h"

namespace mivra {

inline constexpr char kBackspaceKey = '\b';
inline constexpr char kEnterKey = '\r';

struct KeyVerdict {
    std::optional<MessageBox> message;  // shown first
    bool accept = true;                 // false: the key is discarded
    bool beep = false;                  // with a discarded key
    char key = 0;                       // the character entered when accepted
    bool focus_on = false;              // after entering it, the focus moves on
};

// "Använd Tab-tangenten ...", the answer to Enter in every field.
MessageBox TabKeyMessage(Icon icon);

inline bool IsDigitKey(char key) { return key >= '0' && key <= '9'; }

}  // namespace mivra
