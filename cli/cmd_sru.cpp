// mivra-cli sru: the income-tax return (INK2 or NE) of the ledger's fiscal
// year, the same bytes as the window's "Deklarationsunderlag" and its two
// files for the e-service. Reads the ledger only; everything that can refuse
// is decided before anything is written.

#include <filesystem>
#include <optional>

#include "cli/commands.h"
#include "exchange/sru_fields.h"
#include "exchange/sru_file.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "reports/tax_return_report.h"
#include "reports/vat_codes.h"
#include "text/cp1252.h"

namespace mivra {

namespace {

// Refusals exit 1. Unknown arguments, an unreadable ledger and failed writes exit 2.
constexpr int kRefused = 1;
constexpr int kFailed = 2;

constexpr const char* kSruUsage =
    "Användning: mivra-cli sru BOK --form INK2|NE [--orgnr NNNNNN-NNNN | --personnr "
    "ÅÅÅÅMMDDNNNN] [--postnr NNNNN --postort ORT] [-o RAPPORT] [--ut MAPP]\n";

// Each optional field stays empty when its option is not given. form holds the parsed --form, and
// folder is the --ut folder for the two filing files.
struct SruOptions {
    std::string ledger_path;
    std::optional<SruReturn> form;
    std::optional<std::string> org_nr;
    std::optional<std::string> personnummer;
    std::optional<std::string> postnr;
    std::optional<std::string> postort;
    std::optional<std::string> output;
    std::optional<std::string> folder;
};

// Returns the text of the first problem, or nothing when the options hold together. A repeated
// value option overwrites the earlier value. Words that are no option go to TakeLedgerWord, which
// sets the ledger once and rejects a second ledger or an unknown option.
std::optional<std::string> ParseSruOptions(const CliArgs& args, SruOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* value = a == "--orgnr"      ? &o.org_nr
                                            : a == "--personnr" ? &o.personnummer
                                            : a == "--postnr"   ? &o.postnr
                                            : a == "--postort"  ? &o.postort
                                            : a == "-o"         ? &o.output
                                            : a == "--ut"       ? &o.folder
                                                                : nullptr;
        if (a == "--form" || value) {
            if (i + 1 >= args.size()) return a + " saknar värde.";
            const std::string& v = args[++i];
            if (value) {
                *value = v;
                // A value option is done once it is stored. Only --form goes on to be parsed.
                continue;
            }
            o.form = ParseSruReturn(v);
            if (!o.form) return "--form ska vara INK2 eller NE: " + v;
        } else if (auto why = TakeLedgerWord(a, o.ledger_path)) {
            return why;
        }
    }
    if (o.ledger_path.empty()) return "Ange bokföringsboken.";
    if (!o.form) return "Ange blanketten med --form INK2 eller --form NE.";
    // --orgnr fits only INK2 and --personnr only NE, so giving the wrong one for the chosen form
    // is an error.
    if (o.org_nr && *o.form != SruReturn::Ink2) return "--orgnr gäller bara INK2.";
    if (o.personnummer && *o.form != SruReturn::Ne) return "--personnr gäller bara NE.";
    return std::nullopt;
}

}  // namespace

