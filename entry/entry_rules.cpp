/*
 * Implements the window-free field rules as pure functions, keeping no state of their own. The
 * key-press functions turn one key into a KeyVerdict for the caller to act on. The account change
 * rule checks a four-character text against the account table and builds the completed text. The
 * amount rules parse, balance and re-format amounts through the text-convention helpers. Arrow and
 * Markör moves are worked out from an EntryField alone. The Backspace flag belongs to the caller
 * and is passed in by reference.
 */
#include "entry/entry_rules.h"

#include <cmath>
#include <cstdio>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr std::size_t kAccountDigits = 4;
constexpr int kLastReportedAccount = 8989;
constexpr int kLastRow = kVoucherRows - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A verdict that takes the key unchanged, with no notice, no beep and no move.
KeyVerdict Accept(char key) {
    KeyVerdict verdict;
    verdict.key = key;
    return verdict;
}

// Keeps any notice already set on the verdict. So Enter in the date field shows the Enter message
// first and then beeps, because '\r' is not a digit.
KeyVerdict Refuse(KeyVerdict verdict, std::optional<MessageBox> refusal = std::nullopt) {
    verdict.accepted = false;
    verdict.beep = true;
    verdict.refusal = std::move(refusal);
    return verdict;
}

}  // namespace

MessageBox EnterKeyMessage(Icon icon) {
    return {"Felmeddelande",
            "Använd Tab-tangenten eller markera med musen för att byta inmatningsfält.", icon,
            Buttons::Ok};
}

MessageBox DigitsMessage() {
    return {"Felmeddelande", "Fyra inledande siffror förväntas!", Icon::Warning, Buttons::Ok};
}

MessageBox LowAccountMessage() {
    return {"Felmeddelande", "Kontonummer minst 1000!", Icon::Warning, Buttons::Ok};
}

MessageBox HighAccountMessage() {
    return {"Viktigt meddelande", "Kontonummer större än 8989 behandlas ej vid uttag av Rapporter.",
            Icon::Information, Buttons::Ok};
}

// Backspace is let through before any other check. Any other non-digit, Enter included, is refused
// with a beep but no explanation.
KeyVerdict DateKeyPress(char key) {
    if (key == kBackspaceKey) return Accept(key);
    KeyVerdict verdict = Accept(key);
    if (key == kEnterKey) verdict.notice = EnterKeyMessage(Icon::Warning);
    if (!IsDigit(key)) return Refuse(verdict);
    return verdict;
}

KeyVerdict TextKeyPress(char key) {
    KeyVerdict verdict = Accept(key);
    // The field is one line, so an Enter that goes through adds nothing.
    if (key == kEnterKey) verdict.notice = EnterKeyMessage(Icon::Warning);
    return verdict;
}

// The flag is cleared on every key and set again only for Backspace, so it always describes the
// latest key. With "192" in the field, 'A' is refused with the digits message; with "1920", any
// key is taken, Enter included.
KeyVerdict AccountKeyPress(char key, std::size_t field_length, bool& last_key_was_backspace) {
    last_key_was_backspace = false;
    if (key == kBackspaceKey) {
        last_key_was_backspace = true;
        return Accept(key);
    }
    KeyVerdict verdict = Accept(key);
    if (key == kEnterKey) verdict.notice = EnterKeyMessage(Icon::None);
    // The first four characters are the account number; after them the name.
    if (field_length >= kAccountDigits) return verdict;
    if (!IsDigit(key)) return Refuse(verdict, DigitsMessage());
    return verdict;
}

// With Markör on, a sign is taken and ends the amount before the Enter check runs. Otherwise '.'
// is stored as ',', so typing "12.5" gives "12,5".
KeyVerdict AmountKeyPress(char key, bool markor) {
    if (key == kBackspaceKey) return Accept(key);
    KeyVerdict verdict = Accept(key);
    if ((key == '+' || key == '-') && markor) {
        verdict.advance = true;
        return verdict;
    }
    if (key == kEnterKey) verdict.notice = EnterKeyMessage(Icon::None);
    if (key == '.') verdict.key = ',';
    char c = verdict.key;
    if (!IsDigit(c) && c != ',' && c != '+' && c != '-') return Refuse(verdict);
    return verdict;
}

