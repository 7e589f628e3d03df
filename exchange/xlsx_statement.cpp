/*
 * Reads a bank statement from the bytes of an Excel .xlsx workbook and hands it to the shared
 * bank-table reader. The workbook is opened as a zip archive through the loaded ZipLibrary, and
 * the first sheet is located through workbook.xml and its relationships. Shared strings are
 * loaded, and the sheet's cells are collected per row with their sheet row numbers. The first row
 * naming a date column and "Belopp" becomes the header. Numeric dates and amounts below it are
 * rewritten as the texts ReadBankTable parses. Any unreadable part refuses the whole file, so
 * nothing is read in from a damaged workbook.
 */
#include "exchange/xlsx_statement.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "exchange/bank_csv.h"
#include "exchange/zip_library.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// Deleter for the unique_ptr, so every early return discards the opened archive.
struct ZipCloser {
    const ZipLibrary* lib;
    void operator()(zip_t* z) const { lib->discard(z); }
};

// Missing and Damaged are kept apart, because an absent part can mean "no workbook" or, for
// sharedStrings.xml, simply none needed.
enum class PartRead { Missing, Damaged, Read };

// One part of the workbook into `bytes`; Damaged when it is there but cannot
// be read whole, its CRC included, so a damaged sheet never gives amounts.
PartRead Part(const ZipLibrary& lib, zip_t* z, const std::string& name, std::string& bytes) {
    const zip_int64_t index = lib.name_locate(z, name.c_str(), 0);
    if (index < 0) return PartRead::Missing;
    auto read = ReadZipEntry(lib, z, static_cast<zip_uint64_t>(index));
    if (!read) return PartRead::Damaged;
    bytes = std::move(*read);
    return PartRead::Read;
}

// Drops any namespace prefix, so "x:row" and "row" match alike.
std::string_view Local(const pugi::xml_node& n) {
    std::string_view name = n.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first child with that local name, or an empty node. pugixml's empty node lets calls
// chain without checks.
pugi::xml_node Child(const pugi::xml_node& n, std::string_view local) {
    for (auto c = n.first_child(); c; c = c.next_sibling())
        if (Local(c) == local) return c;
    return {};
}

// Every <t> below the node, joined: a shared or inline string with runs.
std::string TextOf(const pugi::xml_node& n) {
    // Only <t> and runs <r> contribute. Other children of a string item, such as phonetic runs,
    // are skipped.
    std::string text;
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
        if (Local(c) == "t") {
            text += c.child_value();
        } else if (Local(c) == "r") {
            text += TextOf(c);
        }
    }
    return text;
}

// "C7" -> 2 (columns from 0); -1 when the reference has no letters.
int ColumnIndex(std::string_view reference) {
    // Reads the leading capital letters as base 26 with A = 1. For example, "AB12" gives 1·26+2 =
    // 28, so index 27. Lowercase or no letters give -1, as does a column past 16384.
    int column = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i)
        column = column * 26 + (reference[i] - 'A' + 1);
    return i == 0 || column > 16384 ? -1 : column - 1;
}

// Excel's day number (1900 system) as YYYY-MM-DD.
std::string DateFromSerial(double serial) {
    // The negated test also sends NaN to the empty result.
    if (!(serial >= 1 && serial < 2958466)) return "";    // 1900-01-01 to 9999-12-31
    // floor drops the time of day held in the fraction.
    long days = std::lround(std::floor(serial)) - 25569;  // to days since 1970-01-01
    // Howard Hinnant's civil_from_days.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", y, m, d);
    return text;
}

// `number` is set only for untyped cells with a value. Their text is the raw <v> content, later
// converted by the column's role.
struct Cell {
    std::string text;  // Windows-1252
    bool number = false;
};

// The names are tried in the given order, so an earlier name wins even when a later one stands
// further left in the row.
int FirstColumn(const BankRow& header, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        int c = ColumnOf(header, name);
        if (c >= 0) return c;
    }
    return -1;
}

}  // namespace

