// Opening a ledger (identification, header, accounts, length and torn tail,
// quick postings), rebuilding its balances from the vouchers and writing
// every report from it.
//
// A whole ledger is 290 kB before its first voucher, far too much for a
// mutator to work on, so the input describes one as changes to a freshly
// created ledger with the starter chart:
//   file 0  options, one byte: 1 = open writable (repairs and a torn tail are
//           written back), 2 = the ledger is file 1 alone (short files, other
//           programs' files), 4 = file 3 starts right after the accounts
//           instead of at the first voucher
//   file 1  bytes laid over the ledger's start: header (48), properties (48),
//           last copy path (127 at offset 127), quick postings (10 x 127)
//   file 2  account records, see PatchAccounts
//   file 3  what follows the accounts: the vouchers, 127 bytes each

#include <cstdint>

#include "fuzz_support.h"
#include "ledger/records.h"

using namespace mivra;
using namespace mivra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    std::string_view options = SectionOr(sections, 0);
    const unsigned flags = options.empty() ? 0 : static_cast<unsigned char>(options[0]);
    const bool writable = flags & 1;
    const bool alone = flags & 2;
    const bool right_after_accounts = flags & 4;

    std::string image;
    if (alone) {
        image = SectionOr(sections, 1);
    } else {
        image = TemplateLedger();
        std::string_view front = SectionOr(sections, 1).substr(0, image.size());
        image.replace(0, front.size(), front);
        PatchAccounts(image, SectionOr(sections, 2));
        std::string_view tail = SectionOr(sections, 3);
        if (!tail.empty()) {
            if (!right_after_accounts)
                image.resize(static_cast<std::size_t>(kFirstVoucherOffset), '\0');
            image.append(tail);
        }
    }

    Scratch& scratch = Scratch::Get();
    scratch.Clear();
    const std::string path = scratch.File("Bok.bok");
    WriteFile(path, image);
    OpenAndWriteEveryReport(path, !writable);
    return 0;
}
