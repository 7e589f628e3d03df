#include "ledger/open_ledger.h"

#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// Keeps a copy of the file as it was, beside it, under a name not yet taken.
std::optional<std::string> KeepCopy(const std::string& path) {
    namespace fs = std::filesystem;
    for (int i = 1; i < 1000; ++i) {
        std::string candidate = path + (i == 1 ? ".skadad" : ".skadad" + std::to_string(i));
        std::error_code ec;
        if (fs::exists(candidate, ec)) continue;
        if (!fs::copy_file(path, candidate, ec) || ec) return std::nullopt;
        return candidate;
    }
    return std::nullopt;
}

void MakeWritable(const std::string& path) {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
}

}  // namespace

Failure LedgerReadWriteFailure() {
    return FatalFailure(
        "Felmeddelande",
        "Det gick inte att läsa eller skriva i bokföringsboken. Kontrollera att den "
        "inte är skrivskyddad. Av säkerhetsskäl avslutas nu Mivra.");
}

Failure NotALedgerFailure() {
    return FatalFailure("Varning",
                        "Filen Du försöker öppna har ej skapats av Mivra. Av säkerhetsskäl "
                        "avbryts programkörningen.");
}

int NextVoucherNoFromLength(std::int64_t length) {
    double n = std::round(static_cast<double>(length - kFirstVoucherOffset) / kVoucherView + 1);
    return n == -6 ? 1 : static_cast<int>(n);
}

LengthCheck CheckLedgerLength(std::int64_t length) {
    LengthCheck c;
    if (length <= kEmptyLedgerLength) {
        c.kept_length = length;
        c.exact = length == kEmptyLedgerLength;
        return c;
    }
    std::int64_t past = length - kFirstVoucherOffset;
    c.complete_vouchers = past < 0 ? 0 : static_cast<int>(past / kVoucherView);
    c.kept_length = c.complete_vouchers == 0
                        ? kEmptyLedgerLength
                        : kFirstVoucherOffset + c.complete_vouchers * kVoucherView;
    c.exact = c.kept_length == length;
    return c;
}

std::string TornTailNotice(const TornTail& torn) {
    return "Bokföringsboken slutade med en verifikation som inte skrevs klart, kanske efter ett "
           "strömavbrott eller en full disk. De " +
           std::to_string(torn.complete_vouchers) +
           " fullständiga verifikationerna finns kvar och den ofullständiga har tagits bort. En "
           "kopia av bokföringsboken som den var har sparats som " +
           torn.backup_path + ".";
}

