// The files Mivra reads at start and beside a ledger: the settings line
// (Mivra.ini), the recent ledger (Recent.txt) and the ledger's own settings
// ("<ledger>.ini"). Whatever was read must be written back so that it reads
// again the same: settings are rewritten on every change of a tool.
//
//   file 0  Mivra.ini
//   file 1  Recent.txt
//   file 2  Bok.bok.ini

#include <cstdint>

#include "fuzz_support.h"
#include "ledger/ledger_settings.h"
#include "shell/settings.h"

using namespace mivra;
using namespace mivra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    Scratch& scratch = Scratch::Get();
    scratch.Clear();
    const std::string& folder = scratch.path();
    const std::string ledger = scratch.File("Bok.bok");
    WriteFile(scratch.File(kSettingsFileName), SectionOr(sections, 0));
    WriteFile(scratch.File(kRecentFileName), SectionOr(sections, 1));
    WriteFile(LedgerSettingsPath(ledger), SectionOr(sections, 2));

    Settings settings = LoadSettingsFile(folder);
    if (!SaveSettingsFile(folder, settings)) Fail("saving the settings");
    Settings reread = LoadSettingsFile(folder);
    if (!(reread == settings)) {
        // The line has no escape for a double quote and drops trailing
        // blanks, so such a program path (never one a file dialog gives)
        // reads back changed; from then on it must stay as it reads.
        const std::string& program = settings.export_program;
        const bool unwritable = program.find('"') != std::string::npos || program.ends_with(' ');
        if (!unwritable || !(reread.tools == settings.tools))
            Fail("the saved settings read back otherwise");
        if (!SaveSettingsFile(folder, reread)) Fail("saving the settings");
        if (!(LoadSettingsFile(folder) == reread)) Fail("the settings change on every save");
    }

    (void)ReadRecentFile(folder);

    auto ledger_settings = LoadLedgerSettings(ledger);
    if (!ledger_settings) Fail("a readable ledger settings file was refused");
    for (auto [from, to] : ledger_settings->vat_reported) {
        (void)InReportedVatPeriod(*ledger_settings, from);
        (void)InReportedVatPeriod(*ledger_settings, to);
    }
    if (!SaveLedgerSettings(ledger, *ledger_settings)) Fail("saving the ledger settings");
    if (!(LoadLedgerSettings(ledger) == ledger_settings))
        Fail("the saved ledger settings read back otherwise");
    return 0;
}
