#pragma once
// The rules of the account-choice dialog of "Kontoutdrag...": which keys the
// account field takes, how it completes an account name, and what
// "Verkställ" checks before the statement is written, including renaming
// the account when the user has typed another description.
//
// Field texts are Windows-1252; the dialog converts them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "platform/file_layer.h"
#include "platform/outcome.h"

namespace mivra {

inline constexpr char kChoiceBackspace = '\b';
inline constexpr char kChoiceEnter = '\r';
inline constexpr int kAccountChoiceMaxLength = 18;

struct ChoiceKeyVerdict {
    std::vector<MessageBox> messages;  // shown in order, before anything else
    bool accept = true;                // false: the key is discarded
    bool beep = false;
};

// A key typed into the field, before it is inserted. Sets
// last_key_was_backspace for the completion that follows.
ChoiceKeyVerdict AccountChoiceKey(std::string_view field, char key, bool& last_key_was_backspace);

struct ChoiceChange {
    std::optional<MessageBox> warning;
    std::optional<std::string> completed;  // the field's new text
    bool focus_to_confirm = false;         // move the focus to "Verkställ"
};

// The field changed: four digits of an account in use complete to
// "1930 BANK" when the Kontonamn tool is on and the last key was not Backspace.
ChoiceChange AccountChoiceChanged(std::string_view field, const AccountTable& accounts,
                                  bool kontonamn_on, bool markor_on, bool last_key_was_backspace);

// "Verkställ": the chosen account number, after renaming the account in
// memory and in the ledger file when the typed description differs from the
// stored name. A refusal is a warning; the field keeps its text. A failed
// write leaves the account as it was and is refused as "Felaktig inmatning!".
Outcome<int> ConfirmAccountChoice(std::string_view field, Ledger& ledger);

}  // namespace mivra
