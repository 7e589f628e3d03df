#include "reports/account_choice.h"

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr std::size_t kAccountDigits = 4;
// Four digits and a blank come before the description.
constexpr std::size_t kAccountFieldPrefix = 5;

Failure ChoiceWarning(const char* text) { return Refusal("Felmeddelande", text, Icon::Warning); }

MessageBox WarningBox(const char* text) { return ChoiceWarning(text).message; }

}  // namespace

ChoiceChange AccountChoiceChanged(std::string_view field, const AccountTable& accounts,
                                  bool kontonamn_on, bool markor_on, bool last_key_was_backspace) {
    ChoiceChange change;
    if (field.size() != kAccountDigits) return change;
    double number = LeadingNumber(field);
    if (number < kFirstAccount) {
        change.warning = WarningBox("Kontonummer minst 1000!");
        return change;
    }
    // Four characters cannot read as more than 9999.
    int account = static_cast<int>(number);
    if (!AccountTable::IsAccount(account) || !accounts.at(account).InUse() || !kontonamn_on ||
        last_key_was_backspace)
        return change;
    change.completed = std::string(field.substr(0, kAccountDigits)) + ' ' +
                       std::string(TrimRight(accounts.at(account).name));
    change.focus_to_confirm = markor_on;
    return change;
}

std::optional<Failure> ChosenAccountRefusal(const AccountTable& accounts, int account) {
    if (account < kFirstAccount) return ChoiceWarning("Kontonummer minst 1000!");
    if (account > kLastAccount) return ChoiceWarning("Kontonummer felaktigt!");
    if (!accounts.at(account).InUse()) return ChoiceWarning("Kontot är ej använt!");
    return std::nullopt;
}

Outcome<int> ConfirmAccountChoice(std::string_view field, Ledger& ledger) {
    std::string_view trimmed = Trim(field);
    if (trimmed.size() <= kAccountFieldPrefix)
        return ChoiceWarning("Konto anges som nummer och beskrivande text!");
    AccountField typed = SplitAccountField(field);
    int account = typed.number;
    if (auto refusal = ChosenAccountRefusal(ledger.accounts, account)) return *refusal;
    AccountRecord& record = ledger.accounts.at(account);

    // A description that differs from the stored name renames the account.
    // Writing back the very name it has would change nothing but could fail.
    // A ledger opened for reading only keeps its names; the statement is still shown.
    std::string name = PadField(typed.name, kAccountNameWidth);
    if (name != record.name && !ledger.read_only()) {
        std::string previous = record.name;
        record.name = name;
        if (!ledger.WriteAccount(account) || !ledger.Sync()) {
            // A write cut short may have left part of the new name on disk;
            // putting the old record back keeps file and memory alike.
            record.name = previous;
            if (ledger.WriteAccount(account)) (void)ledger.Sync();
            return ChoiceWarning("Felaktig inmatning!");
        }
    }
    return account;
}

}  // namespace mivra
