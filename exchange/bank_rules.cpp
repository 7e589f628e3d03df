/*
 * Reads, writes and applies the user's rule file. ParseBankRules turns UTF-8 text into rules whose
 * texts are upper case Windows-1252. LoadBankRules and AppendBankRule go through the file layer
 * and the atomic writer, and FormatBankRule gives the line form that parsing reads back.
 * MatchBankRule picks the first rule, in file order, that takes a bank line. VatOfGross and
 * VatAccountFor split a rule's VAT out of a line's amount.
 */
#include "exchange/bank_rules.h"

#include <charconv>
#include <span>

#include "ledger/ledger_paths.h"
#include "ledger/records.h"
#include "platform/atomic_file.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// The whole trimmed string must be a number: " 1930 " gives 1930, while "1930x" and "" give
// nothing. A leading minus still parses, so callers check the range.
std::optional<int> WholeNumber(std::string_view s) {
    s = Trim(s);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string BankRulesPath(const std::string& ledger_path) {
    return SidePath(ledger_path, ".regler");
}

Outcome<std::vector<BankRule>> ParseBankRules(std::string_view utf8) {
    // A leading UTF-8 byte order mark is dropped so it does not end up in the first rule's text.
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    std::vector<BankRule> rules;
    int number = 0;
    while (!utf8.empty()) {
        auto end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        utf8 = end == std::string_view::npos ? "" : utf8.substr(end + 1);
        // Counted before blank and # lines are skipped, so a refusal names the line as it stands
        // in the file.
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (Trim(line).empty() || Trim(line).starts_with("#")) continue;
        auto refuse = [&](const std::string& why) {
            return BankRefusal("Regelfilen, rad " + std::to_string(number) + ": " + why +
                               " En regel skrivs TEXT;KONTO eller TEXT;KONTO;MOMS.");
        };
        std::vector<std::string_view> parts;
        // Splits at every ';' and keeps empty fields: "ICA;4010;" gives three parts, the last one
        // empty, which then means no VAT.
        for (std::size_t from = 0;;) {
            auto semi = line.find(';', from);
            parts.push_back(line.substr(from, semi - from));
            if (semi == std::string_view::npos) break;
            from = semi + 1;
        }
        if (parts.size() < 2 || parts.size() > 3) return refuse("fel antal fält.");
        // The text is stored upper case in Windows-1252, so matching it against upper-cased bank
        // lines ignores case.
        auto text = Cp1252FromUtf8(Trim(parts[0]));
        if (!text || text->empty()) return refuse("texten saknas eller är ingen läsbar UTF-8.");
        auto account = WholeNumber(parts[1]);
        if (!account || *account < kFirstAccount || *account > kLastAccount)
            return refuse("kontot ska vara ett nummer 1000–9999.");
        int rate = 0;
        // An empty third field, like an explicit 0, leaves the rate at 0, so no VAT is split out.
        if (parts.size() == 3 && !Trim(parts[2]).empty()) {
            auto r = WholeNumber(parts[2]);
            if (!r || (*r != 25 && *r != 12 && *r != 6 && *r != 0))
                return refuse("momsen ska vara 25, 12 eller 6.");
            rate = *r;
        }
        // The rule keeps the file line it came from.
        rules.push_back({UpperCp1252(*text), *account, rate, number});
    }
    return rules;
}

Outcome<std::vector<BankRule>> LoadBankRules(const std::string& rules_path, FileLayer& files) {
    if (!FileExists(rules_path)) return std::vector<BankRule>{};
    auto bytes = ReadWholeFile(files, rules_path);
    if (!bytes) return BankRefusal("Det gick inte att läsa regelfilen " + rules_path + ".");
    return ParseBankRules(*bytes);
}

std::string FormatBankRule(const BankRule& rule) {
    std::string line = Utf8FromCp1252(rule.text) + ";" + std::to_string(rule.account);
    // A rate of 0 is left out, so a rule without VAT is written "TEXT;KONTO" and parses back to
    // the same rule.
    if (rule.vat_rate != 0) line += ";" + std::to_string(rule.vat_rate);
    return line;
}

bool AppendBankRule(const std::string& rules_path, const BankRule& rule, FileLayer& files) {
    std::string bytes;
    if (FileExists(rules_path)) {
        auto old = ReadWholeFile(files, rules_path);
        if (!old) return false;
        bytes = std::move(*old);
        // A missing final line end is added first, so the new rule starts its own line instead of
        // joining the last one.
        if (!bytes.empty() && !bytes.ends_with('\n')) bytes += '\n';
    }
    bytes += FormatBankRule(rule) + "\n";
    return WriteFileAtomically(rules_path, bytes, files);
}

const BankRule* MatchBankRule(const std::vector<BankRule>& rules, const BankLine& line) {
    if (rules.empty()) return nullptr;
    // The fields are joined with '\n'. A rule's text comes from a single file line and holds no
    // '\n', so a match never spans two fields.
    const std::string haystack =
        UpperCp1252(line.counterparty + '\n' + line.message + '\n' + line.reference);
    for (const BankRule& rule : rules) {
        if (rule.text == "*" || haystack.find(rule.text) != std::string::npos) return &rule;
    }
    return nullptr;
}

std::int64_t VatOfGross(std::int64_t ore, int rate) {
    if (rate == 0) return 0;
    const std::int64_t magnitude = ore < 0 ? -ore : ore;
    const std::int64_t divisor = 100 + rate;
    // Rounds half away from zero on the magnitude. At 25 %, 12 500 öre gives (625 000 + 125) / 250
    // = 2 500. At the same rate, 103 öre gives (5 150 + 125) / 250 = 21, where the exact 20.6
    // rounds up.
    const std::int64_t vat = (magnitude * rate * 2 + divisor) / (2 * divisor);
    return ore < 0 ? -vat : vat;
}

int VatAccountFor(std::int64_t ore, int rate) {
    // Money going out uses 2641 whatever the rate. Money coming in at a rate other than 25 or 12
    // falls to 2631.
    if (ore < 0) return 2641;
    return rate == 25 ? 2611 : rate == 12 ? 2621 : 2631;
}

}  // namespace mivra
