#pragma once
// The VAT return ("Momsdeklaration"): the amount of every box for a month, a
// quarter or the fiscal year, worked out from the vouchers dated in it, the
// report that shows how each box came about, and the settlement voucher that
// moves the period's VAT onto the settlement account.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/posting.h"
#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"
#include "reports/vat_codes.h"

namespace mivra {

enum class VatPeriodKind { Month, Quarter, FiscalYear };

// What the user picked: a calendar month or quarter of `year`, or the fiscal year.
struct VatPeriodChoice {
    VatPeriodKind kind = VatPeriodKind::Month;
    int year = 0;
    int number = 0;  // month 1-12 or quarter 1-4
};

// "ÅÅÅÅ-MM", "ÅÅÅÅ-Qn" (or "ÅÅÅÅ-Kn") and "år"; nothing for anything else.
std::optional<VatPeriodChoice> ParseVatPeriodChoice(std::string_view text);

// First and last day, both included, as LedgerDates (YYMMDD).
struct VatPeriod {
    int first = 0;
    int last = 0;
    bool operator==(const VatPeriod&) const = default;
};

// The dates of the choice; refused when they do not lie wholly inside the
// fiscal year.
[[nodiscard]] Outcome<VatPeriod> ResolveVatPeriod(const VatPeriodChoice& choice,
                                                  const LedgerProperties& properties);

// LedgerDates in calendar order: those of 1999 (99xxxx) come first.
int LedgerDateKey(int date);
bool InVatPeriod(const VatPeriod& period, int date);
// ÅÅÅÅMM of the period's last month, as the upload file names the period.
int VatPeriodMonth(const VatPeriod& period);

// The settlement voucher's text starts with this (Windows-1252); such
// vouchers are left out of the return, so it reads the same after booking.
inline constexpr std::string_view kSettlementTextStart = "MOMSAVR\xC4KNING";

struct VatReturn {
    VatPeriod period;
    // Period movement in öre of every account that moved, debit positive.
    std::map<int, long long> movement;
    // The box of every account that moved (0: none).
    std::map<int, int> box_of;
    // Whole kronor of every box, 49 included, öre dropped toward zero.
    std::map<int, long long> kronor;
    // Settlement vouchers of the period, not counted.
    std::vector<int> settlements;

    long long Box(int number) const {
        auto it = kronor.find(number);
        return it == kronor.end() ? 0 : it->second;
    }
};

// Reads the vouchers; fails only when they cannot be read.
[[nodiscard]] Outcome<VatReturn> ComputeVatReturn(Ledger& ledger, const VatCodes& codes,
                                                  const VatPeriod& period);

// The exact bytes of "Momsdeklaration.txt" (Windows-1252, CR LF).
// `org_nr` may be empty.
std::string VatReturnReport(const Ledger& ledger, const VatReturn& vat, const std::string& org_nr);

// Accounts the settlement posts to beside the VAT accounts, created with
// these names when the ledger lacks them.
inline constexpr int kVatSettlementAccount = 2650;
inline constexpr int kRoundingAccount = 3740;

// The settlement voucher as the entry fields would hold it: every VAT
// account of boxes 10-12, 30-32, 60-62 and 48 back to zero for the period,
// box 49 on 2650 and the öre difference on 3740, dated the period's last day.
// Refused when there is nothing to settle or it needs more rows than a voucher has.
[[nodiscard]] Outcome<VoucherInput> SettlementVoucher(const Ledger& ledger, const VatReturn& vat);

// Whether any day of the period is already reported.
bool OverlapsReportedPeriod(const LedgerSettings& settings, const VatPeriod& period);

// The question before posting a voucher dated `date` (No is its default):
// the period's VAT is already reported, or the settings that would tell
// cannot be read. Nothing when the voucher may simply be posted.
std::optional<MessageBox> ReportedPeriodQuestion(const std::string& ledger_path, int date,
                                                 FileLayer& files = DiskFiles());
// The same once for all of `vouchers` (an SIE file's, posted all or none),
// reading the settings once; nothing when there are none.
std::optional<MessageBox> ReportedPeriodQuestion(const std::string& ledger_path,
                                                 const std::vector<VoucherRecord>& vouchers,
                                                 FileLayer& files = DiskFiles());
// The same for the voucher `input` would post into `ledger`, the way the
// posting checks would date it; nothing when they would refuse it anyway
// (the posting then says why).
std::optional<MessageBox> ReportedPeriodQuestion(const Ledger& ledger, const VoucherInput& input,
                                                 FileLayer& files);
inline constexpr const char* kReportedPeriodText =
    "Perioden är redan momsredovisad. Vill du bokföra ändå?";

}  // namespace mivra
