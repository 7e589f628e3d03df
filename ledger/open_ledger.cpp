#include "ledger/open_ledger.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ledger/history.h"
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

// A decoded record seen through StoredVoucher's accessors.
struct RecordNumbers {
    const VoucherRecord& v;
    std::int32_t date() const { return v.date; }
    std::int16_t account(int row) const { return v.account[static_cast<std::size_t>(row)]; }
    double amount(int row) const { return v.amount[static_cast<std::size_t>(row)]; }
};

// What no posting can have written, decided on the numbers as they are
// stored and put into words; empty when the voucher is sound.
template <class Voucher>
std::string Inspect(const Voucher& v) {
    std::string text;
    auto found = [&](auto&& words) {
        if (!text.empty()) text += "; ";
        text += words();
    };
    if (!LedgerDateExists(v.date())) {
        found([&] { return "datumet " + FormatLedgerDate(v.date()) + " finns inte"; });
    }
    double sum = 0;
    bool all_finite = true;
    for (int i = 0; i < kVoucherRows; ++i) {
        const int a = v.account(i);
        const double x = v.amount(i);
        auto row = [i] { return "rad " + std::to_string(i + 1) + ": "; };
        if (a == 0) {
            if (x != 0) found([&] { return row() + "belopp utan konto"; });
            continue;
        }
        if (!AccountTable::IsAccount(a))
            found([&] { return row() + "kontot " + std::to_string(a) + " finns inte"; });
        if (!std::isfinite(x)) {
            found([&] { return row() + "beloppet är inget tal"; });
            all_finite = false;
        } else if (std::fabs(x) > kMaxRowAmount) {
            found([&] {
                return row() + "beloppet " + FormatDecimal(x) + " är över gränsen 100 miljoner";
            });
        }
        sum += std::isfinite(x) ? x : 0;
    }
    // Posting allows 0,001 of difference per voucher; a sum rounded to öre
    // beyond half an öre was never posted.
    if (all_finite && std::fabs(sum) > 0.005) {
        found([&] { return "raderna balanserar inte (skillnad " + FormatDecimal(sum) + ")"; });
    }
    return text;
}

// Repairs names and balances from the vouchers `for_each` hands over (it
// calls its argument with each number and StoredVoucher in order, and says
// whether every voucher could be read), and finds the damage.
template <class ForEach>
Outcome<Rebuilt> Rebuild(Ledger& ledger, bool write, const ForEach& for_each) {
    Rebuilt result;
    std::vector<BalanceRepair>& repairs = result.repairs;
    std::vector<int> named;
    // Each account's sum starts at its opening balance and adds its amounts
    // in voucher and row order, exactly as a per-account pass would.
    constexpr std::size_t kAccounts = kLastAccount - kFirstAccount + 1;
    std::vector<double> sums(kAccounts);
    std::vector<char> touched(kAccounts);
    bool read = for_each([&](int no, StoredVoucher v) {
        // Inspect's questions, answered on the way through the rows: only a
        // voucher that fails one is gone through again for the words.
        bool sound = LedgerDateExists(v.date());
        double sum = 0;
        for (int i = 0; i < kVoucherRows; ++i) {
            const int a = v.account(i);
            const double x = v.amount(i);
            if (a == 0) {
                sound = sound && x == 0;
                continue;
            }
            if (!AccountTable::IsAccount(a)) {
                sound = false;
                continue;
            }
            // Not a number and infinity fail the limit too.
            sound = sound && std::fabs(x) <= kMaxRowAmount;
            sum += x;
            const auto slot = static_cast<std::size_t>(a - kFirstAccount);
            if (!touched[slot]) {
                touched[slot] = true;
                AccountRecord& rec = ledger.accounts.at(a);
                if (!rec.InUse()) {
                    rec.name = PadField("?", kAccountNameWidth);
                    named.push_back(a);
                }
                sums[slot] = rec.opening_balance;
            }
            sums[slot] += x;
        }
        if (!sound || std::fabs(sum) > 0.005) result.damage.push_back({no, 0, Inspect(v)});
    });
    if (!read) return LedgerReadWriteFailure();

    for (int a : named) repairs.push_back({BalanceRepair::Kind::Named, a, 0, 0});
    std::vector<int> rebalanced;
    for (int j = kFirstAccount; j <= kLastAccount; ++j) {
        AccountRecord& rec = ledger.accounts.at(j);
        if (!rec.InUse()) continue;
        const auto slot = static_cast<std::size_t>(j - kFirstAccount);
        double x = touched[slot] ? sums[slot] : rec.opening_balance;
        if (!std::isfinite(x)) {
            // Stored as a repair, nan would be "repaired" into nan at every opening.
            result.damage.push_back({0, j,
                                     std::isfinite(rec.opening_balance)
                                         ? "saldot kan inte räknas fram ur verifikationerna"
                                         : "den ingående balansen är inget tal"});
            continue;
        }
        // Signed difference: a balance stored with the wrong sign is repaired too.
        if (!std::isfinite(rec.balance) || std::fabs(x - rec.balance) > kAmountTolerance) {
            repairs.push_back({BalanceRepair::Kind::Balance, j, rec.balance, x});
            rec.balance = x;
            rebalanced.push_back(j);
        }
    }
    if (!write || !result.damage.empty() || repairs.empty()) return result;
    for (int a : named) {
        if (!ledger.WriteAccount(a)) return LedgerReadWriteFailure();
    }
    for (int a : rebalanced) {
        if (!ledger.WriteAccount(a)) return LedgerReadWriteFailure();
    }
    if (!ledger.Sync()) return LedgerReadWriteFailure();
    return result;
}

