/*
 * Writes the income statement: the shared chart head, then a BAS or EU-BAS body chosen by the
 * ledger. IncomeWriter owns the ColumnWriter and two sums. AccountLines adds the negated balances
 * of accounts in use to the group sum, AddGroupToResult folds that sum into the running result,
 * and result lines print the running result in the second column. GroupHeading resets the group
 * sum, so AddGroupToResult must be called before the next heading.
 */
#include "reports/income_statement.h"

#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr int kResultColumn = 2;
constexpr int kHeadingColumn = 4;
// One blank, then the number in columns 7-10 and the name in 12-24.
constexpr int kAccountColumn = 6;
// Under the first "BELOPP" (columns 43-55) and the second (57-69).
constexpr int kAmountColumn = 43;
constexpr int kRunningColumn = 57;

constexpr const char* kColumnHeads =
    "                                                 BELOPP        BELOPP";

// Income is credit: its negated balance adds to the sums, expenses subtract.
class IncomeWriter {
  public:
    explicit IncomeWriter(const Ledger& ledger) : ledger_(ledger) {}

    void GroupHeading(const char* text) {
        // Resetting here is what starts a new group; SubHeading does not reset, so sub-headings
        // continue the current group.
        w_.At(kHeadingColumn, text).EndLine();
        group_sum_ = 0;
    }
    // Costs listed under several sub-headings still make one group sum.
    void SubHeading(const char* text) { w_.At(kHeadingColumn, text).EndLine(); }

    void AccountLines(int first, int last) {
        for (int n = first; n <= last; ++n) {
            const AccountRecord& account = ledger_.accounts.at(n);
            if (!account.InUse()) continue;
            w_.At(kAccountColumn, " " + AccountCaption(n, account))
                .At(kAmountColumn, FormatAmountColumn(-account.balance))
                .EndLine();
            group_sum_ -= account.balance;
        }
    }

    void GroupSumLine() {
        // The group sum goes in the first amount column, followed by an empty line.
        w_.At(kHeadingColumn, "SUMMA").At(kAmountColumn, FormatAmountColumn(group_sum_)).EndLine();
        w_.EndLine();
    }

    // Example: income of 5000 followed by costs of -1200 makes the first result line after the
    // costs show 3800.
    void AddGroupToResult() { running_result_ += group_sum_; }

    void ResultLine(const char* caption) { RunningLine(caption, running_result_); }
    // Prints the group sum, not the running result, so it is correct before or after
    // AddGroupToResult.
    void NetSalesLine() { RunningLine("NETTOOMS\xC4TTNING", group_sum_); }
    void EmptyLine() { w_.EndLine(); }

    ColumnWriter& writer() { return w_; }

  private:
    void RunningLine(const char* caption, double value) {
        // Running values go in the second amount column, and each is followed by an empty line.
        w_.At(kResultColumn, caption).At(kRunningColumn, FormatAmountColumn(value)).EndLine();
        w_.EndLine();
    }

    const Ledger& ledger_;
    ColumnWriter w_;
    double group_sum_ = 0;
    double running_result_ = 0;
};

struct BasGroup {
    const char* heading;
    int first;
    int last;
    const char* result_caption;  // nullptr: no result line after the group
};

// 8998, not 8989: a BAS statement includes 8990-8998 under the taxes.
constexpr BasGroup kBasGroups[] = {
    {"R\xD6RELSENS INT\xC4KTER", 3000, 3999, nullptr},
    {"R\xD6RELSENS KOSTNADER", 4000, 7899, "R\xD6RELSERESULTAT F\xD6RE AVSKRIVNINGAR"},
    {"AVSKRIVNINGAR", 7900, 7999, "R\xD6RELSERESULTAT EFTER AVSKRIVNINGAR"},
    {"FINANSIELLA INT\xC4KTER OCH KOSTNADER", 8000, 8199,
     "RESULTAT EFTER FINANSIELLA INT\xC4KTER OCH KOSTNADER"},
    {"EXTRAORDIN\xC4RA INT\xC4KTER OCH KOSTNADER", 8200, 8799,
     "RESULTAT F\xD6RE BOKSLUTSDISPOSITIONER OCH SKATT"},
    {"BOKSLUTSDISPOSITIONER", 8800, 8899, nullptr},
    {"SKATTER", 8900, 8998, "REDOVISAT RESULTAT"},
};

void WriteBasBody(IncomeWriter& s) {
    for (const BasGroup& group : kBasGroups) {
        s.GroupHeading(group.heading);
        s.AccountLines(group.first, group.last);
        s.GroupSumLine();
        s.AddGroupToResult();
        if (group.result_caption) s.ResultLine(group.result_caption);
    }
}

// Has no SUMMA lines: the group sums reach the output only through result lines and the net-sales
// line.
void WriteEuBasBody(IncomeWriter& s) {
    s.GroupHeading("INT\xC4KTER");
    s.AccountLines(3000, 3999);
    s.EmptyLine();
    s.NetSalesLine();
    s.AddGroupToResult();

    // The cost groups are not in account order.
    s.GroupHeading("VARUKOSTNADER");
    s.AccountLines(4000, 4999);
    s.EmptyLine();
    s.SubHeading("PERSONALKOSTNADER");
    s.AccountLines(7000, 7699);
    s.EmptyLine();
    s.SubHeading("\xD6VRIGA EXTERNA KOSTNADER");
    s.AccountLines(5000, 6999);
    s.EmptyLine();
    s.SubHeading("AVSKRIVNINGAR");
    s.AccountLines(7700, 7999);
    s.EmptyLine();
    s.AddGroupToResult();
    s.ResultLine("BRUTTORESULTAT");

    s.GroupHeading("FINANSIELLA OCH EXTRAORDIN\xC4RA POSTER");
    s.AccountLines(8000, 8799);
    s.EmptyLine();
    s.AddGroupToResult();
    s.ResultLine("RESULTAT EFTER FINANSIELLA OCH EXTRAORDIN\xC4RA POSTER");

    // 8990-8999 are left out of an EU-BAS statement.
    s.GroupHeading("BOKSLUTSDISPOSITIONER");
    s.AccountLines(8800, 8899);
    s.EmptyLine();
    s.SubHeading("SKATTER");
    s.AccountLines(8900, 8989);
    s.EmptyLine();
    s.AddGroupToResult();
    s.ResultLine("REDOVISAT RESULTAT");
}

}  // namespace

// The ledger's chart picks the body. The body is followed by one empty line, and Take returns the
// bytes and resets the writer.
std::string IncomeStatement(const Ledger& ledger) {
    IncomeWriter s(ledger);
    WriteChartReportHead(s.writer(), "RESULTATRAPPORT F\xD6R ", ledger, kColumnHeads);

    if (ledger.IsEuBas()) {
        WriteEuBasBody(s);
    } else {
        WriteBasBody(s);
    }
    s.EmptyLine();
    return s.writer().Take();
}

}  // namespace mivra
