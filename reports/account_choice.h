#pragma once
// The rules of the account-choice dialog of "Kontoutdrag...": how its
// account field completes an account name (its keys are those of every
// account field, AccountKeyPress in entry/entry_rules.h), and what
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

inline constexpr int kAccountChoiceMaxLength = 18;

struct ChoiceChange {
    std::optional<MessageBox> warning;
    std::optional<std::string> completed;  // the field's new text
    bool focus_to_confirm = false;         // move the focus to "Verkställ"
};

// The field changed: four digits of an account in use complete to
// "1930 BANK" when the Kontonamn tool is on and the last key was not Backspace.
ChoiceChange AccountChoiceChanged(std::string_view field, const AccountTable& accounts,
                                  bool kontonamn_on, bool markor_on, bool last_key_was_backspace);

// Why `account` cannot be chosen for a statement (below 1000, above the
// chart, not in use); nothing when it can.
std::optional<Failure> ChosenAccountRefusal(const AccountTable& accounts, int account);

// "Verkställ": the chosen account number, after renaming the account in
// memory and in the ledger file when the typed description differs from the
// stored name. A refusal is a warning; the field keeps its text. A failed
// write leaves the account as it was and is refused as "Felaktig inmatning!".
Outcome<int> ConfirmAccountChoice(std::string_view field, Ledger& ledger);

}  // namespace mivra
