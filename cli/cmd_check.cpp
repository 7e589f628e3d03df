#include "cli/commands.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

int RunCheck(const CliArgs& args, CliIo& io) {
    std::string path;
    bool repair = false;
    int wait_seconds = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--repair") {
            repair = true;
        } else if (a == "--wait" && i + 1 < args.size() && ParseWaitSeconds(args[i + 1])) {
            wait_seconds = *ParseWaitSeconds(args[++i]);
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
    std::optional<std::shared_ptr<FileLock>> lock;
    if (repair) {
        lock = TakeWriterLock(io, path, wait_seconds);
        if (!lock) return 1;
    }
    // Looked at read-only first: a repair is made whole or not at all, and
    // damaged vouchers have no repair.
    auto opened = OpenLedger(io.files, path, {.read_only = true});
    if (opened && repair && opened->damage.empty()) {
        opened->ledger.Close();
        opened = OpenLedger(io.files, path, {.lock = *lock});
    }
    if (!opened) {
        io.err << path << ": " << opened.failure().message.text << "\n";
        return 2;
    }
    repair = repair && opened->damage.empty();
    const Ledger& l = opened->ledger;
    io.out << "Bokföringsbok: " << path << "\n"
           << "Företag: " << Utf8FromCp1252(Trim(l.properties.business_name)) << "\n"
           << "Räkenskapsår: " << FormatLedgerDate(l.properties.fiscal_start) << " - "
           << FormatLedgerDate(l.properties.fiscal_end) << "\n"
           << "Kontoplan: " << l.ChartType() << "\n"
           << "Nästa verifikationsnummer: " << l.next_voucher_no << "\n";

    const char* will = repair ? "rättades" : "behöver rättas";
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
    if (!opened->damage.empty()) {
        io.out << "Bokföringsboken är skadad och kan inte rättas: återställ den från en "
                  "säkerhetskopia. Ingenting har ändrats i filen.\n";
        return 1;
    }
    bool needs = !opened->repairs.empty() || opened->torn_tail.has_value();
    if (!needs) io.out << "Inga rättelser behövs.\n";
    return needs ? 1 : 0;
}

}  // namespace mivra
