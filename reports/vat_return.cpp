#include "reports/vat_return.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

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

Ymd Split(int date) {
    int yy = date / 10000;
    return {yy == 99 ? 1999 : 2000 + yy, date / 100 % 100, date % 100};
}

int Join(int year, int month, int day) { return (year % 100) * 10000 + month * 100 + day; }

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string IsoDate(int date) {
    Ymd d = Split(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string Cp(std::string_view utf8) { return Cp1252FromUtf8Lossy(utf8); }

std::string Ore(long long ore) { return FormatSignedAmount(static_cast<double>(ore) / 100.0); }

Failure Refused(std::string text) { return Refusal("Momsdeklaration", std::move(text)); }

bool IsSettlementVatBox(int box) { return IsOutputVatBox(box) || box == kDeductibleBox; }

void WriteBox(ColumnWriter& w, const VatReturn& vat, const Ledger& ledger, const VatBox& box) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", box.number);
    w.At(kTitleColumn, number).At(kNameColumn, Cp(box.name));
    w.At(kAmountColumn, RightAligned(std::to_string(vat.Box(box.number)), kAmountWidth)).EndLine();
    for (auto [account, ore] : vat.movement) {
        if (vat.box_of.at(account) != box.number) continue;
        w.At(kAccountColumn, AccountCaption(account, ledger.accounts.at(account)))
            .At(kMovementColumn, RightAligned(Ore(ore), kMovementWidth))
            .EndLine();
    }
}

bool BoxHasMovement(const VatReturn& vat, int box) {
    for (auto [account, b] : vat.box_of)
        if (b == box) return true;
    return false;
}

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

int LedgerDateKey(int date) { return date >= 990000 ? date - 1'000'000 : date; }

bool InVatPeriod(const VatPeriod& period, int date) {
    int k = LedgerDateKey(date);
    return LedgerDateKey(period.first) <= k && k <= LedgerDateKey(period.last);
}

int VatPeriodMonth(const VatPeriod& period) {
    Ymd d = Split(period.last);
    return d.year * 100 + d.month;
}

Outcome<VatPeriod> ResolveVatPeriod(const VatPeriodChoice& choice,
                                    const LedgerProperties& properties) {
    const std::string fiscal =
        FormatLedgerDate(properties.fiscal_start) + "-" + FormatLedgerDate(properties.fiscal_end);
    if (choice.kind == VatPeriodKind::FiscalYear)
        return VatPeriod{properties.fiscal_start, properties.fiscal_end};
    // The ledger's dates hold 1999 and 2000-2098 only.
    if (choice.year < 1999 || choice.year > 2098) {
        return Refused("Året " + std::to_string(choice.year) + " ligger utanför räkenskapsåret " +
                       fiscal + ".");
    }
    int first_month = choice.kind == VatPeriodKind::Month ? choice.number : choice.number * 3 - 2;
    int last_month = choice.kind == VatPeriodKind::Month ? choice.number : choice.number * 3;
    VatPeriod p{Join(choice.year, first_month, 1),
                Join(choice.year, last_month, DaysIn(choice.year, last_month))};
    int start = LedgerDateKey(properties.fiscal_start);
    int end = LedgerDateKey(properties.fiscal_end);
    int first = LedgerDateKey(p.first);
    int last = LedgerDateKey(p.last);
    const std::string named = "Perioden " + IsoDate(p.first) + " - " + IsoDate(p.last);
    if (last < start || first > end)
        return Refused(named + " ligger utanför räkenskapsåret " + fiscal + ".");
    if (first < start || last > end) {
        return Refused(named + " ligger delvis utanför räkenskapsåret " + fiscal +
                       ". Välj en period som ligger helt inom räkenskapsåret.");
    }
    return p;
}

Outcome<VatReturn> ComputeVatReturn(Ledger& ledger, const VatCodes& codes,
                                    const VatPeriod& period) {
    VatReturn vat;
    vat.period = period;
    bool read =
        ledger.ForEachVoucher(1, ledger.voucher_count(), [&](int no, const VoucherRecord& v) {
            if (!InVatPeriod(period, v.date)) return;
            if (std::string_view(v.text).starts_with(kSettlementTextStart)) {
                vat.settlements.push_back(no);
                return;
            }
            for (int row = 0; row < kVoucherRows; ++row) {
                int account = v.account[static_cast<std::size_t>(row)];
                if (!AccountTable::IsAccount(account)) continue;
                vat.movement[account] +=
                    std::llround(v.amount[static_cast<std::size_t>(row)] * 100.0);
            }
        });
    if (!read) {
        return Refused("Det gick inte att läsa verifikationerna i bokföringsboken.");
    }
    std::erase_if(vat.movement, [](const auto& m) { return m.second == 0; });

    const bool bas = !ledger.IsEuBas();
    std::map<int, long long> ore;
    for (auto [account, moved] : vat.movement) {
        int box = VatBoxOf(codes, account, bas);
        vat.box_of[account] = box;
        if (box == 0) continue;
        ore[box] += FindVatBox(box)->side == BoxSide::Credit ? -moved : moved;
    }
    long long payable = 0;
    for (auto [box, amount] : ore) {
        long long kr = amount / 100;  // integer division drops öre toward zero
        vat.kronor[box] = kr;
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
    w.At(kTitleColumn, "PERIOD ").Put(IsoDate(vat.period.first) + " - " + IsoDate(vat.period.last));
    w.EndLine().EndLine();
    w.At(kTitleColumn, "RUTA").At(kAmountColumn, RightAligned("KRONOR", kAmountWidth)).EndLine();
    w.At(kTitleColumn, std::string(68, '-')).EndLine();

    // The boxes in the form's numeric order, 49 last of all.
    std::vector<const VatBox*> boxes;
    for (const VatBox& b : VatBoxes())
        if (b.number != kPayableBox) boxes.push_back(&b);
    std::sort(boxes.begin(), boxes.end(),
              [](const VatBox* a, const VatBox* b) { return a->number < b->number; });
    for (const VatBox* b : boxes) {
        if (vat.Box(b->number) != 0 || BoxHasMovement(vat, b->number)) WriteBox(w, vat, ledger, *b);
    }
    WriteBox(w, vat, ledger, *FindVatBox(kPayableBox));
    if (vat.Box(kPayableBox) < 0)
        w.At(kNameColumn, Cp("(negativt belopp: moms att få tillbaka)")).EndLine();
    w.EndLine();
    WriteSanityLine(w, vat);
    for (int no : vat.settlements) {
        w.At(kTitleColumn,
             Cp("Momsavräkningen ver. " + std::to_string(no) + " räknas inte med i rutorna."))
            .EndLine();
    }
    w.EndLine();

    w.At(kTitleColumn, "KONTON UTAN MOMSRUTA").EndLine();
    w.At(kTitleColumn, std::string(68, '-')).EndLine();
    bool any = false;
    for (auto [account, moved] : vat.movement) {
        bool watched = (account >= 3000 && account <= 3999) || (account >= 2600 && account <= 2699);
        if (!watched || vat.box_of.at(account) != 0) continue;
        w.At(kAccountColumn, AccountCaption(account, ledger.accounts.at(account)))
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
    long long sum = 0;
    for (auto [account, moved] : vat.movement) {
        if (!IsSettlementVatBox(vat.box_of.at(account))) continue;
        rows.push_back({account, -moved});
        sum -= moved;
    }
    long long payable = vat.Box(kPayableBox) * 100;
    if (rows.empty() && payable == 0)
        return Refused("Det finns ingen moms att avräkna för perioden.");
    // Box 49 to pay is a debt on the settlement account; a refund a claim.
    if (payable != 0) rows.push_back({kVatSettlementAccount, -payable});
    long long rounding = payable - sum;
    if (rounding != 0) rows.push_back({kRoundingAccount, rounding});
    if (rows.size() > static_cast<std::size_t>(kVoucherRows)) {
        std::string names;
        for (const Row& r : rows) names += (names.empty() ? "" : ", ") + std::to_string(r.account);
        return Refused("Momsavräkningen behöver " + std::to_string(rows.size()) +
                       " rader men en verifikation rymmer högst 10. Kontona är " + names +
                       ". Bokför avräkningen för hand i flera verifikationer.");
    }

    VoucherInput input;
    input.date = FormatLedgerDate(vat.period.last);
    auto yymm = [](int date) { return FormatLedgerDate(date).substr(0, 4); };
    input.text = std::string(kSettlementTextStart) + " " + yymm(vat.period.first) + "-" +
                 yymm(vat.period.last);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int account = rows[i].account;
        std::string name(Trim(ledger.accounts.at(account).name));
        if (name.empty())
            name = account == kVatSettlementAccount ? "MOMSREDOVISN" : "\xD6RESUTJ\xC4MNING";
        input.accounts[i] = AccountFieldText(account, name);
        input.amounts[i] = Ore(rows[i].ore);
    }
    return input;
}

bool OverlapsReportedPeriod(const LedgerSettings& settings, const VatPeriod& period) {
    for (auto [from, to] : settings.vat_reported) {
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
    return MessageBox{"Momsdeklaration", std::move(text), Icon::Question, Buttons::YesNoDefaultNo};
}

}  // namespace

std::optional<MessageBox> ReportedPeriodQuestion(const std::string& ledger_path, int date,
                                                 FileLayer& files) {
    return ReportedPeriodQuestionIf(ledger_path, files, [date](const LedgerSettings& s) {
        return InReportedVatPeriod(s, date);
    });
}

std::optional<MessageBox> ReportedPeriodQuestion(const std::string& ledger_path,
                                                 const std::vector<VoucherRecord>& vouchers,
                                                 FileLayer& files) {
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
    auto checked = CheckVoucher(preview, ledger.properties, input);
    if (!checked) return std::nullopt;
    return ReportedPeriodQuestion(ledger.ledger_path, checked->date, files);
}

}  // namespace mivra
