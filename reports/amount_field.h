#pragma once
// Amount and number texts for report lines, made without the heap: a full
// ledger writes a couple of hundred thousand of them per report.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mivra {

// FormatSignedAmount(value) ("125,00-", "0,00 ") right-aligned in `width`
// characters (wider when the text is longer; never cut).
class SignedAmountField {
  public:
    SignedAmountField(double value, std::size_t width);
    std::string_view view() const {
        return fallback_.empty() ? std::string_view(buffer_.data() + start_, kCapacity - start_)
                                 : std::string_view(fallback_);
    }

  private:
    static constexpr std::size_t kCapacity = 32;
    std::array<char, kCapacity> buffer_;
    std::size_t start_ = kCapacity;  // the text is buffer_[start_, kCapacity)
    std::string fallback_;
};

// Decimal digits of a whole number, and six-digit LedgerDates ("050301").
class NumberField {
  public:
    explicit NumberField(long long value);
    static NumberField LedgerDate(std::int32_t date);
    std::string_view view() const { return {buffer_.data(), length_}; }

  private:
    NumberField() = default;
    std::array<char, 24> buffer_{};
    std::size_t length_ = 0;
};

}  // namespace mivra