Outcome<BankStatement> ReadXlsxStatement(std::string_view bytes) {
    const auto damaged = [](const std::string& what) {
        return BankRefusal("Excel-filen är skadad: " + what + ". Ingenting har lästs in.");
    };
    const ZipLibrary* lib = LoadZipLibrary();
    if (!lib) return BankRefusal(std::string(kZipLibraryMissing) + " Ingenting har lästs in.");
    zip_error_t error;
    lib->error_init(&error);
    // The buffer is not handed over (0), so `bytes` must outlive the archive. It does, as the
    // archive is local.
    zip_source_t* source = lib->source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) return damaged("den kan inte öppnas som zip-arkiv");
    std::unique_ptr<zip_t, ZipCloser> zip(lib->open_from_source(source, ZIP_RDONLY, &error),
                                          ZipCloser{lib});
    if (!zip) {
        // Open failed, so the source was not taken over by an archive and must be freed here.
        lib->source_free(source);
        lib->error_fini(&error);
        return damaged("den kan inte öppnas som zip-arkiv");
    }
    lib->error_fini(&error);

    // The first sheet of the workbook, through its relationship.
    std::string workbook, rels;
    const PartRead book_read = Part(*lib, zip.get(), "xl/workbook.xml", workbook);
    const PartRead rels_read = Part(*lib, zip.get(), "xl/_rels/workbook.xml.rels", rels);
    // Damage is checked before absence, so a damaged part in a workbook never reads as "not a
    // workbook".
    if (book_read == PartRead::Damaged || rels_read == PartRead::Damaged)
        return damaged("arbetsboken kan inte läsas");
    if (book_read == PartRead::Missing || rels_read == PartRead::Missing) {
        return BankRefusal("Filen är ett zip-arkiv men ingen Excel-arbetsbok. " +
                           std::string(kBankFormatsText));
    }
    pugi::xml_document book, links;
    if (!book.load_buffer(workbook.data(), workbook.size()) ||
        !links.load_buffer(rels.data(), rels.size()))
        return damaged("arbetsboken är ingen korrekt XML");
    // Only the first <sheet> of the workbook is read.
    pugi::xml_node sheet = Child(Child(book.document_element(), "sheets"), "sheet");
    // The prefixed attribute name is matched literally.
    std::string id = sheet.attribute("r:id").value();
    std::string target;
    // If several relationships share the id, the last one wins.
    for (auto rel = links.document_element().first_child(); rel; rel = rel.next_sibling()) {
        if (id == rel.attribute("Id").value()) target = rel.attribute("Target").value();
    }
    if (target.empty()) return damaged("arbetsboken har inget kalkylblad");
    // An absolute target drops its slash, and a relative one is resolved under "xl/". For example,
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    target = target.starts_with("/") ? target.substr(1) : "xl/" + target;
    std::string sheet_xml;
    switch (Part(*lib, zip.get(), target, sheet_xml)) {
        case PartRead::Missing:
            return damaged("kalkylbladet saknas");
        case PartRead::Damaged:
            return damaged("kalkylbladet kan inte läsas");
        case PartRead::Read:
            break;
    }

    std::vector<std::string> shared;
    std::string strings;
    // sharedStrings.xml is optional. Without it, the list stays empty and any string cell is
    // refused below.
    const PartRead strings_read = Part(*lib, zip.get(), "xl/sharedStrings.xml", strings);
    if (strings_read == PartRead::Damaged) return damaged("texterna kan inte läsas");
    if (strings_read == PartRead::Read) {
        pugi::xml_document doc;
        if (!doc.load_buffer(strings.data(), strings.size()))
            return damaged("texterna är ingen korrekt XML");
        for (auto si = doc.document_element().first_child(); si; si = si.next_sibling()) {
            // The index of each <si> among its siblings must match the number that "s" cells hold,
            // so items are pushed in file order.
            if (Local(si) == "si") shared.push_back(Cp1252FromUtf8Lossy(TextOf(si)));
        }
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(sheet_xml.data(), sheet_xml.size()))
        return damaged("kalkylbladet är ingen korrekt XML");

    std::vector<std::vector<Cell>> cells;
    // Kept parallel to `cells`, index for index.
    std::vector<int> numbers;  // the sheet's row number of each
    for (auto row = Child(Child(doc.document_element(), "sheetData"), "row"); row;
         row = row.next_sibling()) {
        if (Local(row) != "row") continue;
        std::vector<Cell> values;
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            if (Local(c) != "c") continue;
            int column = ColumnIndex(c.attribute("r").value());
            // A cell without a usable reference goes to the next column after those already held.
            if (column < 0) column = static_cast<int>(values.size());
            // Gaps are filled with empty cells, so each cell stays at its column index.
            if (static_cast<std::size_t>(column) >= values.size())
                values.resize(static_cast<std::size_t>(column) + 1);
            Cell& cell = values[static_cast<std::size_t>(column)];
            std::string_view type = c.attribute("t").value();
            std::string_view v = Child(c, "v").child_value();
            if (type == "s") {
                // A non-numeric index reads as 0 through atol.
                std::size_t index = static_cast<std::size_t>(std::atol(std::string(v).c_str()));
                if (index >= shared.size()) return damaged("en cell pekar på en text som saknas");
                cell.text = shared[index];
            } else if (type == "inlineStr") {
                cell.text = Cp1252FromUtf8Lossy(TextOf(Child(c, "is")));
            } else if (type == "str" || type == "b" || type == "e") {
                cell.text = Cp1252FromUtf8Lossy(v);
            } else {
                cell.text = std::string(v);
                cell.number = !v.empty();
            }
        }
        cells.push_back(std::move(values));
        // The sheet's own "r" is used when present, else the row's position from 1 among rows
        // read.
        numbers.push_back(row.attribute("r").as_int(static_cast<int>(cells.size())));
    }

    // The header row: the first with "Belopp" and a date column.
    std::vector<BankRow> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        BankRow row{numbers[i], {}};
        for (const Cell& c : cells[i]) row.cells.push_back(c.text);
        rows.push_back(std::move(row));
    }
    BankTableLayout layout;
    std::size_t header = rows.size();
    // layout.date and layout.amount are overwritten on each try, and the loop stops once the
    // header is found. At exit they therefore hold the header row's columns.
    for (std::size_t i = 0; i < rows.size() && header == rows.size(); ++i) {
        layout.date = FirstColumn(rows[i], {"Bokf\xF6ringsdatum", "Bokf\xF6ringsdag",
                                            "Reskontradatum", "Transaktionsdatum", "Datum"});
        layout.amount = ColumnOf(rows[i], "Belopp");
        if (layout.date >= 0 && layout.amount >= 0) header = i;
    }
    if (header == rows.size())
        return BankRefusal("Excel-filen har ingen rubrikrad med datum och belopp. " +
                           std::string(kBankFormatsText));
    const BankRow& h = rows[header];
    layout.format = "Excel (.xlsx)";
    // Each optional column is -1 when no listed name is present.
    layout.balance = FirstColumn(h, {"Saldo", "Bokf\xF6rt saldo"});
    layout.counterparty = {FirstColumn(h, {"Text/mottagare", "Mottagare/avs\xE4ndare",
                                           "Beskrivning", "Text", "Transaktionstext"})};
    layout.message = {FirstColumn(h, {"Meddelande", "Referens"})};
    // The comma matches the decimal mark the amounts are rewritten with below.
    layout.decimal_mark = ',';

    // Numbers become the texts the table reader takes; blank rows go.
    std::vector<BankRow> table(rows.begin(), rows.begin() + static_cast<long>(header) + 1);
    const std::size_t width = h.cells.size();
    for (std::size_t i = header + 1; i < rows.size(); ++i) {
        BankRow row = rows[i];
        while (row.cells.size() > width && row.cells.back().empty()) row.cells.pop_back();
        if (row.cells.size() < width) row.cells.resize(width);
        bool blank = true;
        for (const auto& c : row.cells) blank = blank && Trim(c).empty();
        if (blank) continue;
        // The type lives in the untouched `cells[i]`, since `row` holds only text. The index `i`
        // matches because `rows` was built from `cells` in order.
        auto number_at = [&](int column) -> const Cell* {
            if (column < 0 || static_cast<std::size_t>(column) >= cells[i].size()) return nullptr;
            const Cell& c = cells[i][static_cast<std::size_t>(column)];
            return c.number ? &c : nullptr;
        };
        // Only a numeric date is converted. A date typed as text is passed on unchanged.
        if (const Cell* c = number_at(layout.date))
            row.cells[static_cast<std::size_t>(layout.date)] =
                DateFromSerial(std::atof(c->text.c_str()));
        for (int column : {layout.amount, layout.balance}) {
            if (const Cell* c = number_at(column)) {
                double value = std::atof(c->text.c_str());
                // NaN and amounts of 1e15 or more keep their raw text.
                if (!(std::fabs(value) < 1e15)) continue;  // left for the reader to refuse
                char text[48];
                // For example, -1234.5 becomes "-1234.50" and then "-1234,50".
                std::snprintf(text, sizeof text, "%.2f", value);
                std::string t = text;
                std::replace(t.begin(), t.end(), '.', ',');
                row.cells[static_cast<std::size_t>(column)] = t;
            }
        }
        table.push_back(std::move(row));
    }
    return ReadBankTable(table, header, layout);
}

}  // namespace mivra
