#pragma once
// The Swedish organisation number (NNNNNN-NNNN) as the VAT return and the
// exports carry it: ten digits whose last is the Luhn check digit.

#include <optional>
#include <string>
#include <string_view>

namespace mivra {

// The number written as NNNNNN-NNNN (ten digits without the hyphen, and
// blanks around it, are accepted as typed), or the Swedish refusal (UTF-8)
// in `refusal` when the text is no organisation number.
std::optional<std::string> NormalizeOrgNumber(std::string_view text,
                                              std::string* refusal = nullptr);

}  // namespace mivra
