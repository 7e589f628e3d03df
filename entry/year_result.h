#pragma once
// Closing the year: the year's result (what the income and expense accounts
// hold) posted in one voucher against an equity account, so that next year's
// ledger opens with balances that sum to zero. The voucher goes through the
// normal posting, with its checks, like any voucher typed in the window.

#include <string>
#include <vector>

#include "entry/posting.h"
#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"

namespace mivra {

inline constexpr int kYearResultAccount = 8999;
inline constexpr int kFirstEquityAccount = 2000;
inline constexpr int kLastEquityAccount = 2099;
// Windows-1252; the account name field holds 13 characters.
inline constexpr const char* kYearResultAccountName = "\xC5RETS RESULT.";
inline constexpr const char* kYearResultVoucherText = "\xC5RETS RESULTAT";
inline constexpr const char* kYearResultTitle = "Bokför årets resultat";
inline constexpr const char* kNothingToBookText =
    "Årets resultat är 0,00. Det finns inget att bokföra.";

// The balances of 3000-9999 added up: negative is a profit (income is
// credit), positive a loss. The balance-sheet accounts 1000-2999 are all
// that a new ledger carries over, so this is what keeps them from summing to zero.
double YearResult(const AccountTable& accounts);

// The equity accounts in use (2000-2099) in ascending order.
std::vector<int> EquityAccounts(const AccountTable& accounts);

// The account the result goes to by the company form: 2099 for an
// aktiebolag, 2069 for an association, 2010 for a sole trader. Without a
// form, what the chart already points to: 2099, 2069 or 2019 when in use,
// else 2099 beside a share capital (2080-2098), 2069 beside an
// association's capital (2060-2068), else 2010.
int ProposedEquityAccount(const AccountTable& accounts, CompanyForm form = CompanyForm::Unknown);

// What the user may choose from: every equity account in use and every BAS
// equity account, ascending.
std::vector<int> EquityChoices(const AccountTable& accounts);

// The name an equity account is shown and created with: its own when in
// use, else its BAS name in 13 characters (Windows-1252).
std::string EquityAccountName(const AccountTable& accounts, int number);

// Whether a result has been posted before: 8999 holds a balance.
bool YearResultBooked(const AccountTable& accounts);

// The question before a second booking (Ja/Nej).
MessageBox BookAgainQuestion(const AccountTable& accounts);

// The vouchers' fields: 8999 gets the negated result, the equity account the
// result, each spread over rows under the row limit (one voucher unless the
// result needs more than ten rows). An equity account missing from the chart
// is created with its BAS name. Refused when the account is not 2000-2099,
// or when there is no result to post. `date` is YYMMDD (Windows-1252).
[[nodiscard]] Outcome<std::vector<VoucherInput>> YearResultVouchers(const AccountTable& accounts,
                                                                    int equity_account,
                                                                    const std::string& date);

// YearResultVouchers, each through PostVoucher. Should a later one fail, the
// ones already posted stay and the failure names them.
[[nodiscard]] Outcome<std::vector<PostedVoucher>> PostYearResult(Ledger& ledger, int equity_account,
                                                                 const std::string& date);

// The notice after posting (UTF-8): which vouchers, how much, to which account.
std::string YearResultPostedText(const std::vector<PostedVoucher>& posted, int equity_account);

}  // namespace mivra