int RunSru(const CliArgs& args, CliIo& io) {
    SruOptions o;
    if (auto error = ParseSruOptions(args, o)) {
        io.err << *error << "\n" << kSruUsage;
        return kFailed;
    }
    const SruReturn kind = *o.form;
    if (LedgerFileMissing(io, o.ledger_path)) return kRefused;
    auto opened = OpenLedger(io.files, o.ledger_path, {.read_only = true});
    if (!opened) {
        io.err << o.ledger_path << ": " << opened.failure().message.text << "\n";
        return kFailed;
    }
    Ledger& ledger = opened->ledger;
    ledger.Close();

    auto settings = LoadLedgerSettings(o.ledger_path, io.files);
    if (!settings) {
        return Refuse(io, "Inställningarna i " + LedgerSettingsPath(o.ledger_path) +
                              " kunde inte läsas. Ingenting har skrivits.");
    }
    // The form must suit the company form saved in the settings, for example INK2 or NE.
    if (auto refusal = SruReturnRefusal(settings->company_form, kind)) return Refuse(io, *refusal);

    // The saved identity is the starting point, with the postal town converted to UTF-8. Values
    // from the command line override it for this run only and are not saved.
    SruIdentityInput identity{settings->org_nr, settings->personnummer, settings->postnr,
                              Utf8FromCp1252(settings->postort)};
    if (o.org_nr) {
        std::string why;
        auto normal = NormalizeOrgNumber(*o.org_nr, &why);
        if (!normal) return Refuse(io, why);
        identity.org_nr = *normal;
    }
    if (o.personnummer) {
        std::string why;
        if (!NormalizePersonnummer(*o.personnummer, &why)) return Refuse(io, why);
        identity.personnummer = *o.personnummer;
    }
    // The postal code is taken in first and checked right after. A refusal still comes before
    // anything is written.
    if (o.postnr) identity.postnr = *o.postnr;
    if (o.postort) identity.postort = *o.postort;
    if (o.postnr) {
        std::string why;
        if (!NormalizePostnummer(*o.postnr, &why)) return Refuse(io, why);
    }
    const std::string name(TrimRight(ledger.properties.business_name));
    // The last argument says whether filing files are wanted. Without --ut, an identity the files
    // could not use is no refusal; the report is simply made without an id.
    auto sender = SruSenderFor(kind, identity, name, o.folder.has_value());
    if (!sender && o.folder) return Refuse(io, sender.failure().message.text);

    std::string info_path, blanketter_path;
    if (o.folder) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*o.folder, ec))
            return Refuse(io, "Mappen " + *o.folder + " finns inte.");
        info_path = (std::filesystem::path(*o.folder) / kInfoSruName).string();
        blanketter_path = (std::filesystem::path(*o.folder) / kBlanketterSruName).string();
    }
    // Every target is checked before anything is written, so one refused target means no file is
    // made at all.
    for (const std::string* target :
         {o.output ? &*o.output : nullptr, o.folder ? &info_path : nullptr,
          o.folder ? &blanketter_path : nullptr}) {
        if (!target) continue;
        if (auto refusal = OutputTargetRefusal(*target, o.ledger_path, io.files))
            return Refuse(io, *refusal);
    }

    LoadedSruSettings sru = LoadSruSettings(o.ledger_path, io.files);
    LoadedVatCodes vat = LoadVatCodes(o.ledger_path, io.files);
    // A problem in the SRU settings or the VAT codes refuses the run when --ut is given. Without
    // --ut it is printed as a warning and the report is still made.
    for (const auto* problem : {&sru.problem, &vat.problem}) {
        if (!*problem) continue;
        // Files for filing are never made from defaults the user did not choose.
        if (o.folder) return Refuse(io, **problem + " Inga filer har skrivits.");
        io.err << **problem << "\n";
    }

    const SruValues values = ComputeSru(ledger, kind, sru.settings, vat.codes);
    // INK2 shows the organisation number and NE shows the sender's id. With no sender the id text
    // is empty.
    const std::string id_text =
        sender ? (kind == SruReturn::Ink2 ? identity.org_nr : sender->id) : std::string();
    const std::string report = TaxReturnReport(ledger, values, id_text);
    if (o.output) {
        if (!WriteFileAtomically(*o.output, report, io.files)) {
            io.err << "Det gick inte att skriva " << *o.output << ".\n";
            return kFailed;
        }
    } else {
        // A terminal gets UTF-8. A pipe or file gets the report's Windows-1252 bytes unchanged.
        const std::string shown = io.out_is_terminal ? Utf8FromCp1252(report) : report;
        io.out.write(shown.data(), static_cast<std::streamsize>(shown.size()));
        io.out.flush();
    }
    if (!o.folder) return 0;
    // One stamp is used for both files, so they carry the same time.
    const SruStamp stamp = SruStampNow();
    // The form file is written first and the info file second. If the second write fails, the
    // first file is left in place and the command exits 2.
    for (auto [path, bytes] :
         {std::pair{&blanketter_path, BlanketterSruFile(values, *sender, ledger.properties, stamp)},
          std::pair{&info_path, InfoSruFile(*sender, stamp)}}) {
        if (!WriteFileAtomically(*path, bytes, io.files)) {
            io.err << "Det gick inte att skriva " << *path << ".\n";
            return kFailed;
        }
    }
    return 0;
}

}  // namespace mivra
