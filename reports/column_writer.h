#pragma once
// The column model every report file is written in. A report line is a
// sequence of pieces, each placed at a column (counted from 1): the writer
// pads with blanks up to the column, or, when the line has already run past
// it, ends the line and indents the new one. Lines end in CR LF; the text is
// Windows-1252 bytes, so a column is a byte.
//
// A line may be left open: the next piece placed at a lower column ends it.
// Two of the lists depend on that (the account list's last line has no line
// end, and a voucher's first row continues its voucher line).

#include <string>
#include <string_view>

namespace mivra {

class ColumnWriter {
  public:
    // Places `text` at `column`: blanks up to it, nothing when the line is
    // exactly there, a line end and column - 1 blanks when it is beyond.
    ColumnWriter& At(int column, std::string_view text);
    // A piece without a column: follows the previous piece directly.
    ColumnWriter& Put(std::string_view text);
    // A number written as a number: the sign's place (a blank, or "-"), the
    // digits and one blank after them ("VER.  41 ").
    ColumnWriter& Number(long long value);
    ColumnWriter& NumberAt(int column, long long value);
    // Ends the current line with CR LF; on a fresh line this is an empty line.
    ColumnWriter& EndLine();

    // The column the next byte would land in.
    int column() const { return column_; }
    const std::string& bytes() const { return bytes_; }
    // The bytes written so far; the writer starts over afterwards.
    std::string Take();
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }

  private:
    std::string bytes_;
    int column_ = 1;
};

// `text` preceded by blanks to `width` characters; never cut.
std::string RightAligned(std::string_view text, std::size_t width);

}  // namespace mivra
