#include "text/text_conventions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/cp1252.h"

namespace mivra {

namespace {

constexpr std::size_t kAmountColumnWidth = 13;
constexpr std::size_t kLedgerDateDigits = 6;
constexpr std::size_t kAccountNumberChars = 4;
// Four digits and the separating blank come before the name.
constexpr std::size_t kAccountNamePrefix = 5;
constexpr std::size_t kDecimals = 2;

constexpr std::size_t kDateLength = 6;
constexpr std::size_t kYearPos = 0;
constexpr std::size_t kMonthPos = 2;
constexpr std::size_t kDayPos = 4;
constexpr std::size_t kDatePieceLength = 2;
constexpr std::array<int, 12> kDaysInMonth = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::string_view kDecimalCommaProbe = "100,00+";

bool IsIgnoredInNumber(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The rounded magnitude as integer digits and exactly two decimal digits.
// Rounding works on the shortest decimal text of the double, so an amount
// reads back as it was typed: 2.675 is stored as 2.67499999... but its
// shortest text is "2.675", which rounds to 2,68 as the user expects.
struct RoundedMagnitude {
    std::string integer_digits;
    std::string decimal_digits;
    bool is_zero = true;
};

RoundedMagnitude RoundMagnitude(double value) {
    // Fixed notation keeps exponents out (5.6e-17, 1e+20); the largest double
    // has 309 integer digits, the smallest about 330 leading decimal places.
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                   std::chars_format::fixed);
    std::string_view text = ec == std::errc{} ? std::string_view(buffer.data(), end - buffer.data())
                                              : std::string_view("0");

    auto point = text.find('.');
    std::string integer(text.substr(0, point));
    std::string fraction =
        point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
    bool round_up = fraction.size() > kDecimals && fraction[kDecimals] >= '5';
    fraction.resize(kDecimals, '0');

    // Carry through the two decimals and the integer digits as one number.
    std::string digits = integer + fraction;
    if (round_up) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0) digits.insert(digits.begin(), '1');
        }
    }

    RoundedMagnitude result;
    result.integer_digits = digits.substr(0, digits.size() - kDecimals);
    result.decimal_digits = digits.substr(digits.size() - kDecimals);
    result.is_zero = digits.find_first_not_of('0') == std::string::npos;
    return result;
}

// Infinity and NaN never come from typed amounts; they can only come from a
// damaged file, and must then show as something plainly not an amount.
// A damaged amount (not a number, or infinite) is shown as a question mark:
// "nan" or "inf" in a report would pass for an amount nobody can read.
std::string NonFiniteText() { return "?"; }

std::string MagnitudeText(const RoundedMagnitude& rounded) {
    return rounded.integer_digits + ',' + rounded.decimal_digits;
}

double PieceNumber(std::string_view text, std::size_t pos) {
    return LeadingNumber(text.substr(pos, kDatePieceLength));
}

// Words that only join the others ("ACK NEDSKR PÅ BYGGNADER"): in a shortened
// name they give way before the words that say what the account is.
bool IsJoiningWord(std::string_view word) {
    static constexpr std::string_view kJoining[] = {
        "P\xC5", "OCH", "F\xD6R", "AV",  "I",   "TILL",  "MED",  "SAMT",    "VID",
        "OM",    "UR",  "MOT",    "HOS", "ETT", "ELLER", "M.M.", "FR\xC5N", "SOM"};
    const std::string upper = UpperCp1252(word);
    for (std::string_view joining : kJoining)
        if (upper == joining) return true;
    return false;
}

// Letters per word within `budget`: words marked `fixed` keep the length
// given; the others share the rest evenly (a word shorter than its share
// keeps its whole length), the earlier ones taking what is left over. The
// result is the even share, so a caller can see how hard the words were cut.
std::size_t ShareLetters(const std::vector<std::size_t>& lengths, const std::vector<bool>& fixed,
                         std::size_t budget, std::vector<std::size_t>& share) {
    auto total = [&](std::size_t cap) {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i)
            sum += fixed[i] ? lengths[i] : std::min(lengths[i], cap);
        return sum;
    };
    std::size_t longest = *std::max_element(lengths.begin(), lengths.end());
    std::size_t cap = 0;
    while (cap < longest && total(cap + 1) <= budget) ++cap;
    std::size_t left = budget >= total(cap) ? budget - total(cap) : 0;
    share.assign(lengths.size(), 0);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        share[i] = fixed[i] ? lengths[i] : std::min(lengths[i], cap);
        if (!fixed[i] && left > 0 && share[i] < lengths[i]) {
            ++share[i];
            --left;
        }
    }
    return cap;
}

}  // namespace