// What a writable opening changed in the file, for the history; repairs made
// only in memory (damage found) are not written and not recorded.
std::optional<MessageBox> RecordRepairs(const std::string& path, const OpenedLedger& opened,
                                        FileLayer& files) {
    std::vector<HistoryEvent> events;
    if (const auto& torn = opened.torn_tail) {
        events.push_back(RepairedEvent("ofullständig sista verifikation borttagen (" +
                                       std::to_string(torn->length) + " byte blev " +
                                       std::to_string(torn->kept_length) + "), kopia sparad som " +
                                       torn->backup_path));
    }
    if (opened.damage.empty()) {
        for (const BalanceRepair& r : opened.repairs) {
            events.push_back(RepairedEvent(
                r.kind == BalanceRepair::Kind::Named
                    ? "konto " + std::to_string(r.account) +
                          " saknade namn men används i verifikationer: fick namnet \"?\""
                    : "konto " + std::to_string(r.account) + ": saldo " + FormatDecimal(r.from) +
                          " → " + FormatDecimal(r.to) + " (räknat ur verifikationerna)"));
        }
    }
    return RecordHistory(path, events, files, opened.ledger.voucher_count());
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
    std::shared_ptr<FileLock> lock = options.lock;
    if (!options.read_only && !lock) {
        // Taken before anything is read: what is read must stay true while we write.
        LockAttempt attempt = files.LockExclusive(path, options.wait_seconds);
        if (attempt.held_elsewhere) return Refusal("Meddelande", LedgerInUseText(path));
        lock = std::move(attempt.lock);
    }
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

    // Refused before anything is read or cut: a file past the limit is no
    // ledger this program wrote, and cutting it first would lose what it holds.
    if (CheckLedgerLength(*length).complete_vouchers > kMaxVouchers)
        return LedgerReadWriteFailure();
    // Read once, in one piece: the records below and the pass over every
    // voucher all come from these bytes. While another program holds the
    // writer's lock it may cut the ledger shorter in place (see MappedBytes),
    // so a reader then copies the bytes instead of mapping them.
    const bool copy = options.read_only && file->WriterHoldsLock();
    std::shared_ptr<const FileBytes> whole = copy ? file->CopyWhole() : file->ReadWhole();
    if (!whole) return LedgerReadWriteFailure();
    const std::span<const std::byte> bytes = whole->bytes();
    auto record = [&bytes](std::int64_t offset, std::size_t size) -> const std::byte* {
        if (offset < 0 || static_cast<std::size_t>(offset) + size > bytes.size()) return nullptr;
        return bytes.data() + offset;
    };

    OpenedLedger opened{Ledger(path, std::move(file)), {}, std::nullopt};
    Ledger& ledger = opened.ledger;
    ledger.set_read_only(options.read_only);
    if (!options.read_only) ledger.set_lock(std::move(lock));
    FileHandle& f = *ledger.file();

    const std::byte* header = record(0, kHeaderView);
    const std::byte* properties = record(RecordOffset(kHeaderView, kPropertiesRecord), kHeaderView);
    if (!header || !properties) return LedgerReadWriteFailure();
    ledger.header = DecodeHeader(std::span<const std::byte, kHeaderView>(header, kHeaderView));
    ledger.properties =
        DecodeProperties(std::span<const std::byte, kHeaderView>(properties, kHeaderView));

    // The whole account region: 9001 slots, about 261 kilobytes.
    const std::byte* region =
        record(AccountOffset(kFirstAccount), static_cast<std::size_t>(kSlotCount) * kAccountView);
    if (!region) return LedgerReadWriteFailure();
    for (int n = kFirstAccount; n <= kSettingsSlot; ++n) {
        std::span<const std::byte, kAccountView> rec(
            region + static_cast<std::size_t>(n - kFirstAccount) * kAccountView, kAccountView);
        DecodeAccountInto(rec, ledger.accounts.at(n));
    }
    // The slot's stored reserved text is never used; in memory it is the empty name.
    ledger.accounts.at(kSettingsSlot).name = std::string(kAccountNameWidth, ' ');

    const auto read_length = static_cast<std::int64_t>(bytes.size());
    LengthCheck lc = CheckLedgerLength(read_length);
    if (lc.complete_vouchers > kMaxVouchers) return LedgerReadWriteFailure();
    // A crash can leave the file longer than what was written into it, the
    // gap read back as zero bytes. No posting writes an all-zero record, so
    // such records at the end are a torn tail too.
    while (lc.complete_vouchers > 0) {
        const std::byte* last = record(VoucherOffset(lc.complete_vouchers), kVoucherView);
        if (std::any_of(last, last + kVoucherView, [](std::byte b) { return b != std::byte{0}; }))
            break;
        --lc.complete_vouchers;
        lc.kept_length = lc.complete_vouchers == 0
                             ? kEmptyLedgerLength
                             : kFirstVoucherOffset + lc.complete_vouchers * kVoucherView;
        lc.exact = false;
    }
    if (!lc.exact) {
        // Deriving the number from this length would overwrite or skip a voucher.
        TornTail torn{read_length, lc.kept_length, lc.complete_vouchers, {}};
        if (!options.read_only) {
            auto backup = KeepCopy(path);
            if (!backup) return LedgerReadWriteFailure();
            torn.backup_path = *backup;
            if (!f.Truncate(lc.kept_length) || !f.Sync()) return LedgerReadWriteFailure();
        }
        opened.torn_tail = torn;
    }
    ledger.next_voucher_no = lc.complete_vouchers + 1;

    const std::byte* copy_path =
        record(RecordOffset(kVoucherView, kLastCopyPathRecord), kVoucherView);
    if (!copy_path) return LedgerReadWriteFailure();
    ledger.last_copy_path =
        DecodeText127(std::span<const std::byte, kVoucherView>(copy_path, kVoucherView));
    for (int i = 0; i < kQuickPostingCount; ++i) {
        const std::byte* quick = record(QuickPostingOffset(QuickPostingLetter(i)), kVoucherView);
        if (!quick) return LedgerReadWriteFailure();
        ledger.quick_posting_names[static_cast<std::size_t>(i)] = StoredVoucher(quick).text();
    }

    // Kept only by a ledger opened for reading (see KeepReadBytes).
    ledger.KeepReadBytes(whole);
    const int count = ledger.voucher_count();
    auto rebuilt = Rebuild(ledger, !options.read_only, [&](const auto& visit) {
        const std::byte* at = bytes.data() + VoucherOffset(1);
        for (int no = 1; no <= count; ++no, at += kVoucherView) visit(no, StoredVoucher(at));
        return true;
    });
    if (!rebuilt) return rebuilt.failure();
    opened.repairs = std::move(rebuilt->repairs);
    opened.damage = std::move(rebuilt->damage);
    if (!options.read_only) opened.history_failure = RecordRepairs(path, opened, files);

    ledger.first_new_voucher_no = ledger.next_voucher_no;
    ledger.ledger_year = LedgerYear(ledger.properties.fiscal_start);
    return opened;
}

std::string VoucherProblems(const VoucherRecord& v) { return Inspect(RecordNumbers{v}); }

std::string DamageNotice(const std::string& path, const std::vector<LedgerDamage>& damage) {
    return "Bokföringsboken " + path + " innehåller " + std::to_string(damage.size()) +
           (damage.size() == 1 ? " skadad post" : " skadade poster") +
           " (verifikationer eller konton som ingen bokföring kan ha skrivit). Rapporterna kan "
           "vara fel. Kör \"mivra-cli kontroll\" på bokföringsboken för att se vad som är skadat, "
           "och återställ den från en säkerhetskopia.";
}

Outcome<Rebuilt> RebuildBalances(Ledger& ledger, bool write) {
    return Rebuild(ledger, write, [&ledger](const auto& visit) {
        return ledger.ForEachStoredVoucher(1, ledger.voucher_count(), visit);
    });
}

}  // namespace mivra
