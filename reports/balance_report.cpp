#include "reports/balance_report.h"

#include <cmath>

#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr int kSectionColumn = 2;
constexpr int kGroupColumn = 4;
// One blank, then the number in columns 7-10 and the name in 12-24.
constexpr int kAccountColumn = 6;
constexpr int kResultCaptionColumn = 12;
// Under "ING.BALANS" (columns 38-50) and "UTG.BALANS" (57-69).
constexpr int kOpeningColumn = 38;
constexpr int kBalanceColumn = 57;

constexpr const char* kColumnHeads =
    "                                        ING.BALANS         UTG.BALANS";

struct Group {
    int first;
    int last;
};

// Assets read as they are; liabilities and equity are negated so that their
// usual credit balances read positive.
enum class Side { Asset, Liability };

class BalanceWriter {
  public:
    explicit BalanceWriter(const Ledger& ledger) : ledger_(ledger) {}

    // The group's account lines; returns the sum of the balances of every
    // account number of the range, in use or not, so that a stray balance in
    // an unnamed slot still shows in the sums.
    double AccountLines(Group group, Side side) {
        double group_sum = 0;
        for (int n = group.first; n <= group.last; ++n) {
            const AccountRecord& account = ledger_.accounts.at(n);
            group_sum += account.balance;
            if (!account.InUse()) continue;
            double sign = side == Side::Asset ? 1.0 : -1.0;
            w_.At(kAccountColumn, " " + AccountCaption(n, account))
                .At(kOpeningColumn, FormatAmountColumn(sign * account.opening_balance))
                .At(kBalanceColumn, FormatAmountColumn(sign * account.balance))
                .EndLine();
        }
        return group_sum;
    }

    void Heading(int column, const char* text) { w_.At(column, text).EndLine(); }

    // A group under its heading, closed by its sum line; returns its sum as
    // AccountLines does.
    double WholeGroup(const char* heading, Group group, Side side) {
        Heading(kGroupColumn, heading);
        const double group_sum = AccountLines(group, side);
        GroupSum(side == Side::Asset ? group_sum : -group_sum);
        return group_sum;
    }

    void EmptyLine() { w_.EndLine(); }

    void GroupSum(double value) {
        w_.At(kGroupColumn, "SUMMA").At(kBalanceColumn, FormatAmountColumn(value)).EndLine();
        w_.EndLine();
    }

    void SectionTotal(const char* caption, double value) {
        w_.At(kSectionColumn, caption).At(kBalanceColumn, FormatAmountColumn(value)).EndLine();
        w_.EndLine();
    }

    void ResultLine(double year_result) {
        w_.At(kResultCaptionColumn, "REDOVISAT RESULTAT")
            .At(kBalanceColumn, FormatAmountColumn(year_result))
            .EndLine();
    }

    ColumnWriter& writer() { return w_; }

  private:
    const Ledger& ledger_;
    ColumnWriter w_;
};

void WriteBasBody(BalanceWriter& b, double year_result) {
    b.Heading(kSectionColumn, "TILLG\xC5NGAR");
    double section_total = b.WholeGroup("OMS\xC4TTNINGSTILLG\xC5NGAR", {1000, 1599}, Side::Asset);
    section_total += b.WholeGroup("ANL\xC4GGNINGSTILLG\xC5NGAR", {1600, 1999}, Side::Asset);
    b.SectionTotal("SUMMA TILLG\xC5NGAR", section_total);

    b.Heading(kSectionColumn, "SKULDER OCH EGET KAPITAL");
    section_total = b.WholeGroup("KORTFRISTIGA SKULDER", {2000, 2699}, Side::Liability);
    section_total += b.WholeGroup("L\xC5NGFRISTIGA SKULDER", {2700, 2799}, Side::Liability);
    section_total += b.WholeGroup("OBESKATTADE RESERVER", {2800, 2899}, Side::Liability);
    b.Heading(kGroupColumn, "EGET KAPITAL");
    const double group_sum = b.AccountLines({2900, 2999}, Side::Liability);
    section_total += group_sum;
    // Always written for BAS, also for a result of zero.
    b.ResultLine(year_result);
    b.GroupSum(-group_sum + year_result);
    b.SectionTotal("SUMMA SKULDER OCH EGET KAPITAL", -section_total + year_result);
}

void WriteEuBasBody(BalanceWriter& b, double year_result) {
    b.Heading(kSectionColumn, "TILLG\xC5NGAR");
    b.EmptyLine();
    double section_total = b.AccountLines({1000, 1599}, Side::Asset);
    section_total += b.AccountLines({1600, 1999}, Side::Asset);
    b.EmptyLine();
    b.SectionTotal("SUMMA TILLG\xC5NGAR", section_total);

    b.Heading(kSectionColumn, "SKULDER OCH EGET KAPITAL");
    b.EmptyLine();
    // From the highest account numbers down.
    section_total = b.WholeGroup("SKULDER", {2300, 2999}, Side::Liability);
    section_total +=
        b.WholeGroup("OBESKATTADE RESERVER OCH AVS\xC4TTNINGAR", {2100, 2299}, Side::Liability);
    b.Heading(kGroupColumn, "EGET KAPITAL");
    const double group_sum = b.AccountLines({2000, 2099}, Side::Liability);
    section_total += group_sum;
    if (std::fabs(year_result) > kAmountTolerance) b.ResultLine(year_result);
    b.GroupSum(-group_sum + year_result);
    b.SectionTotal("SUMMA SKULDER OCH EGET KAPITAL", -section_total + year_result);
}

}  // namespace

double BalanceYearResult(const Ledger& ledger) {
    double sum = 0;
    for (int n = kFirstResultAccount; n <= kLastAccount; ++n) {
        const AccountRecord& account = ledger.accounts.at(n);
        if (account.InUse()) sum += account.balance;
    }
    return -sum;
}

std::string BalanceReport(const Ledger& ledger) {
    BalanceWriter b(ledger);
    WriteChartReportHead(b.writer(), "BALANSRAPPORT F\xD6R ", ledger, kColumnHeads);

    double year_result = BalanceYearResult(ledger);
    if (ledger.IsEuBas()) {
        WriteEuBasBody(b, year_result);
    } else {
        WriteBasBody(b, year_result);
    }
    return b.writer().Take();
}

}  // namespace mivra
