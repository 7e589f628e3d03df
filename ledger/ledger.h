#pragma once
// The open ledger: the in-memory state the main window works on (header,
// properties, account table, copy path, quick-posting names, voucher numbers)
// and the file it stays open on. Vouchers are not kept in memory; readers
// fetch them from the file.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ledger/records.h"
#include "platform/file_layer.h"

namespace mivra {

class AccountTable {
  public:
    AccountRecord& at(int number) {
        return slots_[static_cast<std::size_t>(number - kFirstAccount)];
    }
    const AccountRecord& at(int number) const {
        return slots_[static_cast<std::size_t>(number - kFirstAccount)];
    }
    static bool IsAccount(int number) { return number >= kFirstAccount && number <= kLastAccount; }
    double chart_flag() const { return at(kSettingsSlot).balance; }

  private:
    // On the heap: a ledger is moved from the opening to its owner, which
    // then costs a pointer instead of 9001 records.
    std::vector<AccountRecord> slots_ = std::vector<AccountRecord>(kSlotCount);
};

inline constexpr int kQuickPostingCount = 10;
constexpr char QuickPostingLetter(int index) { return static_cast<char>('A' + index); }

class Ledger {
  public:
    Ledger() = default;
    Ledger(std::string path, std::unique_ptr<FileHandle> file)
        : ledger_path(std::move(path)), file_(std::move(file)) {}

    std::string ledger_path;
    LedgerHeader header;
    LedgerProperties properties;
    AccountTable accounts;
    std::string last_copy_path = std::string(kLastCopyPathWidth, ' ');
    std::array<std::string, kQuickPostingCount> quick_posting_names;  // 23 bytes as stored
    int next_voucher_no = 1;
    int first_new_voucher_no = 1;
    std::string ledger_year;

    // "EU-BAS" or "BAS" from the settings slot's chart flag.
    std::string ChartType() const;
    bool IsEuBas() const { return mivra::IsEuBas(accounts.chart_flag()); }
    int voucher_count() const { return next_voucher_no - 1; }

    // Record access on the open file. Every write replaces exactly its record;
    // callers Sync() before they report the operation done.
    [[nodiscard]] bool ReadVoucher(int voucher_no, VoucherRecord& out);
    // Reads vouchers first..last in order, in large blocks, calling visit for
    // each; stops and returns false at the first read failure.
    [[nodiscard]] bool ForEachVoucher(int first, int last,
                                      const std::function<void(int, const VoucherRecord&)>& visit);
    // The same pass without decoding: for the passes that look at a few
    // fields of every voucher.
    [[nodiscard]] bool ForEachStoredVoucher(int first, int last,
                                            const std::function<void(int, StoredVoucher)>& visit);
    [[nodiscard]] bool WriteAccount(int number);
    [[nodiscard]] bool WriteVoucher(int voucher_no, const VoucherRecord& v);
    [[nodiscard]] bool ReadQuickPosting(char letter, QuickPosting& out);
    [[nodiscard]] bool WriteQuickPosting(char letter, const QuickPosting& q);
    [[nodiscard]] bool WriteHeader();
    [[nodiscard]] bool WriteProperties();
    [[nodiscard]] bool WriteLastCopyPath();
    [[nodiscard]] bool Sync();

    bool is_open() const { return file_ != nullptr; }
    FileHandle* file() { return file_.get(); }
    // Lets go of the file (before it is copied); Reopen takes it up again.
    // The writer's lock stays held in between.
    void Close() {
        file_.reset();
        read_bytes_.reset();
    }
    [[nodiscard]] bool Reopen(FileLayer& files);

    // Opened for reading only, because another program holds the ledger:
    // nothing may be written into it.
    bool read_only() const { return read_only_; }
    void set_read_only(bool read_only) {
        read_only_ = read_only;
        if (!read_only) read_bytes_.reset();
    }
    // The whole file as the opening read it. A ledger opened for reading
    // only keeps it, so a command that goes through every voucher after the
    // opening reads them there instead of from the file a second time; a
    // ledger that is written to never does, as its file moves on.
    void KeepReadBytes(std::shared_ptr<const FileBytes> bytes) {
        if (read_only_) read_bytes_ = std::move(bytes);
    }
    // The one writer's lock on the file, held for as long as the ledger is
    // open for writing (shared with whoever opened it on the caller's behalf).
    const std::shared_ptr<FileLock>& lock() const { return lock_; }
    void set_lock(std::shared_ptr<FileLock> lock) { lock_ = std::move(lock); }

  private:
    // The kept bytes of vouchers first..last, when they hold them all.
    const std::byte* KeptVouchers(int first, int last) const;

    std::unique_ptr<FileHandle> file_;
    std::shared_ptr<const FileBytes> read_bytes_;
    std::shared_ptr<FileLock> lock_;
    bool read_only_ = false;
};

// "Bokföringsboken <path> är öppen i ett annat program." (UTF-8)
std::string LedgerInUseText(const std::string& path);
// The refusal of every write into a ledger opened for reading only.
std::string ReadOnlyLedgerText(const std::string& path);

// The ledger year text of a fiscal start: 99xxxx is "1999", else 20YY.
std::string LedgerYear(std::int32_t fiscal_start);

}  // namespace mivra
