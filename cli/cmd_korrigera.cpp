// mivra-cli korrigera: posts the correction voucher of a posted voucher, the
// same rows with opposite signs, through the same posting as the window.

#include "cli/commands.h"
#include "entry/correction.h"
#include "entry/posting.h"
#include "ledger/open_ledger.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

constexpr const char* kKorrigeraUsage =
    "Användning: mivra-cli korrigera BOK N [--date ÅÅMMDD] [--force] [--wait SEKUNDER]\n";

// voucher_no stays 0 only until parsing succeeds. The path and the number come from exactly two
// positional words.
struct KorrigeraArgs {
    std::string path;
    int voucher_no = 0;
    std::optional<std::string> date;
    bool force = false;
    int wait_seconds = 0;
};

std::optional<KorrigeraArgs> ParseKorrigeraArgs(const CliArgs& args, std::ostream& err) {
    KorrigeraArgs parsed;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--date" && i + 1 < args.size()) {
            parsed.date = args[++i];
        } else if (args[i] == "--force") {
            parsed.force = true;
        } else if (auto seconds = TakeWaitOption(args, i)) {
            parsed.wait_seconds = *seconds;
        } else if (!args[i].starts_with("--")) {
            words.push_back(args[i]);
        } else {
            err << "Okänt eller ofullständigt argument: " << args[i] << "\n" << kKorrigeraUsage;
            return std::nullopt;
        }
    }
    std::optional<int> number;
    // Anything other than exactly two words, or a second word that ParseVoucherNo rejects, gives
    // the usage text.
    if (words.size() == 2) number = ParseVoucherNo(words[1]);
    if (!number) {
        err << kKorrigeraUsage;
        return std::nullopt;
    }
    parsed.path = words[0];
    parsed.voucher_no = *number;
    return parsed;
}

// Lets each failed result below be refused with its message text in one call.
int Refuse(CliIo& io, const Failure& failure) { return Refuse(io, failure.message.text); }

}  // namespace

int RunKorrigera(const CliArgs& args, CliIo& io) {
    auto parsed = ParseKorrigeraArgs(args, io.err);
    if (!parsed) return 2;
    if (LedgerFileMissing(io, parsed->path)) return 1;

    // Held from the reading of the voucher until its correction is written.
    auto lock = TakeWriterLock(io, parsed->path, parsed->wait_seconds);
    if (!lock) return 1;

    // Checked on a read-only opening first, so a refusal leaves the file as it was.
    auto looked_at = OpenLedger(io.files, parsed->path, {.read_only = true});
    if (!looked_at) return Refuse(io, looked_at.failure());
    Ledger& preview = looked_at->ledger;
    // The date is fixed once, from the command line or the fiscal year and today's date. The
    // preview and the posted correction therefore carry the same date.
    std::string date = parsed->date.value_or(
        FormatLedgerDate(DefaultCorrectionDate(preview.properties, TodayOnThisMachine())));
    auto prepared = PrepareCorrection(preview, parsed->voucher_no, date);
    if (!prepared) return Refuse(io, prepared.failure());
    // A voucher that is already corrected is refused with exit 1 unless --force is given. With
    // --force, a note about the earlier correction is printed after posting.
    if (prepared->earlier && !parsed->force) {
        io.err << "Verifikation " << parsed->voucher_no << " är redan korrigerad med verifikation "
               << *prepared->earlier << ". Ange --force för att korrigera den igen.\n";
        return 1;
    }
    // The same force flag decides whether the posting checks may refuse. A returned code ends the
    // command before anything is written.
    if (auto refused = RefusalBeforePosting(io, preview, prepared->input, parsed->force))
        return *refused;
    preview.Close();

    auto opened = OpenLedger(io.files, parsed->path, {.lock = *lock});
    if (!opened) return Refuse(io, opened.failure());
    PrintOpeningRepairs(*opened, io);
    // Prepared again on the writable opening, which may have repaired the ledger. The correction
    // posted is this one, not the preview.
    auto correction = PrepareCorrection(opened->ledger, parsed->voucher_no, date);
    if (!correction) return Refuse(io, correction.failure());
    auto posted = PostVoucher(opened->ledger, correction->input, PostedBy::Correction);
    if (!posted) return Refuse(io, posted.failure());
    TellHistoryFailure(io, posted->history_failure);
    if (correction->earlier) {
        io.err << "Verifikation " << parsed->voucher_no << " var redan korrigerad med verifikation "
               << *correction->earlier << " och \xC3\xA4r nu korrigerad en g\xC3\xA5ng till.\n";
    }

    // A script reads the bare number; a person gets a sentence, as from post.
    if (io.out_is_terminal) {
        io.out << "Verifikation " << posted->voucher_no << " bokförd. Den korrigerar verifikation "
               << parsed->voucher_no << ".\n";
    } else {
        io.out << posted->voucher_no << "\n";
    }
    return 0;
}

}  // namespace mivra