// Only a text of exactly four characters is looked at, so the longer completed text "1920 BANK"
// never triggers the rule again. A low account returns at once with its message. The high-account
// warning still goes on to completion, and Backspace stops completion but not the messages.
AccountChange AccountFieldChangeRule(std::string_view text, const AccountTable& accounts,
                                     CompletionTools tools, bool after_backspace) {
    AccountChange change;
    if (text.size() != kAccountDigits) return change;
    double n = LeadingNumber(text);
    if (n < kFirstAccount) {
        change.message = LowAccountMessage();
        return change;
    }
    if (n > kLastReportedAccount && tools.warn_high_accounts) change.message = HighAccountMessage();
    // Four characters cannot read above 9999, but they can read as a fraction.
    int number = static_cast<int>(n);
    // IsAccount is checked before at() is called. A number with a fraction is left alone rather
    // than truncated to an account.
    if (!AccountTable::IsAccount(number) || number != n) return change;
    const AccountRecord& account = accounts.at(number);
    if (!account.InUse()) return change;
    if (!tools.kontonamn || after_backspace) return change;
    // The stored name is trimmed on the right. For example, "1920" and the name "BANK   " give
    // "1920 BANK".
    change.completed = std::string(text) + ' ' + std::string(TrimRight(account.name));
    change.advance = tools.markor;
    return change;
}

std::string NormaliseAmountText(std::string_view text) {
    std::string normal = FormatSignedAmount(ParseSignedAmount(text), kEntryPicture);
    // Zero comes back as an empty text, so an emptied field stays empty.
    return normal == FormatSignedAmount(0.0) ? std::string() : normal;
}

AmountLeft AmountFieldLeftRule(const std::array<std::string, kVoucherRows>& amounts, int row,
                               bool belopp, bool bekrafta) {
    // The sum includes every row, the row being left as well.
    double sum = 0;
    for (const auto& a : amounts) sum += ParseSignedAmount(a);
    const std::string& own = amounts[static_cast<std::size_t>(row)];
    double value = 0;
    // With the Belopp tool on, an empty row gets the amount that balances the others. For example,
    // rows "125,00-" and "100,00+" give -25, so this row gets 25 and the sum counts as balanced.
    if (own.empty() && belopp) {
        value = -sum;
        sum = 0;
    } else {
        value = ParseSignedAmount(own);
    }
    AmountLeft left;
    left.text = FormatSignedAmount(value, kEntryPicture);
    // The Bekräfta tool moves the focus to Bokför only when the rows balance and this row's own
    // amount is not zero. That test runs before a zero text is cleared.
    left.focus_to_post = bekrafta && std::fabs(sum) < kAmountTolerance &&
                         std::fabs(ParseAmount(left.text)) > kAmountTolerance;
    if (left.text == FormatSignedAmount(0.0)) left.text.clear();
    return left;
}

std::optional<EntryField> ArrowTarget(EntryField from, ArrowKey key) {
    bool up = key == ArrowKey::Up;
    switch (from.kind) {
        case FieldKind::Date:
            // The moves wrap around: Up from the date goes to the last amount, and Down from the
            // last amount goes back to the date.
            return up ? EntryField{FieldKind::Amount, kLastRow} : EntryField{FieldKind::Text};
        case FieldKind::Text:
            return up ? EntryField{FieldKind::Date} : EntryField{FieldKind::Account, 0};
        case FieldKind::Account:
            if (up) {
                return from.row == 0 ? EntryField{FieldKind::Text}
                                     : EntryField{FieldKind::Amount, from.row - 1};
            }
            return EntryField{FieldKind::Amount, from.row};
        case FieldKind::Amount:
            if (up) return EntryField{FieldKind::Account, from.row};
            return from.row == kLastRow ? EntryField{FieldKind::Date}
                                        : EntryField{FieldKind::Account, from.row + 1};
        case FieldKind::PostButton:
            // The Bokför button has no arrow move. The return after the switch is reached only by
            // a value outside the enumeration.
            return std::nullopt;
    }
    return std::nullopt;
}

std::size_t AmountCaretForArrow(ArrowKey key, std::size_t text_length) {
    if (key == ArrowKey::Up) return 0;
    // With a text length of 7, Down puts the caret at 7; with a length of 15, it puts it at 12.
    return std::min(kAmountFieldLength, text_length);
}

EntryField FieldAfterAmount(int row) {
    // Row 9 goes on to the Bokför button, while row 3 goes to account row 4.
    return row == kLastRow ? EntryField{FieldKind::PostButton}
                           : EntryField{FieldKind::Account, row + 1};
}

std::string DateFieldText(CalendarDate today) {
    char buffer[16];
    // The year is cut to two digits by % 100, and each part is zero-padded, so month 3 reads "03".
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", today.year % 100, today.month, today.day);
    return buffer;
}

}  // namespace mivra
