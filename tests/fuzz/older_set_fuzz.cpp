// The start-up conversion of an older per-year file set into a ledger, and
// the opening of the ledger it made with every report written from it.
//
// The input is the set's files:
//   file 0  2004.rpd (the properties)
//   file 1  account records laid onto the 290000 bytes of 2004.hbk, see
//           PatchAccounts; the .hbk starts as a fresh ledger's first 290000 bytes
//   file 2  2004.dbk (the vouchers)
//   file 3-12  Auto_A.txt ... Auto_J.txt, each written only when present and
//           not empty

#include <cstdint>

#include "fuzz_support.h"
#include "ledger/convert_older.h"
#include "support/fakes.h"

using namespace mivra;
using namespace mivra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    Scratch& scratch = Scratch::Get();
    scratch.Clear();

    std::string hbk = TemplateLedger();
    PatchAccounts(hbk, SectionOr(sections, 1));
    WriteFile(scratch.File("2004.rpd"), SectionOr(sections, 0));
    WriteFile(scratch.File("2004.hbk"), hbk);
    WriteFile(scratch.File("2004.dbk"), SectionOr(sections, 2));
    for (int i = 0; i < kQuickPostingCount; ++i) {
        std::string_view auto_file = SectionOr(sections, 3 + static_cast<std::size_t>(i));
        if (auto_file.empty()) continue;
        WriteFile(scratch.File(std::string("Auto_") + QuickPostingLetter(i) + ".txt"), auto_file);
    }

    test::ScriptedUi ui;
    std::string built = ConvertOlderLedgersInFolder(DiskFiles(), ui, scratch.path());
    if (!built.empty()) OpenAndWriteEveryReport(built, true);
    return 0;
}
