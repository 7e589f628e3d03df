/*
 * Helpers shared by the statement readers: format detection, amount and date parsing, text
 * conversion and display formatting. ReadBankStatement looks at a file's leading bytes and first
 * line and hands the untouched bytes to the matching reader. A saved column mapping is tried only
 * when no built-in signature matches. Amounts are whole öre (int64) and dates are YYYYMMDD
 * integers that have passed a calendar check, so readers can compare and sum them directly.
 */
#include "exchange/bank_lines.h"

#include <cctype>
#include <cstdio>

#include "exchange/bank_csv.h"
#include "exchange/bgmax.h"
#include "exchange/camt.h"
#include "exchange/xlsx_statement.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

std::string_view WithoutBom(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

std::string_view FirstLine(std::string_view bytes) {
    return bytes.substr(0, bytes.find_first_of("\r\n"));
}

bool IsDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Month is 1..12 here; callers check the range before calling. Leap years follow the Gregorian
// rule, so 2000 has 29 February and 2100 does not.
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Only years 1900 to 2099 are accepted. 2026, 1, 15 gives 20260115, and 2025, 2, 29 gives nullopt.
std::optional<std::int32_t> MakeDate(int year, int month, int day) {
    if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 ||
        day > DaysIn(year, month))
        return std::nullopt;
    return year * 10000 + month * 100 + day;
}

}  // namespace

Failure BankRefusal(std::string text) { return Refusal("Felmeddelande", std::move(text)); }

Failure BankRefusalAt(int line, const std::string& text) {
    return BankRefusal("Rad " + std::to_string(line) + ": " + text);
}

Outcome<BankStatement> ReadBankStatement(std::string_view bytes,
                                         const std::optional<CsvMapping>& mapping) {
    // Detection looks at the text with any BOM removed, but each reader is passed the original
    // `bytes` and handles the BOM itself.
    std::string_view text = WithoutBom(bytes);
    std::string_view start = text.substr(text.find_first_not_of(" \t\r\n") == std::string::npos
                                             ? text.size()
                                             : text.find_first_not_of(" \t\r\n"));
    // XML needs both a leading '<' after blanks and "camt.05" somewhere in the text, so other XML
    // files fall through and are refused.
    if (start.starts_with("<") && text.find("camt.05") != std::string_view::npos)
        return ReadCamt(bytes);
    if (bytes.starts_with("PK\x03\x04")) return ReadXlsxStatement(bytes);
    if (bytes.starts_with("01BGMAX")) return ReadBgMax(bytes);
    std::string_view first = FirstLine(text);
    if (first.starts_with("* Transaktionsrapport") || first.starts_with("* Transaktioner"))
        return ReadSwedbankCsv(bytes);
    if (first.starts_with("Bokf\xC3\xB6ringsdag;Belopp;")) return ReadNordeaCsv(bytes);
    if (first.starts_with("Datum;Text;Typ;Budgetgrupp;Belopp;Saldo")) return ReadIcaCsv(bytes);
    // A NUL byte marks a binary file, which is refused rather than split into rows by the mapping.
    if (mapping && bytes.find('\0') == std::string_view::npos)
        return ReadMappedCsv(bytes, *mapping);
    return BankRefusal(std::string(kUnknownBankFileText) + " " + kBankFormatsText);
}

// For example, "-1 234,50 kr" with ',' becomes "-1234,50", then whole "1234" and decimals "50",
// giving -123450. "1.234,5" gives 123450, and "100-" gives -10000.
std::optional<std::int64_t> ParseBankAmount(std::string_view text, char decimal_mark) {
    std::string t;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Blanks and no-break blanks (U+00A0, U+202F, Windows-1252 A0).
        if (c == ' ' || c == '\t' || c == 0xA0) continue;
        // The two-byte UTF-8 no-break blank is skipped whole. The loop's ++i steps past its second
        // byte.
        if (text.substr(i).starts_with("\xC2\xA0")) {
            ++i;
            continue;
        }
        if (text.substr(i).starts_with("\xE2\x80\xAF")) {
            i += 2;
            continue;
        }
        t += static_cast<char>(c);
    }
    for (std::string_view unit : {"kr", "SEK"}) {
        if (t.ends_with(unit)) t.resize(t.size() - unit.size());
    }
    bool negative = false;
    if (t.starts_with("-") || t.starts_with("\xE2\x88\x92")) {  // minus, or U+2212
        negative = true;
        t.erase(0, t[0] == '-' ? 1 : 3);
    } else if (t.starts_with("+")) {
        t.erase(0, 1);
    } else if (t.ends_with("-")) {
        negative = true;
        t.pop_back();
    }
    const char thousands = decimal_mark == ',' ? '.' : ',';
    // Only the last decimal mark splits the text. Thousands separators are removed from the whole
    // part alone, so "12,5.0" with ',' is refused because its decimals contain '.'.
    std::size_t mark = t.rfind(decimal_mark);
    std::string whole = t.substr(0, mark);
    std::string decimals = mark == std::string::npos ? "" : t.substr(mark + 1);
    std::erase(whole, thousands);
    // At most 15 digits are allowed, so stoll and the multiplication by 100 stay within int64.
    if (!IsDigits(whole) || decimals.size() > 2 || (!decimals.empty() && !IsDigits(decimals)) ||
        whole.size() > 15)
        return std::nullopt;
    while (decimals.size() < 2) decimals += '0';
    std::int64_t ore = std::stoll(whole) * 100 + std::stoll(decimals);
    return negative ? -ore : ore;
}