double LeadingNumber(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!IsIgnoredInNumber(c)) compact.push_back(c);

    std::size_t pos = 0;
    bool negative = false;
    if (pos < compact.size() && (compact[pos] == '+' || compact[pos] == '-')) {
        negative = compact[pos] == '-';
        ++pos;
    }
    std::string integer;
    while (pos < compact.size() && IsDigit(compact[pos])) integer.push_back(compact[pos++]);
    std::string fraction;
    if (pos < compact.size() && compact[pos] == '.') {
        ++pos;
        while (pos < compact.size() && IsDigit(compact[pos])) fraction.push_back(compact[pos++]);
    }
    if (integer.empty() && fraction.empty()) return 0.0;

    // A canonical form that from_chars reads the same everywhere ("5." and ".5"
    // are not forms every reader accepts).
    std::string canonical =
        (integer.empty() ? "0" : integer) + '.' + (fraction.empty() ? "0" : fraction);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value,
                                     std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, which every amount limit refuses; too
        // small is zero.
        bool too_large = integer.find_first_not_of('0') != std::string::npos;
        value = too_large ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{}) {
        value = 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

double ParseAmount(std::string_view text) {
    if (Trim(text).empty()) return 0.0;
    std::string with_periods(text);
    for (char& c : with_periods)
        if (c == ',') c = '.';
    return LeadingNumber(with_periods);
}

double ParseSignedAmount(std::string_view text) {
    if (Trim(text).empty()) return 0.0;
    // Only the very last character decides: "125,00- " is a debit.
    if (text.back() == '-') return -ParseAmount(text);
    return ParseAmount(text);
}

std::string FormatMagnitude(double value) {
    if (!std::isfinite(value)) return NonFiniteText();
    return MagnitudeText(RoundMagnitude(value));
}

std::string FormatDecimal(double value) {
    std::string text;
    AppendDecimal(text, value);
    return text;
}

void AppendDecimal(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += NonFiniteText();
        return;
    }
    // Nearly every amount is a whole number of öre. When n / 100 reads back
    // as the value itself, it is the value's shortest decimal text (below
    // 10^12 two such numbers lie far more than one step of a double apart),
    // so the rounding below would change nothing: the digits are n's.
    if (std::fabs(value) < 1e12) {
        const long long n = std::llround(value * 100.0);
        if (static_cast<double>(n) / 100.0 == value) {
            const unsigned long long ore =
                n < 0 ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
            std::array<char, 24> digits{};
            auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), ore / 100);
            (void)ec;  // 24 characters hold any 64-bit integer
            if (n < 0) out += '-';
            out.append(digits.data(), end);
            out += ',';
            out += static_cast<char>('0' + ore % 100 / 10);
            out += static_cast<char>('0' + ore % 10);
            return;
        }
    }
    RoundedMagnitude rounded = RoundMagnitude(value);
    if (value < 0 && !rounded.is_zero) out += '-';
    out += MagnitudeText(rounded);
}

std::string FormatSignedAmount(double value, std::string_view picture) {
    // The pictures differ only in optional digit places, which neither pad nor
    // cut, so the text does not depend on which one the caller names.
    (void)picture;
    if (!std::isfinite(value)) return NonFiniteText() + ' ';
    RoundedMagnitude rounded = RoundMagnitude(value);
    char sign = rounded.is_zero ? ' ' : (value < 0 ? '-' : '+');
    return MagnitudeText(rounded) + sign;
}

std::string FormatAmountColumn(double value) {
    std::string text = FormatDecimal(value);
    if (text.size() < kAmountColumnWidth) text.insert(0, kAmountColumnWidth - text.size(), ' ');
    return text;
}

std::string FormatLedgerDate(std::int32_t date) {
    std::int64_t magnitude = date < 0 ? -static_cast<std::int64_t>(date) : date;
    std::array<char, 24> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    (void)ec;  // 24 characters hold any 64-bit integer
    std::string digits(buffer.data(), end);
    if (digits.size() < kLedgerDateDigits) digits.insert(0, kLedgerDateDigits - digits.size(), '0');
    return date < 0 ? '-' + digits : digits;
}

