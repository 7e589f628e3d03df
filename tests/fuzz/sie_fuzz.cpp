// Reading an SIE file: the parse, the plans for a new ledger and for
// appending to an open one, marking the file as read, and the ledger an
// import creates. What the import creates must open without repairs and
// export to a file the reader takes again.
//
//   file 0  the SIE file
//   file 1  options, one byte: 1 = split oversized vouchers through account
//           2890, 2 = create the ledger and open, report and export it

#include <cstdint>

#include "exchange/sie_export.h"
#include "exchange/sie_import.h"
#include "fuzz_support.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"

using namespace mivra;
using namespace mivra::fuzz;

namespace {

// The template ledger, open read-only, for the append plan.
Ledger& TemplateOpen() {
    static Ledger* ledger = [] {
        const std::string path = Scratch::Get().File("append-mall.bok");
        WriteFile(path, TemplateLedger());
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        if (!opened) Fail("opening the template ledger");
        return new Ledger(std::move(opened->ledger));
    }();
    return *ledger;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    std::string_view bytes = SectionOr(sections, 0);
    std::string_view options_section = SectionOr(sections, 1);
    const unsigned flags =
        options_section.empty() ? 0 : static_cast<unsigned char>(options_section[0]);
    SieImportOptions options;
    if (flags & 1) options.split_via = 2890;
    Ledger& append_target = TemplateOpen();

    auto file = ParseSie(bytes);
    if (!file) return 0;
    (void)OversizedSieVouchers(*file);
    if (auto marked = MarkSieRead(bytes)) {
        auto reread = ParseSie(*marked);
        if (!reread) Fail("a file marked as read no longer reads");
        if (!reread->read_before) Fail("a file marked as read does not say so");
    }
    (void)PlanSieAppend(*file, append_target, options);

    auto plan = PlanSieImport(*file, options);
    if (!plan || !(flags & 2)) return 0;

    Scratch& scratch = Scratch::Get();
    scratch.Clear();
    test::ScriptedUi ui;
    CreateContext ctx{DiskFiles(), ui, scratch.File("program"), scratch.path(), {2025, 6, 1}};
    const std::string path = scratch.File("Import.bok");
    if (!CreateLedgerFromSie(ctx, path, *plan)) return 0;
    auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
    if (!opened) Fail("a ledger made from an SIE file does not open");
    if (opened->torn_tail || !opened->repairs.empty())
        Fail("a ledger made from an SIE file needs repairs");
    auto exported = SieExport(opened->ledger, {.today = {2025, 6, 1}, .org_nr = ""});
    if (!exported) Fail("a ledger made from an SIE file does not export");
    if (!ParseSie(*exported)) Fail("the SIE file Mivra writes is refused by its own reader");
    opened->ledger.Close();
    OpenAndWriteEveryReport(path, true);
    return 0;
}