bool IsBankDateFormat(std::string_view format) {
    int years = 0, months = 0, days = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        const unsigned char c = static_cast<unsigned char>(format[f]);
        // Å is two bytes in UTF-8. Both are consumed, and the pair counts as one year letter.
        if (format.substr(f).starts_with("\xC3\x85")) {
            ++years;
            ++f;
        } else if (c == 'M') {
            ++months;
        } else if (c == 'D') {
            ++days;
        } else if (c > 0x7E || !(std::ispunct(c) || c == ' ')) {
            return false;
        }
    }
    return (years == 2 || years == 4) && months == 2 && days == 2;
}

std::optional<std::int32_t> ParseBankDate(std::string_view text, std::string_view format) {
    // The letters of the format are UTF-8 (Å is two bytes); each stands for one digit.
    std::string digits_of[3];  // year, month, day
    std::size_t t = 0;
    // Every format character consumes exactly one text character. A letter takes one digit, and
    // anything else must match literally. So "15.01.2026" read with "DD.MM.ÅÅÅÅ" gives day "15",
    // month "01" and year "2026".
    for (std::size_t f = 0; f < format.size(); ++f) {
        int slot = -1;
        if (format.substr(f).starts_with("\xC3\x85")) {  // Å
            slot = 0;
            ++f;
        } else if (format[f] == 'M') {
            slot = 1;
        } else if (format[f] == 'D') {
            slot = 2;
        }
        if (t >= text.size()) return std::nullopt;
        if (slot < 0) {
            if (text[t++] != format[f]) return std::nullopt;
            continue;
        }
        if (text[t] < '0' || text[t] > '9') return std::nullopt;
        digits_of[slot] += text[t++];
    }
    // Text left over after the format ends is refused, as is a short month or day field.
    if (t != text.size() || digits_of[1].size() != 2 || digits_of[2].size() != 2)
        return std::nullopt;
    int year = std::stoi(digits_of[0]);
    // A two-digit year is always taken as 20xx, so "260115" read with "ÅÅMMDD" gives 20260115.
    if (digits_of[0].size() == 2) {
        year += 2000;
    } else if (digits_of[0].size() != 4) {
        return std::nullopt;
    }
    return MakeDate(year, std::stoi(digits_of[1]), std::stoi(digits_of[2]));
}

std::optional<std::int32_t> ParseIsoDate(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    // Only a time part starting with 'T' may follow the ten date characters.
    if (text.size() > 10 && text[10] != 'T') return std::nullopt;
    return ParseBankDate(text.substr(0, 10), "\xC3\x85\xC3\x85\xC3\x85\xC3\x85-MM-DD");
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // n is the number of continuation bytes the lead byte announces; 9 marks a byte that
        // cannot start a sequence. Lead bytes below 0xC2 are refused because they could only start
        // an overlong two-byte form.
        std::size_t n = c < 0x80         ? 0
                        : (c >> 5) == 6  ? 1
                        : (c >> 4) == 14 ? 2
                        : (c >> 3) == 30 ? 3
                                         : 9;
        // For n > 0, i + n must lie inside the text, or the sequence is cut off at the end.
        if (n == 9 || (n > 0 && c < 0xC2) || i + n >= bytes.size() + (n == 0 ? 1 : 0)) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
        }
        i += n + 1;
    }
    return true;
}

std::string BankTextToCp1252(std::string_view bytes) {
    bytes = WithoutBom(bytes);
    // Text that is not valid UTF-8 is taken to be Windows-1252 already and returned unchanged.
    if (!IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252FromUtf8Lossy(bytes);
}

std::string BankAmountText(std::int64_t ore) {
    // The magnitude is formed in unsigned arithmetic, so even the most negative int64 is negated
    // without overflow.
    std::uint64_t magnitude = ore < 0 ? 0 - static_cast<std::uint64_t>(ore) : ore;
    std::string whole = std::to_string(magnitude / 100);
    // A blank is inserted every three digits from the right. For -123450, "1234" becomes "1 234",
    // and the result is "-1 234,50".
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<std::size_t>(i), " ");
    char decimals[4];
    std::snprintf(decimals, sizeof decimals, "%02d", static_cast<int>(magnitude % 100));
    return (ore < 0 ? "-" : "") + whole + "," + decimals;
}

std::string BankDateText(std::int32_t date) {
    // A date of 0 means the bank gave none, and it prints as an empty string.
    if (date == 0) return "";
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

}  // namespace mivra
