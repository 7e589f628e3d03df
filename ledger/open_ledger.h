#pragma once
// Making a file the open ledger: identification, reading the header,
// properties, account table, copy path and quick-posting names, the voucher
// count from the file length, and the repair of names and balances from the
// posted vouchers.

#include <memory>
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
    // and a torn tail is reported, not cut. No lock is taken.
    bool read_only = false;
    // Opening for writing takes the one writer's lock on the file unless the
    // caller already holds it and hands it over here; another holder makes
    // the opening a refusal (LedgerInUseText) after waiting this long.
    std::shared_ptr<FileLock> lock = {};
    int wait_seconds = 0;
};

// Something stored that no posting can have written: a voucher with an
// impossible date, an amount that is not a number or beyond the limits, an
// account outside 1000-9999, rows that do not balance; or an account whose
// balance cannot be worked out. Nothing repairs it: the ledger has to be
// restored from a copy.
struct LedgerDamage {
    int voucher_no = 0;  // 0: the damage is in an account
    int account = 0;     // the account, when voucher_no is 0
    std::string what;    // UTF-8, one or more findings joined by "; "
};

struct OpenedLedger {
    Ledger ledger;
    std::vector<BalanceRepair> repairs;
    std::optional<TornTail> torn_tail;
    // Found damage; while there is any, balance repairs are made in memory only.
    std::vector<LedgerDamage> damage = {};
    // The repairs written could not be recorded in the history (the repairs stand).
    std::optional<MessageBox> history_failure = std::nullopt;
};

// What is wrong with one stored voucher; empty when it is sound.
std::string VoucherProblems(const VoucherRecord& v);

// The window's notice, once, on opening a ledger with damage (UTF-8).
std::string DamageNotice(const std::string& path, const std::vector<LedgerDamage>& damage);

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

struct Rebuilt {
    std::vector<BalanceRepair> repairs;
    std::vector<LedgerDamage> damage = {};
};

// Repairs account names and balances from the vouchers and finds damaged
// vouchers and accounts. Writes each repaired AccountRecord (and syncs) only
// when `write` is true and no damage was found: a balance worked out from
// damaged vouchers is no repair. Fails on a read or write error.
[[nodiscard]] Outcome<Rebuilt> RebuildBalances(Ledger& ledger, bool write = true);

// The message every failure to read or write the open ledger ends the program with.
Failure LedgerReadWriteFailure();
Failure NotALedgerFailure();

// The user-facing text about a torn tail that was cut (UTF-8).
std::string TornTailNotice(const TornTail& torn);

}  // namespace mivra
