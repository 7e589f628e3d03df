#pragma once
// Closing the year: the year's result (what the income and expense accounts
// hold) posted in one voucher against an equity account, so that next year's
// ledger opens with balances that sum to zero. The voucher goes through the
// normal posting, with its checks, like any voucher typed in the window.

#include <string>
#include <vector>

#include "entry/posting.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

inline constexpr int kYearResultAccount = 8999;
inline constexpr int kFirstResultAccount = 3000;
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

// 2099 when it is in use, else 2019, else 2010 (which posting creates as
// "EGET KAPITAL" when the chart lacks it).
int ProposedEquityAccount(const AccountTable& accounts);

// Whether a result has been posted before: 8999 holds a balance.
bool YearResultBooked(const AccountTable& accounts);

// The question before a second booking (Ja/Nej).
MessageBox BookAgainQuestion(const AccountTable& accounts);

// The voucher's fields: 8999 gets the negated result, the equity account the
// result. Refused when the account is not an equity account of the chart, or
// when there is no result to post. `date` is YYMMDD (Windows-1252).
[[nodiscard]] Outcome<VoucherInput> YearResultVoucher(const AccountTable& accounts,
                                                      int equity_account, const std::string& date);

// YearResultVoucher, then PostVoucher.
[[nodiscard]] Outcome<PostedVoucher> PostYearResult(Ledger& ledger, int equity_account,
                                                    const std::string& date);

// The notice after posting (UTF-8): which voucher, how much, to which account.
std::string YearResultPostedText(const PostedVoucher& posted, int equity_account);

}  // namespace mivra
