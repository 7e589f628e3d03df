#include "entry/typed_voucher.h"

#include "entry/entry_rules.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

Failure Refused(std::string text) {
    return Refusal("Felmeddelande", std::move(text), Icon::Warning);
}

// The Windows-1252 bytes of a typed text, or why the field would not hold it.
Outcome<std::string> FieldBytes(const std::string& utf8, std::size_t limit, const char* what) {
    auto bytes = Cp1252FromUtf8(utf8);
    if (!bytes) {
        return Refused(std::string(what) + " \"" + utf8 +
                       "\" har tecken som inte kan sparas i bokföringsboken (Windows-1252).");
    }
    for (char c : *bytes) {
        if (static_cast<unsigned char>(c) < ' ') {
            return Refused(std::string(what) + " \"" + utf8 + "\" har styrtecken.");
        }
    }
    if (bytes->size() > limit) {
        return Refused(std::string(what) + " \"" + utf8 + "\" är längre än " +
                       std::to_string(limit) + " tecken.");
    }
    return *bytes;
}

// Whether every character would have got past the field's key rule.
template <class Rule>
bool TakesEveryKey(const std::string& bytes, Rule rule) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!rule(bytes[i], i).accepted) return false;
    }
    return true;
}

}  // namespace

Outcome<PreparedVoucher> PrepareTypedVoucher(const TypedVoucher& typed,
                                             const AccountTable& accounts) {
    if (typed.rows.size() > static_cast<std::size_t>(kVoucherRows)) {
        return Refused("En verifikation har högst " + std::to_string(kVoucherRows) + " rader.");
    }
    PreparedVoucher prepared;
    VoucherInput& input = prepared.input;

    auto date = FieldBytes(typed.date, kDateFieldLength, "Datumet");
    if (!date) return Refused(kBadDateText);
    if (!TakesEveryKey(*date, [](char c, std::size_t) { return DateKeyPress(c); })) {
        return Refused(kBadDateText);
    }
    input.date = *date;

    auto text = FieldBytes(typed.text, kTextFieldLength, "Texten");
    if (!text) return text.failure();
    input.text = UpperCp1252(*text);

    const CompletionTools completion{
        .kontonamn = true, .markor = false, .warn_high_accounts = true};
    for (std::size_t row = 0; row < typed.rows.size(); ++row) {
        const auto& [account_utf8, amount_utf8] = typed.rows[row];
        auto account = FieldBytes(account_utf8, kAccountFieldLength, "Kontot");
        if (!account) return account.failure();
        // The account rule looks at one key at a time; its Backspace flag
        // matters to no one here.
        bool after_backspace = false;
        bool digits = TakesEveryKey(*account, [&after_backspace](char c, std::size_t i) {
            return AccountKeyPress(c, i, after_backspace);
        });
        if (!digits) return Refused(DigitsMessage().text + " (" + account_utf8 + ")");
        AccountChange change = AccountFieldChangeRule(*account, accounts, completion, false);
        if (change.message) prepared.notices.push_back(*change.message);
        input.accounts[row] = UpperCp1252(change.completed.value_or(*account));

        auto amount = FieldBytes(amount_utf8, std::string::npos, "Beloppet");
        if (!amount) return amount.failure();
        if (!TakesEveryKey(*amount, [](char c, std::size_t) { return AmountKeyPress(c, false); })) {
            return Refused("Beloppet \"" + amount_utf8 +
                           "\" ska skrivas med siffror och decimalkomma, med + efter för debet "
                           "och - efter för kredit.");
        }
        // However an amount of 100 million or more is written, posting gives
        // it the window's message about the amount; only a long text of a
        // smaller amount is one the field would not have taken.
        if (amount->size() > kAmountFieldLength && !(ParseAmount(*amount) > kMaxRowAmount)) {
            return Refused("Beloppet \"" + amount_utf8 + "\" är längre än " +
                           std::to_string(kAmountFieldLength) + " tecken.");
        }
        input.amounts[row] = NormaliseAmountText(*amount);
    }
    return prepared;
}

}  // namespace mivra
