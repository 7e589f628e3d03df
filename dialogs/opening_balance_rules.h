#pragma once
// The rules of the opening-balances dialog apart from any window: the text its
// amount field shows once left, "Spara" in its order and the debit-credit
// reminder of "Avbryt". Its fields take keys and complete account names by the
// entry window's rules (entry/entry_rules.h).

#include <optional>
#include <string>
#include <string_view>

#include "ledger/history.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

// Opening balances exist for balance-sheet accounts only.
inline constexpr int kFirstOpeningAccount = 1000;
inline constexpr int kLastOpeningAccount = 2999;

struct SavedOpening {
    int account = 0;
    // The history line could not be written; the balance is saved all the same.
    std::optional<MessageBox> history_failure;
};

// What Text2 shows once it has lost the focus: "1500,00+", "1500,00-", and
// "0,00 " for an empty field.
std::string NormalizeOpeningAmount(std::string_view text);

// "Spara" for one account: the account field (Windows-1252, "1920 BANK") and
// the amount text. The name goes into the in-memory slot before the amounts
// are checked and stays there when they are refused; a refused amount leaves
// both balances as they were. On success the AccountRecord is written and
// synced; a failed write keeps the new values in memory and gives
// "Felaktig inmatning!", so that "Spara" can be tried again. The result is the
// account number stored; the history records a new name and a changed balance.
[[nodiscard]] Outcome<SavedOpening> SaveOpeningBalance(Ledger& ledger, FileLayer& files,
                                                       std::string_view account_text,
                                                       std::string_view amount_text);

// "Avbryt": the reminder shown when the opening balances of 1000-2999 do not
// sum to zero; nothing when they do.
std::optional<MessageBox> OpeningBalanceReminder(const AccountTable& accounts);

}  // namespace mivra
