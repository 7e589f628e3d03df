/*
 * Turns a read bank statement into proposed vouchers, then posts the lines the user chose.
 * ReadBankFile loads the account's saved CSV mapping, the rules and the already-posted line keys,
 * then calls ProposeBankLines. That function blocks lines that cannot be posted and suggests a
 * counter-account from a rule or from earlier vouchers. PlanBankPosting builds and checks every
 * voucher against a copy of the account table first. PostBankPlan appends the vouchers only when
 * the ledger file still ends where the ledger expects. It then records history and the line keys,
 * and their voucher numbers, so a later reading marks those lines as posted. CheckBankBalance
 * compares the bank's closing balance with the ledger's balance on that day.
 */
#include "exchange/bank_posting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "entry/posting.h"
#include "exchange/bank_csv.h"
#include "exchange/sie_import.h"
#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The limit is in öre. Lines with a magnitude at or above 100 million kronor are blocked.
constexpr std::int64_t kRowLimitOre = 10'000'000'000;  // 100 million kronor

// Voucher amounts are kronor in doubles. Rounding to the nearest öre removes binary fractions such
// as 0.1 * 100.
std::int64_t ToOre(double amount) { return std::llround(amount * 100); }

// These accounts are passed over when a voucher's counter-account is learned, so a purchase
// teaches the cost account rather than the VAT account.
bool IsVatAccount(int account) {
    return account == 2611 || account == 2621 || account == 2631 || account == 2641;
}

std::string LineName(const BankLine& line) {
    return BankDateText(line.date) + " " + BankAmountText(line.ore);
}

constexpr std::string_view kBankAccountKey = "Bankkonto=";

}  // namespace

std::string CsvMappingsPath(const std::string& ledger_path) {
    return SidePath(ledger_path, ".kolumner");
}

// The first "Bankkonto=" line holding four digits from 1000 upward wins. Otherwise
// kDefaultBankAccount is used.
int RememberedBankAccount(const LedgerSettings& settings) {
    for (const std::string& line : settings.other_lines) {
        if (!line.starts_with(kBankAccountKey)) continue;
        std::string_view value = std::string_view(line).substr(kBankAccountKey.size());
        if (value.size() == 4 && value.find_first_not_of("0123456789") == std::string_view::npos &&
            value >= "1000")
            return std::stoi(std::string(value));
    }
    return kDefaultBankAccount;
}

// All earlier "Bankkonto=" lines are removed, so the settings hold at most one.
void RememberBankAccount(LedgerSettings& settings, int account) {
    std::erase_if(settings.other_lines,
                  [](const std::string& line) { return line.starts_with(kBankAccountKey); });
    settings.other_lines.push_back(std::string(kBankAccountKey) + std::to_string(account));
}

Outcome<BankReading> ReadBankFile(std::string_view bytes, Ledger& ledger, int bank_account,
                                  const std::string& rules_path, FileLayer& files) {
    std::optional<CsvMapping> mapping;
    const std::string mappings_path = CsvMappingsPath(ledger.ledger_path);
    // A ledger with no mappings file simply has no mapping. A mappings file that exists but cannot
    // be read or parsed refuses the whole reading.
    if (FileExists(mappings_path)) {
        auto text = ReadWholeFile(files, mappings_path);
        if (!text) return BankRefusal("Det gick inte att läsa " + mappings_path + ".");
        auto saved = ParseCsvMappings(*text);
        if (!saved) return saved.failure();
        for (const auto& m : *saved) {
            // Only the mapping saved for this bank account is used. If the account appears more
            // than once, the last entry wins.
            if (m.bank_account == bank_account) mapping = m.mapping;
        }
    }
    auto statement = ReadBankStatement(bytes, mapping);
    if (!statement) return statement.failure();
    auto rules = LoadBankRules(rules_path, files);
    if (!rules) return rules.failure();
    auto seen = LoadSeenBankLines(BankSeenPath(ledger.ledger_path), files);
    if (!seen) return seen.failure();
    if (!ledger.accounts.at(bank_account).InUse())
        return BankRefusal("Bankkontot " + std::to_string(bank_account) +
                           " finns inte i kontoplanen.");
    auto proposals = ProposeBankLines(*statement, ledger, bank_account, *rules, *seen);
    if (!proposals) return proposals.failure();
    return BankReading{std::move(*statement), std::move(*proposals)};
}

// Turns YYYYMMDD into the ledger's two-digit-year form. 20260115 becomes 260115 and 19991231
// becomes 991231. Any other year gives 0, which ProposeBankLines treats as outside the fiscal
// year.
std::int32_t LedgerDateOf(std::int32_t date) {
    int year = date / 10000;
    if (year == 1999) return date % 1000000;
    if (year < 2000 || year > 2099) return 0;
    return date - 20000000;
}

