/*
 * Turns bank statements exported as CSV into BankStatement lines in öre, working on Windows-1252
 * text. SplitCsv cuts the bytes into rows of cells that remember their source line. Each fixed
 * bank layout finds its columns by header name, fills a BankTableLayout and hands it to
 * ReadBankTable. ReadBankTable refuses the whole statement at the first malformed row and derives
 * opening and closing balances from a running-balance column. User-defined layouts with numbered
 * columns are read by ReadMappedCsv and stored, one block per account number, in a key=value text
 * that FormatCsvMappings writes and ParseCsvMappings reads back.
 */
#include "exchange/bank_csv.h"

#include <charconv>

#include "exchange/bank_rules.h"
#include "platform/atomic_file.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// Joins the given columns with single spaces. A column of -1 (as ColumnOf gives for a missing
// header), one beyond the row's end, or an empty cell adds nothing, so no doubled spaces appear.
std::string Joined(const BankRow& row, const std::vector<int>& columns) {
    std::string text;
    for (int c : columns) {
        if (c < 0 || static_cast<std::size_t>(c) >= row.cells.size()) continue;
        std::string_view cell = Trim(row.cells[static_cast<std::size_t>(c)]);
        if (cell.empty()) continue;
        if (!text.empty()) text += ' ';
        text += cell;
    }
    return text;
}

// When the format cannot read the cell, it is tried once more with every '-' in the format turned
// into '/'.
std::optional<std::int32_t> TableDate(std::string_view cell, std::string_view format) {
    if (auto d = ParseBankDate(cell, format)) return d;
    // Nordea has written both 2026-01-15 and 2026/01/15.
    std::string slashed(format);
    for (char& c : slashed) {
        if (c == '-') c = '/';
    }
    return ParseBankDate(cell, slashed);
}

// The bank's stated balances from a running-balance column: the rows may run
// newest first (Swedbank, Nordea) or oldest first, which the balances tell.
void BalancesFromRunningSaldo(const std::vector<std::pair<std::int64_t, std::int64_t>>& rows,
                              BankStatement& out, std::string account) {
    if (rows.empty()) return;
    BankBalance balance;
    balance.account = std::move(account);
    // Both directions are tested at once. Oldest first means each balance is the previous one plus
    // this row's amount; newest first means the reverse. Example: (-100, 900) then (50, 950) holds
    // oldest first since 950 = 900 + 50, but fails newest first since 900 ≠ 950 - 100. A single
    // row passes both and is taken as oldest first.
    bool oldest_first = true, newest_first = true;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].second != rows[i - 1].second + rows[i].first) oldest_first = false;
        if (rows[i - 1].second != rows[i].second + rows[i - 1].first) newest_first = false;
    }
    // When neither order holds, no balance is stated and only a note is added; the lines
    // themselves still stand.
    if (!oldest_first && !newest_first) {
        out.notes.push_back("Saldokolumnen går inte ihop med beloppen rad för rad.");
        return;
    }
    const auto& first = oldest_first ? rows.front() : rows.back();
    const auto& last = oldest_first ? rows.back() : rows.front();
    // The opening balance is the earliest row's balance before its own amount. In the example
    // above it is 900 - (-100) = 1000, and the closing balance is 950.
    balance.opening = first.second - first.first;
    balance.closing = last.second;
    out.balances.push_back(std::move(balance));
}

// Accepts only a whole decimal number from 1 to 200 with nothing around it, so "0" or "3 " is
// refused.
std::optional<int> ColumnNumber(std::string_view text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 1 || v > 200)
        return std::nullopt;
    return v;
}

}  // namespace

