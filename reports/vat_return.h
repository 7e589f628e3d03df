#pragma once
// The VAT return ("Momsdeklaration"): the amount of every box for a month, a
// quarter or the fiscal year, worked out from the vouchers dated in it, the
// report that shows how each box came about, and the settlement voucher that
// moves the period's VAT onto the settlement account.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "entry/posting.h"
#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"
#include "platform/services.h"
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
// fiscal year. With `other_year`, the properties of the ledger of the year
// just before or after, a period may reach into that year too: a quarter
// across the turn of a broken fiscal year is filed from both ledgers.
[[nodiscard]] Outcome<VatPeriod> ResolveVatPeriod(const VatPeriodChoice& choice,
                                                  const LedgerProperties& properties,
                                                  const LedgerProperties* other_year = nullptr);

// Whether the chosen month or quarter lies partly inside the fiscal year and
// partly outside it, so that the other year's ledger is needed for it.
bool NeedsOtherFiscalYear(const VatPeriodChoice& choice, const LedgerProperties& properties);

// What the window proposes: the last whole period of `kind` before `today`,
// kept to the periods that touch the fiscal year.
VatPeriodChoice ProposedVatPeriod(VatPeriodKind kind, CalendarDate today,
                                  const LedgerProperties& properties);

// LedgerDates in calendar order: those of 1999 (99xxxx) come first.
int LedgerDateKey(int date);
bool InVatPeriod(const VatPeriod& period, int date);
// ÅÅÅÅMM of the period's last month, as the upload file names the period.
int VatPeriodMonth(const VatPeriod& period);

// The settlement voucher's text starts with this (Windows-1252).
inline constexpr std::string_view kSettlementTextStart = "MOMSAVR\xC4KNING";

// Settlement vouchers are left out of the return, so it reads the same after
// booking. They are known by their numbers, recorded in the ledger's settings
// when they are posted, never by their text: a voucher typed by hand with the
// same words is an ordinary voucher.
//
// The settlements of the ledger's fiscal year as `settings` records them.
// When it records none for that year yet, those booked before settlements
// were recorded are found by the text and date the program gave them, and
// put in `settings`; `*found` then tells the caller to save it.
[[nodiscard]] Outcome<std::set<int>> VatSettlements(Ledger& ledger, LedgerSettings& settings,
                                                    bool* found = nullptr);
// Adds a settlement just posted to `settings`.
void RecordVatSettlement(LedgerSettings& settings, const LedgerProperties& properties,
                         int voucher_no);

// The ledger of the fiscal year next to the one the return is made in, for
// a period that reaches into it, with its own settlements.
struct OtherVatYear {
    Ledger& ledger;
    std::set<int> settlements;
};

struct VatReturn {
    VatPeriod period;
    // Period movement in öre of every account that moved, debit positive.
    std::map<int, long long> movement;
    // The box of every account that moved (0: none).
    std::map<int, int> box_of;
    // Whole kronor of every box, 49 included, öre dropped toward zero.
    std::map<int, long long> kronor;
    // Settlement vouchers of the period and corrections of settlements dated
    // in it, not counted.
    std::vector<int> settlements;
    // Those of `settlements` that correct a settlement: the voucher they correct.
    std::map<int, int> corrections;
    // What `settlements` moved, in öre by account, debit positive: a period
    // settled before is settled again only by what that left.
    std::map<int, long long> settled;
    // The box of each account in `settled` that moved nothing else.
    std::map<int, int> settled_box_of;
    // Settlements in the other year's ledger, not counted either.
    std::vector<int> other_year_settlements;
    // Stored names of the accounts that moved only in the other year's ledger.
    std::map<int, std::string> other_year_names;

    long long Box(int number) const {
        auto it = kronor.find(number);
        return it == kronor.end() ? 0 : it->second;
    }
};

// Reads the vouchers, leaving out `settlements` and every correction of
// one, in whatever period it is dated; with `other_year` its vouchers in the
// period count too, under this ledger's codes. Fails only when vouchers
// cannot be read.
[[nodiscard]] Outcome<VatReturn> ComputeVatReturn(Ledger& ledger, const VatCodes& codes,
                                                  const VatPeriod& period,
                                                  const std::set<int>& settlements,
                                                  OtherVatYear* other_year = nullptr);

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
