#pragma once
// The field rules of the voucher entry window that need no window: which keys
// each field takes, account-name completion, the normal form of an amount
// when its field is left, the balancing amount and the arrow-key moves. The
// opening-balance and account-statement dialogs use the account-field rules
// too, sharing the main window's Backspace flag. Texts are Windows-1252
// bytes; messages are UTF-8.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ledger/ledger.h"
#include "platform/services.h"

namespace mivra {

// Keys as the key-press rules see them: a Windows-1252 character, or one of these.
inline constexpr char kBackspaceKey = '\b';
inline constexpr char kEnterKey = '\r';

// Field limits of the entry window.
inline constexpr std::size_t kDateFieldLength = 6;
inline constexpr std::size_t kTextFieldLength = 23;
inline constexpr std::size_t kAccountFieldLength = 18;
inline constexpr std::size_t kAmountFieldLength = 12;

// The messages of the field rules (UTF-8).
MessageBox EnterKeyMessage(Icon icon);  // "Använd Tab-tangenten ..."
MessageBox DigitsMessage();             // "Fyra inledande siffror förväntas!"
MessageBox LowAccountMessage();         // "Kontonummer minst 1000!"
MessageBox HighAccountMessage();        // accounts above 8989 stay out of reports

// What a key press comes to.
struct KeyVerdict {
    std::optional<MessageBox> notice;   // shown first (the Enter message)
    bool accepted = true;               // the key goes into the field ...
    char key = 0;                       // ... as this character
    bool beep = false;                  // refused keys beep ...
    std::optional<MessageBox> refusal;  // ... and some explain themselves after the beep
    bool advance = false;               // the Markör tool moves the focus on once the key is in
};

KeyVerdict DateKeyPress(char key);
KeyVerdict TextKeyPress(char key);
// `field_length` is the length before the key. Sets `last_key_was_backspace`,
// which is true when the last key typed into any account field of the
// program was Backspace: completion stays away then, so a name erased back
// to the four digits is not put back at once. The main window owns the flag.
KeyVerdict AccountKeyPress(char key, std::size_t field_length, bool& last_key_was_backspace);
// A "+" or "-" ends the amount when the Markör tool is on.
KeyVerdict AmountKeyPress(char key, bool markor);

// The tools the completion rule looks at.
struct CompletionTools {
    bool kontonamn = true;
    bool markor = true;
    // The entry window warns about accounts above 8989; the opening-balance
    // dialog does not.
    bool warn_high_accounts = true;
};

// The change rule of an account field.
struct AccountChange {
    std::optional<MessageBox> message;     // low or high account
    std::optional<std::string> completed;  // the field's new text ("1920 BANK")
    bool advance = false;                  // the Markör tool moves on to the amount
};

// Runs on every change of an account field's text: a text of exactly four
// characters is checked against the account range and completed with the
// account's stored name, unless the tool is off or the last key was Backspace.
AccountChange AccountFieldChangeRule(std::string_view text, const AccountTable& accounts,
                                     CompletionTools tools, bool after_backspace);

// An amount text in the normal form a field gets when it is left: "12.5"
// gives "12,50+", "125-" gives "125,00-"; nothing at all (zero) gives "".
std::string NormaliseAmountText(std::string_view text);

// The rule run when amount field `row` is left.
struct AmountLeft {
    std::string text;            // the field's new text
    bool focus_to_post = false;  // the Bekräfta tool: the voucher balances now
};
AmountLeft AmountFieldLeftRule(const std::array<std::string, kVoucherRows>& amounts, int row,
                               bool belopp, bool bekrafta);

// The entry fields and the button the arrow keys and the Markör tool move between.
enum class FieldKind { Date, Text, Account, Amount, PostButton };
struct EntryField {
    FieldKind kind = FieldKind::Date;
    int row = 0;  // Account and Amount only
    bool operator==(const EntryField&) const = default;
};

enum class ArrowKey { Up, Down };

// Where an arrow key moves the focus with the Piltangenter tool on.
std::optional<EntryField> ArrowTarget(EntryField from, ArrowKey key);

// Without the tool, Up puts the caret of an amount field before the first
// character and Down after the last (position 12, or the end of a shorter text).
std::size_t AmountCaretForArrow(ArrowKey key, std::size_t text_length);

// Where the focus goes after a sign ends the amount of `row` (Markör tool).
EntryField FieldAfterAmount(int row);

// Today's date as the date field shows it: YYMMDD.
std::string DateFieldText(CalendarDate today);

}  // namespace mivra