bool CheckDate(std::string_view text) {
    if (text.size() != kDateLength) return false;

    double year = PieceNumber(text, kYearPos);
    if (year < 0) return false;

    double month = PieceNumber(text, kMonthPos);
    if (month < 1 || month > 12) return false;

    if (text.substr(kMonthPos, kDatePieceLength) == "02" &&
        text.substr(kDayPos, kDatePieceLength) == "29" && std::fmod(year, 4.0) != 0.0)
        return false;

    double day = PieceNumber(text, kDayPos);
    // Two characters give whole months (a fraction needs the period); the cast
    // therefore picks the month itself.
    int days_in_month = kDaysInMonth[static_cast<std::size_t>(month) - 1];
    return day >= 1 && day <= days_in_month;
}

bool CheckDecimalComma() {
    std::string written = FormatSignedAmount(ParseSignedAmount(kDecimalCommaProbe), kEntryPicture);
    return Trim(written) == kDecimalCommaProbe;
}

AccountField SplitAccountField(std::string_view text) {
    AccountField field;
    field.number =
        static_cast<int>(std::lround(LeadingNumber(text.substr(0, kAccountNumberChars))));
    std::string_view trimmed = Trim(text);
    if (trimmed.size() > kAccountNamePrefix)
        field.name = UpperCp1252(trimmed.substr(kAccountNamePrefix));
    return field;
}

std::string AccountFieldText(int number, std::string_view stored_name) {
    std::array<char, 16> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    (void)ec;  // 16 characters hold any int
    std::string text(buffer.data(), end);
    text += ' ';
    text += TrimRight(stored_name);
    return text;
}

std::string ShortenWords(std::string_view name, std::size_t width) {
    auto join = [](const std::vector<std::string>& words) {
        std::string text;
        for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    };
    std::vector<std::string> words;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t end = name.find(' ', at);
        if (end == std::string_view::npos) end = name.size();
        if (end > at) words.emplace_back(name.substr(at, end - at));
        at = end + 1;
    }
    std::string whole = join(words);
    if (whole.size() <= width || width == 0) return whole.substr(0, width);

    // Brackets and the commas between words cost a character and say nothing
    // once words are cut; "25 %" becomes "25%".
    std::vector<std::string> bare;
    for (const auto& word : words) {
        std::string kept;
        for (char c : word)
            if (c != '(' && c != ')') kept += c;
        while (!kept.empty() && kept.back() == ',') kept.pop_back();
        if (kept == "%" && !bare.empty())
            bare.back() += kept;
        else if (!kept.empty())
            bare.push_back(kept);
    }
    if (join(bare).size() <= width) return join(bare);

    // A number is never cut ("MOMS 25%" and "MOMS 12%" are different accounts).
    auto is_number = [](const std::string& word) {
        return word.front() >= '0' && word.front() <= '9';
    };
    // Tries the words with the joining ones at `joining_letters` (0: left out);
    // nothing when some other word would keep fewer than `least` letters.
    auto attempt = [&](std::size_t joining_letters,
                       std::size_t least) -> std::optional<std::string> {
        std::vector<std::string> kept;
        std::vector<std::size_t> lengths;
        std::vector<bool> fixed;
        for (const auto& word : bare) {
            const bool joining = IsJoiningWord(word);
            if (joining && joining_letters == 0) continue;
            kept.push_back(word);
            lengths.push_back(joining ? std::min(word.size(), joining_letters) : word.size());
            fixed.push_back(joining || is_number(word));
        }
        if (kept.empty() || kept.size() * 2 - 1 > width) return std::nullopt;
        if (std::find(fixed.begin(), fixed.end(), false) == fixed.end()) return std::nullopt;
        std::vector<std::size_t> share;
        if (ShareLetters(lengths, fixed, width - (kept.size() - 1), share) < least)
            return std::nullopt;
        for (std::size_t i = 0; i < kept.size(); ++i) kept[i].resize(share[i]);
        return join(kept);
    };
    // The joining words stay whole while every other word keeps four letters;
    // then they keep their first letter, or go, while the others keep three;
    // then they go for whatever the others can keep.
    if (auto text = attempt(width, 4)) return *text;
    if (auto text = attempt(1, 3)) return *text;
    if (auto text = attempt(0, 3)) return *text;
    if (auto text = attempt(0, 1)) return *text;
    if (auto text = attempt(1, 1)) return *text;
    std::string initials;
    for (const auto& word : bare) initials += word.front();
    return initials.substr(0, width);
}

}  // namespace mivra