// Splits quoted CSV. Inside quotes a doubled quote gives one quote, and separators and line breaks
// are kept, so "a ""b""",c gives the cells a "b" and c. Each row records the line it starts on,
// counting newlines inside quoted cells, so refusals point at the file's real line.
std::vector<BankRow> SplitCsv(std::string_view text, char separator) {
    std::vector<BankRow> rows;
    BankRow row;
    std::string cell;
    bool quoted = false, any = false;
    int line = 1;
    row.line = 1;
    // A row is kept if it had a separator, a quote or any text. A blank line yields no row but
    // still advances the line count, and a trailing separator leaves a final empty cell.
    auto end_row = [&] {
        if (any || !cell.empty() || !row.cells.empty()) {
            row.cells.push_back(std::move(cell));
            rows.push_back(std::move(row));
        }
        row = BankRow{};
        cell.clear();
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row.cells.push_back(std::move(cell));
            cell.clear();
            any = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // CR LF counts as one break: the CR is passed over and the LF ends the row. A lone CR
            // also ends a row.
            continue;
        } else if (c == '\n' || c == '\r') {
            end_row();
            row.line = ++line;
        } else {
            cell += c;
        }
    }
    end_row();
    return rows;
}

// Compares the trimmed header cells case-insensitively in Windows-1252. Returns the first match,
// or -1 when none matches.
int ColumnOf(const BankRow& header, std::string_view name) {
    std::string wanted = UpperCp1252(name);
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        if (UpperCp1252(Trim(header.cells[i])) == wanted) return static_cast<int>(i);
    }
    return -1;
}

// header indexes the header row in rows. Every row after it is data and must have as many cells as
// the header.
Outcome<BankStatement> ReadBankTable(const std::vector<BankRow>& rows, std::size_t header,
                                     const BankTableLayout& layout) {
    BankStatement out;
    out.format = layout.format;
    if (layout.date < 0 || layout.amount < 0) {
        int line = header < rows.size() ? rows[header].line : 1;
        return BankRefusalAt(line, "Rubrikraden saknar kolumnen för datum eller belopp.");
    }
    const std::size_t width = header < rows.size() ? rows[header].cells.size() : 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> running;
    std::string account;
    for (std::size_t r = header + 1; r < rows.size(); ++r) {
        const BankRow& row = rows[r];
        std::size_t n = row.cells.size();
        // A separator after the last column is common and harmless.
        if (n == width + 1 && row.cells.back().empty()) --n;
        if (n != width) {
            return BankRefusalAt(row.line, "Raden har " + std::to_string(n) +
                                               " fält, rubrikraden " + std::to_string(width) +
                                               ". Ingenting har lästs in.");
        }
        auto cell = [&](int c) {
            return std::string(Trim(row.cells[static_cast<std::size_t>(c)]));
        };
        BankLine line;
        line.line = row.line;
        std::string date = cell(layout.date);
        // A row whose date cell is the layout's pending word is kept without a date and marked as
        // not booked, and it is left out of the running balance.
        if (!layout.pending_word.empty() && UpperCp1252(date) == UpperCp1252(layout.pending_word)) {
            line.not_booked = "reserverad hos banken";
        } else if (auto d = TableDate(date, layout.date_format)) {
            line.date = *d;
        } else {
            return BankRefusalAt(row.line, "Felaktigt datum: \"" + Utf8FromCp1252(date) + "\".");
        }
        auto amount = ParseBankAmount(cell(layout.amount), layout.decimal_mark);
        if (!amount) {
            return BankRefusalAt(
                row.line, "Felaktigt belopp: \"" + Utf8FromCp1252(cell(layout.amount)) + "\".");
        }
        line.ore = *amount;
        if (layout.currency >= 0 && !cell(layout.currency).empty())
            line.currency = cell(layout.currency);
        line.counterparty = Joined(row, layout.counterparty);
        line.message = Joined(row, layout.message);
        // The account is taken from the first row whose account cell is not empty.
        if (layout.account >= 0 && account.empty()) account = cell(layout.account);
        if (layout.balance >= 0 && line.not_booked.empty()) {
            auto saldo = ParseBankAmount(cell(layout.balance), layout.decimal_mark);
            // A balance cell that does not parse leaves that row out of the running balance.
            if (saldo) running.emplace_back(line.ore, *saldo);
        }
        out.lines.push_back(std::move(line));
    }
    BalancesFromRunningSaldo(running, out, account);
    return out;
}

