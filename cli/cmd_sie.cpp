// mivra-cli sie-export and sie-import: the year handed to an accountant as an
// SIE 4 file, and SIE files read into a new ledger or appended to one.

#include <filesystem>
#include <optional>

#include "cli/commands.h"
#include "exchange/sie_export.h"
#include "exchange/sie_import.h"
#include "exchange/sru_fields.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "reports/vat_return.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// Exit codes: 1 goes with a refusal (the same code Refuse returns), and 2 goes with bad arguments
// or a file that cannot be read. sie-export gives 2 for a missing ledger, while sie-import
// --append gives 1.
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr const char* kExportUsage =
    "Användning: mivra-cli sie-export BOK [-o FIL] [--orgnr NNNNNN-NNNN]\n";
constexpr const char* kImportUsage =
    "Användning: mivra-cli sie-import FIL BOK [--split-via KONTO]\n"
    "            mivra-cli sie-import --append FIL BOK [--force] [--split-via KONTO]\n"
    "                                      [--wait SEKUNDER]\n";

// The log is a report's bytes; the terminal gets UTF-8 and plain line ends.
void PrintLog(CliIo& io, const std::string& log) {
    // The log holds Windows-1252 report bytes, so it is converted before it reaches the UTF-8
    // terminal. Removing every '\r' afterwards turns CRLF line ends into plain '\n'.
    std::string text = Utf8FromCp1252(log);
    std::erase(text, '\r');
    io.err << text;
}

// Writes the reason first and the command's usage text under it, then returns 2.
int Usage(CliIo& io, const std::string& text, const char* usage) {
    io.err << text << "\n" << usage;
    return kUsage;
}

}  // namespace

// Only "-o" and "--orgnr" take a value, and a repeated one overwrites the earlier value. The first
// word not starting with "-" is the ledger. Anything else is a usage error: a second ledger word,
// an unknown option, or "-o" as the last word with no value after it.
int RunSieExport(const CliArgs& args, CliIo& io) {
    std::string ledger_path;
    std::optional<std::string> output;
    std::optional<std::string> org_nr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "-o" || a == "--orgnr") && i + 1 < args.size()) {
            (a == "-o" ? output : org_nr) = args[++i];
        } else if (ledger_path.empty() && !a.starts_with("-")) {
            ledger_path = a;
        } else {
            return Usage(io, "Okänt eller ofullständigt argument: " + a, kExportUsage);
        }
    }
    if (ledger_path.empty()) return Usage(io, "Ange bokföringsboken.", kExportUsage);
    // An empty --orgnr skips the check. The comparison below then stores the empty text in place
    // of the remembered number.
    if (org_nr && !org_nr->empty()) {
        // Checked as the VAT return checks it: the two share the remembered number.
        std::string why;
        auto normal = NormalizeOrgNumber(*org_nr, &why);
        if (!normal) return Usage(io, why, kExportUsage);
        *org_nr = *normal;
    }
    // The target is checked before the ledger is opened or any settings are saved, so a refused
    // target leaves everything untouched.
    if (output) {
        if (auto refusal = OutputTargetRefusal(*output, ledger_path, io.files))
            return Refuse(io, *refusal);
    }

    if (LedgerFileMissing(io, ledger_path)) return kUsage;
    auto opened = OpenLedger(io.files, ledger_path, {.read_only = true});
    if (!opened) {
        io.err << ledger_path << ": " << opened.failure().message.text << "\n";
        return kUsage;
    }
    auto settings = LoadLedgerSettings(ledger_path, io.files);
    if (!settings)
        return Refuse(io, "Det gick inte att läsa inställningarna för " + ledger_path + ".");
    // Settings are saved only when the number differs. The save happens before the export is
    // built, so the new number stays remembered even if SieExport refuses below.
    if (org_nr && *org_nr != settings->org_nr) {
        // Remembered for the next export and the VAT return, as the window does.
        settings->org_nr = *org_nr;
        if (!SaveLedgerSettings(ledger_path, *settings, io.files))
            return Refuse(io,
                          "Det gick inte att spara organisationsnumret för " + ledger_path + ".");
    }
    // SieExport fills this list through the pointer in its options. The list is only reported on
    // err after the file is out, and the exit code stays 0.
    std::vector<std::string> unwritable;
    // The SRU fields come from the accounts, the company form and the saved SRU settings. Any
    // problem LoadSruSettings reports is not looked at here; only its settings are used.
    auto bytes = SieExport(opened->ledger, {TodayOnThisMachine(), settings->org_nr, &unwritable},
                           SruFieldsForSie(opened->ledger.accounts, settings->company_form,
                                           LoadSruSettings(ledger_path, io.files).settings));
    if (!bytes) return Refuse(io, bytes.failure().message.text);
    if (output) {
        if (!WriteFileAtomically(*output, *bytes, io.files))
            return Refuse(io, "Det gick inte att skriva " + *output + ".");
    } else {
        // The SIE bytes go to stdout as they are, even on a terminal. Flushing before the stream
        // check makes a failed write, such as a closed pipe, show up as a refusal.
        io.out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        io.out.flush();
        if (!io.out) return Refuse(io, "Det gick inte att skriva SIE-filen.");
    }
    if (!unwritable.empty()) io.err << SieUnwritableText(unwritable) << "\n";
    return 0;
}

