#include "reports/amount_field.h"

#include <charconv>
#include <cmath>

#include "text/text_conventions.h"

namespace mivra {

namespace {

// Beyond this the quick path is not used (no legal amount comes near it).
constexpr double kQuickLimit = 1e10;
// How close to a half cent the quick path leaves the rounding to the shared
// formatter. The shared formatter rounds the double's shortest decimal
// text; below kQuickLimit that text and the double differ by less than
// 1e-4 cent and the product value * 100 by less than 1e-4 more, so outside
// this margin both round the same way.
constexpr double kTieMargin = 1e-3;

}  // namespace

SignedAmountField::SignedAmountField(double value, std::size_t width) {
    double magnitude = std::fabs(value);
    double cents = magnitude * 100;
    double fraction = cents - std::floor(cents);
    if (!(magnitude < kQuickLimit) || std::fabs(fraction - 0.5) < kTieMargin) {
        std::string text = FormatSignedAmount(value);
        fallback_.assign(text.size() < width ? width - text.size() : 0, ' ');
        fallback_ += text;
        return;
    }
    auto whole = static_cast<unsigned long long>(std::llround(cents));
    // Written backwards from the end: sign, two decimals, comma, integer digits.
    auto put = [&](char c) { buffer_[--start_] = c; };
    put(whole == 0 ? ' ' : (value < 0 ? '-' : '+'));
    put(static_cast<char>('0' + whole % 10));
    whole /= 10;
    put(static_cast<char>('0' + whole % 10));
    whole /= 10;
    put(',');
    do {
        put(static_cast<char>('0' + whole % 10));
        whole /= 10;
    } while (whole != 0);
    while (kCapacity - start_ < width && start_ > 0) put(' ');
}

NumberField::NumberField(long long value) {
    auto [end, ec] = std::to_chars(buffer_.data(), buffer_.data() + buffer_.size(), value);
    length_ = ec == std::errc{} ? static_cast<std::size_t>(end - buffer_.data()) : 0;
}

NumberField NumberField::LedgerDate(std::int32_t date) {
    NumberField field;
    if (date < 0) {
        std::string text = FormatLedgerDate(date);
        field.length_ = text.copy(field.buffer_.data(), field.buffer_.size());
        return field;
    }
    constexpr std::size_t kDigits = 6;
    NumberField digits(date);
    std::size_t pad = digits.length_ < kDigits ? kDigits - digits.length_ : 0;
    for (std::size_t i = 0; i < pad; ++i) field.buffer_[i] = '0';
    for (std::size_t i = 0; i < digits.length_; ++i) field.buffer_[pad + i] = digits.buffer_[i];
    field.length_ = pad + digits.length_;
    return field;
}

}  // namespace mivra
