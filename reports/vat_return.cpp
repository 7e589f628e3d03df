/*
 * Computes the VAT return for a chosen period and writes it out as a report and as a settlement
 * voucher. A period choice is parsed or proposed, then resolved into dates inside the fiscal year,
 * or inside that year joined with an adjacent year kept in another ledger. ComputeVatReturn sums
 * each voucher row of the period by account, leaving out earlier settlement vouchers (found by
 * VatSettlements) and their corrections, then maps accounts to boxes and truncates each box to
 * kronor. VatReturnReport and SettlementVoucher work only from the resulting VatReturn, and the
 * ReportedPeriodQuestion overloads raise a yes/no question when a date lies in a period already
 * reported.
 */
#include "reports/vat_return.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "entry/correction.h"
#include "entry/row_limit.h"
#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

// Columns of the report; account lines are indented one column past the box names.
constexpr int kTitleColumn = 2;
constexpr int kNameColumn = 5;
constexpr int kAccountColumn = 6;
constexpr int kMovementColumn = 26;
constexpr std::size_t kMovementWidth = 14;
constexpr int kAmountColumn = 57;
constexpr std::size_t kAmountWidth = 13;
// The sales boxes whose VAT lands in boxes 10-12.
constexpr int kTaxedSalesBoxes[] = {5, 6, 7, 8};
// A difference beyond this share of the sales is worth a look.
constexpr double kSanityTolerance = 0.01;

struct Ymd {
    int year, month, day;
};

// Ledger dates are YYMMDD integers where year 99 means 1999 and every other year is 2000 onward:
// 240229 splits to 2024-02-29 and 991231 to 1999-12-31.
Ymd Split(int date) {
    int yy = date / 10000;
    return {yy == 99 ? 1999 : 2000 + yy, date / 100 % 100, date % 100};
}

// The inverse of Split, keeping two year digits: 2024, 3, 1 gives 240301.
int Join(int year, int month, int day) { return (year % 100) * 10000 + month * 100 + day; }

// Gregorian leap years: 2000 is a leap year and 2100 is not. The month must be 1-12.
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rolls over month and year ends: 240228 gives 240229, and 241231 gives 250101.
int NextDay(int date) {
    Ymd d = Split(date);
    if (d.day < DaysIn(d.year, d.month)) return Join(d.year, d.month, d.day + 1);
    if (d.month < 12) return Join(d.year, d.month + 1, 1);
    return Join(d.year + 1, 1, 1);
}

// The dates of a month or quarter choice, whatever the fiscal year.
VatPeriod ChosenDates(const VatPeriodChoice& choice) {
    // Quarter q covers months 3q-2 through 3q, so 2024 Q1 gives 240101 to 240331.
    int first_month = choice.kind == VatPeriodKind::Month ? choice.number : choice.number * 3 - 2;
    int last_month = choice.kind == VatPeriodKind::Month ? choice.number : choice.number * 3;
    return {Join(choice.year, first_month, 1),
            Join(choice.year, last_month, DaysIn(choice.year, last_month))};
}