Outcome<OpenedLedger> OpenLedger(FileLayer& files, const std::string& path, OpenOptions options) {
    if (!options.read_only) MakeWritable(path);
    auto file = files.Open(path, options.read_only ? OpenMode::Read : OpenMode::ReadWrite);
    if (!file) return LedgerReadWriteFailure();

    auto length = file->Length();
    if (!length) return LedgerReadWriteFailure();

    HeaderBytes header_bytes{};
    if (*length < static_cast<std::int64_t>(kIdentWidth)) return NotALedgerFailure();
    std::span<std::byte> ident_part(header_bytes.data(), kIdentWidth);
    if (!file->ReadAt(0, ident_part)) return LedgerReadWriteFailure();
    if (std::string(reinterpret_cast<const char*>(header_bytes.data()), kIdentWidth) !=
        kIdentText) {
        return NotALedgerFailure();
    }

    OpenedLedger opened{Ledger(path, std::move(file)), {}, std::nullopt};
    Ledger& ledger = opened.ledger;
    FileHandle& f = *ledger.file();

    HeaderBytes properties_bytes;
    if (!f.ReadAt(0, header_bytes) ||
        !f.ReadAt(RecordOffset(kHeaderView, kPropertiesRecord), properties_bytes)) {
        return LedgerReadWriteFailure();
    }
    ledger.header = DecodeHeader(header_bytes);
    ledger.properties = DecodeProperties(properties_bytes);

    // The whole account region in one read: 9001 slots, about 261 kilobytes.
    std::vector<std::byte> region(static_cast<std::size_t>(kSlotCount) * kAccountView);
    if (!f.ReadAt(AccountOffset(kFirstAccount), region)) return LedgerReadWriteFailure();
    for (int n = kFirstAccount; n <= kSettingsSlot; ++n) {
        std::span<const std::byte, kAccountView> rec(
            region.data() + static_cast<std::size_t>(n - kFirstAccount) * kAccountView,
            kAccountView);
        ledger.accounts.at(n) = DecodeAccount(rec);
    }
    // The slot's stored reserved text is never used; in memory it is the empty name.
    ledger.accounts.at(kSettingsSlot).name = std::string(kAccountNameWidth, ' ');

    LengthCheck lc = CheckLedgerLength(*length);
    if (!lc.exact) {
        // Deriving the number from this length would overwrite or skip a voucher.
        TornTail torn{*length, lc.kept_length, lc.complete_vouchers, {}};
        if (!options.read_only) {
            auto backup = KeepCopy(path);
            if (!backup) return LedgerReadWriteFailure();
            torn.backup_path = *backup;
            if (!f.Truncate(lc.kept_length) || !f.Sync()) return LedgerReadWriteFailure();
        }
        opened.torn_tail = torn;
    }
    ledger.next_voucher_no = lc.complete_vouchers + 1;
    if (ledger.next_voucher_no > kMaxVouchers + 1) return LedgerReadWriteFailure();

    VoucherBytes text_bytes;
    if (!f.ReadAt(RecordOffset(kVoucherView, kLastCopyPathRecord), text_bytes)) {
        return LedgerReadWriteFailure();
    }
    ledger.last_copy_path = DecodeText127(text_bytes);
    for (int i = 0; i < kQuickPostingCount; ++i) {
        QuickPosting q;
        if (!ledger.ReadQuickPosting(QuickPostingLetter(i), q)) return LedgerReadWriteFailure();
        ledger.quick_posting_names[static_cast<std::size_t>(i)] = q.text;
    }

    auto repairs = RebuildBalances(ledger, !options.read_only);
    if (!repairs) return repairs.failure();
    opened.repairs = std::move(repairs.value());

    ledger.first_new_voucher_no = ledger.next_voucher_no;
    ledger.ledger_year = LedgerYear(ledger.properties.fiscal_start);
    return opened;
}

Outcome<std::vector<BalanceRepair>> RebuildBalances(Ledger& ledger, bool write) {
    std::vector<BalanceRepair> repairs;
    std::vector<int> named;
    // One pass over the vouchers; each account's sum starts at its opening
    // balance and adds its amounts in voucher and row order, exactly as a
    // per-account pass would.
    std::unordered_map<int, double> sums;
    bool bad_account = false;
    bool read =
        ledger.ForEachVoucher(1, ledger.next_voucher_no - 1, [&](int, const VoucherRecord& v) {
            for (int i = 0; i < kVoucherRows; ++i) {
                int a = v.account[static_cast<std::size_t>(i)];
                if (a == 0) continue;
                if (!AccountTable::IsAccount(a)) {
                    bad_account = true;
                    continue;
                }
                AccountRecord& rec = ledger.accounts.at(a);
                if (!rec.InUse()) {
                    rec.name = PadField("?", kAccountNameWidth);
                    named.push_back(a);
                }
                auto [it, inserted] = sums.try_emplace(a, rec.opening_balance);
                it->second += v.amount[static_cast<std::size_t>(i)];
            }
        });
    if (!read || bad_account) return LedgerReadWriteFailure();

    for (int a : named) {
        repairs.push_back({BalanceRepair::Kind::Named, a, 0, 0});
        if (write && !ledger.WriteAccount(a)) return LedgerReadWriteFailure();
    }
    for (int j = kFirstAccount; j <= kLastAccount; ++j) {
        AccountRecord& rec = ledger.accounts.at(j);
        if (!rec.InUse()) continue;
        auto it = sums.find(j);
        double x = it == sums.end() ? rec.opening_balance : it->second;
        // Signed difference: a balance stored with the wrong sign is repaired too.
        if (std::isnan(rec.balance) || std::fabs(x - rec.balance) > kAmountTolerance) {
            repairs.push_back({BalanceRepair::Kind::Balance, j, rec.balance, x});
            rec.balance = x;
            if (write && !ledger.WriteAccount(j)) return LedgerReadWriteFailure();
        }
    }
    if (write && !repairs.empty() && !ledger.Sync()) return LedgerReadWriteFailure();
    return repairs;
}

}  // namespace mivra
