#pragma once
// Making a file the open ledger: identification, reading the header,
// properties, account table, copy path and quick-posting names, the voucher
// count from the file length, and the repair of names and balances from the
// posted vouchers.

#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

// A repair RebuildBalances made (or, read-only, would make).
struct BalanceRepair {
    enum class Kind { Named, Balance };
    Kind kind = Kind::Balance;
    int account = 0;
    double from = 0;  // Balance: the stored balance
    double to = 0;    // Balance: the balance the vouchers give
};

// A ledger whose length is not that of whole vouchers: a voucher write was
// cut short (a power cut, a full disk).
struct TornTail {
    std::int64_t length = 0;       // as found
    std::int64_t kept_length = 0;  // the end of the last complete voucher
    int complete_vouchers = 0;
    std::string backup_path;  // where the file as it was has been kept (writable open only)
};

struct OpenOptions {
    // Read-only: the file is never written; repairs are made in memory only
    // and a torn tail is reported, not cut.
    bool read_only = false;
};

struct OpenedLedger {
    Ledger ledger;
    std::vector<BalanceRepair> repairs;
    std::optional<TornTail> torn_tail;
};

// The length rule: (length - 290830) / 127 + 1 rounded, -6 meaning 1.
int NextVoucherNoFromLength(std::int64_t length);

// The number of complete vouchers a file of this length holds, and whether
// the length is exactly that of those vouchers.
struct LengthCheck {
    int complete_vouchers = 0;
    bool exact = true;
    std::int64_t kept_length = 0;
};
LengthCheck CheckLedgerLength(std::int64_t length);

[[nodiscard]] Outcome<OpenedLedger> OpenLedger(FileLayer& files, const std::string& path,
                                               OpenOptions options = {});

// Repairs account names and balances from the vouchers; writes each repaired
// AccountRecord (and syncs) unless `write` is false. Fails on a read or write
// error or a voucher that names an account outside 1000-9999.
[[nodiscard]] Outcome<std::vector<BalanceRepair>> RebuildBalances(Ledger& ledger,
                                                                  bool write = true);

// The message every failure to read or write the open ledger ends the program with.
Failure LedgerReadWriteFailure();
Failure NotALedgerFailure();

// The user-facing text about a torn tail that was cut (UTF-8).
std::string TornTailNotice(const TornTail& torn);

}  // namespace mivra
