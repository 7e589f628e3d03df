#include "entry/year_result.h"

#include <cmath>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

constexpr const char* kDefaultEquityName = "EGET KAPITAL";

Failure Refused(std::string text) {
    return Refusal("Felmeddelande", std::move(text), Icon::Warning);
}

// The account field as the entry window would show it for `number`.
std::string AccountText(const AccountTable& accounts, int number, const char* name_if_missing) {
    const AccountRecord& a = accounts.at(number);
    return a.InUse() ? AccountFieldText(number, a.name)
                     : AccountFieldText(number, PadField(name_if_missing, kAccountNameWidth));
}

}  // namespace

double YearResult(const AccountTable& accounts) {
    double sum = 0;
    for (int n = kFirstResultAccount; n <= kLastAccount; ++n) {
        // An unnamed slot may still hold a balance from posting; it counts
        // all the same, since the carry-over leaves it behind too.
        double b = accounts.at(n).balance;
        if (std::isfinite(b)) sum += b;
    }
    return sum;
}

std::vector<int> EquityAccounts(const AccountTable& accounts) {
    std::vector<int> out;
    for (int n = kFirstEquityAccount; n <= kLastEquityAccount; ++n) {
        if (accounts.at(n).InUse()) out.push_back(n);
    }
    return out;
}

int ProposedEquityAccount(const AccountTable& accounts) {
    for (int n : {2099, 2019}) {
        if (accounts.at(n).InUse()) return n;
    }
    return 2010;
}

bool YearResultBooked(const AccountTable& accounts) {
    return std::fabs(accounts.at(kYearResultAccount).balance) >= kAmountTolerance;
}

MessageBox BookAgainQuestion(const AccountTable& accounts) {
    return {kYearResultTitle,
            "Årets resultat har redan bokförts: konto 8999 har saldot " +
                FormatDecimal(accounts.at(kYearResultAccount).balance) +
                ". Vill Du ändå bokföra det resultat som har tillkommit sedan dess?",
            Icon::Question, Buttons::YesNo};
}

Outcome<VoucherInput> YearResultVoucher(const AccountTable& accounts, int equity_account,
                                        const std::string& date) {
    const bool usable =
        equity_account >= kFirstEquityAccount && equity_account <= kLastEquityAccount &&
        (accounts.at(equity_account).InUse() || equity_account == ProposedEquityAccount(accounts));
    if (!usable) {
        return Refused("Konto " + std::to_string(equity_account) +
                       " kan inte ta emot årets resultat. Välj ett konto för eget kapital "
                       "mellan 2000 och 2099 som finns i kontoplanen.");
    }
    const double result = YearResult(accounts);
    if (FormatMagnitude(result) == "0,00") {
        return Refused(kNothingToBookText);
    }
    VoucherInput input;
    input.date = date;
    input.text = kYearResultVoucherText;
    input.accounts[0] = AccountText(accounts, kYearResultAccount, kYearResultAccountName);
    input.amounts[0] = FormatSignedAmount(-result);
    input.accounts[1] = AccountText(accounts, equity_account, kDefaultEquityName);
    input.amounts[1] = FormatSignedAmount(result);
    return input;
}

Outcome<PostedVoucher> PostYearResult(Ledger& ledger, int equity_account, const std::string& date) {
    auto input = YearResultVoucher(ledger.accounts, equity_account, date);
    if (!input) return input.failure();
    return PostVoucher(ledger, *input);
}

std::string YearResultPostedText(const PostedVoucher& posted, int equity_account) {
    const double to_equity = posted.record.amount[1];
    const char* what = to_equity < 0 ? "vinst" : "förlust";
    return "Årets resultat (" + std::string(what) + " " + FormatMagnitude(to_equity) +
           ") har bokförts mot konto " + std::to_string(equity_account) + " som verifikation " +
           std::to_string(posted.voucher_no) + ".";
}

}  // namespace mivra
