#include "entry/posting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "entry/correction.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// An account field needs the four digits, a blank and at least one character of name.
constexpr std::size_t kShortestAccountField = 5;

Failure Refused(const char* text) { return Refusal("Felmeddelande", text, Icon::Warning); }

Failure DecimalPointFailure() {
    return FatalFailure(
        "Felmeddelande",
        "Mivra använder svensk standard för belopp. Ändra till Svenska under Nationella "
        "inställningar i Kontrollpanelen i datorn. Svensk standard är att använda decimalkomma "
        "och inte decimalpunkt. Välj Start - Inställningar - Kontrollpanelen - Nationella "
        "inställningar och ändra decimalpunkt (.) till decimalkomma (,) så fungerar det. "
        "Programkörningen kommer nu att avslutas.",
        Icon::Warning);
}

struct SavedAccount {
    int number = 0;
    AccountRecord record;
};

// After a failed write: the balances in memory as they were before the
// voucher, and the disk put back as far as it still lets itself be written.
// True only when the file is known to be as it was: every account record
// rewritten, the voucher cut off again and the result synced.
bool Restore(Ledger& ledger, const std::vector<SavedAccount>& saved,
             std::optional<std::int64_t> old_length) {
    for (const auto& s : saved) ledger.accounts.at(s.number) = s.record;
    if (!ledger.is_open()) return false;
    bool restored = old_length.has_value();
    for (const auto& s : saved) restored = ledger.WriteAccount(s.number) && restored;
    // A voucher the user is told was not posted must not turn up at the next opening.
    if (old_length) {
        auto now = ledger.file()->Length();
        if (!now || (*now > *old_length && !ledger.file()->Truncate(*old_length))) restored = false;
    }
    return ledger.Sync() && restored;
}

std::string SystemErrorText(int error) { return error == 0 ? std::string() : std::strerror(error); }

bool LengthMatches(std::int64_t length, int voucher_count) {
    LengthCheck c = CheckLedgerLength(length);
    return c.exact && c.complete_vouchers == voucher_count;
}

// The checks of the used rows in their order, each row's account named as
// it passes the account check, then those of the voucher as a whole.
class RowChecks {
  public:
    explicit RowChecks(AccountTable& accounts) : accounts_(accounts) {}

    std::optional<Failure> Row(int row, int number, std::string_view name, double amount) {
        if (!AccountTable::IsAccount(number)) return Refused(kBadAccountText);
        AccountRecord& account = accounts_.at(number);
        // The row names its account before the amount checks; a later
        // refusal of the voucher does not take the name back.
        account.name = PadField(name, kAccountNameWidth);
        if (std::fabs(amount) > kMaxRowAmount) return Refused(kRowLimitText);
        // Each row alone against the balance before this voucher.
        if (std::fabs(account.balance + amount) > kMaxBalance) return Refused(kBalanceLimitText);
        sum_ += amount;
        voucher_.account[static_cast<std::size_t>(row)] = static_cast<std::int16_t>(number);
        voucher_.amount[static_cast<std::size_t>(row)] = amount;
        any_row_ = true;
        return std::nullopt;
    }

    Outcome<VoucherRecord> Voucher(std::int32_t date, std::string_view text) {
        if (!any_row_) return Refused(kNoAmountsText);
        if (std::fabs(sum_) > kAmountTolerance) return Refused(kUnbalancedText);
        voucher_.date = date;
        // PadField, in the room the record's blank text already has.
        voucher_.text.assign(text.substr(0, std::min(text.size(), kVoucherTextWidth)));
        voucher_.text.resize(kVoucherTextWidth, ' ');
        return std::move(voucher_);
    }

  private:
    AccountTable& accounts_;
    VoucherRecord voucher_;
    double sum_ = 0;
    bool any_row_ = false;
};

}  // namespace

std::string RollBackFailedText(int voucher_no) {
    return "Verifikation " + std::to_string(voucher_no) +
           " kunde inte skrivas klart, och bokföringsboken kunde inte heller återställas som den "
           "var. Bokföringsboken kan innehålla verifikationen. Kontrollera den med \"mivra-cli "
           "check\" innan Du bokför mer, och bokför inte verifikationen på nytt förrän Du vet att "
           "den saknas.";
}

bool RowIsUsed(const std::string& amount_text) {
    return !amount_text.empty() && std::fabs(ParseAmount(amount_text)) > kAmountTolerance;
}

Outcome<VoucherRecord> CheckVoucher(AccountTable& accounts, const LedgerProperties& properties,
                                    const VoucherInput& input) {
    if (!CheckDecimalComma()) return DecimalPointFailure();
    if (!CheckDate(input.date)) return Refused(kBadDateText);
    double date = LeadingNumber(input.date);
    if (date > properties.fiscal_end || date < properties.fiscal_start) {
        return Refused(kOutsideYearText);
    }
    // Blanks count as text; only a field with nothing in it is refused.
    if (input.text.empty()) return Refused(kNoTextText);

    RowChecks checks(accounts);
    for (int row = 0; row < kVoucherRows; ++row) {
        const std::string& account_text = input.accounts[static_cast<std::size_t>(row)];
        const std::string& amount_text = input.amounts[static_cast<std::size_t>(row)];
        if (!RowIsUsed(amount_text)) continue;
        if (Trim(account_text).size() <= kShortestAccountField) return Refused(kAccountFormText);
        AccountField field = SplitAccountField(account_text);
        // |ParseAmount| is the magnitude of the signed amount the row posts.
        if (auto refusal =
                checks.Row(row, field.number, field.name, ParseSignedAmount(amount_text)))
            return *refusal;
    }
    return checks.Voucher(static_cast<std::int32_t>(date), input.text);
}

