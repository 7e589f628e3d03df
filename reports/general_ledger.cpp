/*
 * Builds two report files from the ledger. TrialBalanceReport walks the account table once and
 * writes one line per account in use. StatementReport first reads every voucher into per-account
 * row lists, a date array and a packed text buffer. It then writes one section per wanted account:
 * a head from WriteSectionHead, one line per row with a running balance, and an empty line. The
 * voucher pass must finish before any section is written, because a section needs rows from every
 * voucher.
 */
#include "reports/general_ledger.h"

#include <algorithm>
#include <vector>

#include "reports/amount_field.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr int kTextColumn = 2;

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

// Balances in both reports are signed fields 13 characters wide.
SignedAmountField BalanceText(double value) { return SignedAmountField(value, kBalanceWidth); }

std::string PaddedBusinessName(const Ledger& ledger) {
    return PadField(ledger.properties.business_name, kBusinessNameWidth);
}

// Writes a section's head. The opening-balance line at its end shows the value the running balance
// starts from.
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
    // The opening balance goes in the same column as the running balances under it, so they line
    // up.
    w.At(kVoucherTextColumn,
         "ING\xC5"
         "ENDE SALDO")
        .At(kBalanceColumn, BalanceText(record.opening_balance).view())
        .EndLine();
}

// One voucher row of an account, kept until its section is written.
struct StatementRow {
    // `voucher` indexes both `dates` and the packed text buffer; `amount` is the row's signed
    // amount.
    int voucher;
    double amount;
};

// Every line of a statement section is 69 columns and a line end; the head
// of a section is far below this.
constexpr std::size_t kLineBytes = 71;
// These sizes only feed Reserve; a wrong estimate costs a reallocation, not output.
constexpr std::size_t kSectionHeadBytes = 1024;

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
        // Accounts from kFirstResultAccount up get only the closing balance: for example, 1910
        // shows both columns and 3010 shows one.
        if (n < kFirstResultAccount)
            w.At(kOpeningColumn, BalanceText(account.opening_balance).view());
        w.At(kBalanceColumn, BalanceText(account.balance).view()).EndLine();
    }
    return w.Take();
}

Outcome<std::string> StatementReport(Ledger& ledger, int account) {
    // Numbers outside the account range are never wanted. kAllAccounts selects every account in
    // use; any other value selects exactly that number, even when that account is not in use.
    auto wanted = [&](int n) {
        if (!AccountTable::IsAccount(n)) return false;
        return account == kAllAccounts ? ledger.accounts.at(n).InUse() : n == account;
    };

    // The vouchers are read once: each wanted row goes to its account's list,
    // and each voucher's number, date and text are kept as they will be
    // written. The sections are written afterwards, account by account.
    const int last = ledger.next_voucher_no - 1;
    // One row list per account number, at index n - kFirstAccount.
    std::vector<std::vector<StatementRow>> rows(
        static_cast<std::size_t>(kLastAccount - kFirstAccount + 1));
    // Indexed directly by voucher number, so slot 0 is unused; max keeps the vector at size 1 or
    // more when next_voucher_no is 1 or lower.
    std::vector<std::int32_t> dates(static_cast<std::size_t>(std::max(last, 0)) + 1);
    std::string texts;  // kVoucherTextWidth bytes per voucher, from voucher 1
    std::size_t row_count = 0;
    // With no vouchers the lists stay empty, and each section holds only its head and the empty
    // line after it.
    if (last >= 1) {
        texts.reserve(static_cast<std::size_t>(last) * kVoucherTextWidth);
        bool read = ledger.ForEachVoucher(1, last, [&](int v, const VoucherRecord& voucher) {
            dates[static_cast<std::size_t>(v)] = voucher.date;
            // The lookup below takes voucher v's text at (v - 1) × kVoucherTextWidth, so it relies
            // on each voucher from 1 to last being visited once and in order.
            texts += PadField(voucher.text, kVoucherTextWidth);
            for (int j = 0; j < kVoucherRows; ++j) {
                int n = voucher.account[static_cast<std::size_t>(j)];
                if (!wanted(n)) continue;
                rows[static_cast<std::size_t>(n - kFirstAccount)].push_back(
                    {v, voucher.amount[static_cast<std::size_t>(j)]});
                ++row_count;
            }
        });
        // A failed read returns the statements' error, and no part of the report is produced.
        if (!read) return ReportError(ReportKind::Statements);
    }

    std::size_t sections = 0;
    // The section count feeds only the size reserved below.
    for (int n = kFirstAccount; n <= kLastAccount; ++n) sections += wanted(n) ? 1 : 0;
    ColumnWriter w;
    w.Reserve(sections * kSectionHeadBytes + row_count * kLineBytes);
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        if (!wanted(n)) continue;
        WriteSectionHead(w, ledger, n);
        // Example: an opening balance of 1000 followed by rows of 250 and -400 shows 1250, then
        // 850.
        double running_balance = ledger.accounts.at(n).opening_balance;
        for (const StatementRow& row : rows[static_cast<std::size_t>(n - kFirstAccount)]) {
            running_balance += row.amount;
            std::string_view text(
                texts.data() + static_cast<std::size_t>(row.voucher - 1) * kVoucherTextWidth,
                kVoucherTextWidth);
            w.At(kVoucherNoColumn, NumberField(row.voucher).view())
                .At(kDateColumn,
                    NumberField::LedgerDate(dates[static_cast<std::size_t>(row.voucher)]).view())
                .At(kVoucherTextColumn, text)
                .At(kAmountColumn, SignedAmountField(row.amount, kAmountWidth).view())
                .At(kBalanceColumn, BalanceText(running_balance).view())
                .EndLine();
        }
        // An empty line ends every section, including one with no rows.
        w.EndLine();
    }
    return w.Take();
}

}  // namespace mivra
