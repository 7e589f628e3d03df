/*
 * Keeps the record of bank lines already posted. BankLineKeys builds one key per statement line.
 * LoadSeenBankLines reads the "VOUCHER<TAB>KEY" file into a key-to-voucher map plus the set of
 * vouchers, and RememberBankLines appends new pairs after posting. Keys are Windows-1252 in memory
 * and UTF-8 on disk, converted on every read and write.
 */
#include "exchange/bank_seen.h"

#include <charconv>

#include "exchange/bank_rules.h"
#include "ledger/ledger_paths.h"
#include "platform/atomic_file.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// The file is one "VOUCHER<TAB>KEY" a line, UTF-8; a key holds no tab or line end.
std::string Clean(std::string_view text) {
    // Tabs and line ends become spaces so a key stays on one file line with a single tab. Upper
    // case makes keys ignore case.
    std::string out(Trim(text));
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return UpperCp1252(out);
}

}  // namespace

std::string BankSeenPath(const std::string& ledger_path) { return SidePath(ledger_path, ".bank"); }

std::vector<std::string> BankLineKeys(const BankStatement& statement, int bank_account) {
    std::vector<std::string> keys;
    keys.reserve(statement.lines.size());
    std::map<std::string, int> occurrences;
    // Prefixed with the bank account, so the same line read against another bank account gets a
    // different key.
    const std::string scope = std::to_string(bank_account) + "|";
    for (const BankLine& line : statement.lines) {
        // A bank reference alone identifies the line, so these keys carry no occurrence number.
        if (!line.bank_ref.empty()) {
            keys.push_back(scope + "ref|" + Clean(line.bank_ref));
            continue;
        }
        std::string base = scope + std::to_string(line.date) + "|" + std::to_string(line.ore) +
                           "|" + Clean(line.counterparty) + "|" + Clean(line.message) + "|" +
                           Clean(line.reference);
        // Counts identical lines in statement order. Two equal payments on one day get keys ending
        // "|1" and "|2", so the second is still new after the first has been posted.
        int n = ++occurrences[base];
        keys.push_back(base + "|" + std::to_string(n));
    }
    return keys;
}

Outcome<SeenBankLines> LoadSeenBankLines(const std::string& seen_path, FileLayer& files) {
    SeenBankLines seen;
    if (!FileExists(seen_path)) return seen;
    auto bytes = ReadWholeFile(files, seen_path);
    auto damaged = [&](int line) {
        return BankRefusal(
            "Filen " + seen_path + " över redan bokförda bankrader" +
            (line > 0 ? " är skadad (rad " + std::to_string(line) + ")" : " kan inte läsas") +
            ". Utan den kan rader bokföras två gånger, så ingenting läses in.");
    };
    if (!bytes) return damaged(0);
    std::string_view rest = *bytes;
    int number = 0;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
        ++number;
        if (line.empty()) continue;
        auto tab = line.find('\t');
        int voucher = 0;
        auto [p, ec] =
            std::from_chars(line.data(), line.data() + std::min(tab, line.size()), voucher);
        auto key = Cp1252FromUtf8(tab == std::string_view::npos ? "" : line.substr(tab + 1));
        // The number must fill everything before the tab and be at least 1. The key must be
        // non-empty, valid UTF-8.
        if (tab == std::string_view::npos || ec != std::errc() || p != line.data() + tab ||
            voucher < 1 || !key || key->empty())
            return damaged(number);
        // If a key appears on several lines, it keeps the voucher of its last line.
        seen.voucher_of[*key] = voucher;
        seen.vouchers.insert(voucher);
    }
    return seen;
}

bool RememberBankLines(const std::string& seen_path,
                       const std::vector<std::pair<std::string, int>>& posted, FileLayer& files) {
    std::string bytes;
    if (FileExists(seen_path)) {
        auto old = ReadWholeFile(files, seen_path);
        if (!old) return false;
        bytes = std::move(*old);
        // Same line-end guard as the rules file, so the first appended pair does not join the last
        // line.
        if (!bytes.empty() && !bytes.ends_with('\n')) bytes += '\n';
    }
    for (const auto& [key, voucher] : posted)
        bytes += std::to_string(voucher) + "\t" + Utf8FromCp1252(key) + "\n";
    return WriteFileAtomically(seen_path, bytes, files);
}

}  // namespace mivra
