#pragma once
// Posting a voucher: the checks of "Bokför" in their order, then the account
// records and the voucher record written and synced. The entry window,
// mivra-cli post and the tests share this one implementation.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ledger/history.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

// The entry fields as they stand when "Bokför" is clicked (Windows-1252).
struct VoucherInput {
    std::string date;
    std::string text;
    std::array<std::string, kVoucherRows> accounts;
    std::array<std::string, kVoucherRows> amounts;
};

struct PostedVoucher {
    int voucher_no = 0;
    VoucherRecord record;
    // Set when the history line could not be written: the voucher is posted
    // all the same, and the user must be told.
    std::optional<MessageBox> history_failure = std::nullopt;
};

// The refusal texts of posting (UTF-8), in the order the checks run.
inline constexpr const char* kLedgerFullText =
    "Bokföringsboken rymmer inga fler verifikationer (högst 32766). Skapa en ny bokföringsbok "
    "för att bokföra fler.";
inline constexpr const char* kBadDateText = "Datum felaktigt angivet!";
inline constexpr const char* kOutsideYearText =
    "Datum ligger inte inom det angivna räkenskapsåret. Öppna annan bokföring eller ändra "
    "räkenskapsår.";
inline constexpr const char* kNoTextText = "Ingen text?";
inline constexpr const char* kAccountFormText = "Konto anges som nummer och beskrivande text!";
inline constexpr const char* kBadAccountText = "Konto saknas eller felaktigt!";
inline constexpr const char* kRowLimitText =
    "Felaktig beloppangivelse! Belopp < 100 miljoner tillåtet. ";
inline constexpr const char* kBalanceLimitText =
    "Felaktig beloppangivelse! Saldon < 1 miljard tillåtet. ";
inline constexpr const char* kNoAmountsText = "Inga belopp har angivits!";
inline constexpr const char* kUnbalancedText = "Debetsumman är ej lika med kreditsumman!";
inline constexpr const char* kWriteFailedText = "Felaktig inmatning!";
inline constexpr const char* kLedgerChangedText =
    "Bokföringsboken har ändrats av ett annat program sedan den öppnades. Verifikationen har "
    "inte bokförts. Öppna bokföringsboken på nytt och bokför den igen.";

// The message when a failed posting could not be rolled back: the voucher may
// be in the file (UTF-8).
std::string RollBackFailedText(int voucher_no);

// A row takes part in the voucher when its amount is more than the tolerance.
bool RowIsUsed(const std::string& amount_text);

// The checks alone: the voucher record, or the first failing check. Like
// "Bokför" it names each checked account in `accounts` as it goes, so a name
// typed in a row that passed the account checks stays even when a later check
// refuses the voucher.
[[nodiscard]] Outcome<VoucherRecord> CheckVoucher(AccountTable& accounts,
                                                  const LedgerProperties& properties,
                                                  const VoucherInput& input);

// A row already in numbers, as CheckVoucher reads a used row's fields: the
// account, the name its account field gives (SplitAccountField's; empty when
// the field is too short to be an account field) and the signed amount. A
// row of no amount is not used.
struct NumberRow {
    int account = 0;
    std::string_view name;
    double amount = 0;
};

// CheckVoucher for a voucher whose fields are numbers already (a file read
// in, not typed): the same checks in the same order with the same refusals,
// and the accounts named the same way, without a text for each field.
[[nodiscard]] Outcome<VoucherRecord> CheckVoucherRows(
    AccountTable& accounts, const LedgerProperties& properties, std::int32_t date,
    std::string_view text, std::span<const NumberRow, kVoucherRows> rows);

// Checks, then writes each used row's AccountRecord, appends the voucher at
// next_voucher_no, syncs and only then advances next_voucher_no. A failed
// write gives "Felaktig inmatning!" with next_voucher_no and the balances as
// they were, in memory and on disk; when the disk cannot be put back the
// failure is fatal and says the voucher may be in the file. Refused with
// nothing written: a ledger opened for reading only, and a file whose length
// no longer matches the voucher count (another program wrote into it).
// Once posted, the history records the voucher and `how` it came; a
// correction names the voucher its text says it corrects.
[[nodiscard]] Outcome<PostedVoucher> PostVoucher(Ledger& ledger, const VoucherInput& input,
                                                 PostedBy how);

}  // namespace mivra
