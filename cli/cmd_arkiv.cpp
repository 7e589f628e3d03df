// mivra-cli arkivera and arkiv-kontroll: the closed year written to one zip
// file to keep for seven years, and that file checked again later.

#include "cli/commands.h"
#include "exchange/archive.h"
#include "exchange/archive_check.h"
#include "ledger/history.h"
#include "reports/report_frame.h"
#include "shell/help_rules.h"

namespace mivra {
namespace {

constexpr const char* kArkiveraUsage =
    "Anv\xC3\xA4ndning: mivra-cli arkivera BOK ARKIV.zip [--wait SEKUNDER]\n";
constexpr const char* kKontrollUsage = "Anv\xC3\xA4ndning: mivra-cli arkiv-kontroll ARKIV.zip\n";

// Archives this large get a progress line on a terminal.
constexpr int kProgressFrom = 200;

}  // namespace

int RunArkivera(const CliArgs& args, CliIo& io) {
    std::vector<std::string> words;
    int wait_seconds = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (auto seconds = TakeWaitOption(args, i)) {
            wait_seconds = *seconds;
        } else if (args[i].starts_with("--")) {
            io.err << kArkiveraUsage;
            return 2;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) {
        io.err << kArkiveraUsage;
        return 2;
    }
    const std::string& ledger_path = words[0];
    if (LedgerFileMissing(io, ledger_path)) return 1;
    // The writer's lock, though the archive only reads: the ledger, its
    // settings and its underlag must not change between the files the
    // archive takes of them, and the history gets the "arkiverad" line.
    auto lock = TakeWriterLock(io, ledger_path, wait_seconds);
    if (!lock) return 1;
    auto ledger = OpenForReading(ledger_path, io);
    if (!ledger) return 1;

    const std::string program_folder = ExecutableFolder();
    ArchiveRequest request{words[1], ManualPath(program_folder),
                           TextvyPdfMaker(TextvyProgramPath(program_folder)), TodayOnThisMachine()};
    auto made = WriteYearArchive(*ledger, request, io.files);
    if (!made) return Refuse(io, made.failure().message.text);
    ledger->Close();
    TellHistoryFailure(io, RecordHistory(ledger_path, ArchivedEvent(words[1], *made), io.files));
    io.out << ArchivedText(words[1], *made) << "\n";
    return 0;
}

int RunArkivKontroll(const CliArgs& args, CliIo& io) {
    if (args.size() != 1 || args[0].starts_with("--")) {
        io.err << kKontrollUsage;
        return 2;
    }
    // The progress line is for a person watching: only on a terminal, and
    // rewritten in place.
    bool progress_shown = false;
    ArchiveProgress progress;
    if (io.err_is_terminal) {
        progress = [&](int done, int total) {
            if (total < kProgressFrom || (done % 50 != 0 && done != total)) return;
            io.err << "\rKontrollerar " << done << " av " << total << " filer..." << std::flush;
            progress_shown = true;
        };
    }
    auto checked = CheckYearArchive(args[0], progress, io.files);
    if (progress_shown) io.err << "\n";
    if (!checked) {
        io.err << checked.failure().message.text << "\n";
        return 2;
    }
    if (checked->problems.empty()) {
        io.out << "Arkivet \xC3\xA4r helt: " << checked->files
               << " filer st\xC3\xA4mmer med MANIFEST.txt, SIE-filens balanser med "
                  "bokf\xC3\xB6ringsboken och "
               << checked->attachments << " underlag med sin f\xC3\xB6rteckning.\n";
        return 0;
    }
    io.out << "Arkivet st\xC3\xA4mmer inte:\n";
    for (const std::string& problem : checked->problems) io.out << "  " << problem << "\n";
    return 1;
}

}  // namespace mivra
