/*
 * Reports a ledger's properties and what opening it revealed: a torn last voucher, balance repairs
 * and unnamed accounts, damaged vouchers or accounts, and vouchers the processing history does not
 * mention. The ledger is always opened read-only first. Only with --repair and no damage is it
 * reopened writable under the writer lock, and that opening makes the repairs. Exit code 0 means
 * nothing needed repair, 1 means repairs were needed or made or the file is damaged, and 2 means
 * bad usage or a file that could not be opened.
 */
#include "cli/commands.h"
#include "ledger/history.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// "4, 7-9": runs of numbers as ranges.
std::string NumberRuns(const std::vector<int>& numbers) {
    // Expects ascending numbers. Example: {4, 7, 8, 9} gives "4" for i=0, then j runs from 1 to 3
    // for "7-9", so the result is "4, 7-9". An empty list gives an empty string.
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(numbers[i]);
        if (j > i) text += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return text;
}

// Vouchers the history does not tell of: posted by a program that keeps no
// history, or while its line could not be written. Nothing to repair, so the
// exit code does not change; a ledger older than its history is said once.
void TellMissingHistory(CliIo& io, const std::string& path, int voucher_count) {
    auto bytes = ReadHistory(path, io.files);
    // An unreadable history is only reported and never changes the exit code.
    if (!bytes) {
        io.out << "Behandlingshistoriken " << HistoryPath(path) << " kunde inte läsas.\n";
        return;
    }
    // A ledger with no vouchers cannot lack history, so only the readability check above applies.
    if (voucher_count == 0) return;
    // An empty history with vouchers present means all of them predate it, so they are told as one
    // range instead of listed.
    if (bytes->empty()) {
        io.out << "Behandlingshistorik saknas för verifikationerna 1-" << voucher_count
               << ": de bokfördes innan den började föras. Den börjar vid nästa ändring.\n";
        return;
    }
    std::vector<int> missing =
        VouchersWithoutHistory(VouchersInHistory(ParseHistory(*bytes)), voucher_count);
    if (missing.empty()) return;
    io.out << (missing.size() == 1 ? "Verifikation " : "Verifikationerna ") << NumberRuns(missing)
           << " finns inte i behandlingshistoriken.\n";
}

}  // namespace

int RunCheck(const CliArgs& args, CliIo& io) {
    std::string path;
    bool repair = false;
    int wait_seconds = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--repair") {
            repair = true;
        } else if (auto seconds = TakeWaitOption(args, i)) {
            wait_seconds = *seconds;
        } else if (path.empty() && !a.starts_with("--")) {
            path = a;
        } else {
            io.err << "Okänt argument: " << a << "\n";
            return 2;
        }
    }
    if (path.empty()) {
        io.err << "Användning: mivra-cli kontroll BOK [--repair] [--wait SEKUNDER]\n";
        return 2;
    }
    // A missing ledger exits 2 here, as an unopenable one does below.
    if (LedgerFileMissing(io, path)) return 2;
    std::optional<std::shared_ptr<FileLock>> lock;
    if (repair) {
        lock = TakeWriterLock(io, path, wait_seconds);
        if (!lock) return 1;
    }
    // Looked at read-only first: a repair is made whole or not at all, and
    // damaged vouchers have no repair.
    auto opened = OpenLedger(io.files, path, {.read_only = true});
    // A damaged file is never reopened writable, so with damage nothing is written even with
    // --repair.
    if (opened && repair && opened->damage.empty()) {
        opened->ledger.Close();
        opened = OpenLedger(io.files, path, {.lock = *lock});
    }
    if (!opened) {
        io.err << path << ": " << opened.failure().message.text << "\n";
        return 2;
    }
    // Cleared when damage blocked the writable opening, so the messages say "behöver rättas" and
    // not "rättades".
    repair = repair && opened->damage.empty();
    const Ledger& l = opened->ledger;
    io.out << "Bokföringsbok: " << path << "\n"
           << "Företag: " << Utf8FromCp1252(Trim(l.properties.business_name)) << "\n"
           << "Räkenskapsår: " << FormatLedgerDate(l.properties.fiscal_start) << " - "
           << FormatLedgerDate(l.properties.fiscal_end) << "\n"
           << "Kontoplan: " << l.ChartType() << "\n"
           << "Nästa verifikationsnummer: " << l.next_voucher_no << "\n";

    const char* will = repair ? "rättades" : "behöver rättas";
    // On the read-only opening, torn_tail describes the file without changing it. With repair, the
    // writable opening has already cut the incomplete voucher and saved the backup named here.
    if (const auto& torn = opened->torn_tail) {
        io.out << "Filen är " << torn->length
               << " byte lång: den sista verifikationen skrevs inte klart. "
               << torn->complete_vouchers << " fullständiga verifikationer finns kvar";
        if (repair) {
            io.out << "; den ofullständiga är borttagen och filen som den var sparad som "
                   << torn->backup_path << ".\n";
        } else {
            io.out << "; med --repair tas den ofullständiga bort efter att en kopia sparats.\n";
        }
    }
    for (const auto& r : opened->repairs) {
        if (r.kind == BalanceRepair::Kind::Named) {
            io.out << "Konto " << r.account
                   << " saknar namn men används i verifikationer: får namnet \"?\" (" << will
                   << ").\n";
        } else {
            io.out << "Konto " << r.account << ": saldo " << FormatDecimal(r.from) << " " << will
                   << " till " << FormatDecimal(r.to) << ".\n";
        }
    }
    for (const auto& d : opened->damage) {
        if (d.voucher_no != 0) {
            io.out << "Verifikation " << d.voucher_no << " är skadad: " << d.what << ".\n";
        } else {
            io.out << "Konto " << d.account << " är skadat: " << d.what << ".\n";
        }
    }
    // Damage ends the check with 1 before the history is looked at.
    if (!opened->damage.empty()) {
        io.out << "Bokföringsboken är skadad och kan inte rättas: återställ den från en "
                  "säkerhetskopia. Ingenting har ändrats i filen.\n";
        return 1;
    }
    TellHistoryFailure(io, opened->history_failure);
    TellMissingHistory(io, path, l.voucher_count());
    // Returns 1 even after a successful repair, because repairs were found.
    bool needs = !opened->repairs.empty() || opened->torn_tail.has_value();
    if (!needs) io.out << "Inga rättelser behövs.\n";
    return needs ? 1 : 0;
}

}  // namespace mivra