// The checks go in order of precedence: already posted, then blocked, then possibly posted, then
// where the counter-account came from. A User or None source reads as "ny".
std::string BankStatusText(const BankProposal& p) {
    if (p.posted_voucher > 0) return "redan bokförd (ver " + std::to_string(p.posted_voucher) + ")";
    if (!p.blocked.empty()) return "ej bokförbar: " + p.blocked;
    if (p.maybe_posted) return "finns redan?";
    switch (p.source) {
        case ProposalSource::Rule:
            return "regel";
        case ProposalSource::Learned:
            return "inlärd";
        case ProposalSource::User:
        case ProposalSource::None:
            break;
    }
    return "ny";
}

bool CanPost(const BankProposal& p) {
    return p.posted_voucher == 0 && p.blocked.empty() && p.counter_account != 0;
}

std::string BankVoucherText(const BankLine& line) {
    // The first non-empty text among counterparty, message and reference is used. It is cut to the
    // voucher text width, in bytes, which is one byte per character in Windows-1252.
    std::string text = !line.counterparty.empty() ? line.counterparty
                       : !line.message.empty()    ? line.message
                       : !line.reference.empty()  ? line.reference
                                                  : std::string("Bankh\xE4ndelse");
    if (text.size() > kVoucherTextWidth) text.resize(kVoucherTextWidth);
    return text;
}

Outcome<std::vector<BankProposal>> ProposeBankLines(const BankStatement& statement, Ledger& ledger,
                                                    int bank_account,
                                                    const std::vector<BankRule>& rules,
                                                    const SeenBankLines& seen) {
    // What the ledger's vouchers on the bank account teach: the latest
    // counter-account of each text, and the date and amount of each voucher
    // no statement posted.
    std::map<std::string, int> learned;
    std::map<std::pair<std::int32_t, std::int64_t>, int> unmatched;
    // The learned text key is upper-cased and trimmed, the same way line texts are keyed further
    // down. A later visited voucher overwrites an earlier counter-account for the same text.
    bool read =
        ledger.ForEachVoucher(1, ledger.voucher_count(), [&](int no, const VoucherRecord& v) {
            std::int64_t on_bank = 0;
            bool touches = false;
            int counter = 0, any_other = 0;
            for (std::size_t r = 0; r < kVoucherRows; ++r) {
                int account = v.account[r];
                if (account == 0) continue;
                if (account == bank_account) {
                    touches = true;
                    on_bank += ToOre(v.amount[r]);
                } else {
                    if (any_other == 0) any_other = account;
                    // The counter-account is the first row account that is not VAT, falling back
                    // to the first other account at all.
                    if (counter == 0 && !IsVatAccount(account)) counter = account;
                }
            }
            if (!touches) return;
            std::string text(Trim(UpperCp1252(v.text)));
            if (counter == 0) counter = any_other;
            if (counter != 0 && !text.empty()) learned[text] = counter;
            // Vouchers already recorded as posted from a statement are left out. The others are
            // counted per ledger date and bank-side amount, because two identical vouchers can
            // match two lines.
            if (!seen.vouchers.contains(no)) ++unmatched[{v.date, on_bank}];
        });
    if (!read) {
        return Refusal("Felmeddelande",
                       "Det gick inte att läsa verifikationerna i bokföringsboken.");
    }

    auto keys = BankLineKeys(statement, bank_account);
    std::vector<BankProposal> proposals(statement.lines.size());
    for (std::size_t i = 0; i < statement.lines.size(); ++i) {
        const BankLine& line = statement.lines[i];
        BankProposal& p = proposals[i];
        p.key = keys[i];
        if (auto it = seen.voucher_of.find(p.key); it != seen.voucher_of.end())
            p.posted_voucher = it->second;
        // Blocking reasons are tried in a fixed order, so each line shows only the first reason
        // that applies.
        const std::int32_t date = LedgerDateOf(line.date);
        if (!line.not_booked.empty()) {
            p.blocked = line.not_booked;
        } else if (line.currency != "SEK") {
            p.blocked = "valutan är " + Utf8FromCp1252(line.currency) + ", inte SEK";
        } else if (date == 0 || date < ledger.properties.fiscal_start ||
                   date > ledger.properties.fiscal_end) {
            p.blocked = "datum utanför räkenskapsåret";
        } else if (line.ore >= kRowLimitOre || line.ore <= -kRowLimitOre) {
            p.blocked = "belopp på 100 miljoner eller mer";
        } else if (line.ore == 0) {
            p.blocked = "beloppet är noll";
        }
        // Each unmatched voucher can flag only one line, because its count is used up. Suppose one
        // voucher dated 260115 put 1 234,50 on the bank account. Then only the first such line
        // dated 2026-01-15 shows "finns redan?".
        if (p.posted_voucher == 0 && p.blocked.empty()) {
            auto it = unmatched.find({date, line.ore});
            if (it != unmatched.end() && it->second > 0) {
                --it->second;
                p.maybe_posted = true;
            }
        }
        // A rule is looked for even on blocked or posted lines. A matching rule takes precedence
        // over anything learned.
        if (const BankRule* rule = MatchBankRule(rules, line)) {
            p.counter_account = rule->account;
            p.vat_rate = rule->vat_rate;
            p.source = ProposalSource::Rule;
            continue;
        }
        std::string text(Trim(UpperCp1252(BankVoucherText(line))));
        auto it = learned.find(text);
        // With no exact match, a text of three or more characters takes the first learned text, in
        // key order, that contains it. So "ICA" can match "ICA MAXI".
        if (it == learned.end() && text.size() >= 3) {
            for (auto other = learned.begin(); other != learned.end(); ++other) {
                if (other->first.find(text) != std::string::npos) {
                    it = other;
                    break;
                }
            }
        }
        if (it != learned.end()) {
            p.counter_account = it->second;
            p.source = ProposalSource::Learned;
        }
    }
    return proposals;
}

