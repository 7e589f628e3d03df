// mivra-cli moms: the VAT return of one period, the same bytes as the
// window's report and upload file, and with --bokför the settlement voucher.
// With --med the other fiscal year's ledger supplies the months of the
// period that lie in its year. Everything that can refuse is decided before
// anything is written.

#include <optional>
#include <vector>

#include "cli/commands.h"
#include "exchange/eskd_file.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "reports/vat_return.h"
#include "text/cp1252.h"

namespace mivra {

namespace {

// Exit code 1 is returned where a missing ledger file or a lock that cannot be taken stops the
// run, and 2 where the arguments are wrong or a ledger or output file cannot be read or written.
constexpr int kRefused = 1;
constexpr int kFailed = 2;

constexpr const char* kMomsUsage =
    "Användning: mivra-cli moms BOK --period PERIOD [--med ANDRA.bok] [--orgnr NNNNNN-NNNN] "
    "[-o FIL] [--eskd FIL] [--bokför [--force] [--wait SEKUNDER]]\n"
    "PERIOD: ÅÅÅÅ-MM (månad), ÅÅÅÅ-Qn (kvartal 1-4) eller år (hela räkenskapsåret)\n";

// Filled by ParseMomsOptions. The period and the ledger path are required. post gates force and
// wait_seconds, and parsing rejects either of them without --bokför.
struct MomsOptions {
    std::string ledger_path;
    std::optional<VatPeriodChoice> period;
    std::optional<std::string> org_nr;
    std::optional<std::string> output;
    std::optional<std::string> eskd;
    std::optional<std::string> other_year;
    bool post = false;
    bool force = false;
    std::optional<int> wait_seconds;
};

// Returns an error text for the caller to print with the usage, or nothing when the words fit. A
// repeated value flag keeps its last value. For example, "bok.bok --period 2024-Q2 --bokför --wait
// 30" gives the ledger path, the period, post and a wait of 30 seconds.
std::optional<std::string> ParseMomsOptions(const CliArgs& args, MomsOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--period" || a == "--orgnr" || a == "-o" || a == "--eskd" || a == "--med") {
            // A value flag given as the last word is an error, so the index never reads past the
            // end of args.
            if (i + 1 >= args.size()) return a + " saknar värde.";
            const std::string& value = args[++i];
            if (a == "--period") {
                o.period = ParseVatPeriodChoice(value);
                if (!o.period) return "Perioden ska anges som ÅÅÅÅ-MM, ÅÅÅÅ-Qn eller år: " + value;
            } else if (a == "--orgnr") {
                o.org_nr = value;
            } else if (a == "--med") {
                o.other_year = value;
            } else {
                (a == "-o" ? o.output : o.eskd) = value;
            }
        } else if (a == "--bokför") {
            o.post = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--wait") {
            if (i + 1 >= args.size()) return a + " saknar värde.";
            o.wait_seconds = ParseWaitSeconds(args[++i]);
            if (!o.wait_seconds) return "--wait väntar sig sekunder, 0 till 86400: " + args[i];
        } else if (auto why = TakeLedgerWord(a, o.ledger_path)) {
            return why;
        }
    }
    if (o.ledger_path.empty()) return "Ange bokföringsboken.";
    if (!o.period) return "Ange perioden med --period.";
    // These two only affect posting, so given alone they are rejected rather than quietly ignored.
    if (o.force && !o.post) return "--force gäller bara tillsammans med --bokför.";
    if (o.wait_seconds && !o.post) return "--wait gäller bara tillsammans med --bokför.";
    return std::nullopt;
}

}  // namespace

