#pragma once
// A voucher given as the texts a user would type into the entry fields, for
// posting without the window (mivra-cli post, bank-file importers). The texts
// are taken as the fields would hold them once typed and left, then posted
// through the same checks as "Bokför".

#include <string>
#include <utility>
#include <vector>

#include "entry/posting.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

struct TypedVoucher {
    std::string date;  // UTF-8 texts
    std::string text;
    std::vector<std::pair<std::string, std::string>> rows;  // account, amount; rows 0, 1, 2 ...
};

struct PreparedVoucher {
    VoucherInput input;
    // What the fields would have said while being filled (accounts above
    // 8989, accounts below 1000); none of it refuses the voucher by itself.
    std::vector<MessageBox> notices;
};

// The fields after typing and leaving: the text and the accounts in upper
// case, a bare four-digit account completed with its stored name, each
// amount in its normal form ("12.5" gives "12,50+"). Refused, with a
// message, is what the fields would not have taken: text that is not
// Windows-1252, more than ten rows, a text longer than its field, a letter
// among an account's four digits, anything but digits, comma, period and
// sign in an amount, anything but digits in the date.
[[nodiscard]] Outcome<PreparedVoucher> PrepareTypedVoucher(const TypedVoucher& typed,
                                                           const AccountTable& accounts);

}  // namespace mivra