Outcome<BankPostingPlan> PlanBankPosting(const BankReading& reading,
                                         const std::vector<std::size_t>& chosen,
                                         const Ledger& ledger, int bank_account) {
    BankPostingPlan plan;
    // The account table is copied so that each checked voucher's amounts update the balances the
    // later checks see, without touching the ledger.
    plan.accounts = ledger.accounts;
    // Any refused line ends the planning with a Failure, so none of the chosen lines is posted.
    auto refuse = [](const BankLine& line, const std::string& why) {
        return Refusal("Felmeddelande", "Raden " + LineName(line) + " (rad " +
                                            std::to_string(line.line) +
                                            " i filen) kan inte "
                                            "bokföras: " +
                                            why + " Ingen av raderna har bokförts.");
    };
    // The voucher limit is checked for all chosen lines at once, before any voucher is built.
    if (ledger.voucher_count() + static_cast<int>(chosen.size()) > kMaxVouchers)
        return Refusal("Felmeddelande", kLedgerFullText);
    // The vouchers are numbered in the order things happened. Swedbank and
    // Nordea list the newest first: turned round, their same-day lines keep
    // the bank's own order too.
    std::vector<std::size_t> in_order = chosen;
    auto date_of = [&](std::size_t i) { return reading.statement.lines.at(i).date; };
    // Take chosen lines dated 0115, 0115 and 0114. Reversing gives 0114, 0115, 0115, and the
    // stable sort keeps the two 0115 lines in that reversed order.
    if (in_order.size() > 1 && date_of(in_order.front()) > date_of(in_order.back()))
        std::reverse(in_order.begin(), in_order.end());
    std::stable_sort(in_order.begin(), in_order.end(),
                     [&](std::size_t a, std::size_t b) { return date_of(a) < date_of(b); });
    for (std::size_t index : in_order) {
        const BankLine& line = reading.statement.lines.at(index);
        const BankProposal& p = reading.proposals.at(index);
        if (p.posted_voucher > 0) return refuse(line, "den är redan bokförd.");
        if (!p.blocked.empty()) return refuse(line, p.blocked + ".");
        if (p.counter_account == 0) return refuse(line, "motkonto saknas.");
        const std::int64_t vat = VatOfGross(line.ore, p.vat_rate);
        // The bank gets the line amount. The counter-account gets the opposite minus the VAT part,
        // and the VAT account gets minus the VAT, so the rows sum to zero.
        std::vector<std::pair<int, std::int64_t>> rows = {{bank_account, line.ore},
                                                          {p.counter_account, -(line.ore - vat)}};
        if (vat != 0) rows.emplace_back(VatAccountFor(line.ore, p.vat_rate), -vat);
        VoucherInput input;
        input.date = FormatLedgerDate(LedgerDateOf(line.date));
        input.text = BankVoucherText(line);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto [account, ore] = rows[r];
            if (!AccountTable::IsAccount(account) || !plan.accounts.at(account).InUse())
                return refuse(line,
                              "konto " + std::to_string(account) + " finns inte i kontoplanen.");
            input.accounts[r] = AccountFieldText(account, plan.accounts.at(account).name);
            // Amounts go through the same text form a typed voucher uses, so CheckVoucher applies
            // its usual rules to them.
            input.amounts[r] = FormatSignedAmount(static_cast<double>(ore) / 100);
        }
        auto checked = CheckVoucher(plan.accounts, ledger.properties, input);
        if (!checked) return refuse(line, checked.failure().message.text);
        for (std::size_t r = 0; r < kVoucherRows; ++r) {
            if (checked->account[r] != 0)
                plan.accounts.at(checked->account[r]).balance += checked->amount[r];
        }
        // vouchers, keys and lines are kept parallel, one entry per posted line in posting order.
        plan.vouchers.push_back(*checked);
        plan.keys.push_back(p.key);
        plan.lines.push_back(index);
    }
    return plan;
}

