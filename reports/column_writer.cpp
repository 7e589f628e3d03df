/*
 * Accumulates report bytes in a string and tracks the column where the next byte would land. At
 * pads with blanks or breaks the line, Put and Number append, and EndLine and Take reset the
 * column to 1. Each byte counts as one column.
 */
#include "reports/column_writer.h"

#include <string>

namespace mivra {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

ColumnWriter& ColumnWriter::At(int column, std::string_view text) {
    // Columns below 1 count as 1.
    if (column < 1) column = 1;
    // Example: at column 20, At(5, "X") writes CR LF, then 4 blanks, then X, and leaves the column
    // at 6.
    if (column_ > column) {
        bytes_.append(kLineEnd);
        column_ = 1;
    }
    // After the check above, column_ ≤ column, so the blank count is never negative.
    bytes_.append(static_cast<std::size_t>(column - column_), ' ');
    column_ = column;
    return Put(text);
}

ColumnWriter& ColumnWriter::Put(std::string_view text) {
    bytes_.append(text);
    column_ += static_cast<int>(text.size());
    return *this;
}

ColumnWriter& ColumnWriter::Number(long long value) {
    // Examples: 41 gives " 41 ", -41 gives "-41 ", 0 gives " 0 ".
    std::string text = value < 0 ? "-" : " ";
    // The magnitude as unsigned, so the most negative value is spelt right too.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    text += std::to_string(magnitude);
    text += ' ';
    return Put(text);
}

ColumnWriter& ColumnWriter::NumberAt(int column, long long value) {
    // At with empty text only moves to the column (or breaks the line), so the sign's place is
    // exactly at `column`.
    At(column, "");
    return Number(value);
}

ColumnWriter& ColumnWriter::EndLine() {
    bytes_.append(kLineEnd);
    column_ = 1;
    return *this;
}

std::string ColumnWriter::Take() {
    std::string out = std::move(bytes_);
    // A moved-from string has an unspecified value, so it is cleared before the writer is reused.
    bytes_.clear();
    column_ = 1;
    return out;
}

std::string RightAligned(std::string_view text, std::size_t width) {
    std::string out;
    // Text longer than `width` is returned whole: RightAligned("12345", 3) is "12345".
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out.append(text);
    return out;
}

}  // namespace mivra