Outcome<BankStatement> ReadSwedbankCsv(std::string_view bytes) {
    auto rows = SplitCsv(BankTextToCp1252(bytes), ',');
    if (rows.size() < 2) return BankRefusalAt(2, "Rubrikraden saknas.");
    const BankRow& h = rows[1];
    BankTableLayout layout;
    layout.format = "Swedbank";
    layout.decimal_mark = '.';
    layout.date = ColumnOf(h, "Bokf\xF6ringsdag");
    layout.amount = ColumnOf(h, "Belopp");
    layout.balance = ColumnOf(h, "Bokf\xF6rt saldo");
    layout.currency = ColumnOf(h, "Valuta");
    layout.account = ColumnOf(h, "Kontonummer");
    layout.counterparty = {ColumnOf(h, "Beskrivning")};
    layout.message = {ColumnOf(h, "Referens")};
    return ReadBankTable(rows, 1, layout);
}

// Semicolon-separated with the header on the first row. A date cell reading the pending word marks
// an amount the bank has reserved but not booked.
Outcome<BankStatement> ReadNordeaCsv(std::string_view bytes) {
    auto rows = SplitCsv(BankTextToCp1252(bytes), ';');
    const BankRow& h = rows[0];
    BankTableLayout layout;
    layout.format = "Nordea";
    layout.date = ColumnOf(h, "Bokf\xF6ringsdag");
    layout.amount = ColumnOf(h, "Belopp");
    layout.balance = ColumnOf(h, "Saldo");
    layout.currency = ColumnOf(h, "Valuta");
    layout.counterparty = {ColumnOf(h, "Namn")};
    layout.message = {ColumnOf(h, "Rubrik"), ColumnOf(h, "Meddelande")};
    layout.pending_word = "Reserverat";
    return ReadBankTable(rows, 0, layout);
}

// Semicolon-separated with the header on the first row. There is no currency or account column, so
// those stay unset.
Outcome<BankStatement> ReadIcaCsv(std::string_view bytes) {
    auto rows = SplitCsv(BankTextToCp1252(bytes), ';');
    const BankRow& h = rows[0];
    BankTableLayout layout;
    layout.format = "ICA Banken";
    layout.date = ColumnOf(h, "Datum");
    layout.amount = ColumnOf(h, "Belopp");
    layout.balance = ColumnOf(h, "Saldo");
    layout.counterparty = {ColumnOf(h, "Text")};
    layout.message = {ColumnOf(h, "Typ")};
    return ReadBankTable(rows, 0, layout);
}