Outcome<BankPosted> PostBankPlan(Ledger& ledger, const BankPostingPlan& plan, FileLayer& files) {
    if (ledger.read_only()) return Refusal("Felmeddelande", ReadOnlyLedgerText(ledger.ledger_path));
    if (!ledger.is_open()) return Refusal("Felmeddelande", kWriteFailedText);
    // Another program that appended a voucher would be overwritten.
    auto length = ledger.file()->Length();
    if (!length || !CheckLedgerLength(*length).exact ||
        CheckLedgerLength(*length).complete_vouchers != ledger.voucher_count())
        return Refusal("Felmeddelande", kLedgerChangedText);
    BankPosted posted;
    posted.first_voucher = ledger.next_voucher_no;
    posted.count = static_cast<int>(plan.vouchers.size());
    // An empty plan writes nothing and reports zero vouchers starting at the next number.
    if (plan.vouchers.empty()) return posted;
    SieImportPlan append;
    append.accounts = plan.accounts;
    append.vouchers = plan.vouchers;
    if (auto s = AppendSieVouchers(ledger, append); !s) return s.failure();
    const HistoryEvent event = VouchersPostedEvent(
        posted.first_voucher, posted.first_voucher + posted.count - 1, PostedBy::BankStatement);
    std::optional<MessageBox> history =
        RecordHistory(ledger.ledger_path, event, files, posted.first_voucher - 1);
    std::vector<std::pair<std::string, int>> seen;
    // The keys are paired with consecutive voucher numbers from first_voucher, in plan order.
    for (std::size_t i = 0; i < plan.keys.size(); ++i)
        seen.emplace_back(plan.keys[i], posted.first_voucher + static_cast<int>(i));
    const std::string seen_path = BankSeenPath(ledger.ledger_path);
    // If the keys cannot be saved, these vouchers count as unmatched on the next reading. Their
    // lines then show "finns redan?" instead of "redan bokförd".
    if (!RememberBankLines(seen_path, seen, files)) {
        posted.warning = "Verifikationerna är bokförda, men det gick inte att skriva " + seen_path +
                         ". Läses kontoutdraget in igen visas raderna som \"finns redan?\".";
    }
    if (history) posted.warning += (posted.warning.empty() ? "" : " ") + history->text;
    return posted;
}

Outcome<BankBalanceCheck> CheckBankBalance(const BankStatement& statement, Ledger& ledger,
                                           int bank_account) {
    BankBalanceCheck check;
    // When several balances state a closing amount, the last one in the statement is used.
    for (const BankBalance& b : statement.balances) {
        if (!b.closing) continue;
        check.stated = true;
        check.closing = *b.closing;
        check.date = b.closing_date;
        check.account = b.account;
    }
    if (!check.stated) return check;
    // With no closing date, the latest booked line's date stands in for it.
    if (check.date == 0) {
        for (const BankLine& line : statement.lines) {
            if (line.not_booked.empty()) check.date = std::max(check.date, line.date);
        }
    }
    // If the date converts to 0, every voucher is summed regardless of date.
    const std::int32_t until = LedgerDateOf(check.date);
    double balance = ledger.accounts.at(bank_account).opening_balance;
    // The bank account's opening balance plus every voucher row on it up to the date is summed in
    // kronor, then rounded to öre once.
    bool read = ledger.ForEachVoucher(1, ledger.voucher_count(), [&](int, const VoucherRecord& v) {
        if (until != 0 && v.date > until) return;
        for (std::size_t r = 0; r < kVoucherRows; ++r) {
            if (v.account[r] == bank_account) balance += v.amount[r];
        }
    });
    if (!read) {
        return Refusal("Felmeddelande",
                       "Det gick inte att läsa verifikationerna i bokföringsboken.");
    }
    check.ledger_balance = ToOre(balance);
    return check;
}

std::string BankBalanceText(const BankBalanceCheck& check, int bank_account) {
    if (!check.stated) return "Kontoutdraget anger inget utgående saldo.";
    std::string text = "Saldo enligt kontoutdraget " + BankDateText(check.date) + ": " +
                       BankAmountText(check.closing) + ". Saldo på " +
                       std::to_string(bank_account) +
                       " i bokföringen samma dag: " + BankAmountText(check.ledger_balance) + ".";
    if (check.closing == check.ledger_balance) return text + " Saldona stämmer.";
    // The difference is the bank's balance minus the ledger's. A statement showing 1 000,00
    // against 950,00 in the ledger gives "Skillnad: 50,00".
    return text + " Skillnad: " + BankAmountText(check.closing - check.ledger_balance) + ".";
}

}  // namespace mivra
