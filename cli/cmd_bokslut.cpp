// mivra-cli bokslut: the year's result posted against equity, as "Bokför
// årets resultat..." posts it, so that next year's ledger opens balanced.

#include <optional>

#include "cli/commands.h"
#include "entry/year_result.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

constexpr const char* kBokslutUsage =
    "Användning: mivra-cli bokslut BOK [--account NNNN] [--date ÅÅMMDD] [--again] "
    "[--wait SEKUNDER]\n";

// account and date stay empty unless given; RunBokslut then proposes an equity account and the
// fiscal year's end date.
struct BokslutArgs {
    std::string path;
    std::optional<int> account;
    std::optional<std::string> date;
    bool again = false;
    int wait_seconds = 0;
};

std::optional<BokslutArgs> ParseBokslutArgs(const CliArgs& args, std::ostream& err) {
    BokslutArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--account" && has_value) {
            const std::string& v = args[++i];
            // Only the form is checked here: exactly four digits, with no lower bound.
            if (v.size() != 4 || v.find_first_not_of("0123456789") != std::string::npos) {
                err << "Felaktigt kontonummer: " << v << " (ange fyra siffror).\n";
                return std::nullopt;
            }
            parsed.account = std::stoi(v);
        } else if (a == "--date" && has_value) {
            parsed.date = args[++i];
        } else if (a == "--again") {
            parsed.again = true;
        } else if (auto seconds = TakeWaitOption(args, i)) {
            parsed.wait_seconds = *seconds;
        } else if (parsed.path.empty() && !a.starts_with("--")) {
            parsed.path = a;
        } else {
            err << "Okänt eller ofullständigt argument: " << a << "\n" << kBokslutUsage;
            return std::nullopt;
        }
    }
    if (parsed.path.empty()) {
        err << kBokslutUsage;
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

int RunBokslut(const CliArgs& args, CliIo& io) {
    auto parsed = ParseBokslutArgs(args, io.err);
    if (!parsed) return 2;
    if (LedgerFileMissing(io, parsed->path)) return 1;

    // Held from the reading of the balances until the result is written.
    auto lock = TakeWriterLock(io, parsed->path, parsed->wait_seconds);
    if (!lock) return 1;

    // Checked on a read-only opening first, so a refusal leaves the file as it was.
    auto looked_at = OpenLedger(io.files, parsed->path, {.read_only = true});
    if (!looked_at) return Refuse(io, looked_at.failure().message.text);
    const Ledger& preview = looked_at->ledger;
    // An unreadable settings file only costs the proposal its company form.
    const CompanyForm form =
        LoadLedgerSettings(parsed->path, io.files).value_or(LedgerSettings{}).company_form;
    // The proposed equity account depends on the chart of accounts and the company form. The form
    // falls back to the default LedgerSettings when the settings cannot be read.
    const int account = parsed->account.value_or(ProposedEquityAccount(preview.accounts, form));
    const std::string date = parsed->date.value_or(FormatLedgerDate(preview.properties.fiscal_end));
    // Built on the preview only so that a failure refuses before anything is written. The vouchers
    // actually posted are produced by PostYearResult below.
    auto voucher = YearResultVouchers(preview.accounts, account, date);
    if (!voucher) return Refuse(io, voucher.failure().message.text);
    // A result that is already booked is refused unless --again is given. The refusal carries
    // BookAgainQuestion's text.
    if (YearResultBooked(preview.accounts) && !parsed->again) {
        return Refuse(io, BookAgainQuestion(preview.accounts).text + " Ange i så fall --again.");
    }
    // The read-only opening is closed before the same file is opened writable under the lock.
    looked_at->ledger.Close();

    auto opened = OpenLedger(io.files, parsed->path, {.lock = *lock});
    if (!opened) return Refuse(io, opened.failure().message.text);
    PrintOpeningRepairs(*opened, io);
    // Posted from the writable opening, whose balances may differ from the preview after opening
    // repairs.
    auto posted = PostYearResult(opened->ledger, account, date);
    if (!posted) return Refuse(io, posted.failure().message.text);
    // Several vouchers can be posted, but a history failure is reported only once: for the first
    // voucher that has one.
    for (const PostedVoucher& p : *posted) {
        if (p.history_failure) {
            TellHistoryFailure(io, p.history_failure);
            break;
        }
    }
    io.out << YearResultPostedText(*posted, account) << "\n";
    return 0;
}

}  // namespace mivra
