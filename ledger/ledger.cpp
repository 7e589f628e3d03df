/*
 * Reads and writes the fixed-size records of an open ledger file, each at an offset from its
 * record size and number. Voucher reads first try read_bytes_, bytes of the file kept in memory,
 * and otherwise read the file. Voucher, account and quick-posting writes drop those bytes. With no
 * open handle, every read, write and sync gives false.
 */
#include "ledger/ledger.h"

#include <algorithm>
#include <vector>

namespace mivra {
namespace {

// A null handle, as after a failed Reopen, gives false rather than a call.
template <std::size_t N>
bool ReadRecord(FileHandle* f, std::int64_t offset, std::array<std::byte, N>& out) {
    return f && f->ReadAt(offset, out);
}

template <std::size_t N>
bool WriteRecord(FileHandle* f, std::int64_t offset, const std::array<std::byte, N>& bytes) {
    return f && f->WriteAt(offset, bytes);
}

}  // namespace

std::string Ledger::ChartType() const { return IsEuBas() ? "EU-BAS" : "BAS"; }

const std::byte* Ledger::KeptVouchers(int first, int last) const {
    // The whole range must lie within the kept bytes; if voucher `last` ends past them, the caller
    // reads the file instead.
    if (!read_bytes_ || first < 1 || last < first) return nullptr;
    std::span<const std::byte> bytes = read_bytes_->bytes();
    if (VoucherOffset(last) + kVoucherView > static_cast<std::int64_t>(bytes.size()))
        return nullptr;
    return bytes.data() + VoucherOffset(first);
}

bool Ledger::ReadVoucher(int voucher_no, VoucherRecord& out) {
    if (const std::byte* kept = KeptVouchers(voucher_no, voucher_no)) {
        DecodeVoucherInto(std::span<const std::byte, kVoucherView>(kept, kVoucherView), out);
        return true;
    }
    VoucherBytes b;
    if (!ReadRecord(file_.get(), VoucherOffset(voucher_no), b)) return false;
    out = DecodeVoucher(b);
    return true;
}

bool Ledger::ForEachVoucher(int first, int last,
                            const std::function<void(int, const VoucherRecord&)>& visit) {
    // One record is decoded into again and again, so the reference given to `visit` holds only
    // until the next voucher.
    VoucherRecord record;
    return ForEachStoredVoucher(first, last, [&](int no, StoredVoucher stored) {
        DecodeVoucherInto(std::span<const std::byte, kVoucherView>(stored.bytes(), kVoucherView),
                          record);
        visit(no, record);
    });
}

bool Ledger::ForEachStoredVoucher(int first, int last,
                                  const std::function<void(int, StoredVoucher)>& visit) {
    if (const std::byte* kept = KeptVouchers(first, last)) {
        for (int no = first; no <= last; ++no, kept += kVoucherView) visit(no, StoredVoucher(kept));
        return true;
    }
    // Without kept bytes, vouchers are read in blocks: 2500 vouchers take reads of 1024, 1024 and
    // 452. The reused buffer means a StoredVoucher is valid only during its visit. A failed read
    // returns false after the earlier blocks were visited.
    constexpr int kBlock = 1024;
    std::vector<std::byte> buffer;
    for (int start = first; start <= last; start += kBlock) {
        int count = std::min(kBlock, last - start + 1);
        buffer.resize(static_cast<std::size_t>(count) * kVoucherView);
        if (!file_ || !file_->ReadAt(VoucherOffset(start), buffer)) return false;
        for (int i = 0; i < count; ++i)
            visit(start + i, StoredVoucher(buffer.data() + i * kVoucherView));
    }
    return true;
}

bool Ledger::WriteAccount(int number) {
    // Dropped first so that no later read returns kept bytes this write has made stale.
    read_bytes_.reset();
    return WriteRecord(file_.get(), AccountOffset(number), EncodeAccount(accounts.at(number)));
}

bool Ledger::WriteVoucher(int voucher_no, const VoucherRecord& v) {
    read_bytes_.reset();
    return WriteRecord(file_.get(), VoucherOffset(voucher_no), EncodeVoucher(v));
}

bool Ledger::ReadQuickPosting(char letter, QuickPosting& out) {
    VoucherBytes b;
    if (!ReadRecord(file_.get(), QuickPostingOffset(letter), b)) return false;
    out = DecodeVoucher(b);
    return true;
}

bool Ledger::WriteQuickPosting(char letter, const QuickPosting& q) {
    read_bytes_.reset();
    return WriteRecord(file_.get(), QuickPostingOffset(letter), EncodeVoucher(q));
}

bool Ledger::WriteHeader() {
    return WriteRecord(file_.get(), RecordOffset(kHeaderView, kHeaderRecord), EncodeHeader(header));
}

bool Ledger::WriteProperties() {
    return WriteRecord(file_.get(), RecordOffset(kHeaderView, kPropertiesRecord),
                       EncodeProperties(properties));
}

bool Ledger::WriteLastCopyPath() {
    return WriteRecord(file_.get(), RecordOffset(kVoucherView, kLastCopyPathRecord),
                       EncodeText127(last_copy_path));
}

bool Ledger::Sync() { return file_ && file_->Sync(); }

bool Ledger::Reopen(FileLayer& files) {
    read_bytes_.reset();
    // When opening fails, file_ is null and later reads, writes and syncs give false.
    file_ = files.Open(ledger_path, read_only_ ? OpenMode::Read : OpenMode::ReadWrite);
    return file_ != nullptr;
}

std::string LedgerInUseText(const std::string& path) {
    return "Bokföringsboken " + path + " är öppen i ett annat program.";
}

std::string ReadOnlyLedgerText(const std::string& path) {
    return LedgerInUseText(path) +
           " Den är öppnad endast för läsning, så inget kan ändras i den. Stäng den i det andra "
           "programmet och öppna den sedan på nytt.";
}

std::string LedgerYear(std::int32_t fiscal_start) {
    std::string digits = std::to_string(fiscal_start);
    if (digits.starts_with("99")) return "1999";
    // Adds 20000000 and keeps four digits: 250701 gives 20250701, so 2025, and 50101 gives
    // 20050101, so 2005.
    return std::to_string(static_cast<long long>(fiscal_start) + 20000000).substr(0, 4);
}

}  // namespace mivra
