// mivra-cli visa: one posted voucher in full, as UTF-8 text for the terminal.
// The ledger is opened read-only and never written.

#include <charconv>
#include <optional>

#include "cli/commands.h"
#include "entry/correction.h"
#include "entry/voucher_search.h"
#include "ledger/attachments.h"
#include "ledger/history.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

constexpr const char* kVisaUsage = "Användning: mivra-cli visa BOK N\n";

}  // namespace

// The whole word must be a number that fits in an int. "12a", an empty word and an overflowing
// number all give nothing. A leading "-" is accepted, so "-3" gives -3, and callers check the
// range.
std::optional<int> ParseVoucherNo(const std::string& word) {
    int number = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return number;
}

// Each failure has already been reported on err when this gives nothing.
std::optional<Ledger> OpenForReading(const std::string& path, CliIo& io) {
    if (LedgerFileMissing(io, path)) return std::nullopt;
    auto opened = OpenLedger(io.files, path, {.read_only = true});
    if (!opened) {
        io.err << opened.failure().message.text << "\n";
        return std::nullopt;
    }
    return std::move(opened->ledger);
}

// The command needs exactly two words: the ledger and the voucher number.
int RunVisa(const CliArgs& args, CliIo& io) {
    std::optional<int> number;
    if (args.size() == 2) number = ParseVoucherNo(args[1]);
    if (!number) {
        io.err << kVisaUsage;
        return 2;
    }
    auto ledger = OpenForReading(args[0], io);
    if (!ledger) return 1;
    auto shown = ReadShownVoucher(*ledger, *number);
    if (!shown) {
        io.err << shown.failure().message.text << "\n";
        return 1;
    }
    io.out << Utf8FromCp1252(ShownVoucherText(*shown));
    auto history = ReadHistory(args[0], io.files);
    // An unreadable history counts as an empty one, so the correction note is simply left out.
    auto note = CorrectionNote(*ledger, *shown, ParseHistory(history.value_or("")));
    if (note && !note->empty()) io.out << *note << "\n";
    auto attachments = LoadAttachments(args[0], io.files);
    // A failure to load the attachments exits 1 even though the voucher has already been printed.
    if (!attachments) {
        io.err << attachments.failure().message.text << "\n";
        return 1;
    }
    for (const auto& a : AttachmentsOf(*attachments, *number)) {
        io.out << "Underlag: " << AttachmentLine(a) << "\n";
    }
    return 0;
}

}  // namespace mivra
