#pragma once
// A bank statement as Mivra reads it, whatever the bank wrote it in: the
// booked and pending lines with their signed amounts, the balances the bank
// states, and what the file itself says of its sums. Each format has its own
// reader (camt, bank_csv, bgmax); ReadBankStatement tells them apart by their
// content, never by the file's name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace mivra {

struct BankLine {
    std::int32_t date = 0;  // YYYYMMDD; 0 when the bank gives none (a pending card payment)
    std::int64_t ore = 0;   // money in is positive
    std::string currency = "SEK";
    // Texts in Windows-1252, as the voucher will hold them.
    std::string counterparty;
    std::string message;
    std::string reference;
    // The bank's own reference for this one line (AcctSvcrRef, a BgMax serial
    // number); empty when the format has none.
    std::string bank_ref;
    // Why the bank has not booked the line yet (UTF-8); empty when booked.
    std::string not_booked;
    bool reversal = false;
    int line = 0;  // where it starts in the file
};

// One account's statement in the file, with the balances the bank states.
struct BankBalance {
    std::string account;  // IBAN or the bank's account number, Windows-1252
    std::optional<std::int64_t> opening, closing;
    std::int32_t closing_date = 0;  // YYYYMMDD, 0 when not stated
};

struct BankStatement {
    std::string format;  // "camt.053", "Swedbank", ... (UTF-8)
    std::vector<BankBalance> balances;
    std::vector<BankLine> lines;
    // The file's own sums that do not add up (UTF-8): shown, never enforced,
    // because the bank's file is still what happened on the account.
    std::vector<std::string> notes;
};

// How a CSV file the program has no reader of is laid out; saved once per
// bank account of the ledger. Columns count from 1.
struct CsvMapping {
    int date_column = 0;
    int amount_column = 0;  // or debit and credit columns, both positive
    int debit_column = 0;
    int credit_column = 0;
    std::vector<int> text_columns;
    char separator = ';';
    char decimal_mark = ',';
    std::string date_format = "ÅÅÅÅ-MM-DD";  // UTF-8; see ParseBankDate
    bool utf8 = true;                        // else Windows-1252
    int header_lines = 1;

    bool operator==(const CsvMapping&) const = default;
};

// Reads a statement in any of the formats; a file that is none of them is
// refused with the list of formats read, a damaged one with its line. The
// mapping is used only for a CSV file no built-in reader knows.
[[nodiscard]] Outcome<BankStatement> ReadBankStatement(std::string_view bytes,
                                                       const std::optional<CsvMapping>& mapping);

// How a file no reader knows is refused: this, then kBankFormatsText.
inline constexpr const char* kUnknownBankFileText =
    "Filen är inget kontoutdrag som Mivra känner igen.";
inline constexpr const char* kBankFormatsText =
    "Mivra läser kontoutdrag i formaten ISO 20022 camt.053 och camt.054 (XML), Swedbanks, "
    "Nordeas och ICA Bankens CSV-filer, Länsförsäkringars, SEB:s och Handelsbankens Excel-filer "
    "(.xlsx), Bankgirots BgMax och andra CSV-filer med en sparad kolumnbeskrivning.";

// Shared by the readers.
Failure BankRefusal(std::string text);
Failure BankRefusalAt(int line, const std::string& text);

// An amount as banks write it: digits with `decimal_mark` and at most two
// decimals, a leading or trailing minus, blanks (also no-break ones) and the
// other mark as thousands separators, "kr" or "SEK" after it.
std::optional<std::int64_t> ParseBankAmount(std::string_view text, char decimal_mark);
// A date in `format` ("ÅÅÅÅ-MM-DD", "ÅÅÅÅ/MM/DD", "ÅÅÅÅMMDD", "ÅÅMMDD", "DD.MM.ÅÅÅÅ",
// "DD/MM/ÅÅÅÅ"; UTF-8) as YYYYMMDD, checked against the calendar.
std::optional<std::int32_t> ParseBankDate(std::string_view text, std::string_view format);
// Whether `format` is one ParseBankDate can read a date with: two or four Å,
// two M and two D, the rest blanks and punctuation.
bool IsBankDateFormat(std::string_view format);
// "2026-01-15" and "2026-01-15T10:00:00+01:00" alike.
std::optional<std::int32_t> ParseIsoDate(std::string_view text);
// UTF-8 text (a BOM dropped) when it is valid UTF-8, else Windows-1252 bytes
// taken as they are; the result is Windows-1252.
std::string BankTextToCp1252(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
// "-1 234,50" for a person to read (UTF-8).
std::string BankAmountText(std::int64_t ore);
// "2026-01-15".
std::string BankDateText(std::int32_t date);

}  // namespace mivra
