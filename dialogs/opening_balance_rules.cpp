/*
 * Rules of the opening-balance dialog with no window involved. SaveOpeningBalance checks the
 * decimal setting, the account text and the amount, changes the account slot in memory, writes and
 * syncs it to the ledger file, and records the changes in the history. NormalizeOpeningAmount
 * formats the amount field, and OpeningBalanceReminder checks that the balance-sheet openings sum
 * to zero.
 */
#include "dialogs/opening_balance_rules.h"

#include <cmath>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

constexpr const char* kErrorTitle = "Felmeddelande";
// The account field must hold more than the four digits and their blank.
constexpr std::size_t kAccountPrefixLength = 5;

Failure DecimalPointFailure() {
    return FatalFailure(
        kErrorTitle,
        "Mivra använder svensk standard för belopp. Ändra till Svenska under "
        "Nationella inställningar i Kontrollpanelen i datorn. Svensk standard är att "
        "använda decimalkomma och inte decimalpunkt. Välj Start - Inställningar - "
        "Kontrollpanelen - Nationella inställningar och ändra decimalpunkt (.) till "
        "decimalkomma (,) så fungerar det. Programkörningen kommer nu att avslutas.",
        Icon::Warning);
}

}  // namespace

std::string NormalizeOpeningAmount(std::string_view text) {
    return FormatSignedAmount(ParseSignedAmount(text), kEntryPicture);
}

Outcome<SavedOpening> SaveOpeningBalance(Ledger& ledger, FileLayer& files,
                                         std::string_view account_text,
                                         std::string_view amount_text) {
    // The decimal-comma check comes first and its failure is fatal, before anything is read or
    // changed.
    if (!CheckDecimalComma()) return DecimalPointFailure();
    // Length is counted after trimming: "1920 " trims to "1920" (4) and is refused, while "1920 B"
    // (6) passes.
    if (Trim(account_text).size() <= kAccountPrefixLength) {
        return Refusal(kErrorTitle, "Konto anges som nummer och beskrivande text!");
    }
    AccountField field = SplitAccountField(account_text);
    const int n = field.number;
    if (n < kFirstOpeningAccount || n > kLastOpeningAccount) {
        return Refusal(kErrorTitle, "Ingående saldo endast för konto 1000-2999!");
    }
    AccountRecord& slot = ledger.accounts.at(n);
    const std::string old_name = slot.name;
    // The name is taken at once, before the amounts are tested: the account
    // exists (or has its new name) even when the amount is refused.
    slot.name = PadField(UpperCp1252(field.name), kAccountNameWidth);

    // Both the new opening amount and the balance it produces are tested against kMaxBalance.
    if (std::fabs(ParseAmount(amount_text)) > kMaxBalance) {
        return Refusal(kErrorTitle, "Felaktig beloppangivelse! Belopp < 1 miljard tillåtet. ");
    }
    const double old_opening = slot.opening_balance;
    const double old_balance = slot.balance;
    const double opening = ParseSignedAmount(amount_text);
    // The posted vouchers stay in the balance; only the opening part changes.
    slot.balance = slot.balance - old_opening + opening;
    slot.opening_balance = opening;
    if (std::fabs(slot.balance) > kMaxBalance) {
        // Over the limit both balances are restored, but the new name stays in the slot.
        slot.opening_balance = old_opening;
        slot.balance = old_balance;
        return Refusal(kErrorTitle, "Felaktig beloppangivelse! Saldo < 1 miljard tillåtet. ");
    }

    bool written =
        (ledger.is_open() || ledger.Reopen(files)) && ledger.WriteAccount(n) && ledger.Sync();
    // On this refusal the new name and balances stay in memory.
    if (!written) return Refusal(kErrorTitle, "Felaktig inmatning!");
    std::vector<HistoryEvent> events;
    if (slot.name != old_name) events.push_back(AccountNamedEvent(n, old_name, slot.name));
    // An opening that moved by no more than kAmountTolerance, or an unchanged name, adds no event;
    // the list may be empty.
    if (std::fabs(opening - old_opening) > kAmountTolerance)
        events.push_back(OpeningBalanceChangedEvent(n, old_opening, opening));
    // The history outcome becomes history_failure; the saved balance stands either way.
    return SavedOpening{n,
                        RecordHistory(ledger.ledger_path, events, files, ledger.voucher_count())};
}

std::optional<MessageBox> OpeningBalanceReminder(const AccountTable& accounts) {
    double sum = 0;
    for (int n = kFirstOpeningAccount; n <= kLastOpeningAccount; ++n) {
        sum += accounts.at(n).opening_balance;
    }
    // A sum within kAmountTolerance of zero counts as balanced, which absorbs floating-point
    // rounding.
    if (std::fabs(sum) <= kAmountTolerance) return std::nullopt;
    return MessageBox{kErrorTitle, "Debetsumman är ej lika med kreditsumman!", Icon::Warning,
                      Buttons::Ok};
}

}  // namespace mivra
