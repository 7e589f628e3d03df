// mivra-cli bank: a bank statement read against a ledger, every line with its
// proposed counter-account and status, and with --bokför the lines posted.

#include <algorithm>
#include <optional>

#include "cli/commands.h"
#include "exchange/bank_posting.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "reports/vat_return.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// Exit codes for this command: kRefused when the ledger, its settings, the lock or the posting
// refuses the work, and kUsage for bad arguments and for a statement file that cannot be read.
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr const char* kBankUsage =
    "Användning: mivra-cli bank BOK FIL [--konto NNNN] [--regler FIL] [--bokför] [--force]\n"
    "                             [--wait SEKUNDER]\n";

// The optional fields stay empty unless given, so RunBank can fall back to the bank account
// remembered in the ledger settings and to the rules path that BankRulesPath derives from the
// ledger path.
struct BankArgs {
    std::string ledger_path;
    std::string statement_path;
    std::optional<int> account;
    std::optional<std::string> rules_path;
    bool post = false;
    bool force = false;
    int wait_seconds = 0;
};

// Writes the reason and then the usage text to stderr, and returns kUsage. ParseBankArgs ignores
// the result and signals failure with nullopt instead.
int Usage(CliIo& io, const std::string& text) {
    io.err << text << "\n" << kBankUsage;
    return kUsage;
}

// Accepts exactly four decimal digits that are not below "1000". For digit strings of equal
// length, the string comparison gives the same order as the numbers, so "0999" is refused and
// "1000" gives 1000. The digit check runs first, so stoi never sees anything but digits.
std::optional<int> AccountNumber(const std::string& text) {
    if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        text < "1000")
        return std::nullopt;
    return std::stoi(text);
}

// The lines to post: every one that can be; a "finns redan?" line only when forced.
std::vector<std::size_t> Chosen(const BankReading& r, bool force) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < r.proposals.size(); ++i) {
        // The indices are positions in the statement. Proposals and statement lines run in
        // parallel, and the same indices later index posted_as.
        if (CanPost(r.proposals[i]) && (force || !r.proposals[i].maybe_posted)) chosen.push_back(i);
    }
    return chosen;
}

// Pads while the text is still CP1252, where each character is one byte, so the width counts
// characters. Padding after conversion would count "ö" as two bytes and shift the columns. Longer
// text is left uncut. Example: "12,50" at width 16 with right set gets 11 leading spaces.
std::string Padded(std::string cp1252, std::size_t width, bool right = false) {
    if (cp1252.size() < width) {
        cp1252.insert(right ? 0 : cp1252.size(), width - cp1252.size(), ' ');
    }
    return Utf8FromCp1252(cp1252);
}

// posted_as[i] is the voucher number given to statement line i in this run, or 0. A terminal gets
// padded columns; anything else gets one tab-separated line per statement line for scripts.
void PrintLines(CliIo& io, const BankReading& r, const std::vector<int>& posted_as) {
    for (std::size_t i = 0; i < r.statement.lines.size(); ++i) {
        const BankLine& line = r.statement.lines[i];
        const BankProposal& p = r.proposals[i];
        std::string status = posted_as[i] > 0 ? "bokförd (ver " + std::to_string(posted_as[i]) + ")"
                                              : BankStatusText(p);
        // An account or VAT rate of 0 means none and prints as an empty field.
        std::string account = p.counter_account ? std::to_string(p.counter_account) : "";
        std::string vat = p.vat_rate ? std::to_string(p.vat_rate) : "";
        std::string amount = BankAmountText(line.ore);
        if (line.currency != "SEK") amount += " " + line.currency;
        if (io.out_is_terminal) {
            io.out << Padded(BankDateText(line.date), 10) << "  " << Padded(amount, 16, true)
                   << "  " << Padded(BankVoucherText(line), 23) << "  " << Padded(account, 4)
                   << "  " << Padded(vat, 2, true) << "  " << status << "\n";
        } else {
            io.out << BankDateText(line.date) << "\t" << amount << "\t"
                   << Utf8FromCp1252(BankVoucherText(line)) << "\t" << account << "\t" << vat
                   << "\t" << status << "\n";
        }
    }
}

std::optional<BankArgs> ParseBankArgs(const CliArgs& args, CliIo& io) {
    BankArgs parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool has_value = i + 1 < args.size();
        // A --konto followed by an invalid number is not taken here. It falls through to the "-"
        // branch and is refused as incomplete.
        if (a == "--konto" && has_value && AccountNumber(args[i + 1])) {
            parsed.account = AccountNumber(args[++i]);
        } else if (a == "--regler" && has_value) {
            parsed.rules_path = args[++i];
        } else if (auto seconds = TakeWaitOption(args, i)) {
            parsed.wait_seconds = *seconds;
        } else if (a == "--bokför") {
            parsed.post = true;
        } else if (a == "--force") {
            parsed.force = true;
        } else if (a.starts_with("-") && a.size() > 1) {
            Usage(io, "Okänt eller ofullständigt argument: " + a);
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        Usage(io, "Ange bokföringsboken och kontoutdraget.");
        return std::nullopt;
    }
    // --force only changes which lines --bokför posts, so on its own it is refused rather than
    // silently ignored.
    if (parsed.force && !parsed.post) {
        Usage(io, "--force gäller bara --bokför.");
        return std::nullopt;
    }
    parsed.ledger_path = positional[0];
    parsed.statement_path = positional[1];
    return parsed;
}

}  // namespace

