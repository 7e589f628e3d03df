#pragma once
// Never twice: every bank line posted is remembered in "<ledger name>.bank"
// beside the ledger, with the voucher it became. A line is known by the
// bank's own reference where the format has one, else by its date, amount,
// text and its place among identical lines of the same day, so two genuine
// identical payments on one day are two lines, and a later statement that
// overlaps an earlier one brings only its new lines.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "exchange/bank_lines.h"
#include "platform/file_layer.h"

namespace mivra {

struct SeenBankLines {
    std::map<std::string, int> voucher_of;  // key -> voucher number
    std::set<int> vouchers;                 // every voucher a statement posted
};

// "<ledger path without .bok>.bank".
std::string BankSeenPath(const std::string& ledger_path);

// The key of each line of the statement, in order, for the ledger's bank
// account `bank_account` (Windows-1252).
std::vector<std::string> BankLineKeys(const BankStatement& statement, int bank_account);

// A missing file is nothing seen; an unreadable or damaged one is refused,
// since going on without it could post lines a second time.
[[nodiscard]] Outcome<SeenBankLines> LoadSeenBankLines(const std::string& seen_path,
                                                       FileLayer& files = DiskFiles());
// Adds (key, voucher) pairs to the file through the atomic writer, keeping
// what is there; false on failure.
[[nodiscard]] bool RememberBankLines(const std::string& seen_path,
                                     const std::vector<std::pair<std::string, int>>& posted,
                                     FileLayer& files = DiskFiles());

}  // namespace mivra
