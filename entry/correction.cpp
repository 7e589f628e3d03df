/*
 * Builds, recognises and describes correction vouchers. CorrectionText writes a correction's text
 * as kCorrectionPrefix followed by the corrected number, and CorrectedVoucherNo reads that number
 * back. FindCorrection scans the later vouchers with CorrectedVoucherNo. PrepareCorrection reads
 * the original, looks for an earlier correction and builds the negated fields with
 * CorrectionInput. CorrectionQuestion turns the result into the confirmation shown before posting.
 * CorrectionNote combines the same recognition with the history lines.
 */
#include "entry/correction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "entry/row_limit.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

std::string CorrectionText(int voucher_no, std::string_view original_text) {
    std::string text(kCorrectionPrefix);
    text += std::to_string(voucher_no);
    std::string_view rest = Trim(original_text);
    // A blank and the trimmed original text are added only if at least one character of that text
    // fits after the blank. For example, "KORR VER 12" is 11 characters; with a width of 23 the
    // blank makes 12, and up to 11 characters of the original follow.
    if (!rest.empty() && text.size() + 1 < kVoucherTextWidth) {
        text += ' ';
        text += rest.substr(0, kVoucherTextWidth - text.size());
    }
    // This final cut also covers a prefix and number that alone already pass the width.
    return text.substr(0, kVoucherTextWidth);
}

std::optional<int> CorrectedVoucherNo(std::string_view text) {
    // Asked of every voucher of a year: most texts are told apart by their
    // first letter, and only the prefix is compared folded, a character at a
    // time, as digits and blanks have no case.
    static_assert(kCorrectionPrefix[0] >= 'A' && kCorrectionPrefix[0] <= 'Z');
    // Folding with | 0x20 maps an ASCII capital to its lower-case letter, so 'k' and 'K' both pass
    // this quick test.
    if (!text.empty() && text[0] != ' ' && (text[0] | 0x20) != (kCorrectionPrefix[0] | 0x20))
        return std::nullopt;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos || UpperCp1252(text[first]) != kCorrectionPrefix[0])
        return std::nullopt;
    const std::string_view trimmed = Trim(text);
    // A text shorter than the prefix cannot hold it. This test also keeps the loop below within
    // trimmed.
    if (trimmed.size() < kCorrectionPrefix.size()) return std::nullopt;
    for (std::size_t i = 0; i < kCorrectionPrefix.size(); ++i) {
        if (UpperCp1252(trimmed[i]) != kCorrectionPrefix[i]) return std::nullopt;
    }
    std::size_t at = kCorrectionPrefix.size();
    std::size_t end = at;
    while (end < trimmed.size() && trimmed[end] >= '0' && trimmed[end] <= '9') ++end;
    // "KORR VER 12" does not correct voucher 1, and a number is what follows.
    if (end == at || end - at > 5 || (end < trimmed.size() && trimmed[end] != ' ')) {
        return std::nullopt;
    }
    int number = 0;
    // from_chars cannot fail here, since the range holds one to five digits only.
    std::from_chars(trimmed.data() + at, trimmed.data() + end, number);
    return number;
}

Outcome<std::optional<int>> FindCorrection(Ledger& ledger, int voucher_no) {
    std::optional<int> found;
    // A voucher at or past voucher_count has no later vouchers to search, so nothing is read.
    if (voucher_no >= ledger.voucher_count()) return found;
    bool read = ledger.ForEachVoucher(voucher_no + 1, ledger.voucher_count(),
                                      [&](int number, const VoucherRecord& voucher) {
                                          if (CorrectedVoucherNo(voucher.text) == voucher_no) {
                                              // A later match overwrites an earlier one, so the
                                              // last correction found is returned.
                                              found = number;
                                          }
                                      });
    // A failed read gives the ledger failure, not a partial answer.
    if (!read) return LedgerReadWriteFailure();
    return found;
}

std::int32_t DefaultCorrectionDate(const LedgerProperties& properties, CalendarDate today) {
    // Builds a YYMMDD number that is compared as a plain integer with the fiscal bounds. For
    // example, year % 100 = 24, month 3 and day 15 give 240315.
    auto date =
        static_cast<std::int32_t>((today.year % 100) * 10000 + today.month * 100 + today.day);
    if (date < properties.fiscal_start || date > properties.fiscal_end)
        return properties.fiscal_end;
    return date;
}

