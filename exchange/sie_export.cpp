#include "exchange/sie_export.h"

#include <cstdio>
#include <filesystem>

#include "exchange/sie_syntax.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

bool IsZero(double value) {
    std::string text;  // an amount's text fits the string's own room
    AppendDecimal(text, value);
    return text == "0,00";
}

// The account classes the format names: assets, liabilities and equity,
// income and costs. 8000-8999 mixes financial income and costs: interest
// income (83xx) is income, interest costs (84xx) and taxes and the result
// (89xx) are costs, and the rest tells by which side its balance is on. A
// receiving program without a type guesses, and some guess wrong.
const char* AccountType(int number, double balance) {
    if (number < 2000) return "T";
    if (number < 3000) return "S";
    if (number < 4000) return "I";
    if (number < 8000) return "K";
    if (number / 100 == 83) return "I";
    if (number / 100 == 84 || number / 100 == 89) return "K";
    if (number < 8900 && balance < 0 && !IsZero(balance)) return "I";
    return "K";
}

std::string Number(int n) { return std::to_string(n); }

Failure VoucherReadFailure() {
    return Refusal("Felmeddelande",
                   "Det gick inte att läsa verifikationerna i bokföringsboken. Ingen SIE-fil har "
                   "skrivits.");
}

// Notes a text the file cannot carry whole.
void CheckPc8(const SieExportOptions& options, std::string_view text, const std::string& place) {
    if (options.unwritable && !Cp437Holds(text))
        options.unwritable->push_back(place + " (" + Utf8FromCp1252(text) + ")");
}

}  // namespace

std::string SieUnwritableText(const std::vector<std::string>& unwritable) {
    constexpr std::size_t kNamed = 10;
    std::string text =
        "PC8, SIE-filens teckenkod, saknar n\xC3\xA5gra tecken, som "
        "d\xC3\xA4rf\xC3\xB6r har skrivits som ? i: ";
    for (std::size_t i = 0; i < unwritable.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + unwritable[i];
    if (unwritable.size() > kNamed)
        text += " och " + std::to_string(unwritable.size() - kNamed) + " till";
    return text + ".";
}

std::string ProposedSieExportPath(const std::string& ledger_path) {
    return std::filesystem::path(ledger_path).replace_extension(".se").string();
}

Outcome<std::string> SieExport(Ledger& ledger, const SieExportOptions& options) {
    return SieExport(ledger, options, {});
}

Outcome<std::string> SieExport(Ledger& ledger, const SieExportOptions& options,
                               const std::map<int, int>& sru) {
    SieWriter w;
    // #FLAGGA stays outside the checksum so a receiving program can mark the
    // file as read without breaking it.
    w.Record("#FLAGGA", {{"0"}});
    w.StartChecksum();
    w.Record("#PROGRAM", {{"Mivra"}, {kVersionText}});
    w.Record("#FORMAT", {{"PC8"}});
    char gen[16];
    std::snprintf(gen, sizeof gen, "%04d%02d%02d", options.today.year, options.today.month,
                  options.today.day);
    w.Record("#GEN", {{gen}});
    w.Record("#SIETYP", {{"4"}});
    w.Record("#FNAMN", {{std::string(Trim(ledger.properties.business_name))}});
    CheckPc8(options, Trim(ledger.properties.business_name), "f\xC3\xB6retagets namn");
    if (!options.org_nr.empty()) w.Record("#ORGNR", {{options.org_nr}});
    w.Record("#RAR", {{"0"},
                      {SieDateText(ledger.properties.fiscal_start)},
                      {SieDateText(ledger.properties.fiscal_end)}});
    w.Record("#KPTYP", {{ledger.IsEuBas() ? "EUBAS97" : "BAS96"}});
    w.Record("#VALUTA", {{"SEK"}});

    const AccountTable& accounts = ledger.accounts;
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        if (!accounts.at(n).InUse()) continue;
        w.Record("#KONTO", {{Number(n)}, {std::string(TrimRight(accounts.at(n).name))}});
        CheckPc8(options, TrimRight(accounts.at(n).name), "konto " + Number(n));
    }
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        if (accounts.at(n).InUse())
            w.Record("#KTYP", {{Number(n)}, {AccountType(n, accounts.at(n).balance)}});
    }
    for (auto [n, field] : sru) {
        if (AccountTable::IsAccount(n) && accounts.at(n).InUse())
            w.Record("#SRU", {{Number(n)}, {Number(field)}});
    }
    auto balances = [&](const char* label, int from, int to, double AccountRecord::*field) {
        for (int n = from; n <= to; ++n) {
            const AccountRecord& a = accounts.at(n);
            if (a.InUse() && !IsZero(a.*field))
                w.Record(label, {{"0"}, {Number(n)}, {SieAmountText(a.*field)}});
        }
    };
    balances("#IB", kFirstAccount, 2999, &AccountRecord::opening_balance);
    balances("#UB", kFirstAccount, 2999, &AccountRecord::balance);
    balances("#RES", 3000, kLastAccount, &AccountRecord::balance);

    // About 130 bytes a voucher: the file is written into one buffer that never grows.
    w.Reserve(w.bytes().size() + static_cast<std::size_t>(ledger.voucher_count()) * 160);
    bool read =
        ledger.ForEachStoredVoucher(1, ledger.voucher_count(), [&](int no, StoredVoucher v) {
            w.Begin("#VER");
            w.Field("A");
            w.Number(no);
            w.Field(SieDateText(v.date()));
            w.Field(TrimRight(v.text()));
            w.End();
            CheckPc8(options, TrimRight(v.text()), "verifikation " + Number(no));
            w.Line("{");
            for (int r = 0; r < kVoucherRows; ++r) {
                const double amount = v.amount(r);
                if (v.account(r) == 0 || IsZero(amount)) continue;
                w.Begin("#TRANS");
                w.Number(v.account(r));
                w.EmptyList();
                w.Amount(amount);
                w.End();
            }
            w.Line("}");
        });
    if (!read) return VoucherReadFailure();
    w.EndChecksum();
    return std::move(w.bytes());
}

}  // namespace mivra
