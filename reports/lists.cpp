#include "reports/lists.h"

#include "reports/amount_field.h"
#include "reports/column_writer.h"
#include "reports/report_frame.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

constexpr int kTextColumn = 2;

// Voucher list columns; the row amount ends in column 69 under "BELOPP".
constexpr int kVoucherNoColumn = 2;
constexpr int kDateColumn = 8;
constexpr int kVoucherTextColumn = 15;
constexpr int kAccountColumn = 39;
constexpr int kAmountHeadColumn = 64;
constexpr int kAmountColumn = 58;
constexpr std::size_t kAmountWidth = 12;
// A voucher line or a row line: 69 columns and the line end.
constexpr std::size_t kRowLineBytes = 71;

constexpr std::string_view kNoName = "             ";
static_assert(kNoName.size() == kAccountNameWidth);

// The text at exactly `width` bytes; stored fields already are, so they are
// passed through, anything else is padded or cut in `scratch`.
std::string_view FixedWidth(const std::string& text, std::size_t width, std::string& scratch) {
    if (text.size() == width) return text;
    scratch = PadField(text, width);
    return scratch;
}

// The title lines shared by both lists: an empty line and the title with
// the business name at its full width.
void WriteTitle(ColumnWriter& w, const char* title, const Ledger& ledger) {
    w.EndLine();
    w.At(kTextColumn, title)
        .Put(PadField(ledger.properties.business_name, kBusinessNameWidth))
        .EndLine();
    WriteFiscalYearLine(w, ledger.properties);
}

std::string AccountNumberAndName(int number, const AccountRecord& account) {
    std::string text = std::to_string(number);
    text += ' ';
    text += PadField(account.name, kAccountNameWidth);
    return text;
}

}  // namespace

std::string AccountListReport(const Ledger& ledger) {
    ColumnWriter w;
    WriteTitle(w, "KONTOLISTA F\xD6R ", ledger);
    WriteRuleLine(w);
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        const AccountRecord& account = ledger.accounts.at(n);
        if (account.InUse()) w.At(kTextColumn, AccountNumberAndName(n, account));
    }
    return w.Take();
}

Outcome<std::string> VoucherListReport(Ledger& ledger, int first_voucher) {
    ColumnWriter w;
    WriteTitle(w, "VERIFIKATIONSLISTA F\xD6R ", ledger);
    w.EndLine();
    w.At(kVoucherNoColumn, "VER")
        .At(kDateColumn, "DATUM")
        .At(kVoucherTextColumn, "TEXT")
        .At(kAccountColumn, "KONTO")
        .At(kAmountHeadColumn, "BELOPP")
        .EndLine();
    WriteRuleLine(w);

    int last = ledger.next_voucher_no - 1;
    if (first_voucher < 1) first_voucher = 1;
    if (first_voucher <= last) {
        // Room for every row of every voucher: only the pages written to are
        // ever touched, and the text is never moved while it grows.
        w.Reserve(w.bytes().size() + static_cast<std::size_t>(last - first_voucher + 1) *
                                         kVoucherRows * kRowLineBytes);
        bool read = ledger.ForEachVoucher(first_voucher, last, [&](int n, const VoucherRecord& v) {
            std::string scratch;
            w.At(kVoucherNoColumn, NumberField(n).view())
                .At(kDateColumn, NumberField::LedgerDate(v.date).view())
                .At(kVoucherTextColumn, FixedWidth(v.text, kVoucherTextWidth, scratch));
            for (int j = 0; j < kVoucherRows; ++j) {
                int account = v.account[static_cast<std::size_t>(j)];
                if (account == 0) continue;
                std::string_view name =
                    AccountTable::IsAccount(account)
                        ? FixedWidth(ledger.accounts.at(account).name, kAccountNameWidth, scratch)
                        : kNoName;
                w.At(kAccountColumn, NumberField(account).view())
                    .Put(" ")
                    .Put(name)
                    .At(kAmountColumn,
                        SignedAmountField(v.amount[static_cast<std::size_t>(j)], kAmountWidth)
                            .view());
                w.EndLine();
            }
        });
        if (!read) return ReportError(ReportKind::VoucherList);
    }
    return w.Take();
}

}  // namespace mivra
