
#include "cli/commands.h"
#include "entry/posting.h"
#include "entry/typed_voucher.h"
#include "ledger/open_ledger.h"
#include "reports/vat_return.h"

namespace mivra {
namespace {

constexpr const char* kPostUsage =
    "Användning: mivra-cli bokför BOK --date ÅÅMMDD --text TEXT --row KONTO BELOPP "
    "[--row KONTO BELOPP ...] [--force] [--wait SEKUNDER]\n";

struct PostArgs {
    std::string path;
    TypedVoucher voucher;
    bool force = false;  // post even into a period whose VAT is reported
    int wait_seconds = 0;
};

std::optional<PostArgs> ParsePostArgs(const CliArgs& args, std::ostream& err) {
    PostArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::size_t left = args.size() - i - 1;
        if (a == "--date" && left >= 1) {
            parsed.voucher.date = args[++i];
        } else if (a == "--text" && left >= 1) {
            parsed.voucher.text = args[++i];
        } else if (auto seconds = TakeWaitOption(args, i)) {
            parsed.wait_seconds = *seconds;
        } else if (a == "--force") {
            parsed.force = true;
        } else if (a == "--row" && left >= 2) {
            parsed.voucher.rows.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
        } else if (parsed.path.empty() && !a.starts_with("--")) {
            parsed.path = a;
        } else {
            err << "Okänt eller ofullständigt argument: " << a << "\n" << kPostUsage;
            return std::nullopt;
        }
    }
    if (parsed.path.empty()) {
        err << kPostUsage;
        return std::nullopt;
    }
    return parsed;
}

int Refuse(CliIo& io, const Failure& failure) {
    io.err << failure.message.text << "\n";
    if (!failure.system_error.empty())
        io.err << "Systemets felmeddelande: " << failure.system_error << "\n";
    return 1;
}

}  // namespace

std::optional<int> RefusalBeforePosting(CliIo& io, Ledger& preview, const VoucherInput& input,
                                        bool force) {
    if (preview.voucher_count() >= kMaxVouchers)
        return Refuse(io, Refusal("Felmeddelande", kLedgerFullText));
    auto checked = CheckVoucher(preview.accounts, preview.properties, input);
    if (!checked) return Refuse(io, checked.failure());
    if (force) return std::nullopt;
    if (auto question = ReportedPeriodQuestion(preview.ledger_path, checked->date, io.files))
        return RefuseUnlessForced(io, *question);
    return std::nullopt;
}

void PrintOpeningRepairs(const OpenedLedger& opened, CliIo& io) {
    if (opened.torn_tail) io.err << TornTailNotice(*opened.torn_tail) << "\n";
    if (!opened.repairs.empty()) {
        io.err << "Saldon rättades för " << opened.repairs.size()
               << " konton efter de bokförda verifikationerna.\n";
    }
    TellHistoryFailure(io, opened.history_failure);
}

int RunPost(const CliArgs& args, CliIo& io) {
    auto parsed = ParsePostArgs(args, io.err);
    if (!parsed) return 2;
    const std::string& path = parsed->path;
    if (LedgerFileMissing(io, path)) return 1;

    // Held from before the voucher number is read until it has been written,
    // so two posters can never be given the same number.
    auto lock = TakeWriterLock(io, path, parsed->wait_seconds);
    if (!lock) return 1;

    // Everything is checked on a read-only opening first, so a refused
    // voucher leaves the file exactly as it was, repairs included.
    auto looked_at = OpenLedger(io.files, path, {.read_only = true});
    if (!looked_at) return Refuse(io, looked_at.failure());
    Ledger& preview = looked_at->ledger;
    auto prepared = PrepareTypedVoucher(parsed->voucher, preview.accounts);
    if (!prepared) return Refuse(io, prepared.failure());
    for (const MessageBox& notice : prepared->notices) io.err << notice.text << "\n";
    if (auto refused = RefusalBeforePosting(io, preview, prepared->input, parsed->force))
        return *refused;
    preview.Close();

    // Opened for writing the ledger is repaired as the program repairs it
    // when it opens a ledger; then the voucher goes through the same posting.
    auto opened = OpenLedger(io.files, path, {.lock = *lock});
    if (!opened) return Refuse(io, opened.failure());
    PrintOpeningRepairs(*opened, io);
    auto posted = PostVoucher(opened->ledger, prepared->input, PostedBy::CliPost);
    if (!posted) return Refuse(io, posted.failure());
    TellHistoryFailure(io, posted->history_failure);
    // A script reads the bare number; a person gets a sentence.
    if (io.out_is_terminal) {
        io.out << "Verifikation " << posted->voucher_no << " bokförd.\n";
    } else {
        io.out << posted->voucher_no << "\n";
    }
    io.out.flush();
    if (!io.out) {
        // A script that never sees the number cannot know what was posted.
        io.err << "Verifikation " << posted->voucher_no
               << " är bokförd, men numret kunde inte skrivas ut.\n";
        return 1;
    }
    return 0;
}

}  // namespace mivra
