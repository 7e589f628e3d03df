/*
 * Accepts typed text as an organisation number only with ten digits, with or without a hyphen
 * after the sixth, and a valid Luhn check digit, and returns it with the hyphen after the sixth
 * digit.
 */
#include "ledger/org_number.h"

#include "text/cp1252.h"

namespace mivra {

namespace {

bool LuhnHolds(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        int d = digits[i] - '0';
        // From the left of ten digits: the 1st, 3rd, ... are doubled.
        if (i % 2 == 0) d *= 2;
        // A doubled digit above 9 counts as its digit sum: 7 doubled is 14, and 14 - 9 = 5 = 1 +
        // 4.
        sum += d > 9 ? d - 9 : d;
    }
    return sum % 10 == 0;
}

}  // namespace

std::optional<std::string> NormalizeOrgNumber(std::string_view text, std::string* refusal) {
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    std::string_view t = Trim(text);
    std::string digits;
    // Eleven characters need the hyphen at index 6; any length other than 10 or 11 fails before
    // the loop runs.
    bool shaped = (t.size() == 11 && t[6] == '-') || t.size() == 10;
    for (std::size_t i = 0; shaped && i < t.size(); ++i) {
        if (t.size() == 11 && i == 6) continue;
        if (t[i] < '0' || t[i] > '9') shaped = false;
        digits += t[i];
    }
    if (!shaped) return refuse("Organisationsnumret ska skrivas som NNNNNN-NNNN, tio siffror.");
    if (!LuhnHolds(digits)) {
        return refuse(
            "Organisationsnumrets kontrollsiffra stämmer inte. Kontrollera att det är rätt "
            "skrivet.");
    }
    return digits.substr(0, 6) + "-" + digits.substr(6);
}

}  // namespace mivra
