// mivra-cli sök: one line per posted voucher a filter finds (number, date,
// text, debit sum), from one read-only pass over the ledger.

#include "cli/commands.h"
#include "entry/voucher_search.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

constexpr const char* kSokUsage =
    "Användning: mivra-cli sök BOK [--text T] [--account NNNN] [--from ÅÅMMDD] [--to ÅÅMMDD] "
    "[--amount BELOPP]\n";

}  // namespace

// The exit codes follow grep: 0 when something is found, 1 when nothing matches, 2 for a usage,
// file or read error.
int RunSok(const CliArgs& args, CliIo& io) {
    // No match is exit 1, so a usage or file error is 2, as for grep.
    constexpr int kFailed = 2;
    std::string path;
    FilterFields fields;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The five filter options each pick the field their value fills. Any other word gets no
        // field.
        std::string* field = a == "--text"      ? &fields.text
                             : a == "--account" ? &fields.account
                             : a == "--from"    ? &fields.from
                             : a == "--to"      ? &fields.to
                             : a == "--amount"  ? &fields.amount
                                                : nullptr;
        if (field && i + 1 < args.size()) {
            // Ledger text is Windows-1252, so each value is converted before it is stored. A
            // character with no Windows-1252 form cannot match anything and stops the command with
            // 2.
            auto bytes = Cp1252FromUtf8(args[++i]);
            if (!bytes) {
                io.err << "Tecknet går inte att söka efter i en bokföringsbok: " << args[i] << "\n";
                return kFailed;
            }
            *field = *bytes;
        } else if (path.empty() && !field && !a.starts_with("--")) {
            path = a;
        } else {
            io.err << "Okänt eller ofullständigt argument: " << a << "\n" << kSokUsage;
            return kFailed;
        }
    }
    if (path.empty()) {
        io.err << kSokUsage;
        return kFailed;
    }
    // All the fields are checked together here, so a bad date or amount is reported before the
    // ledger is opened.
    auto filter = ParseFilter(fields);
    if (!filter) {
        io.err << filter.failure().message.text << "\n";
        return kFailed;
    }
    auto ledger = OpenForReading(path, io);
    if (!ledger) return kFailed;
    auto found = FindVouchers(*ledger, *filter);
    if (!found) {
        io.err << found.failure().message.text << "\n";
        return kFailed;
    }
    // The pager reads each summary when asked for it. A null result is a read failure, which ends
    // the listing with 2 even after some lines have been printed.
    VoucherPager pager(*ledger, std::move(*found));
    for (int i = 0; i < pager.size(); ++i) {
        const VoucherSummary* line = pager.At(i);
        if (!line) {
            io.err << LedgerReadWriteFailure().message.text << "\n";
            return kFailed;
        }
        io.out << Utf8FromCp1252(SummaryLine(*line)) << "\n";
    }
    return pager.size() > 0 ? 0 : 1;
}

}  // namespace mivra
