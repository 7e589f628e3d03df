/*
 * Books the year's result. YearResult sums the balances of every account from kFirstResultAccount
 * to kLastAccount. YearResultVouchers turns that sum into pairs of rows, taking it off
 * kYearResultAccount and onto a chosen equity account, split by SpreadOverVouchers under the row
 * limit. PostYearResult posts those vouchers in order and, if one fails, reports how many went
 * through; YearResultPostedText words the success. The remaining functions propose, list and name
 * equity accounts, falling back on a table of names when the ledger has none, and tell whether a
 * result is already booked.
 */
#include "entry/year_result.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "entry/row_limit.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// Name for an equity account that is not in use and has no entry in the table below.
constexpr const char* kDefaultEquityName = "EGET KAPITAL";

// The BAS equity accounts, their names shortened to the 13 characters a name
// holds (Windows-1252).
constexpr std::pair<int, const char*> kBasEquityNames[] = {
    {2010, "EGET KAPITAL"},        {2011, "EGNA VARUUTT."},      {2013, "\xD6VR EGNA UTT."},
    {2017, "KAPITALTILLSK"},       {2018, "\xD6VR EGNA INS."},   {2019, "\xC5RETS RES. 1"},
    {2020, "EGET KAP. 2"},         {2021, "EGNA VARUUT.2"},      {2023, "\xD6VR EGNA UTT2"},
    {2027, "KAPITALTILL.2"},       {2028, "\xD6VR EGNA INS2"},   {2029, "\xC5RETS RES. 2"},
    {2030, "EGET KAP. 3"},         {2031, "EGNA VARUUT.3"},      {2033, "\xD6VR EGNA UTT3"},
    {2037, "KAPITALTILL.3"},       {2038, "\xD6VR EGNA INS3"},   {2039, "\xC5RETS RES. 3"},
    {2040, "EGET KAP. 4"},         {2041, "EGNA VARUUT.4"},      {2043, "\xD6VR EGNA UTT4"},
    {2047, "KAPITALTILL.4"},       {2048, "\xD6VR EGNA INS4"},   {2049, "\xC5RETS RES. 4"},
    {2050, "EXPANSIONSFND"},       {2060, "EGET KAPITAL"},       {2061, "STIFTELSEKAP."},
    {2064, "ACK REAL.RES."},       {2065, "FOND VERKL.V."},      {2066, "V\xC4RDES\xC4KR.FND"},
    {2067, "BAL. \xD6VERSK."},     {2068, "\xD6VERSK FG \xC5R"}, {2069, "\xC5RETS RESULT."},
    {2070, "\xC4NDAM\xC5LSMEDEL"}, {2071, "\xC4NDAM\xC5L 1"},    {2072, "\xC4NDAM\xC5L 2"},
    {2080, "BUNDET EK"},           {2081, "AKTIEKAPITAL"},       {2082, "EJ REG AKTIEK"},
    {2083, "MEDLEMSINSATS"},       {2084, "F\xD6RLAGSINSATS"},   {2085, "UPPSKRIVN.FND"},
    {2086, "RESERVFOND"},          {2087, "BUNDEN \xD6VERK."},   {2088, "FOND YTTRE UH"},
    {2089, "FOND UTV.UTG."},       {2090, "FRITT EK"},           {2091, "BALANS. RES."},
    {2092, "KONCERNBIDRAG"},       {2093, "AKTIE\xC4G.TILLS"},   {2094, "EGNA AKTIER"},
    {2095, "FUSIONSRESULT"},       {2096, "FOND VERKL.V."},      {2097, "FRI \xD6VERKURSF"},
    {2098, "RES. F\xD6REG.\xC5R"}, {2099, "\xC5RETS RESULT."},
};

// Every refusal here carries the same title and a warning icon.
Failure Refused(std::string text) {
    return Refusal("Felmeddelande", std::move(text), Icon::Warning);
}

// Inclusive at both ends; every number in the range is passed to accounts.at.
bool AnyInUse(const AccountTable& accounts, int first, int last) {
    for (int n = first; n <= last; ++n) {
        if (accounts.at(n).InUse()) return true;
    }
    return false;
}

std::int64_t Ore(double amount) { return std::llround(amount * 100); }

}  // namespace