// Columns in a mapping are numbered from 1. The first header_lines rows are skipped (a negative
// count means none), and each remaining row must reach the highest column the mapping uses; longer
// rows are accepted. No balances are derived for this layout.
Outcome<BankStatement> ReadMappedCsv(std::string_view bytes, const CsvMapping& m) {
    // Only text declared UTF-8 is converted; any other text is taken to be Windows-1252 already.
    std::string text = m.utf8 ? BankTextToCp1252(bytes) : std::string(bytes);
    auto rows = SplitCsv(text, m.separator);
    const std::size_t skip = static_cast<std::size_t>(std::max(0, m.header_lines));
    std::size_t width = 0;
    // Unused columns (0) do not raise width. The highest column number used becomes the minimum
    // row length, since column n is cell n - 1.
    for (int c : {m.date_column, m.amount_column, m.debit_column, m.credit_column})
        width = std::max(width, static_cast<std::size_t>(std::max(c, 0)));
    for (int c : m.text_columns) width = std::max(width, static_cast<std::size_t>(c));
    BankStatement out;
    out.format = "CSV enligt kolumnbeskrivningen";
    for (std::size_t r = skip; r < rows.size(); ++r) {
        const BankRow& row = rows[r];
        if (row.cells.size() < width) {
            return BankRefusalAt(row.line, "Raden har " + std::to_string(row.cells.size()) +
                                               " fält; kolumnbeskrivningen kräver minst " +
                                               std::to_string(width) + ". Ingenting har lästs in.");
        }
        auto cell = [&](int column) {
            return std::string(Trim(row.cells[static_cast<std::size_t>(column - 1)]));
        };
        BankLine line;
        line.line = row.line;
        auto date = ParseBankDate(cell(m.date_column), m.date_format);
        if (!date) {
            return BankRefusalAt(
                row.line, "Felaktigt datum: \"" + Utf8FromCp1252(cell(m.date_column)) + "\".");
        }
        line.date = *date;
        std::optional<std::int64_t> amount;
        if (m.amount_column > 0) {
            amount = ParseBankAmount(cell(m.amount_column), m.decimal_mark);
        } else {
            // With separate debit and credit columns, an empty cell counts as 0 and the debit is
            // subtracted whatever its sign. Example: debit -125,50 with credit empty gives 0 -
            // 12550 = -12550 öre, the same as debit 125,50.
            std::string debit = cell(m.debit_column), credit = cell(m.credit_column);
            auto out_of = debit.empty() ? std::optional<std::int64_t>(0)
                                        : ParseBankAmount(debit, m.decimal_mark);
            auto in = credit.empty() ? std::optional<std::int64_t>(0)
                                     : ParseBankAmount(credit, m.decimal_mark);
            if (out_of && in) amount = *in - (*out_of < 0 ? -*out_of : *out_of);
        }
        if (!amount) return BankRefusalAt(row.line, "Felaktigt belopp.");
        line.ore = *amount;
        std::vector<int> columns;
        for (int c : m.text_columns) columns.push_back(c - 1);
        line.counterparty = Joined(row, columns);
        out.lines.push_back(std::move(line));
    }
    return out;
}

// Writes one block per mapping, starting with its konto line, in the key=value form
// ParseCsvMappings reads. A set amount column is written instead of debit and credit, and a tab
// separator is written as the word tab.
std::string FormatCsvMappings(const std::vector<SavedCsvMapping>& mappings) {
    std::string out;
    for (const auto& [account, m] : mappings) {
        out += "konto=" + std::to_string(account) + "\n";
        out += "datum=" + std::to_string(m.date_column) + "\n";
        if (m.amount_column > 0) {
            out += "belopp=" + std::to_string(m.amount_column) + "\n";
        } else {
            out += "debet=" + std::to_string(m.debit_column) + "\n";
            out += "kredit=" + std::to_string(m.credit_column) + "\n";
        }
        std::string texts;
        for (int c : m.text_columns) texts += (texts.empty() ? "" : ",") + std::to_string(c);
        out += "text=" + texts + "\n";
        out += std::string("avgr\xC3\xA4nsare=") +
               (m.separator == '\t' ? "tab" : std::string(1, m.separator)) + "\n";
        out += std::string("decimaltecken=") + m.decimal_mark + "\n";
        out += "datumformat=" + m.date_format + "\n";
        out += std::string("teckenkodning=") + (m.utf8 ? "UTF-8" : "Windows-1252") + "\n";
        out += "rubrikrader=" + std::to_string(m.header_lines) + "\n";
    }
    return out;
}