int RunMoms(const CliArgs& args, CliIo& io) {
    MomsOptions o;
    if (auto error = ParseMomsOptions(args, o)) {
        io.err << *error << "\n" << kMomsUsage;
        return kFailed;
    }
    // Both ledgers must exist before any lock is taken or any file is opened.
    if (LedgerFileMissing(io, o.ledger_path)) return kRefused;
    if (o.other_year && LedgerFileMissing(io, *o.other_year)) return kRefused;
    // Settling holds the ledger from the reading of the period until the
    // voucher is written, and refuses before any report or file is written.
    std::shared_ptr<FileLock> lock;
    if (o.post) {
        // A missing --wait means 0 seconds.
        auto taken = TakeWriterLock(io, o.ledger_path, o.wait_seconds.value_or(0));
        if (!taken) return kRefused;
        lock = std::move(*taken);
    }
    // The ledger is opened read-only even when posting. The writable opening comes only after
    // every refusal has been decided.
    auto opened = OpenLedger(io.files, o.ledger_path, {.read_only = true});
    if (!opened) {
        io.err << o.ledger_path << ": " << opened.failure().message.text << "\n";
        return kFailed;
    }
    Ledger& ledger = opened->ledger;

    auto settings = LoadLedgerSettings(o.ledger_path, io.files);
    if (!settings) {
        return Refuse(io, "Inställningarna i " + LedgerSettingsPath(o.ledger_path) +
                              " kunde inte läsas. Ingenting har skrivits.");
    }
    // The stored number is used unless --orgnr gives one. A given number must normalize, or the
    // run is refused with the reason NormalizeOrgNumber wrote.
    std::string org_nr = settings->org_nr;
    if (o.org_nr) {
        std::string why;
        auto normal = NormalizeOrgNumber(*o.org_nr, &why);
        if (!normal) return Refuse(io, why);
        org_nr = *normal;
    }
    // Only the e-service file needs the number, so a report alone may be produced without it.
    if (o.eskd && org_nr.empty()) {
        return Refuse(io,
                      "Filen för e-tjänsten behöver organisationsnumret. Ange det med --orgnr "
                      "NNNNNN-NNNN.");
    }
    LoadedVatCodes codes = LoadVatCodes(o.ledger_path, io.files);
    // A problem with the VAT codes refuses posting, but for a report it is only printed and the
    // run goes on with the codes that were loaded.
    if (codes.problem) {
        if (o.post) return Refuse(io, *codes.problem + " Ingen momsavräkning bokförs.");
        io.err << *codes.problem << "\n";
    }

    std::optional<OpenedLedger> other;
    std::optional<LedgerSettings> other_settings;
    if (o.other_year) {
        auto other_opened = OpenLedger(io.files, *o.other_year, {.read_only = true});
        if (!other_opened) {
            io.err << *o.other_year << ": " << other_opened.failure().message.text << "\n";
            return kFailed;
        }
        other = std::move(*other_opened);
        // The other ledger's settings are loaded here and used below when its settlements are
        // gathered.
        other_settings = LoadLedgerSettings(*o.other_year, io.files);
        if (!other_settings) {
            return Refuse(io, "Inställningarna i " + LedgerSettingsPath(*o.other_year) +
                                  " kunde inte läsas. Ingenting har skrivits.");
        }
    }
    // The other ledger's properties are passed only when --med was given. On failure the hint
    // about --med is added only when no other ledger was given and NeedsOtherFiscalYear says the
    // period needs one.
    auto period =
        ResolveVatPeriod(*o.period, ledger.properties, other ? &other->ledger.properties : nullptr);
    if (!period) {
        std::string text = period.failure().message.text;
        if (!other && NeedsOtherFiscalYear(*o.period, ledger.properties)) {
            text += " Ta med det andra räkenskapsårets bokföringsbok med --med FIL.";
        }
        return Refuse(io, text);
    }
    // This is true when the period's first or last day falls outside this ledger's fiscal year.
    // For example, with a year from 2024-02-01 to 2025-01-31 and a period from 2025-01-01 to
    // 2025-03-31, the last day lies outside, so the period spans two years.
    const bool spans_years =
        !InVatPeriod({ledger.properties.fiscal_start, ledger.properties.fiscal_end},
                     period->first) ||
        !InVatPeriod({ledger.properties.fiscal_start, ledger.properties.fiscal_end}, period->last);
    // An other ledger that is not needed is dropped with a note, so its months are not used. Its
    // path is still kept in the output checks below.
    if (other && !spans_years) {
        io.err << "Perioden ligger helt inom räkenskapsåret i " << o.ledger_path << ", så "
               << *o.other_year << " behövs inte.\n";
        other.reset();
    }
    // Each requested output is checked against both ledger paths. Any refusal stops the run before
    // a report or file is written.
    std::vector<std::string> ledgers{o.ledger_path};
    if (o.other_year) ledgers.push_back(*o.other_year);
    for (const auto* target : {&o.output, &o.eskd}) {
        if (!*target) continue;
        for (const std::string& ledger_path : ledgers) {
            if (auto refusal = OutputTargetRefusal(**target, ledger_path, io.files))
                return Refuse(io, *refusal);
        }
    }
    bool found_settlements = false;
    // found_settlements is asked for only on this ledger. It later decides whether the settings
    // must be saved when nothing is posted.
    auto settlements = VatSettlements(ledger, *settings, &found_settlements);
    if (!settlements) {
        io.err << o.ledger_path << ": " << settlements.failure().message.text << "\n";
        return kFailed;
    }
    std::optional<OtherVatYear> other_year;
    if (other) {
        auto other_settlements = VatSettlements(other->ledger, *other_settings);
        if (!other_settlements) {
            io.err << *o.other_year << ": " << other_settlements.failure().message.text << "\n";
            return kFailed;
        }
        other_year.emplace(OtherVatYear{other->ledger, std::move(*other_settlements)});
    }
    // The other year's ledger and settlements are passed only when the period spans both years.
    auto vat = ComputeVatReturn(ledger, codes.codes, *period, *settlements,
                                other_year ? &*other_year : nullptr);
    if (!vat) {
        io.err << o.ledger_path << ": " << vat.failure().message.text << "\n";
        return kFailed;
    }
    std::optional<VoucherInput> settlement;
    if (o.post) {
        // A period overlapping one already reported needs --force.
        if (OverlapsReportedPeriod(*settings, *period) && !o.force)
            return Refuse(io, std::string(kReportedPeriodText) + " Ange i så fall --force.");
        // The settlement voucher is dated the period's last day, so that day must lie in this
        // ledger's year. Otherwise the user is told to post from the other ledger, with this one
        // as --med.
        if (!InVatPeriod({ledger.properties.fiscal_start, ledger.properties.fiscal_end},
                         period->last)) {
            return Refuse(io,
                          "Momsavräkningen dateras periodens sista dag, som ligger i "
                          "räkenskapsåret i " +
                              *o.other_year + ". Bokför den där, med " + o.ledger_path +
                              " som --med.");
        }
        auto voucher = SettlementVoucher(ledger, *vat);
        if (!voucher) return Refuse(io, voucher.failure().message.text);
        if (ledger.voucher_count() >= kMaxVouchers) return Refuse(io, kLedgerFullText);
        // CheckVoucher works on a copy of the account table, so whatever the check does to it
        // never reaches ledger.accounts.
        AccountTable preview = ledger.accounts;
        auto checked = CheckVoucher(preview, ledger.properties, *voucher);
        if (!checked) return Refuse(io, checked.failure().message.text);
        settlement = std::move(*voucher);
    }
    // Both ledgers are closed before anything is written. Posting reopens this ledger writable
    // under the lock, which is still held.
    ledger.Close();
    if (other) other->ledger.Close();

    const std::string report = VatReturnReport(ledger, *vat, org_nr);
    if (o.output) {
        if (!WriteFileAtomically(*o.output, report, io.files)) {
            io.err << "Det gick inte att skriva " << *o.output << ".\n";
            return kFailed;
        }
    } else {
        // A person at a terminal reads it in UTF-8, as mivra-cli rapport writes it.
        const std::string shown = io.out_is_terminal ? Utf8FromCp1252(report) : report;
        io.out.write(shown.data(), static_cast<std::streamsize>(shown.size()));
        io.out.flush();
    }
    // The e-service file is written after the report, so a failure here leaves the report already
    // written.
    if (o.eskd && !WriteFileAtomically(*o.eskd, EskdFile(*vat, org_nr), io.files)) {
        io.err << "Det gick inte att skriva " << *o.eskd << ".\n";
        return kFailed;
    }
    // The number given is remembered for the ledger, as the window does.
    const bool new_org_nr = o.org_nr && settings->org_nr != org_nr;
    settings->org_nr = org_nr;
    if (!settlement) {
        // Without posting, the settings are saved only when there is something new. A failed save
        // is an error only when it was the organisation number that had to be kept.
        if (!new_org_nr && !found_settlements) return 0;
        if (!SaveLedgerSettings(o.ledger_path, *settings, io.files) && new_org_nr) {
            io.err << "Organisationsnumret kunde inte sparas i "
                   << LedgerSettingsPath(o.ledger_path) << ".\n";
            return kFailed;
        }
        // The settlements found by their text are only a record of what the
        // vouchers already say; when it cannot be saved it is found again.
        return 0;
    }

    // The lock taken at the start is handed to the opening, so no other writer can have posted
    // since the period was read.
    auto writable = OpenLedger(io.files, o.ledger_path, {.lock = lock});
    if (!writable) return Refuse(io, writable.failure().message.text);
    PrintOpeningRepairs(*writable, io);
    auto posted = PostVoucher(writable->ledger, *settlement, PostedBy::VatSettlement);
    if (!posted) return Refuse(io, posted.failure().message.text);
    TellHistoryFailure(io, posted->history_failure);
    io.err << "Momsavräkningen är bokförd som verifikation " << posted->voucher_no << ".\n";
    // The voucher is already posted when this save runs. A failure here therefore means only the
    // record that the period is reported was not saved, and that record includes the settlement
    // voucher's number.
    settings->vat_reported.emplace_back(period->first, period->last);
    RecordVatSettlement(*settings, writable->ledger.properties, posted->voucher_no);
    if (!SaveLedgerSettings(o.ledger_path, *settings, io.files)) {
        io.err << "Det gick inte att spara i " << LedgerSettingsPath(o.ledger_path)
               << " att perioden är momsredovisad.\n";
        return kFailed;
    }
    return 0;
}

}  // namespace mivra