double YearResult(const AccountTable& accounts) {
    double sum = 0;
    for (int n = kFirstResultAccount; n <= kLastAccount; ++n) {
        // An unnamed slot may still hold a balance from posting; it counts
        // all the same, since the carry-over leaves it behind too.
        double b = accounts.at(n).balance;
        // Non-finite balances are skipped, so a NaN or infinity in one slot cannot spoil the sum.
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

// A known company form decides alone, whether or not that account is in use. Only for Unknown is
// the chart consulted: the first in-use of 2099, 2069 and 2019 wins. Failing that, any in-use
// account in 2080–2098 gives 2099, any in 2060–2068 gives 2069, and otherwise 2010. For example an
// Unknown ledger using only 2081 gets 2099.
int ProposedEquityAccount(const AccountTable& accounts, CompanyForm form) {
    switch (form) {
        case CompanyForm::Aktiebolag:
            return 2099;
        case CompanyForm::Forening:
            return 2069;
        case CompanyForm::EnskildFirma:
            return 2010;
        case CompanyForm::Unknown:
            break;
    }
    for (int n : {2099, 2069, 2019}) {
        if (accounts.at(n).InUse()) return n;
    }
    if (AnyInUse(accounts, 2080, 2098)) return 2099;
    if (AnyInUse(accounts, 2060, 2068)) return 2069;
    return 2010;
}

// The in-use equity accounts plus every table number, sorted and de-duplicated, so an account that
// is both appears once.
std::vector<int> EquityChoices(const AccountTable& accounts) {
    std::vector<int> out = EquityAccounts(accounts);
    for (const auto& [number, name] : kBasEquityNames) out.push_back(number);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string EquityAccountName(const AccountTable& accounts, int number) {
    const AccountRecord& a = accounts.at(number);
    // An in-use account keeps its own name as stored; only the fallbacks below are padded to
    // kAccountNameWidth.
    if (a.InUse()) return a.name;
    std::string name = kDefaultEquityName;
    for (const auto& [n, bas] : kBasEquityNames) {
        if (n == number) name = bas;
    }
    return PadField(name, kAccountNameWidth);
}

bool YearResultBooked(const AccountTable& accounts) {
    // A magnitude below kAmountTolerance counts as zero, so rounding residue does not count as
    // booked.
    return std::fabs(accounts.at(kYearResultAccount).balance) >= kAmountTolerance;
}

MessageBox BookAgainQuestion(const AccountTable& accounts) {
    return {kYearResultTitle,
            "Årets resultat har redan bokförts: konto 8999 har saldot " +
                FormatDecimal(accounts.at(kYearResultAccount).balance) +
                ". Vill Du ändå bokföra det resultat som har tillkommit sedan dess?",
            Icon::Question, Buttons::YesNo};
}

Outcome<std::vector<VoucherInput>> YearResultVouchers(const AccountTable& accounts,
                                                      int equity_account, const std::string& date) {
    // The range check comes first, so a bad account is refused even when there is nothing to book.
    if (equity_account < kFirstEquityAccount || equity_account > kLastEquityAccount) {
        return Refused("Konto " + std::to_string(equity_account) +
                       " kan inte ta emot årets resultat. Välj ett konto för eget kapital "
                       "mellan 2000 och 2099.");
    }
    const double result = YearResult(accounts);
    // Zero is judged on the formatted two-decimal text, the same form the amounts would be written
    // in.
    if (FormatMagnitude(result) == "0,00") {
        return Refused(kNothingToBookText);
    }
    const std::int64_t ore = Ore(result);
    // kYearResultAccount gets the negated result and the equity account the result itself, so the
    // pair balances. For example a result of -1234567 öre puts +1234567 on kYearResultAccount and
    // -1234567 on equity, which YearResultPostedText words as vinst.
    const AmountRow rows[] = {{kYearResultAccount, -ore}, {equity_account, ore}};
    std::vector<VoucherInput> vouchers;
    // Each part becomes one voucher with the same date and text, its rows filled from slot 0 in
    // part order.
    for (const auto& part : SpreadOverVouchers(rows, kVoucherRows)) {
        VoucherInput input;
        input.date = date;
        input.text = kYearResultVoucherText;
        for (std::size_t i = 0; i < part.size(); ++i) {
            const int n = part[i].account;
            const AccountRecord& a = accounts.at(n);
            // An unused kYearResultAccount is named kYearResultAccountName; every other row goes
            // through EquityAccountName.
            input.accounts[i] =
                AccountFieldText(n, n == kYearResultAccount && !a.InUse()
                                        ? PadField(kYearResultAccountName, kAccountNameWidth)
                                        : EquityAccountName(accounts, n));
            // Öre turn back into kronor only here, after all splitting was done in whole öre.
            input.amounts[i] = FormatSignedAmount(static_cast<double>(part[i].ore) / 100);
        }
        vouchers.push_back(std::move(input));
    }
    return vouchers;
}

Outcome<std::vector<PostedVoucher>> PostYearResult(Ledger& ledger, int equity_account,
                                                   const std::string& date) {
    // Every voucher is computed before any is posted, so a refusal posts nothing.
    auto inputs = YearResultVouchers(ledger.accounts, equity_account, date);
    if (!inputs) return inputs.failure();
    std::vector<PostedVoucher> posted;
    for (const VoucherInput& input : *inputs) {
        auto one = PostVoucher(ledger, input, PostedBy::YearResult);
        if (!one) {
            // A failure on the first voucher is returned unchanged. A later failure gets the range
            // already posted prefixed to its text, since nothing here undoes those vouchers.
            if (posted.empty()) return one.failure();
            Failure failure = one.failure();
            failure.message.text = "Årets resultat är bara delvis bokfört: verifikation " +
                                   std::to_string(posted.front().voucher_no) + "–" +
                                   std::to_string(posted.back().voucher_no) +
                                   " är bokförda, resten inte. " + failure.message.text;
            return failure;
        }
        posted.push_back(*one);
    }
    return posted;
}

// Sums every row posted to equity_account across all vouchers; a negative total is worded as
// vinst, zero or positive as förlust. posted is taken as non-empty, since front() is read.
std::string YearResultPostedText(const std::vector<PostedVoucher>& posted, int equity_account) {
    double to_equity = 0;
    for (const PostedVoucher& p : posted) {
        for (std::size_t i = 0; i < kVoucherRows; ++i) {
            if (p.record.account[i] == equity_account) to_equity += p.record.amount[i];
        }
    }
    const char* what = to_equity < 0 ? "vinst" : "förlust";
    // One voucher is named by its number, several by the range from first to last.
    std::string vouchers =
        posted.size() == 1 ? "som verifikation " + std::to_string(posted.front().voucher_no)
                           : "som verifikationerna " + std::to_string(posted.front().voucher_no) +
                                 "–" + std::to_string(posted.back().voucher_no);
    return "Årets resultat (" + std::string(what) + " " + FormatMagnitude(to_equity) +
           ") har bokförts mot konto " + std::to_string(equity_account) + " " + vouchers + ".";
}

}  // namespace mivra
