#pragma once
// Correcting a posted voucher the lawful way: the posted voucher stays as it
// is, and a new voucher with the same rows and opposite signs, dated when the
// error was found, cancels it. Its text "KORR VER <n> ..." names the voucher
// it corrects, which is also how an earlier correction is found again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "entry/posting.h"
#include "entry/voucher_search.h"
#include "ledger/history.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

inline constexpr std::string_view kCorrectionPrefix = "KORR VER ";

// "KORR VER <n> " and as much of the original text (without its trailing
// blanks) as fits the 23 characters of a voucher text.
std::string CorrectionText(int voucher_no, std::string_view original_text);

// The voucher a text says it corrects, or nothing for any other text.
std::optional<int> CorrectedVoucherNo(std::string_view text);

// The last voucher after `voucher_no` that corrects it, or nothing.
[[nodiscard]] Outcome<std::optional<int>> FindCorrection(Ledger& ledger, int voucher_no);

// Today when it lies in the fiscal year, else the fiscal year's last day.
std::int32_t DefaultCorrectionDate(const LedgerProperties& properties, CalendarDate today);

// The entry fields of the correction of `original`: the same rows on the same
// entry rows with opposite signs, each account with its stored name.
VoucherInput CorrectionInput(const ShownVoucher& original, std::string_view date);

// Asked before a voucher is corrected a second time; "Nej" is the default.
MessageBox AlreadyCorrectedQuestion(int voucher_no, int correction_no);

struct PreparedCorrection {
    ShownVoucher original;
    VoucherInput input;
    std::optional<int> earlier;  // a correction already posted for it
};

// Shows the correction voucher as it will be posted (date, text, rows) and
// asks; "Nej" is the default, as a posted correction cannot be taken back.
MessageBox CorrectionQuestion(const PreparedCorrection& prepared);

// Reads voucher `voucher_no`, looks for an earlier correction and builds the
// correction's fields. Nothing is checked against the posting rules yet:
// PostVoucher does that.
[[nodiscard]] Outcome<PreparedCorrection> PrepareCorrection(Ledger& ledger, int voucher_no,
                                                            std::string_view date);

// The lines "Verifikationer" shows about corrections (UTF-8): on a corrected
// voucher "Korrigerad <date> av <signature> genom verifikation <M>" (date and
// signature from the history; without them for a correction the history does
// not know), on a correction "Korrigerar verifikation <N>". Empty for a
// voucher that is neither.
[[nodiscard]] Outcome<std::string> CorrectionNote(Ledger& ledger, const ShownVoucher& voucher,
                                                  const std::vector<HistoryLineFields>& history);

}  // namespace mivra