int RunBank(const CliArgs& args, CliIo& io) {
    auto parsed = ParseBankArgs(args, io);
    if (!parsed) return kUsage;
    const BankArgs& a = *parsed;
    if (LedgerFileMissing(io, a.ledger_path)) return kRefused;
    auto bytes = ReadWholeFile(io.files, a.statement_path);
    if (!bytes) {
        io.err << "Det gick inte att läsa " << a.statement_path << ".\n";
        return kUsage;
    }
    auto settings = LoadLedgerSettings(a.ledger_path, io.files);
    if (!settings)
        return Refuse(io, "Det gick inte att läsa inställningarna för " + a.ledger_path + ".");
    // An account given on the command line wins for this run. It is stored as the remembered one
    // only after a successful posting.
    const int bank_account = a.account.value_or(RememberedBankAccount(*settings));
    const std::string rules_path = a.rules_path.value_or(BankRulesPath(a.ledger_path));

    // Only a posting run takes the writer lock; a listing run reads without one.
    std::optional<std::shared_ptr<FileLock>> lock;
    if (a.post) {
        // Held from the planning until the lines are remembered.
        lock = TakeWriterLock(io, a.ledger_path, a.wait_seconds);
        if (!lock) return kRefused;
    }
    // Read and planned on a read-only opening first, so a refused file
    // leaves the ledger exactly as it was, repairs included.
    auto opened = OpenLedger(io.files, a.ledger_path, {.read_only = true});
    if (!opened) return Refuse(io, opened.failure().message.text);
    auto reading = ReadBankFile(*bytes, opened->ledger, bank_account, rules_path, io.files);
    if (!reading) return Refuse(io, a.statement_path + ": " + reading.failure().message.text);

    // Without --bokför every entry stays 0, so each line shows BankStatusText.
    std::vector<int> posted_as(reading->statement.lines.size(), 0);
    if (a.post) {
        // This preview plan runs against the read-only opening. Its vouchers only feed the
        // reported-period question, so a refusal here has written nothing.
        auto preview =
            PlanBankPosting(*reading, Chosen(*reading, a.force), opened->ledger, bank_account);
        if (!preview) return Refuse(io, preview.failure().message.text);
        // With --force the reported-period question is skipped altogether. Without it, any
        // question found goes to RefuseUnlessForced.
        if (!a.force) {
            if (auto q = ReportedPeriodQuestion(a.ledger_path, preview->vouchers, io.files))
                return RefuseUnlessForced(io, *q);
        }
        // The writable opening under the held lock may repair the ledger. For that reason the
        // statement is read again and the plan rebuilt against this ledger instead of reusing the
        // preview.
        opened = OpenLedger(io.files, a.ledger_path, {.lock = *lock});
        if (!opened) return Refuse(io, opened.failure().message.text);
        PrintOpeningRepairs(*opened, io);
        reading = ReadBankFile(*bytes, opened->ledger, bank_account, rules_path, io.files);
        if (!reading) return Refuse(io, a.statement_path + ": " + reading.failure().message.text);
        auto plan =
            PlanBankPosting(*reading, Chosen(*reading, a.force), opened->ledger, bank_account);
        if (!plan) return Refuse(io, plan.failure().message.text);
        auto posted = PostBankPlan(opened->ledger, *plan, io.files);
        if (!posted) return Refuse(io, posted.failure().message.text);
        // The plan's vouchers are numbered consecutively from first_voucher, in plan order.
        // Example: first_voucher 41 and plan lines {3, 0} give posted_as[3] = 41 and posted_as[0]
        // = 42.
        for (std::size_t i = 0; i < plan->lines.size(); ++i)
            posted_as[plan->lines[i]] = posted->first_voucher + static_cast<int>(i);
        if (!posted->warning.empty()) io.err << "Varning: " << posted->warning << "\n";
        // The vouchers are already posted at this point, so a failed save of the account is only a
        // warning.
        if (a.account && RememberedBankAccount(*settings) != *a.account) {
            RememberBankAccount(*settings, *a.account);
            if (!SaveLedgerSettings(a.ledger_path, *settings, io.files))
                io.err << "Varning: bankkontot kunde inte sparas för bokföringsboken.\n";
        }
    }
    // This is the writable opening after a posting and the read-only one otherwise. The balance
    // check below sees any vouchers just posted.
    Ledger& ledger = opened->ledger;
    PrintLines(io, *reading, posted_as);
    if (a.post) {
        int count = static_cast<int>(
            std::count_if(posted_as.begin(), posted_as.end(), [](int n) { return n > 0; }));
        if (count == 0) {
            io.out << "Inga nya rader att bokföra.\n";
        } else {
            // The lowest number: the lines are posted in date order, not the file's.
            int first = 0;
            for (int n : posted_as) {
                if (n > 0 && (first == 0 || n < first)) first = n;
            }
            io.out << "Bokförda verifikationer: " << first;
            if (count > 1) io.out << "–" << first + count - 1;
            io.out << "\n";
        }
    }
    for (const std::string& note : reading->statement.notes) io.out << "Obs: " << note << "\n";
    auto check = CheckBankBalance(reading->statement, ledger, bank_account);
    if (!check) return Refuse(io, check.failure().message.text);
    io.out << BankBalanceText(*check, bank_account) << "\n";
    return 0;
}

}  // namespace mivra