VoucherInput CorrectionInput(const ShownVoucher& original, std::string_view date) {
    VoucherInput input;
    input.date = std::string(date);
    input.text = CorrectionText(original.number, original.record.text);
    std::vector<AmountRow> rows;
    bool over_limit = false;
    for (const ShownRow& row : original.rows) {
        // row.row is the original's entry row, so each negated amount lands on the same row it
        // had.
        const auto i = static_cast<std::size_t>(row.row);
        input.accounts[i] = AccountFieldText(row.account, row.name);
        input.amounts[i] = FormatSignedAmount(-row.amount);
        // Öre are rounded from the amount times 100 and negated; for example, 1250.50 becomes
        // -125050.
        rows.push_back({row.account, -std::llround(row.amount * 100)});
        over_limit = over_limit || std::llabs(rows.back().ore) > kMaxRowOre;
    }
    // A row of 100 million or more (a voucher from another program) can only
    // be cancelled in rows under the limit; they then follow one another.
    std::vector<AmountRow> spread = SpreadOverRows(rows);
    // The spread rows replace the fields only when some row was over the limit and the spread fits
    // in kVoucherRows. Otherwise the row-for-row negation is returned.
    if (!over_limit || spread.size() > kVoucherRows) return input;
    input.accounts = {};
    input.amounts = {};
    for (std::size_t i = 0; i < spread.size(); ++i) {
        const ShownRow* named = nullptr;
        for (const ShownRow& row : original.rows) {
            // The name comes from the last original row with the same account.
            if (row.account == spread[i].account) named = &row;
        }
        input.accounts[i] = AccountFieldText(spread[i].account, named->name);
        // The spread rows already carry the negated sign, so they are only converted back from
        // öre.
        input.amounts[i] = FormatSignedAmount(static_cast<double>(spread[i].ore) / 100);
    }
    return input;
}

MessageBox AlreadyCorrectedQuestion(int voucher_no, int correction_no) {
    return {"Korrigera",
            "Verifikation " + std::to_string(voucher_no) +
                " är redan korrigerad med verifikation " + std::to_string(correction_no) +
                ". Korrigera igen?",
            Icon::Question, Buttons::YesNoDefaultNo};
}

MessageBox CorrectionQuestion(const PreparedCorrection& prepared) {
    const VoucherInput& in = prepared.input;
    std::string text = "Verifikation " + std::to_string(prepared.original.number) +
                       " korrigeras med denna verifikation:\n\nDatum: " + in.date +
                       "\nText: " + std::string(TrimRight(in.text)) + "\n";
    // Empty account rows are left out of the question.
    for (std::size_t i = 0; i < kVoucherRows; ++i) {
        if (in.accounts[i].empty()) continue;
        text += "\n" + in.accounts[i] + "   " + in.amounts[i];
    }
    // The voucher's own texts are Windows-1252; the question around them is UTF-8.
    return {"Korrigera", Utf8FromCp1252(text) + "\n\nSka korrigeringen bokföras?", Icon::Question,
            Buttons::YesNoDefaultNo};
}

Outcome<PreparedCorrection> PrepareCorrection(Ledger& ledger, int voucher_no,
                                              std::string_view date) {
    auto original = ReadShownVoucher(ledger, voucher_no);
    if (!original) return original.failure();
    auto earlier = FindCorrection(ledger, voucher_no);
    if (!earlier) return earlier.failure();
    // The earlier correction travels with the prepared fields, so AlreadyCorrectedQuestion can be
    // asked from them.
    PreparedCorrection prepared{*original, CorrectionInput(*original, date), *earlier};
    return prepared;
}

Outcome<std::string> CorrectionNote(Ledger& ledger, const ShownVoucher& voucher,
                                    const std::vector<HistoryLineFields>& history) {
    // A correction's own text is tested first, so a correction voucher gets its note without a
    // scan of the later vouchers.
    if (auto corrected = CorrectedVoucherNo(voucher.record.text)) {
        return "Korrigerar verifikation " + std::to_string(*corrected);
    }
    auto found = FindCorrection(ledger, voucher.number);
    if (!found) return found.failure();
    if (!*found) return std::string();
    const int correction_no = **found;
    const std::string details = "verifikation " + std::to_string(correction_no) +
                                " korrigerar verifikation " + std::to_string(voucher.number);
    for (const auto& line : history) {
        // The history line must match both the kind and the exact details text. The first ten
        // characters of its time are shown as the date.
        if (line.kind == "korrigering" && line.details == details) {
            return "Korrigerad " +
                   line.time.substr(0, std::min<std::size_t>(10, line.time.size())) + " av " +
                   line.signature + " genom verifikation " + std::to_string(correction_no);
        }
    }
    // When no history line matches, the note names only the correcting voucher.
    return "Korrigerad genom verifikation " + std::to_string(correction_no);
}

}  // namespace mivra
