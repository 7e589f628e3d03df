#pragma once
// The records of a ledger file (.bok) and where they lie. The file is an array
// of fixed-size records addressed through three overlapping views of 48, 29
// and 127 bytes; record r of the view with length L starts at (r - 1) * L.
// Integers and doubles are little-endian, texts are Windows-1252 filled with
// blanks, with no terminator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace mivra {

inline constexpr std::int64_t kHeaderView = 48;
inline constexpr std::int64_t kAccountView = 29;
inline constexpr std::int64_t kVoucherView = 127;

constexpr std::int64_t RecordOffset(std::int64_t view, std::int64_t record) {
    return (record - 1) * view;
}

inline constexpr int kFirstAccount = 1000;
inline constexpr int kLastAccount = 9999;
// 3000-9999 make the year's result; the accounts below are the balance
// sheet, the only ones whose balances carry over to the next year.
inline constexpr int kFirstResultAccount = 3000;
inline constexpr int kSettingsSlot = 10000;
inline constexpr int kSlotCount = kSettingsSlot - kFirstAccount + 1;

inline constexpr std::int64_t kHeaderRecord = 1;
inline constexpr std::int64_t kPropertiesRecord = 2;
inline constexpr std::int64_t kLastCopyPathRecord = 2;
inline constexpr std::int64_t kVoucherRecordBase = 2290;  // voucher n is record 2290 + n

// A ledger without vouchers ends with the settings slot.
inline constexpr std::int64_t kEmptyLedgerLength = RecordOffset(kAccountView, kSettingsSlot + 1);
inline constexpr std::int64_t kFirstVoucherOffset =
    RecordOffset(kVoucherView, kVoucherRecordBase + 1);
inline constexpr int kMaxVouchers = 32766;  // next_voucher_no must fit a signed 16-bit number
inline constexpr int kVoucherRows = 10;

static_assert(kEmptyLedgerLength == 290000);
static_assert(kFirstVoucherOffset == 290830);

constexpr std::int64_t VoucherOffset(int voucher_no) {
    return RecordOffset(kVoucherView, kVoucherRecordBase + voucher_no);
}
constexpr std::int64_t AccountOffset(int account) { return RecordOffset(kAccountView, account); }
constexpr std::int64_t QuickPostingRecord(char letter) { return letter - 62; }  // A = 3 ... J = 12
constexpr std::int64_t QuickPostingOffset(char letter) {
    return RecordOffset(kVoucherView, QuickPostingRecord(letter));
}

inline constexpr std::size_t kIdentWidth = 15;
inline constexpr std::size_t kVersionWidth = 5;
inline constexpr std::size_t kCopyrightWidth = 28;
inline constexpr std::size_t kBusinessNameWidth = 40;
inline constexpr std::size_t kAccountNameWidth = 13;
inline constexpr std::size_t kVoucherTextWidth = 23;
inline constexpr std::size_t kLastCopyPathWidth = 127;

// The program's own header texts.
inline constexpr const char* kIdentText = "Mivra bokf\xF6ring";
inline constexpr const char* kVersionText = "15.03";
inline constexpr const char* kCopyrightText = "(c) Mivra-utvecklarna";

struct LedgerHeader {
    std::string ident_text = kIdentText;
    std::string version_text = kVersionText;
    std::string copyright_text = kCopyrightText;
};

struct LedgerProperties {
    std::string business_name;  // 40 bytes as stored
    std::int32_t fiscal_start = 0;
    std::int32_t fiscal_end = 0;
};

struct AccountRecord {
    std::string name = std::string(kAccountNameWidth, ' ');
    double opening_balance = 0;
    double balance = 0;

    // An account exists when its name is not all blanks.
    bool InUse() const {
        return name.size() != kAccountNameWidth || name.find_first_not_of(' ') != std::string::npos;
    }
};

// A posted voucher; a quick posting uses the same layout (its date unused).
struct VoucherRecord {
    std::int32_t date = 0;
    std::string text = std::string(kVoucherTextWidth, ' ');
    std::array<std::int16_t, kVoucherRows> account{};
    std::array<double, kVoucherRows> amount{};
};
using QuickPosting = VoucherRecord;

using HeaderBytes = std::array<std::byte, kHeaderView>;
using AccountBytes = std::array<std::byte, kAccountView>;
using VoucherBytes = std::array<std::byte, kVoucherView>;

HeaderBytes EncodeHeader(const LedgerHeader& h);
LedgerHeader DecodeHeader(std::span<const std::byte, kHeaderView> b);
HeaderBytes EncodeProperties(const LedgerProperties& p);
LedgerProperties DecodeProperties(std::span<const std::byte, kHeaderView> b);
AccountBytes EncodeAccount(const AccountRecord& a);
AccountRecord DecodeAccount(std::span<const std::byte, kAccountView> b);
// Into an existing record, whose name keeps its storage.
void DecodeAccountInto(std::span<const std::byte, kAccountView> b, AccountRecord& out);
VoucherBytes EncodeVoucher(const VoucherRecord& v);
VoucherRecord DecodeVoucher(std::span<const std::byte, kVoucherView> b);
// Into an existing record, whose text keeps its storage: a pass over every
// voucher then allocates nothing per voucher.
void DecodeVoucherInto(std::span<const std::byte, kVoucherView> b, VoucherRecord& out);

// A voucher record read where it lies, each field decoded only when asked
// for: the passes over every voucher look at a few fields of each.
class StoredVoucher {
  public:
    explicit StoredVoucher(const std::byte* record) : p_(record) {}
    std::int32_t date() const { return Load<std::int32_t>(0); }
    std::string_view text() const {
        return {reinterpret_cast<const char*>(p_ + kTextAt), kVoucherTextWidth};
    }
    std::int16_t account(int row) const {
        return Load<std::int16_t>(kAccountsAt + 2 * static_cast<std::size_t>(row));
    }
    double amount(int row) const {
        return Load<double>(kAmountsAt + 8 * static_cast<std::size_t>(row));
    }
    const std::byte* bytes() const { return p_; }

  private:
    static constexpr std::size_t kTextAt = 4;
    static constexpr std::size_t kAccountsAt = kTextAt + kVoucherTextWidth;
    static constexpr std::size_t kAmountsAt = kAccountsAt + 2 * kVoucherRows;
    static_assert(kAmountsAt + 8 * kVoucherRows == kVoucherView);

    template <class T>
    T Load(std::size_t at) const {
        T value;
        std::memcpy(&value, p_ + at, sizeof value);
        return value;
    }
    const std::byte* p_;
};
VoucherBytes EncodeText127(const std::string& text);  // last_copy_path
std::string DecodeText127(std::span<const std::byte, kVoucherView> b);

// The settings slot shares the account layout: reserved_text is the name,
// reserved_number the opening balance and chart_flag the balance.
inline bool IsEuBas(double chart_flag) { return chart_flag > 0.5; }

}  // namespace mivra
