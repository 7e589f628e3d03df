#pragma once
// The user's rules for bank lines, "<ledger name>.regler" beside the ledger:
// UTF-8 text, one rule a line "TEXT;KONTO[;MOMS]". The first rule whose TEXT
// occurs anywhere in a line's counterparty, message or reference (case
// ignored) gives its counter-account; "*" takes every line. MOMS (25, 12 or
// 6) splits the VAT out of the amount.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/bank_lines.h"
#include "platform/file_layer.h"

namespace mivra {

struct BankRule {
    std::string text;  // Windows-1252, upper case; "*" for every line
    int account = 0;
    int vat_rate = 0;  // 0, 6, 12 or 25
    int line = 0;
};

// "<ledger path without .bok>.regler".
std::string BankRulesPath(const std::string& ledger_path);

// Refused with the line of the first rule that is not TEXT;KONTO[;MOMS];
// blank lines and lines starting with # are skipped.
[[nodiscard]] Outcome<std::vector<BankRule>> ParseBankRules(std::string_view utf8);
// A missing file is no rules; an unreadable or broken one is refused.
[[nodiscard]] Outcome<std::vector<BankRule>> LoadBankRules(const std::string& rules_path,
                                                           FileLayer& files = DiskFiles());
// "TEXT;KONTO[;MOMS]" in UTF-8, without the line end.
std::string FormatBankRule(const BankRule& rule);
// Adds the rule at the end of the file through the atomic writer; false on failure.
[[nodiscard]] bool AppendBankRule(const std::string& rules_path, const BankRule& rule,
                                  FileLayer& files = DiskFiles());

// The first rule that takes the line, or nullptr.
const BankRule* MatchBankRule(const std::vector<BankRule>& rules, const BankLine& line);

// The VAT in an amount that includes it, rounded to öre half away from zero:
// amount × rate / (100 + rate). Same sign as the amount.
std::int64_t VatOfGross(std::int64_t ore, int rate);
// The VAT account of a line: 2641 for money out (input VAT), 2611, 2621 or
// 2631 by the rate for money in (output VAT).
int VatAccountFor(std::int64_t ore, int rate);

}  // namespace mivra