// Each konto line opens a block, and every following key fills that block until the next konto. A
// key before any konto, an unknown key or a bad value refuses the whole text at its line number,
// with blank and comment lines counted.
Outcome<std::vector<SavedCsvMapping>> ParseCsvMappings(std::string_view text) {
    std::vector<SavedCsvMapping> out;
    int number = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? "" : text.substr(end + 1);
        ++number;
        // A trailing CR is removed for files written with CR LF.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with("#")) continue;
        auto eq = line.find('=');
        std::string_view key = line.substr(0, eq),
                         value = eq == std::string_view::npos ? "" : line.substr(eq + 1);
        auto bad = [&] {
            return BankRefusalAt(number, "Okänd rad i kolumnbeskrivningen: " + std::string(line));
        };
        if (eq == std::string_view::npos) return bad();
        if (key == "konto") {
            int account = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), account);
            if (ec != std::errc() || p != value.data() + value.size() || account < 1000 ||
                account > 9999)
                return bad();
            // A second block for the same account is not merged with the first; both are kept.
            out.push_back({account, {}});
            continue;
        }
        if (out.empty()) return bad();
        CsvMapping& m = out.back().mapping;
        auto column = [&](int& into) {
            auto n = ColumnNumber(value);
            if (n) into = *n;
            return n.has_value();
        };
        bool ok = true;
        if (key == "datum") {
            ok = column(m.date_column);
        } else if (key == "belopp") {
            ok = column(m.amount_column);
        } else if (key == "debet") {
            ok = column(m.debit_column);
        } else if (key == "kredit") {
            ok = column(m.credit_column);
        } else if (key == "text") {
            m.text_columns.clear();
            std::string_view rest = value;
            while (ok && !rest.empty()) {
                auto comma = rest.find(',');
                auto n = ColumnNumber(Trim(rest.substr(0, comma)));
                ok = n.has_value();
                if (ok) m.text_columns.push_back(*n);
                rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
            }
        } else if (key == "avgr\xC3\xA4nsare") {
            ok = value == "tab" || value.size() == 1;
            if (ok) m.separator = value == "tab" ? '\t' : value[0];
        } else if (key == "decimaltecken") {
            ok = value == "," || value == ".";
            if (ok) m.decimal_mark = value[0];
        } else if (key == "datumformat") {
            // A format no date can be read with would refuse every line of
            // the statement later, far from the line that is wrong.
            ok = IsBankDateFormat(value);
            m.date_format = std::string(value);
        } else if (key == "teckenkodning") {
            ok = value == "UTF-8" || value == "Windows-1252";
            m.utf8 = value == "UTF-8";
        } else if (key == "rubrikrader") {
            // Zero header lines is accepted here although ColumnNumber refuses 0. Counts above 200
            // are refused.
            ok = value == "0" || column(m.header_lines);
            if (value == "0") m.header_lines = 0;
        } else {
            ok = false;
        }
        if (!ok) return bad();
    }
    // After all lines are read, each block needs a date column and either an amount column or both
    // debit and credit, with 0 counting as unset.
    for (const auto& saved : out) {
        const CsvMapping& m = saved.mapping;
        if (m.date_column == 0 ||
            (m.amount_column == 0 && (m.debit_column == 0 || m.credit_column == 0)))
            return BankRefusal("Kolumnbeskrivningen för konto " +
                               std::to_string(saved.bank_account) +
                               " saknar kolumnen för datum eller belopp.");
    }
    return out;
}

// Replaces the mapping for saved's account and keeps the others; the new mapping goes to the end.
// Returns false without writing when the existing file cannot be read or parsed.
bool SaveCsvMapping(const std::string& path, const SavedCsvMapping& saved, FileLayer& files) {
    std::vector<SavedCsvMapping> all;
    if (FileExists(path)) {
        auto text = ReadWholeFile(files, path);
        if (!text) return false;
        auto parsed = ParseCsvMappings(*text);
        // The other accounts' mappings are not dropped for a damaged file.
        if (!parsed) return false;
        all = std::move(*parsed);
    }
    std::erase_if(all,
                  [&](const SavedCsvMapping& m) { return m.bank_account == saved.bank_account; });
    all.push_back(saved);
    // The file is written atomically, so a failed write leaves the previous file whole.
    return WriteFileAtomically(path, FormatCsvMappings(all), files);
}

// Empty bytes or any NUL byte mean not text. Otherwise the bytes count as text if they contain a
// line break or are under 4096 bytes.
bool LooksLikeText(std::string_view bytes) {
    if (bytes.empty() || bytes.find('\0') != std::string_view::npos) return false;
    return bytes.find('\n') != std::string_view::npos || bytes.size() < 4096;
}

}  // namespace mivra
