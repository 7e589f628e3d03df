#include "reports/general_ledger.h"

#include <vector>

#include "entry/cp1252.h"
#include "entry/text_conventions.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"

namespace mivra {

namespace {

constexpr int kTextColumn = 2;
constexpr int kFirstIncomeAccount = 3000;

// Trial balance: opening balance under "INGÅENDE SALDO", closing balance
// under "UTGÅENDE SALDO", both ending in column 69 and 47.
constexpr int kOpeningHeadColumn = 34;
constexpr int kClosingHeadColumn = 56;
constexpr int kOpeningColumn = 35;
constexpr int kBalanceColumn = 57;
constexpr std::size_t kBalanceWidth = 13;

// Statement columns; the row amount ends under "BELOPP" in column 50.
constexpr int kVoucherNoColumn = 2;
constexpr int kDateColumn = 8;
constexpr int kVoucherTextColumn = 15;
constexpr int kAmountHeadColumn = 45;
constexpr int kSaldoHeadColumn = 65;
constexpr int kAmountColumn = 39;
constexpr std::size_t kAmountWidth = 12;

std::string BalanceText(double value) {
    return RightAligned(FormatSignedAmount(value, kBalancePicture), kBalanceWidth);
}

std::string PaddedBusinessName(const Ledger& ledger) {
    return PadField(ledger.properties.business_name, kBusinessNameWidth);
}

void WriteSectionHead(ColumnWriter& w, const Ledger& ledger, int account) {
    const AccountRecord& record = ledger.accounts.at(account);
    w.EndLine();
    w.At(kTextColumn, "KONTOUTDRAG ")
        .Put(AccountFieldText(account, record.name))
        .Put(" F\xD6R ")
        .Put(PaddedBusinessName(ledger))
        .EndLine();
    WriteFiscalYearLine(w, ledger.properties);
    WriteVoucherRangeA(w, ledger.next_voucher_no);
    w.EndLine();
    w.At(kVoucherNoColumn, "VER")
        .At(kDateColumn, "DATUM")
        .At(kVoucherTextColumn, "TEXT")
        .At(kAmountHeadColumn, "BELOPP")
        .At(kSaldoHeadColumn, "SALDO")
        .EndLine();
    WriteRuleLine(w);
    w.At(kVoucherTextColumn,
         "ING\xC5"
         "ENDE SALDO")
        .At(kBalanceColumn, BalanceText(record.opening_balance))
        .EndLine();
}

// One account's voucher lines, built while the vouchers are read.
struct SectionBody {
    ColumnWriter lines;
    double running_balance = 0;
};

}  // namespace

std::string TrialBalanceReport(const Ledger& ledger) {
    ColumnWriter w;
    w.EndLine();
    w.At(kTextColumn, "SALDOLISTA F\xD6R ").Put(PaddedBusinessName(ledger)).EndLine();
    WriteFiscalYearLine(w, ledger.properties);
    WriteVoucherRangeA(w, ledger.next_voucher_no);
    w.EndLine();
    w.At(kOpeningHeadColumn,
         "ING\xC5"
         "ENDE SALDO")
        .At(kClosingHeadColumn,
            "UTG\xC5"
            "ENDE SALDO")
        .EndLine();
    WriteRuleLine(w);
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        const AccountRecord& account = ledger.accounts.at(n);
        if (!account.InUse()) continue;
        w.At(kTextColumn, std::to_string(n))
            .Put(" ")
            .Put(PadField(account.name, kAccountNameWidth));
        if (n < kFirstIncomeAccount) w.At(kOpeningColumn, BalanceText(account.opening_balance));
        w.At(kBalanceColumn, BalanceText(account.balance)).EndLine();
    }
    return w.Take();
}

Outcome<std::string> StatementReport(Ledger& ledger, int account) {
    auto wanted = [&](int n) {
        if (!AccountTable::IsAccount(n)) return false;
        return account == kAllAccounts ? ledger.accounts.at(n).InUse() : n == account;
    };

    // One pass over the vouchers fills every section's body; a section's
    // running balance only depends on the order within its own account.
    std::vector<SectionBody> bodies(static_cast<std::size_t>(kLastAccount - kFirstAccount + 1));
    for (int n = kFirstAccount; n <= kLastAccount; ++n)
        bodies[static_cast<std::size_t>(n - kFirstAccount)].running_balance =
            ledger.accounts.at(n).opening_balance;

    int last = ledger.next_voucher_no - 1;
    if (last >= 1) {
        bool read = ledger.ForEachVoucher(1, last, [&](int v, const VoucherRecord& voucher) {
            std::string number;  // made once per voucher, when a row is wanted
            std::string date;
            std::string text;
            for (int j = 0; j < kVoucherRows; ++j) {
                int n = voucher.account[static_cast<std::size_t>(j)];
                if (!wanted(n)) continue;
                if (number.empty()) {
                    number = std::to_string(v);
                    date = FormatLedgerDate(voucher.date);
                    text = PadField(voucher.text, kVoucherTextWidth);
                }
                SectionBody& body = bodies[static_cast<std::size_t>(n - kFirstAccount)];
                double amount = voucher.amount[static_cast<std::size_t>(j)];
                body.running_balance += amount;
                body.lines.At(kVoucherNoColumn, number)
                    .At(kDateColumn, date)
                    .At(kVoucherTextColumn, text)
                    .At(kAmountColumn, RightAligned(FormatSignedAmount(amount), kAmountWidth))
                    .At(kBalanceColumn, BalanceText(body.running_balance))
                    .EndLine();
            }
        });
        if (!read) return ReportError(ReportKind::Statements);
    }

    ColumnWriter w;
    std::string out;
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        if (!wanted(n)) continue;
        WriteSectionHead(w, ledger, n);
        out += w.Take();
        out += bodies[static_cast<std::size_t>(n - kFirstAccount)].lines.bytes();
        out += "\r\n";
    }
    return out;
}

}  // namespace mivra
