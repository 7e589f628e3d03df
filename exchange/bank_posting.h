#pragma once
// From a statement read in to vouchers in the ledger: each line gets a
// proposed counter-account (the user's rules first, else what the ledger's
// own vouchers teach), a status, and, once chosen, a voucher checked through
// the posting checks. A reading posts all its chosen lines or none, then
// remembers them so that they are never posted again.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/bank_lines.h"
#include "exchange/bank_rules.h"
#include "exchange/bank_seen.h"
#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"

namespace mivra {

inline constexpr int kDefaultBankAccount = 1930;

enum class ProposalSource { None, Rule, Learned, User };

struct BankProposal {
    int counter_account = 0;  // 0: none yet
    int vat_rate = 0;
    ProposalSource source = ProposalSource::None;
    std::string key;            // for the .bank file
    int posted_voucher = 0;     // > 0: a statement already posted the line
    bool maybe_posted = false;  // a voucher no statement posted has its date and amount
    std::string blocked;        // why the line can never be posted (UTF-8)
};

// Status as the window and mivra-cli show it: "ny", "regel", "inlärd",
// "redan bokförd", "finns redan?", "ej bokförbar: <why>".
std::string BankStatusText(const BankProposal& p);

// Whether the line is posted when chosen: not posted before, nothing
// blocking it and a counter-account given.
bool CanPost(const BankProposal& p);

struct BankReading {
    BankStatement statement;
    std::vector<BankProposal> proposals;  // one per statement line
};

// Proposals for every line against the ledger's vouchers on `bank_account`
// (read from the file once): rule, learned counter-account, already posted,
// "finns redan?", and what blocks a line (not booked by the bank, another
// currency, outside the fiscal year, 100 million or more).
[[nodiscard]] Outcome<std::vector<BankProposal>> ProposeBankLines(
    const BankStatement& statement, Ledger& ledger, int bank_account,
    const std::vector<BankRule>& rules, const SeenBankLines& seen);

// The voucher text of a line: counterparty, else message, else reference,
// cut to 23 characters (Windows-1252).
std::string BankVoucherText(const BankLine& line);

struct BankPostingPlan {
    AccountTable accounts;  // the balances after the vouchers
    std::vector<VoucherRecord> vouchers;
    std::vector<std::string> keys;   // of each voucher's line
    std::vector<std::size_t> lines;  // statement line of each voucher
};

// The vouchers of the chosen lines (indexes into the statement), each
// checked as posting checks it against the balances the earlier ones leave.
// Refused as a whole, naming the line, when any of them would be refused or
// cannot be posted.
[[nodiscard]] Outcome<BankPostingPlan> PlanBankPosting(const BankReading& reading,
                                                       const std::vector<std::size_t>& chosen,
                                                       const Ledger& ledger, int bank_account);

struct BankPosted {
    int first_voucher = 0;
    int count = 0;
    // Set when the vouchers are in the ledger but the .bank file could not be
    // written (UTF-8); the lines then show as "finns redan?" next time.
    std::string warning;
};

// Appends the planned vouchers to the open ledger (all or none) and then
// remembers their lines in the .bank file beside it.
[[nodiscard]] Outcome<BankPosted> PostBankPlan(Ledger& ledger, const BankPostingPlan& plan,
                                               FileLayer& files = DiskFiles());

struct BankBalanceCheck {
    bool stated = false;              // the statement gives a closing balance
    std::int64_t closing = 0;         // the bank's
    std::int32_t date = 0;            // YYYYMMDD; 0: every voucher counted
    std::int64_t ledger_balance = 0;  // the bank account's in the ledger on that date
    std::string account;
};
// The last stated closing balance against the ledger's bank account.
[[nodiscard]] Outcome<BankBalanceCheck> CheckBankBalance(const BankStatement& statement,
                                                         Ledger& ledger, int bank_account);
// "Saldo enligt kontoutdraget 2026-01-31: 12 000,00. Saldo på 1930 i bokföringen: 12 000,00."
std::string BankBalanceText(const BankBalanceCheck& check, int bank_account);

// Everything a reading needs, from the statement's bytes: the column
// mapping saved for the bank account ("<ledger name>.kolumner"), the
// statement, the rules in `rules_path`, the lines posted before, and the
// proposals against `ledger`.
[[nodiscard]] Outcome<BankReading> ReadBankFile(std::string_view bytes, Ledger& ledger,
                                                int bank_account, const std::string& rules_path,
                                                FileLayer& files = DiskFiles());
// "<ledger path without .bok>.kolumner".
std::string CsvMappingsPath(const std::string& ledger_path);

// The bank account remembered for the ledger in its settings (default 1930),
// and the settings with another remembered.
int RememberedBankAccount(const LedgerSettings& settings);
void RememberBankAccount(LedgerSettings& settings, int account);

// A YYYYMMDD date as the ledger holds it (YYMMDD); 0 when it cannot.
std::int32_t LedgerDateOf(std::int32_t date);

}  // namespace mivra
