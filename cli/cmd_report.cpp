// mivra-cli rapport: writes the bytes of one report file, exactly as the
// window's command writes them, to stdout or a file. The ledger is opened
// read-only with its balances rebuilt in memory, as opening does; the file
// is never written.

#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/commands.h"
#include "ledger/open_ledger.h"
#include "ledger/output_guard.h"
#include "reports/account_choice.h"
#include "reports/balance_report.h"
#include "reports/custom_report.h"
#include "reports/general_ledger.h"
#include "reports/income_statement.h"
#include "reports/lists.h"
#include "reports/report_frame.h"
#include "reports/sru_report.h"
#include "reports/vat_report.h"
#include "text/cp1252.h"

namespace mivra {

namespace {

constexpr int kRefused = 1;
constexpr int kFailed = 2;

constexpr const char* kReportUsage =
    "Användning: mivra-cli rapport SLAG BOK [--from N] [--account NNNN] [-o FIL] "
    "[--bytes | --utf8]\n"
    "SLAG: kontolista, verifikationslista, saldolista, kontoutdrag, momsrapport,\n"
    "      balansrapport, resultatrapport, sru-rapport, egen-rapport\n";

struct ReportOptions {
    std::string kind;
    std::string ledger_path;
    std::optional<int> from;
    std::optional<int> account;
    std::optional<std::string> output;
    std::optional<bool> utf8;  // --utf8 or --bytes; else UTF-8 only on a terminal
};

// What a kind produced: the bytes, a refusal (exit 1, nothing written) or a
// failure (exit 2).
struct Produced {
    std::optional<std::string> bytes;
    std::optional<Failure> refusal;
    std::optional<Failure> failure;
};

Produced Bytes(std::string bytes) { return {std::move(bytes), std::nullopt, std::nullopt}; }
Produced Refused(Failure f) { return {std::nullopt, std::move(f), std::nullopt}; }
Produced FromOutcome(Outcome<std::string> outcome) {
    if (outcome) return Bytes(std::move(*outcome));
    return {std::nullopt, std::nullopt, outcome.failure()};
}

using Producer = std::function<Produced(Ledger&, const ReportOptions&)>;

// The VAT, balance and income reports only read the balances.
Producer ChartReport(std::string (*build)(const Ledger&)) {
    return [build](Ledger& l, const ReportOptions&) { return Bytes(build(l)); };
}

struct KindEntry {
    std::string_view name;
    // The window's report of this kind, whose refusals apply here too;
    // nothing for the custom report, which is no report file of the window.
    std::optional<ReportKind> kind;
    Producer produce;  // empty: not in this version yet
    bool takes_from = false;
    bool takes_account = false;
};

const std::vector<KindEntry>& Kinds() {
    static const std::vector<KindEntry> kinds = {
        {"kontolista", ReportKind::AccountList,
         [](Ledger& l, const ReportOptions&) { return Bytes(AccountListReport(l)); }},
        {"verifikationslista", ReportKind::VoucherList,
         [](Ledger& l, const ReportOptions& o) {
             return FromOutcome(VoucherListReport(l, o.from.value_or(1)));
         },
         true, false},
        {"saldolista", ReportKind::TrialBalance,
         [](Ledger& l, const ReportOptions&) { return Bytes(TrialBalanceReport(l)); }},
        {"kontoutdrag", ReportKind::Statements,
         [](Ledger& l, const ReportOptions& o) {
             if (o.account) {
                 if (auto refusal = ChosenAccountRefusal(l.accounts, *o.account))
                     return Refused(*refusal);
             }
             return FromOutcome(StatementReport(l, o.account.value_or(kAllAccounts)));
         },
         false, true},
        {"momsrapport", ReportKind::Vat, ChartReport(&VatReport)},
        {"balansrapport", ReportKind::Balance, ChartReport(&BalanceReport)},
        {"resultatrapport", ReportKind::Income, ChartReport(&IncomeStatement)},
        {"sru-rapport", ReportKind::Sru,
         [](Ledger& l, const ReportOptions&) {
             // The window's notice that this may take minutes is left out here.
             if (auto refusal = SruReportRefusal(l)) return Refused(*refusal);
             return Bytes(SruReport(l));
         }},
        {"egen-rapport", std::nullopt,
         [](Ledger& l, const ReportOptions&) {
             // The window's guards, without its notice and its file dialog.
             if (auto refusal = ReportVoucherGuard(l.next_voucher_no)) return Refused(*refusal);
             if (auto refusal = CustomReportSemicolonRefusal(l.accounts)) return Refused(*refusal);
             return Bytes(CustomReportText(l.accounts));
         }},
    };
    return kinds;
}

// The refusal every report of the kind meets in the window comes first.
Produced ProduceReport(const KindEntry& entry, Ledger& ledger, const ReportOptions& options) {
    if (entry.kind && ReportRequiresVoucher(*entry.kind)) {
        if (auto refusal = ReportVoucherGuard(ledger.next_voucher_no)) return Refused(*refusal);
    }
    return entry.produce(ledger, options);
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads the words after "rapport"; an error text when they do not fit.
std::optional<std::string> ParseOptions(const CliArgs& args, ReportOptions& o) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool has_value = i + 1 < args.size();
        if (a == "--from" || a == "--account" || a == "-o") {
            if (!has_value) return a + " saknar värde.";
            const std::string& value = args[++i];
            if (a == "-o") {
                o.output = value;
                continue;
            }
            auto number = WholeNumber(value);
            if (!number) return a + " väntar sig ett heltal: " + value;
            (a == "--from" ? o.from : o.account) = *number;
        } else if (a == "--utf8" || a == "--bytes") {
            const bool utf8 = a == "--utf8";
            if (o.utf8 && *o.utf8 != utf8)
                return std::string("Ange antingen --bytes eller --utf8.");
            o.utf8 = utf8;
        } else if (a.starts_with("-") && a.size() > 1) {
            return "Okänt argument: " + a;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return "Ange rapportens slag och bokföringsboken.";
    o.kind = positional[0];
    o.ledger_path = positional[1];
    if (o.from && *o.from < 1) return "--from väntar sig ett verifikationsnummer från 1.";
    return std::nullopt;
}

}  // namespace

int RunReport(const CliArgs& args, CliIo& io) {
    ReportOptions options;
    if (auto error = ParseOptions(args, options)) {
        io.err << *error << "\n" << kReportUsage;
        return kFailed;
    }
    const KindEntry* kind = nullptr;
    for (const auto& k : Kinds())
        if (k.name == options.kind) kind = &k;
    if (!kind) {
        io.err << "Okänt rapportslag: " << options.kind << "\n" << kReportUsage;
        return kFailed;
    }
    if (!kind->produce) {
        io.err << "Rapporten " << options.kind << " finns inte i denna version av mivra-cli.\n";
        return kFailed;
    }
    if (options.from && !kind->takes_from) {
        io.err << "--from gäller bara verifikationslista.\n";
        return kFailed;
    }
    if (options.account && !kind->takes_account) {
        io.err << "--account gäller bara kontoutdrag.\n";
        return kFailed;
    }

    if (LedgerFileMissing(io, options.ledger_path)) return kFailed;
    auto opened = OpenLedger(io.files, options.ledger_path, {.read_only = true});
    if (!opened) {
        io.err << options.ledger_path << ": " << opened.failure().message.text << "\n";
        return kFailed;
    }
    Produced produced = ProduceReport(*kind, opened->ledger, options);
    if (produced.refusal) {
        io.err << produced.refusal->message.text << "\n";
        return kRefused;
    }
    if (produced.failure) {
        // The window's wording is about the export program; here only the read failed.
        io.err << options.ledger_path
               << ": Det gick inte att läsa verifikationerna i bokföringsboken.\n";
        return kFailed;
    }
    const bool utf8 = options.utf8.value_or(!options.output && io.out_is_terminal);
    const std::string bytes = utf8 ? Utf8FromCp1252(*produced.bytes) : *produced.bytes;
    if (options.output) {
        if (auto refusal = OutputTargetRefusal(*options.output, options.ledger_path, io.files)) {
            io.err << *refusal << "\n";
            return kFailed;
        }
        if (!WriteWholeFile(io.files, *options.output, bytes)) {
            io.err << "Det gick inte att skriva " << *options.output << ".\n";
            return kFailed;
        }
    } else {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (!io.out) {
            io.err << "Det gick inte att skriva rapporten.\n";
            return kFailed;
        }
    }
    return 0;
}

}  // namespace mivra