// 240331 becomes "2024-03-31".
std::string IsoDate(int date) {
    Ymd d = Split(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string Cp(std::string_view utf8) { return Cp1252FromUtf8Lossy(utf8); }

std::string Ore(long long ore) { return FormatSignedAmount(static_cast<double>(ore) / 100.0); }

Failure Refused(std::string text) { return Refusal("Momsdeklaration", std::move(text)); }

// The text and date the settlement voucher has always been given:
// "MOMSAVRÄKNING ÅÅMM-ÅÅMM", dated the last day of its last month.
bool LooksLikeSettlement(StoredVoucher v) {
    // After the prefix the text must be exactly a space, four digits, a dash and four digits. The
    // last four digits must equal the first four characters of the formatted voucher date, and the
    // date must be the last day of its month; the first four digits are not checked.
    std::string_view text = Trim(v.text());
    if (!text.starts_with(kSettlementTextStart)) return false;
    text.remove_prefix(kSettlementTextStart.size());
    if (text.size() != 10 || text[0] != ' ' || text[5] != '-') return false;
    for (std::size_t i : {1, 2, 3, 4, 6, 7, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    Ymd d = Split(v.date());
    return FormatLedgerDate(v.date()).substr(0, 4) == text.substr(6, 4) &&
           d.day == DaysIn(d.year, d.month);
}

// Prefers the name from the other fiscal year's ledger, with zero numbers, for accounts that have
// a name only there.
AccountRecord CaptionRecord(const Ledger& ledger, const VatReturn& vat, int account) {
    auto other = vat.other_year_names.find(account);
    if (other != vat.other_year_names.end()) return AccountRecord{other->second, 0, 0};
    return ledger.accounts.at(account);
}

// The accounts a settlement clears: output VAT and deductible input VAT (48).
bool IsSettlementVatBox(int box) { return IsOutputVatBox(box) || box == kDeductibleBox; }

// Prints the box line with its kronor, then each account mapped to this box with its movement in
// öre. box_of has an entry for every account in movement, because ComputeVatReturn fills both in
// one loop.
void WriteBox(ColumnWriter& w, const VatReturn& vat, const Ledger& ledger, const VatBox& box) {
    // Two digits plus the terminator; box numbers go up to 62.
    char number[4];
    std::snprintf(number, sizeof number, "%02d", box.number);
    w.At(kTitleColumn, number).At(kNameColumn, Cp(box.name));
    w.At(kAmountColumn, RightAligned(std::to_string(vat.Box(box.number)), kAmountWidth)).EndLine();
    for (auto [account, ore] : vat.movement) {
        if (vat.box_of.at(account) != box.number) continue;
        w.At(kAccountColumn, AccountCaption(account, CaptionRecord(ledger, vat, account)))
            .At(kMovementColumn, RightAligned(Ore(ore), kMovementWidth))
            .EndLine();
    }
}

// box_of holds only accounts with non-zero movement, so a box whose accounts round to 0 kronor is
// still printed with them.
bool BoxHasMovement(const VatReturn& vat, int box) {
    for (auto [account, b] : vat.box_of)
        if (b == box) return true;
    return false;
}

// Recovers the sales implied by boxes 10-12 at 25, 12 and 6 %. Box 10 of 2500 kr implies 10000 kr;
// sales of 10050 in boxes 05-08 differ by 50, within 1 % (100.5). With no sales any implied amount
// counts as a difference, and with both zero it does not.
void WriteSanityLine(ColumnWriter& w, const VatReturn& vat) {
    long long sales = 0;
    for (int box : kTaxedSalesBoxes) sales += vat.Box(box);
    double implied = static_cast<double>(vat.Box(10)) / 0.25 +
                     static_cast<double>(vat.Box(11)) / 0.12 +
                     static_cast<double>(vat.Box(12)) / 0.06;
    long long implied_kronor = std::llround(implied);
    bool differs = std::fabs(implied - static_cast<double>(sales)) >
                   kSanityTolerance * std::fabs(static_cast<double>(sales));
    w.At(kTitleColumn, Cp("KONTROLL: Ruta 10-12 motsvarar försäljning för " +
                          std::to_string(implied_kronor) + " kr vid 25, 12 och 6 %,"))
        .EndLine();
    w.At(kTitleColumn, Cp("ruta 05-08 är " + std::to_string(sales) + " kr. ") +
                           (differs ? Cp("SKILLNADEN ÄR STÖRRE ÄN 1 % - kontrollera momskoderna.")
                                    : Cp("Stämmer inom 1 %.")))
        .EndLine();
}

}  // namespace

// Accepts "år"/"ÅR" for the fiscal year, "YYYY-MM" for a month, and "YYYY-Qn" or "YYYY-Kn" (either
// letter case) for a quarter. "2024-K2" is quarter 2 and "2024-03" is March, while "2024-3" is too
// short. The year is not range-checked here.
std::optional<VatPeriodChoice> ParseVatPeriodChoice(std::string_view text) {
    if (text == "år" || text == "ÅR") return VatPeriodChoice{VatPeriodKind::FiscalYear, 0, 0};
    auto digits = [](std::string_view s) {
        if (s.empty()) return -1;
        int v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    // Seven characters at least also makes text[4] safe to read.
    if (text.size() < 7 || text[4] != '-') return std::nullopt;
    int year = digits(text.substr(0, 4));
    if (year < 0) return std::nullopt;
    std::string_view rest = text.substr(5);
    if (rest.size() == 2 &&
        (rest[0] == 'Q' || rest[0] == 'K' || rest[0] == 'q' || rest[0] == 'k')) {
        int q = digits(rest.substr(1));
        if (q < 1 || q > 4) return std::nullopt;
        return VatPeriodChoice{VatPeriodKind::Quarter, year, q};
    }
    int m = rest.size() == 2 ? digits(rest) : -1;
    if (m < 1 || m > 12) return std::nullopt;
    return VatPeriodChoice{VatPeriodKind::Month, year, m};
}

// Moves 1999 dates below 2000 ones so keys compare in calendar order: 991231 becomes -8769, before
// 000101 (101).
int LedgerDateKey(int date) { return date >= 990000 ? date - 1'000'000 : date; }

// Both ends are inclusive.
bool InVatPeriod(const VatPeriod& period, int date) {
    int k = LedgerDateKey(date);
    return LedgerDateKey(period.first) <= k && k <= LedgerDateKey(period.last);
}

// Year and month of the period's last day: 240331 gives 202403.
int VatPeriodMonth(const VatPeriod& period) {
    Ymd d = Split(period.last);
    return d.year * 100 + d.month;
}

Outcome<VatPeriod> ResolveVatPeriod(const VatPeriodChoice& choice,
                                    const LedgerProperties& properties,
                                    const LedgerProperties* other_year) {
    auto span = [](const LedgerProperties& p) {
        return FormatLedgerDate(p.fiscal_start) + "-" + FormatLedgerDate(p.fiscal_end);
    };
    const std::string fiscal = span(properties);
    // The fiscal year is taken as it stands, with no further checks.
    if (choice.kind == VatPeriodKind::FiscalYear)
        return VatPeriod{properties.fiscal_start, properties.fiscal_end};
    // The ledger's dates hold 1999 and 2000-2098 only.
    if (choice.year < 1999 || choice.year > 2098) {
        return Refused("Året " + std::to_string(choice.year) + " ligger utanför räkenskapsåret " +
                       fiscal + ".");
    }
    VatPeriod p = ChosenDates(choice);
    int start = LedgerDateKey(properties.fiscal_start);
    int end = LedgerDateKey(properties.fiscal_end);
    int first = LedgerDateKey(p.first);
    int last = LedgerDateKey(p.last);
    const std::string named = "Perioden " + IsoDate(p.first) + " - " + IsoDate(p.last);
    // Entirely outside is refused, entirely inside is accepted, and only a period partly outside
    // needs the other year.
    if (last < start || first > end)
        return Refused(named + " ligger utanför räkenskapsåret " + fiscal + ".");
    if (first >= start && last <= end) return p;
    if (!other_year) {
        return Refused(named + " ligger delvis utanför räkenskapsåret " + fiscal +
                       ". Välj en period som ligger helt inom räkenskapsåret.");
    }
    // The two years must meet, and together hold the whole period.
    bool before = NextDay(other_year->fiscal_end) == properties.fiscal_start;
    bool after = NextDay(properties.fiscal_end) == other_year->fiscal_start;
    if (!before && !after) {
        return Refused("Räkenskapsåret " + span(*other_year) +
                       " i den andra bokföringsboken ligger inte direkt före eller efter "
                       "räkenskapsåret " +
                       fiscal + ".");
    }
    // Example: a fiscal year 240201-250131 and Q1 2024 (240101-240331) only partly overlap.
    // Another year 230201-240131 lies before, so the joint span is 230201-250131 and the period is
    // accepted.
    int joint_start = before ? LedgerDateKey(other_year->fiscal_start) : start;
    int joint_end = after ? LedgerDateKey(other_year->fiscal_end) : end;
    if (first < joint_start || last > joint_end) {
        return Refused(named + " ligger delvis utanför räkenskapsåren " + fiscal + " och " +
                       span(*other_year) + ".");
    }
    return p;
}

// Repeats ResolveVatPeriod's tests without refusing: true exactly when the period overlaps the
// year without lying inside it, so the other year's ledger can be asked for before resolving.
bool NeedsOtherFiscalYear(const VatPeriodChoice& choice, const LedgerProperties& properties) {
    if (choice.kind == VatPeriodKind::FiscalYear || choice.year < 1999 || choice.year > 2098)
        return false;
    VatPeriod p = ChosenDates(choice);
    int start = LedgerDateKey(properties.fiscal_start);
    int end = LedgerDateKey(properties.fiscal_end);
    int first = LedgerDateKey(p.first);
    int last = LedgerDateKey(p.last);
    return first <= end && last >= start && (first < start || last > end);
}

// Proposes the period before today's, clamped between the fiscal year's first and last periods.
// For quarters, 2024-05 gives index 2024*4+1, and one step back gives Q1 2024. For months, January
// 2025 steps back to December 2024.
VatPeriodChoice ProposedVatPeriod(VatPeriodKind kind, CalendarDate today,
                                  const LedgerProperties& properties) {
    if (kind == VatPeriodKind::FiscalYear) return {kind, 0, 0};
    const int per = kind == VatPeriodKind::Month ? 1 : 3;
    const int count = 12 / per;
    // Periods numbered from year 0, so stepping back crosses the turn of the year.
    auto index_of = [&](int year, int month) { return year * count + (month - 1) / per; };
    auto choice_of = [&](int index) {
        return VatPeriodChoice{kind, index / count, index % count + 1};
    };
    int index = index_of(today.year, today.month) - 1;
    Ymd start = Split(properties.fiscal_start);
    Ymd end = Split(properties.fiscal_end);
    index = std::min(index, index_of(end.year, end.month));
    index = std::max(index, index_of(start.year, start.month));
    return choice_of(index);
}

// A cached list for the same fiscal start is used as is. Otherwise every voucher is scanned, the
// result is stored in `settings`, and `found` turns true. A failed read leaves `settings`
// unchanged.
Outcome<std::set<int>> VatSettlements(Ledger& ledger, LedgerSettings& settings, bool* found) {
    if (found) *found = false;
    const auto& record = settings.vat_settlements;
    if (record && record->fiscal_start == ledger.properties.fiscal_start)
        return std::set<int>(record->vouchers.begin(), record->vouchers.end());
    VatSettlementRecord fresh{ledger.properties.fiscal_start, {}};
    bool read =
        ledger.ForEachStoredVoucher(1, ledger.voucher_count(), [&](int no, StoredVoucher v) {
            if (LooksLikeSettlement(v)) fresh.vouchers.push_back(no);
        });
    if (!read) return Refused("Det gick inte att läsa verifikationerna i bokföringsboken.");
    std::set<int> numbers(fresh.vouchers.begin(), fresh.vouchers.end());
    settings.vat_settlements = std::move(fresh);
    if (found) *found = true;
    return numbers;
}

// A record for another fiscal year is replaced before the number is appended; duplicates are not
// checked.
void RecordVatSettlement(LedgerSettings& settings, const LedgerProperties& properties,
                         int voucher_no) {
    auto& record = settings.vat_settlements;
    if (!record || record->fiscal_start != properties.fiscal_start)
        record = VatSettlementRecord{properties.fiscal_start, {}};
    record->vouchers.push_back(voucher_no);
}

Outcome<VatReturn> ComputeVatReturn(Ledger& ledger, const VatCodes& codes, const VatPeriod& period,
                                    const std::set<int>& settlements, OtherVatYear* other_year) {
    VatReturn vat;
    vat.period = period;
    // Summed by account number first: a year holds about 90 000 rows.
    std::vector<long long> by_account(static_cast<std::size_t>(kLastAccount + 1));
    // The settlements and the corrections of them, in one pass each: a
    // correction always comes after the voucher it corrects. The vouchers
    // are read where they lie, without decoding each into a record.
    auto add = [&](Ledger& from, std::set<int> left_out, bool other) {
        // `left_out` is a copy, so adding corrections to it does not touch the caller's set. A
        // correction's number joins the set before the period test, so a correction of that
        // correction is also left out, even when the first correction falls outside the period.
        return from.ForEachStoredVoucher(1, from.voucher_count(), [&](int no, StoredVoucher v) {
            bool settlement = left_out.contains(no);
            std::optional<int> corrected;
            if (!settlement) {
                corrected = CorrectedVoucherNo(v.text());
                settlement = corrected && *corrected < no && left_out.contains(*corrected);
                if (settlement) left_out.insert(no);
            }
            if (!InVatPeriod(period, v.date())) return;
            if (settlement) {
                // Settlements in the other year are only named in the report; their rows are
                // neither summed nor settled.
                if (other) {
                    vat.other_year_settlements.push_back(no);
                } else {
                    vat.settlements.push_back(no);
                    if (corrected) vat.corrections[no] = *corrected;
                    // Rows of this year's settlements are summed per account in öre, and rows
                    // without a valid account are skipped.
                    for (int row = 0; row < kVoucherRows; ++row) {
                        int account = v.account(row);
                        if (AccountTable::IsAccount(account))
                            vat.settled[account] += RoundToOre(v.amount(row));
                    }
                }
                return;
            }
            for (int row = 0; row < kVoucherRows; ++row) {
                int account = v.account(row);
                if (!AccountTable::IsAccount(account)) continue;
                by_account[static_cast<std::size_t>(account)] += RoundToOre(v.amount(row));
            }
        });
    };
    if (!add(ledger, settlements, false) ||
        (other_year && !add(other_year->ledger, other_year->settlements, true))) {
        return Refused("Det gick inte att läsa verifikationerna i bokföringsboken.");
    }
    // Ascending account order makes each insertion land at the end, where the hint points.
    // Accounts that net to zero are left out.
    for (int account = kFirstAccount; account <= kLastAccount; ++account) {
        if (long long ore = by_account[static_cast<std::size_t>(account)]; ore != 0)
            vat.movement.emplace_hint(vat.movement.end(), account, ore);
    }
    if (other_year) {
        for (auto [account, moved] : vat.movement) {
            const AccountRecord& other = other_year->ledger.accounts.at(account);
            // Names come from the other year only for accounts in use there but not here.
            if (!ledger.accounts.at(account).InUse() && other.InUse())
                vat.other_year_names[account] = other.name;
        }
    }

    const bool bas = !ledger.IsEuBas();
    std::map<int, long long> ore;
    for (auto [account, moved] : vat.movement) {
        int box = VatBoxOf(codes, account, bas);
        vat.box_of[account] = box;
        if (box == 0) continue;
        // Credit boxes negate the movement, so movement on the box's side counts positive: a
        // credit-box account that moved -250000 öre adds 250000.
        ore[box] += FindVatBox(box)->side == BoxSide::Credit ? -moved : moved;
    }
    // Accounts touched only by an earlier settlement still need a box, so SettlementVoucher can
    // reverse them.
    for (auto [account, settled] : vat.settled) {
        if (!vat.box_of.contains(account))
            vat.settled_box_of[account] = VatBoxOf(codes, account, bas);
    }
    long long payable = 0;
    for (auto [box, amount] : ore) {
        long long kr = amount / 100;  // integer division drops öre toward zero
        vat.kronor[box] = kr;
        // Payable is the output boxes minus box 48. Boxes 10: 2500, 30: 500 and 48: 1800 give
        // 1200. Boxes with no accounts never enter the sum.
        if (IsOutputVatBox(box)) payable += kr;
        if (box == kDeductibleBox) payable -= kr;
    }
    vat.kronor[kPayableBox] = payable;
    return vat;
}

std::string VatReturnReport(const Ledger& ledger, const VatReturn& vat, const std::string& org_nr) {
    ColumnWriter w;
    WriteChartReportTitle(w, Cp("MOMSDEKLARATION FÖR "), ledger);
    w.At(kTitleColumn, "ORGANISATIONSNUMMER ")
        .Put(org_nr.empty() ? Cp("(ej angivet)") : Cp(org_nr))
        .EndLine();
    // The period line is ended by the first of the two EndLine calls; the second leaves a blank
    // line.
    w.At(kTitleColumn, "PERIOD ").Put(IsoDate(vat.period.first) + " - " + IsoDate(vat.period.last));
    w.EndLine().EndLine();
    w.At(kTitleColumn, "RUTA").At(kAmountColumn, RightAligned("KRONOR", kAmountWidth)).EndLine();
    w.At(kTitleColumn, std::string(68, '-')).EndLine();

    // The boxes in the form's numeric order, 49 last of all.
    std::vector<const VatBox*> boxes;
    // The table is in upload order, so the other boxes are sorted by number and 49 is added
    // separately at the end.
    for (const VatBox& b : VatBoxes())
        if (b.number != kPayableBox) boxes.push_back(&b);
    std::sort(boxes.begin(), boxes.end(),
              [](const VatBox* a, const VatBox* b) { return a->number < b->number; });
    for (const VatBox* b : boxes) {
        // A box is shown when it has kronor or any account mapped to it.
        if (vat.Box(b->number) != 0 || BoxHasMovement(vat, b->number)) WriteBox(w, vat, ledger, *b);
    }
    // Box 49 is always shown, even at zero.
    WriteBox(w, vat, ledger, *FindVatBox(kPayableBox));
    if (vat.Box(kPayableBox) < 0)
        w.At(kNameColumn, Cp("(negativt belopp: moms att få tillbaka)")).EndLine();
    w.EndLine();
    WriteSanityLine(w, vat);
    // Each left-out settlement or correction is named, so the reader sees why its rows are
    // missing.
    for (int no : vat.settlements) {
        auto corrected = vat.corrections.find(no);
        std::string line = corrected == vat.corrections.end()
                               ? "Momsavräkningen ver. " + std::to_string(no)
                               : "Korrigeringen ver. " + std::to_string(no) +
                                     " av momsavräkningen ver. " +
                                     std::to_string(corrected->second);
        w.At(kTitleColumn, Cp(line + " räknas inte med i rutorna.")).EndLine();
    }
    for (int no : vat.other_year_settlements) {
        w.At(kTitleColumn, Cp("Momsavräkningen ver. " + std::to_string(no) +
                              " i det andra räkenskapsårets bok räknas inte med i rutorna."))
            .EndLine();
    }
    w.EndLine();

    w.At(kTitleColumn, "KONTON UTAN MOMSRUTA").EndLine();
    w.At(kTitleColumn, std::string(68, '-')).EndLine();
    bool any = false;
    for (auto [account, moved] : vat.movement) {
        // Only sales accounts 3000-3999 and VAT accounts 2600-2699 without a box are listed; other
        // unboxed accounts are not.
        bool watched = (account >= 3000 && account <= 3999) || (account >= 2600 && account <= 2699);
        if (!watched || vat.box_of.at(account) != 0) continue;
        w.At(kAccountColumn, AccountCaption(account, CaptionRecord(ledger, vat, account)))
            .At(kMovementColumn, RightAligned(Ore(moved), kMovementWidth))
            .EndLine();
        any = true;
    }
    if (!any) w.At(kAccountColumn, "Inga.").EndLine();
    return w.Take();
}

Outcome<VoucherInput> SettlementVoucher(const Ledger& ledger, const VatReturn& vat) {
    struct Row {
        int account;
        long long ore;
    };
    std::vector<Row> rows;
    // Each row takes its account to what the whole period needs, less what
    // an earlier settlement of the period already booked on it.
    auto already = [&](int account) {
        auto it = vat.settled.find(account);
        return it == vat.settled.end() ? 0LL : it->second;
    };
    // An account the earlier settlement moved may since have come back to
    // nothing over the period, by a correction: it is settled back too.
    std::set<int> accounts;
    for (auto [account, moved] : vat.movement) accounts.insert(account);
    for (auto [account, ore] : vat.settled) accounts.insert(account);
    long long sum = 0;
    for (int account : accounts) {
        auto box = vat.box_of.find(account);
        auto settled_box = vat.settled_box_of.find(account);
        // The box comes from the period's movement, then from the earlier settlements, then 0.
        const int box_number = box != vat.box_of.end()                   ? box->second
                               : settled_box != vat.settled_box_of.end() ? settled_box->second
                                                                         : 0;
        if (!IsSettlementVatBox(box_number)) continue;
        auto it = vat.movement.find(account);
        const long long moved = it == vat.movement.end() ? 0 : it->second;
        sum -= moved;
        // Each row brings the account's period movement to zero, less what was already settled.
        // Account 2611 moving -250000 öre gives +250000; if an earlier settlement booked +100000,
        // the row is +150000.
        if (long long left = -moved - already(account); left != 0) rows.push_back({account, left});
    }
    const long long payable = vat.Box(kPayableBox) * 100;
    // Box 49 to pay is a debt on the settlement account; a refund a claim.
    if (long long left = -payable - already(kVatSettlementAccount); left != 0)
        rows.push_back({kVatSettlementAccount, left});
    // Takes the öre dropped when boxes were truncated, so the voucher balances. 2611 moving
    // -250040 gives +250040 and 2641 moving +180000 gives -180000, so sum is 70040. Boxes 10
    // (2500) and 48 (1800) make 700 payable, so settlement is -70000 and rounding -40.
    if (long long left = payable - sum - already(kRoundingAccount); left != 0)
        rows.push_back({kRoundingAccount, left});
    if (rows.empty()) return Refused("Det finns ingen moms att avräkna för perioden.");
    // A row holds less than 100 million; a larger amount takes several rows.
    std::vector<AmountRow> spread;
    // SpreadOverRows may split one amount into several rows, so the row limit is checked only
    // afterwards.
    for (const Row& r : rows) spread.push_back({r.account, r.ore});
    rows.clear();
    for (const AmountRow& r : SpreadOverRows(spread)) rows.push_back({r.account, r.ore});
    if (rows.size() > static_cast<std::size_t>(kVoucherRows)) {
        std::string names;
        // An account spread over several rows is named once per row.
        for (const Row& r : rows) names += (names.empty() ? "" : ", ") + std::to_string(r.account);
        return Refused("Momsavräkningen behöver " + std::to_string(rows.size()) +
                       " rader men en verifikation rymmer högst 10. Kontona är " + names +
                       ". Bokför avräkningen för hand i flera verifikationer.");
    }

    VoucherInput input;
    // Dated on the period's last day, with its own YYMM as the second half of the text, so
    // LooksLikeSettlement recognises the voucher on later runs.
    input.date = FormatLedgerDate(vat.period.last);
    auto yymm = [](int date) { return FormatLedgerDate(date).substr(0, 4); };
    input.text = std::string(kSettlementTextStart) + " " + yymm(vat.period.first) + "-" +
                 yymm(vat.period.last);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int account = rows[i].account;
        std::string name(Trim(CaptionRecord(ledger, vat, account).name));
        // An account without a name gets a fixed name for the settlement or rounding account.
        if (name.empty())
            name = account == kVatSettlementAccount ? "MOMSREDOVISN" : "\xD6RESUTJ\xC4MNING";
        input.accounts[i] = AccountFieldText(account, name);
        input.amounts[i] = Ore(rows[i].ore);
    }
    return input;
}

bool OverlapsReportedPeriod(const LedgerSettings& settings, const VatPeriod& period) {
    for (auto [from, to] : settings.vat_reported) {
        // Inclusive overlap with any stored reported span, compared by date key.
        if (LedgerDateKey(from) <= LedgerDateKey(period.last) &&
            LedgerDateKey(period.first) <= LedgerDateKey(to)) {
            return true;
        }
    }
    return false;
}

namespace {

// The question when `reported` says a voucher lies in a reported period, or
// when the settings that would tell cannot be read.
std::optional<MessageBox> ReportedPeriodQuestionIf(
    const std::string& ledger_path, FileLayer& files,
    const std::function<bool(const LedgerSettings&)>& reported) {
    // Settings that cannot be read turn into a question to post anyway. A reported period gives
    // the standard text, and otherwise there is no question.
    auto settings = LoadLedgerSettings(ledger_path, files);
    std::string text;
    if (!settings) {
        text = "Inställningarna i " + LedgerSettingsPath(ledger_path) +
               " kunde inte läsas, så det går inte att se om perioden är momsredovisad. Vill du "
               "bokföra ändå?";
    } else if (reported(*settings)) {
        text = kReportedPeriodText;
    } else {
        return std::nullopt;
    }
    // The question defaults to No.
    return MessageBox{"Momsdeklaration", std::move(text), Icon::Question, Buttons::YesNoDefaultNo};
}

}  // namespace

std::optional<MessageBox> ReportedPeriodQuestion(const std::string& ledger_path, int date,
                                                 FileLayer& files) {
    // One date, checked against the reported periods.
    return ReportedPeriodQuestionIf(ledger_path, files, [date](const LedgerSettings& s) {
        return InReportedVatPeriod(s, date);
    });
}

std::optional<MessageBox> ReportedPeriodQuestion(const std::string& ledger_path,
                                                 const std::vector<VoucherRecord>& vouchers,
                                                 FileLayer& files) {
    // An empty list asks nothing and loads no settings.
    if (vouchers.empty()) return std::nullopt;
    return ReportedPeriodQuestionIf(ledger_path, files, [&vouchers](const LedgerSettings& s) {
        return std::any_of(vouchers.begin(), vouchers.end(),
                           [&s](const VoucherRecord& v) { return InReportedVatPeriod(s, v.date); });
    });
}

std::optional<MessageBox> ReportedPeriodQuestion(const Ledger& ledger, const VoucherInput& input,
                                                 FileLayer& files) {
    // The checks run on a copy, so they name nothing twice when the posting runs them again.
    AccountTable preview = ledger.accounts;
    // A voucher that fails the checks gets no question here, and the checked date is the one
    // tested.
    auto checked = CheckVoucher(preview, ledger.properties, input);
    if (!checked) return std::nullopt;
    return ReportedPeriodQuestion(ledger.ledger_path, checked->date, files);
}

}  // namespace mivra
