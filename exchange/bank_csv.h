#pragma once
// The banks' own CSV exports (Swedbank, Nordea, ICA Banken) and any other
// CSV file through the column mapping the user saved for the bank account.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/bank_lines.h"
#include "platform/file_layer.h"

namespace mivra {

[[nodiscard]] Outcome<BankStatement> ReadSwedbankCsv(std::string_view bytes);
[[nodiscard]] Outcome<BankStatement> ReadNordeaCsv(std::string_view bytes);
[[nodiscard]] Outcome<BankStatement> ReadIcaCsv(std::string_view bytes);
[[nodiscard]] Outcome<BankStatement> ReadMappedCsv(std::string_view bytes,
                                                   const CsvMapping& mapping);

// The mappings of a ledger, one per bank account, in "<ledger>.kolumner"
// (UTF-8, "konto=1930" starting each, then one "key=value" a line).
struct SavedCsvMapping {
    int bank_account = 0;
    CsvMapping mapping;
};
std::string FormatCsvMappings(const std::vector<SavedCsvMapping>& mappings);
// Refused with the line of a key or value it does not know.
[[nodiscard]] Outcome<std::vector<SavedCsvMapping>> ParseCsvMappings(std::string_view text);
// The mapping of `saved.bank_account` in the file at `path` replaced or
// added, the others kept, through the atomic writer; false on failure.
[[nodiscard]] bool SaveCsvMapping(const std::string& path, const SavedCsvMapping& saved,
                                  FileLayer& files = DiskFiles());
// Whether a file no reader knows could be a CSV file a mapping describes.
bool LooksLikeText(std::string_view bytes);

// The cells of one row of a statement table (a CSV line or a spreadsheet
// row), Windows-1252, and where it stands in the file.
struct BankRow {
    int line = 0;
    std::vector<std::string> cells;
};
// Rows of a CSV text split at `separator`, quotes honoured; empty lines skipped.
std::vector<BankRow> SplitCsv(std::string_view text, char separator);

// The columns a bank's table has, found by the header row's names.
struct BankTableLayout {
    std::string format;
    int date = -1, amount = -1, balance = -1, currency = -1, account = -1;
    std::vector<int> counterparty, message;
    char decimal_mark = ',';
    std::string date_format = "\xC3\x85\xC3\x85\xC3\x85\xC3\x85-MM-DD";
    // A date cell holding this is a line the bank has not booked yet.
    std::string pending_word;
};
// The statement of a table whose header row is `rows[header]`; shared by the
// CSV and the spreadsheet readers. Column names are matched without regard to case.
[[nodiscard]] Outcome<BankStatement> ReadBankTable(const std::vector<BankRow>& rows,
                                                   std::size_t header,
                                                   const BankTableLayout& layout);
// The index of `name` among the header's cells, -1 when missing (Windows-1252).
int ColumnOf(const BankRow& header, std::string_view name);

}  // namespace mivra
