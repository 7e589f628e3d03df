/*
 * Creates a new ledger file, either empty for a chosen year and chart of accounts, or as the next
 * fiscal year of an existing ledger. RunNew reads the words, refuses a path that already exists,
 * makes the path absolute and takes today's date, with its year replaced by --year when that is
 * given. It then either calls CreateLedger directly or hands over to NewFrom. NewFrom decides the
 * source's refusals before anything is created, then creates the ledger and imports the next year
 * into it, and removes the new files again if the import fails. TerminalUi turns the creation's
 * message boxes into lines on stderr.
 */
#include <ctime>
#include <filesystem>

#include "cli/commands.h"
#include "ledger/create_ledger.h"
#include "ledger/history.h"
#include "ledger/import_ledger.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "platform/file_layer.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// Accepts exactly four digits, at 1999 or later. The year is written even when false is returned:
// "1998" sets 1998 and returns false, and the caller then stops at once.
bool ParseYear(const std::string& text, int& year) {
    if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    year = std::stoi(text);
    return year >= 1999;
}

// A failure after the new ledger was created takes it away again, with what
// was written beside it, so no half-made year is left to be taken for whole.
void RemoveNewLedger(const std::string& path) {
    // The error_code overload keeps a missing file from throwing, so each of the four paths is
    // tried whether or not the others exist.
    std::error_code ec;
    for (const std::string& p :
         {path, LedgerSettingsPath(path), VatCodesPath(path), SruSettingsPath(path)})
        std::filesystem::remove(p, ec);
}

// The next year from last year's ledger, as the window's import makes it.
int NewFrom(CliIo& io, const std::string& path, const std::string& absolute,
            const std::string& from, bool force, CalendarDate today) {
    // A missing source, or one that is itself a new ledger, is refused before it is opened.
    const ImportSource check = CheckImportSource(from, absolute);
    if (check == ImportSource::Missing) {
        io.err << "Bokföringsboken finns inte: " << from << "\n";
        return 1;
    }
    if (check == ImportSource::IsNewLedger) {
        io.err << ImportSourceRefusal(check).text << "\n";
        return 1;
    }
    auto source = OpenImportSource(io.files, from);
    if (!source) {
        io.err << source.failure().message.text << "\n";
        return 1;
    }
    // Refused before anything is created.
    if (auto refusal = CarryOverRefusal(source->ledger.accounts); refusal && !force) {
        io.err << refusal->message.text << "\n";
        return 1;
    }
    TerminalUi ui(io.err);
    CreateContext ctx{io.files, ui, ExecutableFolder(), "", today};
    // Creation runs non-interactively, and any yes/no question it asks is answered No by
    // TerminalUi.
    auto created = CreateLedger(ctx, absolute, {.interactive = false});
    if (!created) {
        io.err << created.failure().message.text << "\n";
        return 1;
    }
    // Opening and importing are folded into one Status, so a failure in either step removes the
    // new ledger and the files beside it.
    Status imported = [&]() -> Status {
        auto target = OpenLedger(io.files, absolute);
        if (!target) return target.failure();
        return ImportNextYear(target->ledger, source->ledger, io.files, today);
    }();
    if (!imported) {
        RemoveNewLedger(absolute);
        io.err << "Det gick inte att skriva den nya bokföringsboken " << path
               << ". Ingenting har sparats.\n";
        return 1;
    }
    // History is recorded only after a successful import, and a failure to record it is only
    // reported.
    TellHistoryFailure(io,
                       RecordHistory(absolute, NextYearImportedEvent(from, true, true), io.files));
    // The new ledger is reopened read-only so the printed fiscal year comes from the file as it
    // was written.
    auto made = OpenLedger(io.files, absolute, {.read_only = true});
    if (!made) {
        io.err << made.failure().message.text << "\n";
        return 1;
    }
    io.out << "Bokföringsboken " << path << " är skapad från " << from << " för räkenskapsåret "
           << FormatLedgerDate(made->ledger.properties.fiscal_start) << " - "
           << FormatLedgerDate(made->ledger.properties.fiscal_end) << ".\n";
    return 0;
}