Outcome<VoucherRecord> CheckVoucherRows(AccountTable& accounts, const LedgerProperties& properties,
                                        std::int32_t date, std::string_view text,
                                        std::span<const NumberRow, kVoucherRows> rows) {
    if (!LedgerDateExists(date)) return Refused(kBadDateText);
    if (date > properties.fiscal_end || date < properties.fiscal_start) {
        return Refused(kOutsideYearText);
    }
    if (text.empty()) return Refused(kNoTextText);
    RowChecks checks(accounts);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const NumberRow& r = rows[row];
        // Only a row with an amount is used, as RowIsUsed decides for a typed one.
        if (!(std::fabs(r.amount) > kAmountTolerance)) continue;
        if (r.name.empty()) return Refused(kAccountFormText);
        if (auto refusal = checks.Row(static_cast<int>(row), r.account, r.name, r.amount))
            return *refusal;
    }
    return checks.Voucher(date, text);
}

Outcome<PostedVoucher> PostVoucher(Ledger& ledger, const VoucherInput& input, PostedBy how) {
    if (ledger.read_only()) return Refused(ReadOnlyLedgerText(ledger.ledger_path).c_str());
    // One more voucher would give a number that no opening can read back.
    if (ledger.voucher_count() >= kMaxVouchers) return Refused(kLedgerFullText);
    // The names the rows' accounts had, so the history can tell an account
    // the voucher added or renamed.
    std::array<std::pair<int, std::string>, kVoucherRows> named_before;
    for (std::size_t row = 0; row < named_before.size(); ++row) {
        if (!RowIsUsed(input.amounts[row])) continue;
        int number = SplitAccountField(input.accounts[row]).number;
        if (AccountTable::IsAccount(number))
            named_before[row] = {number, ledger.accounts.at(number).name};
    }
    auto checked = CheckVoucher(ledger.accounts, ledger.properties, input);
    if (!checked) return checked.failure();
    const VoucherRecord& voucher = *checked;

    std::vector<SavedAccount> saved;
    for (int row = 0; row < kVoucherRows; ++row) {
        int number = voucher.account[static_cast<std::size_t>(row)];
        if (number == 0) continue;
        bool seen = false;
        for (const auto& s : saved) seen = seen || s.number == number;
        if (!seen) saved.push_back({number, ledger.accounts.at(number)});
    }
    std::optional<std::int64_t> old_length;
    if (ledger.is_open()) old_length = ledger.file()->Length();
    if (old_length && !LengthMatches(*old_length, ledger.voucher_count())) {
        // Someone wrote into the file behind our back (a program that takes no
        // lock); appending at our number would overwrite or skip their voucher.
        return Refused(kLedgerChangedText);
    }

    bool ok = ledger.is_open() && old_length.has_value();
    for (int row = 0; ok && row < kVoucherRows; ++row) {
        int number = voucher.account[static_cast<std::size_t>(row)];
        if (number == 0) continue;
        ledger.accounts.at(number).balance += voucher.amount[static_cast<std::size_t>(row)];
        ok = ledger.WriteAccount(number);
    }
    const int voucher_no = ledger.next_voucher_no;
    ok = ok && ledger.WriteVoucher(voucher_no, voucher) && ledger.Sync();
    if (!ok) {
        int error = ledger.is_open() ? ledger.file()->LastError() : 0;
        if (!Restore(ledger, saved, old_length)) {
            // The voucher may well be in the file: saying "not posted" could
            // make the user post it twice. The next opening repairs what it can.
            Failure failure = FatalFailure("Felmeddelande", RollBackFailedText(voucher_no));
            failure.system_error = SystemErrorText(error);
            return failure;
        }
        Failure failure = Refused(kWriteFailedText);
        failure.system_error = SystemErrorText(error);
        return failure;
    }
    ledger.next_voucher_no = voucher_no + 1;
    std::optional<int> corrected;
    if (how == PostedBy::Correction) corrected = CorrectedVoucherNo(voucher.text);
    std::vector<HistoryEvent> events = {corrected ? CorrectionEvent(*corrected, voucher_no)
                                                  : VoucherPostedEvent(voucher_no, how)};
    for (std::size_t row = 0; row < named_before.size(); ++row) {
        const auto& [number, before] = named_before[row];
        if (number == 0) continue;
        bool earlier_row = false;
        for (std::size_t r = 0; r < row; ++r) earlier_row |= named_before[r].first == number;
        const std::string& after = ledger.accounts.at(number).name;
        if (!earlier_row && after != before)
            events.push_back(AccountNamedEvent(number, before, after));
    }
    auto history = RecordHistory(ledger.ledger_path, events, DiskFiles(), voucher_no - 1);
    return PostedVoucher{voucher_no, voucher, std::move(history)};
}

}  // namespace mivra
