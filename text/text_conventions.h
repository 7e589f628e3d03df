#pragma once
// The amount, date and account text conventions every window, posting rule and
// report shares: AmountText with a decimal comma and a trailing sign
// ("125,00-" is a credit), six-digit LedgerDates (YYMMDD) and the account field
// "1920 BANK". Texts are Windows-1252 bytes. None of these touches a file or
// shows anything.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace mivra {

// The format pictures of the program. They differ only in optional digit
// places, which neither pad nor cut, so all three give the same text.
inline constexpr std::string_view kEntryPicture = "#######0.00";
inline constexpr std::string_view kBalancePicture = "########0.00";
inline constexpr std::string_view kColumnPicture = "#########0.00";

// Amounts count as present, and vouchers as balanced, within this.
inline constexpr double kAmountTolerance = 0.001;
inline constexpr double kMaxRowAmount = 99999999.99;
inline constexpr double kMaxBalance = 999999999.99;

// The number the text starts with, a period as the only decimal point; blanks,
// tabs and line feeds anywhere are ignored. 0 when there is none.
double LeadingNumber(std::string_view text);

// The magnitude of an AmountText (commas read as periods); a leading minus is
// honoured, a trailing sign is not.
double ParseAmount(std::string_view text);

// The signed value of an AmountText: negative only when the very last
// character is '-'.
double ParseSignedAmount(std::string_view text);

// The absolute value with a decimal comma and two decimals, rounded half away
// from zero on the double's shortest decimal form (2.675 gives "2,68").
std::string FormatMagnitude(double value);

// FormatMagnitude with a leading minus for a value below zero, never for one
// that rounds to 0,00 ("-1234,50", "0,00").
std::string FormatDecimal(double value);

// FormatDecimal's text appended to `out`; nothing is allocated for an amount
// below a thousand billion, so a pass writing every row can use it.
void AppendDecimal(std::string& out, double value);

// "125,00-", "100,00+", and "0,00 " for anything that rounds to zero.
std::string FormatSignedAmount(double value, std::string_view picture = kEntryPicture);

// FormatDecimal right-aligned in exactly 13 characters (wider only beyond the
// balance limit, which no stored balance reaches).
std::string FormatAmountColumn(double value);

// At least six digits with leading zeros: 50301 gives "050301".
std::string FormatLedgerDate(std::int32_t date);

// Whether a text is a valid YYMMDD date (00 counts as a leap year).
bool CheckDate(std::string_view text);
// CheckDate of FormatLedgerDate(date), worked out on the number: a negative
// date or one of more than six digits is no date. Inline: the opening asks it
// of every voucher.
inline bool LedgerDateExists(std::int32_t date) {
    if (date < 0 || date > 999999) return false;
    const int year = date / 10000;
    const int month = date / 100 % 100;
    const int day = date % 100;
    if (month < 1 || month > 12 || day < 1) return false;
    if (month == 2) return day <= (year % 4 == 0 ? 29 : 28);
    const bool short_month = month == 4 || month == 6 || month == 9 || month == 11;
    return day <= (short_month ? 30 : 31);
}

// Kronor to öre, halves away from zero: std::llround(kronor * 100), inline
// because a VAT return asks it of every row of the year. Exact wherever an
// amount can be (below 2^52 öre); beyond that, and for what is no number,
// the library decides.
inline long long RoundToOre(double kronor) {
    const double x = kronor * 100.0;
    if (!(std::fabs(x) < 4.5e15)) return std::llround(x);
    const auto whole = static_cast<long long>(x);        // toward zero
    const double rest = x - static_cast<double>(whole);  // exact at this size
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// Amounts are always written with a decimal comma, whatever the locale, so
// this always holds; it stays as the check the start-up and posting rules name.
bool CheckDecimalComma();

struct AccountField {
    int number = 0;    // may lie outside 1000-9999; callers test it
    std::string name;  // upper case, may be empty
};

// "1920 bank" gives 1920 and "BANK".
AccountField SplitAccountField(std::string_view text);

// The opposite direction: 1920 and "BANK         " give "1920 BANK".
std::string AccountFieldText(int number, std::string_view stored_name);

// A name (Windows-1252) fitted into `width` characters word by word instead of
// cut at the end, so that names differing only in their last words stay
// apart: "ACKUMULERADE NEDSKRIVNINGAR PÅ BYGGNADER" gives "ACK NED P BYG".
// Every word keeps its first letters and numbers stay whole; small joining
// words (PÅ, OCH, FÖR ...) give way first, down to their first letter or out
// when the other words would otherwise keep too little. A name that fits is
// returned with its blanks tidied.
std::string ShortenWords(std::string_view name, std::size_t width);

}  // namespace mivra