// The word of --kontoplan; Unknown for any other.
CompanyForm ChartForm(const std::string& word) {
    if (word == "ab") return CompanyForm::Aktiebolag;
    if (word == "ef") return CompanyForm::EnskildFirma;
    if (word == "förening") return CompanyForm::Forening;
    return CompanyForm::Unknown;
}

}  // namespace

// Every message goes to stderr. A yes/no question gets No and any other box gets Ok, so a
// non-interactive run never agrees to anything.
Answer TerminalUi::ShowMessage(const MessageBox& box) {
    err_ << box.text << "\n";
    return box.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

CalendarDate TodayOnThisMachine() {
    // This date is the fallback when localtime fails. Otherwise tm_year counts from 1900 and
    // tm_mon from 0, so tm_year 124 with tm_mon 0 gives January 2024.
    CalendarDate today{2000, 1, 1};
    std::time_t now = std::time(nullptr);
    if (std::tm* local = std::localtime(&now))
        today = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
    return today;
}

int RunNew(const CliArgs& args, CliIo& io) {
    std::string path;
    std::string from;
    bool force = false;
    int year = 0;
    bool starter_chart = false;
    CompanyForm form = CompanyForm::Unknown;
    // A flag that takes a value is matched only when a value follows it, so "--year" given last
    // falls through to "Okänt argument". The first word without "--" becomes the path, and a
    // second such word is unknown.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--starter-chart") {
            starter_chart = true;
        } else if (args[i] == "--från" && i + 1 < args.size()) {
            from = args[++i];
        } else if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--kontoplan" && i + 1 < args.size()) {
            form = ChartForm(args[++i]);
            if (form == CompanyForm::Unknown) {
                io.err << "Okänd kontoplan: " << args[i] << " (ange ab, ef eller förening).\n";
                return 2;
            }
        } else if (args[i] == "--year" && i + 1 < args.size()) {
            if (!ParseYear(args[++i], year)) {
                io.err << "Felaktigt år: " << args[i]
                       << " (ange fyra siffror, 1999 eller senare).\n";
                return 2;
            }
        } else if (path.empty() && !args[i].starts_with("--")) {
            path = args[i];
        } else {
            io.err << "Okänt argument: " << args[i] << "\n";
            return 2;
        }
    }
    // The usage is shown when the path is missing, when --från is mixed with --year,
    // --starter-chart or --kontoplan, or when --force is given without --från.
    if (path.empty() ||
        (!from.empty() && (year != 0 || starter_chart || form != CompanyForm::Unknown)) ||
        (force && from.empty())) {
        io.err << "Användning: mivra-cli ny BOK [--year ÅÅÅÅ] [--kontoplan ab|ef|förening]\n"
                  "            mivra-cli ny BOK --från FÖRRA.bok [--force]\n";
        return 2;
    }
    // An existing file is never overwritten, and this refusal exits with 1, not the usage code 2.
    if (FileExists(path)) {
        io.err << "Filen " << path << " finns redan. Mivra skriver inte över den.\n";
        return 1;
    }
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    // If the path cannot be made absolute, the path as given is used instead.
    if (ec) absolute = path;

    TerminalUi ui(io.err);
    CalendarDate today = TodayOnThisMachine();
    // Only the year is replaced: a run on 2025-03-14 with --year 2023 creates with the date
    // 2023-03-14.
    if (year != 0) today.year = year;
    if (!from.empty()) return NewFrom(io, path, absolute, from, force, today);

    CreateContext ctx{io.files, ui, ExecutableFolder(), "", today};
    auto created =
        CreateLedger(ctx, absolute,
                     {.interactive = false, .starter_chart = starter_chart, .company_chart = form});
    if (!created) {
        io.err << created.failure().message.text << "\n";
        return 1;
    }
    io.out << "Bokföringsboken " << path << " är skapad för räkenskapsåret " << created->ledger_year
           << ".\n";
    return 0;
}

}  // namespace mivra