// Two modes share the argument parsing. Without --append the ledger must not exist and is created
// from the file. With --append the vouchers are added to an existing ledger under the writer's
// lock, and the SIE file is then marked as read.
int RunSieImport(const CliArgs& args, CliIo& io) {
    bool append = false;
    bool force = false;
    std::optional<int> wait_seconds;
    SieImportOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--append") {
            append = true;
        } else if (a == "--force") {
            force = true;
        } else if (auto seconds = TakeWaitOption(args, i)) {
            wait_seconds = seconds;
        } else if (a == "--split-via" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            // The string comparison with "1000" is sound because by then the value is exactly four
            // digits. For example, "0999" is refused, "12a4" fails the digit test, and "1930"
            // passes. The std::stoi call below can therefore not throw.
            if (v.size() != 4 || v.find_first_not_of("0123456789") != std::string::npos ||
                v < "1000")
                return Usage(io, "--split-via väntar sig ett kontonummer 1000–9999: " + v,
                             kImportUsage);
            options.split_via = std::stoi(v);
        } else if (a.starts_with("-") && a.size() > 1) {
            return Usage(io, "Okänt eller ofullständigt argument: " + a, kImportUsage);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return Usage(io, "Ange SIE-filen och bokföringsboken.", kImportUsage);
    // --force and --wait only make sense with --append and are refused in the creating mode.
    if (force && !append) return Usage(io, "--force gäller bara --append.", kImportUsage);
    if (wait_seconds && !append) return Usage(io, "--wait gäller bara --append.", kImportUsage);
    const std::string& sie_path = positional[0];
    const std::string& ledger_path = positional[1];

    std::error_code ec;
    // The creating mode refuses any path that already exists, of any kind.
    if (!append && std::filesystem::exists(ledger_path, ec))
        return Refuse(io, "Filen " + ledger_path + " finns redan. Mivra skriver inte över den.");
    if (append && LedgerFileMissing(io, ledger_path)) return kRefused;

    // An unreadable file exits 2, while a file that reads but does not parse is a refusal with 1.
    auto bytes = ReadSieFileBytes(io.files, sie_path);
    if (!bytes) {
        io.err << "Det gick inte att läsa " << sie_path << ".\n";
        return kUsage;
    }
    auto file = ParseSie(*bytes);
    if (!file) return Refuse(io, sie_path + ": " + file.failure().message.text);

    if (!append) {
        auto plan = PlanSieImport(*file, options);
        if (!plan) return Refuse(io, plan.failure().message.text);
        // If the absolute path cannot be formed, the path as given is used instead.
        std::string absolute = std::filesystem::absolute(ledger_path, ec).string();
        if (ec) absolute = ledger_path;
        // TerminalUi prints any message from creation on err and answers every question No.
        TerminalUi ui(io.err);
        CreateContext ctx{io.files, ui, ExecutableFolder(), "", TodayOnThisMachine()};
        if (auto s = CreateLedgerFromSie(ctx, absolute, *plan); !s)
            return Refuse(io, s.failure().message.text);
        // The log is printed only once the ledger has been created.
        PrintLog(io, plan->log);
        return 0;
    }

    // The file's own flag says it was read in before. Only --force lets it through.
    if (file->read_before && !force)
        return Refuse(io,
                      std::string(kSieReadBeforeText) + " Ange --force för att ändå läsa in den.");
    // Held from the planning against the ledger until every voucher is written.
    auto lock = TakeWriterLock(io, ledger_path, wait_seconds.value_or(0));
    if (!lock) return kRefused;
    // Checked on a read-only opening first, so a refused file leaves the
    // ledger exactly as it was, repairs included.
    {
        // The read-only opening lives only in this block, so it is gone before the writable
        // opening below takes the lock's file.
        auto looked_at = OpenLedger(io.files, ledger_path, {.read_only = true});
        if (!looked_at) return Refuse(io, looked_at.failure().message.text);
        auto plan = PlanSieAppend(*file, looked_at->ledger, options);
        if (!plan) return Refuse(io, plan.failure().message.text);
        if (!force) {
            // The window would ask about vouchers that fall in an already reported period. Here
            // that becomes a refusal naming --force.
            if (auto question = ReportedPeriodQuestion(ledger_path, plan->vouchers, io.files))
                return RefuseUnlessForced(io, *question);
        }
    }
    auto opened = OpenLedger(io.files, ledger_path, {.lock = *lock});
    if (!opened) return Refuse(io, opened.failure().message.text);
    // The writable opening may have repaired the file, so the plan is made again against the
    // ledger that will actually be written.
    PrintOpeningRepairs(*opened, io);
    auto plan = PlanSieAppend(*file, opened->ledger, options);
    if (!plan) return Refuse(io, plan.failure().message.text);
    if (auto s = AppendSieVouchers(opened->ledger, *plan); !s)
        return Refuse(io, s.failure().message.text);
    // A history line that could not be written is reported on err, but the vouchers stand and the
    // exit code stays 0.
    TellHistoryFailure(io, RecordSieVouchers(opened->ledger, *plan, io.files));
    PrintLog(io, plan->log);

    // The format's own guard against reading the same file twice.
    auto marked = MarkSieRead(*bytes);
    // If the flag cannot be set or written, this is only a warning. The vouchers are already
    // appended, so the command still exits 0.
    if (!marked || !WriteFileAtomically(sie_path, *marked, io.files)) {
        io.err << "Varning: " << sie_path
               << " kunde inte markeras som inläst (#FLAGGA 1). Läs inte in den igen.\n";
    }
    return 0;
}

}  // namespace mivra
