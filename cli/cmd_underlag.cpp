// mivra-cli underlag and logg: the receipts of a voucher and the ledger's
// processing history, both in files beside the ledger.

#include "cli/commands.h"
#include "ledger/attachments.h"
#include "ledger/history.h"

namespace mivra {
namespace {

// Two forms exist: attaching files or listing them, and marking one attachment as wrong.
constexpr const char* kUnderlagUsage =
    "Användning: mivra-cli underlag BOK N [FIL ...] [--wait SEKUNDER]\n"
    "           mivra-cli underlag BOK N --felaktig NR SKÄL [--wait SEKUNDER]\n";
constexpr const char* kLoggUsage = "Användning: mivra-cli logg BOK\n";

// The parsed words of the underlag command. voucher_no is the second word; files are any words
// after it; wait_seconds stays 0 when --wait is absent.
struct UnderlagArgs {
    std::string path;
    int voucher_no = 0;
    std::vector<std::string> files;
    std::optional<int> wrong;  // the attachment's number in the voucher's list, from 1
    std::string reason;
    int wait_seconds = 0;
};

// Returns nothing for any usage error. The first free word is the ledger, the second is the
// voucher number and the rest are files. --felaktig takes a number of at least 1 and a reason, and
// it cannot be combined with files. For example, "bok 5 --felaktig 2 skäl" marks the second
// attachment of voucher 5.
std::optional<UnderlagArgs> ParseUnderlagArgs(const CliArgs& args) {
    UnderlagArgs parsed;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (auto seconds = TakeWaitOption(args, i)) {
            parsed.wait_seconds = *seconds;
        } else if (args[i] == "--felaktig" && i + 2 < args.size()) {
            parsed.wrong = ParseVoucherNo(args[i + 1]);
            if (!parsed.wrong || *parsed.wrong < 1) return std::nullopt;
            parsed.reason = args[i + 2];
            i += 2;
        } else if (args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() < 2) return std::nullopt;
    auto number = ParseVoucherNo(words[1]);
    if (!number) return std::nullopt;
    parsed.path = words[0];
    parsed.voucher_no = *number;
    parsed.files.assign(words.begin() + 2, words.end());
    if (parsed.wrong && !parsed.files.empty()) return std::nullopt;
    return parsed;
}

// Lists a voucher's attachments, read-only and without a lock. Vouchers are numbered from 1 up to
// the ledger's voucher count. The list numbers start at 1, which is the number --felaktig expects.
int ListAttachments(const UnderlagArgs& parsed, CliIo& io) {
    auto ledger = OpenForReading(parsed.path, io);
    if (!ledger) return 1;
    if (parsed.voucher_no < 1 || parsed.voucher_no > ledger->voucher_count()) {
        return Refuse(io, "Verifikation " + std::to_string(parsed.voucher_no) +
                              " finns inte i bokföringsboken.");
    }
    auto all = LoadAttachments(parsed.path, io.files);
    if (!all) return Refuse(io, all.failure().message.text);
    auto mine = AttachmentsOf(*all, parsed.voucher_no);
    if (mine.empty()) {
        io.out << "Verifikation " << parsed.voucher_no << " har inget underlag.\n";
        return 0;
    }
    int n = 0;
    for (const auto& a : mine) {
        io.out << ++n << ". " << AttachmentLine(a) << "\n   " << StoredPath(parsed.path, a) << "\n";
    }
    return 0;
}

}  // namespace

// Listing takes no lock. Attaching or marking takes the writer's lock first, for the rest of the
// command.
int RunUnderlag(const CliArgs& args, CliIo& io) {
    auto parsed = ParseUnderlagArgs(args);
    if (!parsed) {
        io.err << kUnderlagUsage;
        return 2;
    }
    if (parsed->files.empty() && !parsed->wrong) return ListAttachments(*parsed, io);
    if (LedgerFileMissing(io, parsed->path)) return 1;
    // The window writes the same index; one writer at a time.
    auto lock = TakeWriterLock(io, parsed->path, parsed->wait_seconds);
    if (!lock) return 1;
    auto ledger = OpenForReading(parsed->path, io);
    if (!ledger) return 1;

    if (parsed->wrong) {
        auto all = LoadAttachments(parsed->path, io.files);
        if (!all) return Refuse(io, all.failure().message.text);
        // The number counts within the voucher, as the list shows them.
        int seen = 0;
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < all->size(); ++i) {
            if ((*all)[i].voucher_no == parsed->voucher_no && ++seen == *parsed->wrong) index = i;
        }
        if (!index) {
            return Refuse(io, "Verifikation " + std::to_string(parsed->voucher_no) +
                                  " har inget underlag nummer " + std::to_string(*parsed->wrong) +
                                  ".");
        }
        auto marked = MarkAttachmentWrong(*ledger, *index, parsed->reason, io.files);
        if (!marked) return Refuse(io, marked.failure().message.text);
        TellHistoryFailure(io, marked->history_failure);
        io.out << "Underlaget " << marked->added.front().original_name
               << " är markerat som felaktigt.\n";
        return 0;
    }

    auto attached = AttachFiles(*ledger, parsed->voucher_no, parsed->files, io.files);
    if (!attached) return Refuse(io, attached.failure().message.text);
    TellHistoryFailure(io, attached->history_failure);
    for (const auto& a : attached->added) {
        io.out << a.original_name << " är underlag till verifikation " << a.voucher_no << ".\n";
    }
    return 0;
}

// The command takes exactly one word, the ledger. An empty history is a notice on err with exit 0;
// otherwise the history bytes go to stdout unchanged.
int RunLogg(const CliArgs& args, CliIo& io) {
    if (args.size() != 1) {
        io.err << kLoggUsage;
        return 2;
    }
    if (LedgerFileMissing(io, args[0])) return 1;
    auto bytes = ReadHistory(args[0], io.files);
    if (!bytes)
        return Refuse(io, "Behandlingshistoriken " + HistoryPath(args[0]) + " kunde inte läsas.");
    if (bytes->empty()) {
        io.err << "Bokföringsboken har ingen behandlingshistorik ännu.\n";
        return 0;
    }
    io.out << *bytes;
    return 0;
}

}  // namespace mivra
