#pragma once
// The income-tax return's fields (INK2R, INK2S, INK2 for an aktiebolag; NE
// for enskild näringsverksamhet), which account goes to which field, and the
// amounts the return carries, worked out from the ledger's balances.
//
// The built-in link between accounts and fields is BAS's; the user's own
// changes and the return's other choices live in "<ledger name>.sru" beside
// the ledger, one line each:
//   "1510 7251"            account 1510 goes to field 7251 (0: to no field)
//   "varukonton 7512"      accounts 4000-4799 go to 7512 instead of 7511
//   "ejavdragsgill 6090 ja" 6090 joins the non-deductible costs of 7653
//                          ("nej" takes a built-in one out)
//   "justering 7652 1500"  a field no account gives, in whole kronor

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/file_layer.h"
#include "reports/vat_codes.h"

namespace mivra {

// The two returns Mivra files: INK2 (aktiebolag) and NE (enskild firma).
enum class SruReturn { Ink2, Ne };

// "INK2" / "NE".
std::string_view SruReturnName(SruReturn kind);
// "INK2" / "NE" (any case) as typed after --form.
std::optional<SruReturn> ParseSruReturn(std::string_view text);
// The return of a company form; nothing for an association or an unset form.
std::optional<SruReturn> SruReturnOf(CompanyForm form);

enum class SruKind {
    Date,     // 7011, 7012
    Text,     // check boxes and free text; Mivra writes none
    Amount,   // may be negative
    Positive  // never negative
};

struct SruField {
    std::string form;  // "INK2R", "INK2S", "INK2", "NE"
    int code = 0;
    std::string row;   // "2.1", "B9"; may be empty
    std::string name;  // Skatteverket's name, UTF-8
    char sign = ' ';   // '+', '-', '*' (a balance row) or ' '
    SruKind kind = SruKind::Text;
    // A balance row of equity, reserves, provisions or liabilities: the
    // credit balance is its value.
    bool credit_side = false;
    std::string bas_accounts;  // as in the table
};

// Every field of the forms of a return, in the forms' file order (INK2R,
// INK2S, INK2; or NE) and each form's own order.
std::span<const SruField> SruFields(SruReturn kind);
const SruField* FindSruField(SruReturn kind, std::string_view form, int code);
// The field an account can be given on the return: a field of INK2R or of
// NE's page 1 whose value comes from accounts.
const SruField* FindAccountField(SruReturn kind, int code);
// The forms of a return in file order.
std::vector<std::string> SruForms(SruReturn kind);

// The user's choices of one ledger.
struct SruSettings {
    std::map<int, int> account_fields;     // account to field, 0 for none
    int goods_field = 7511;                // 7511 or 7512 for 4000-4799
    std::map<int, bool> non_deductible;    // changes to the built-in list
    std::map<int, long long> adjustments;  // field to kronor, entered by the user

    bool operator==(const SruSettings&) const = default;
};

// The built-in non-deductible cost accounts of 7653 (BAS's "ej avdragsgill").
std::span<const int> DefaultNonDeductibleAccounts();
std::set<int> NonDeductibleAccounts(const SruSettings& settings);

// Fields the user may enter an amount for in the dialog and "justering"
// lines: INK2S, INK2 page 1 and NE page 2 amounts that Mivra does not work
// out itself.
bool IsAdjustableField(SruReturn kind, int code);

std::string FormatSruSettings(const SruSettings& s);
// What differs between two sets of settings, worded for the history
// ("konto 3010: fält 7410 → 7411; varukonton 7511 → 7512"); empty when nothing.
std::string SruSettingsChanges(const SruSettings& before, const SruSettings& after);
// Nothing when a line is not understood; `bad_line` is then its number from 1.
std::optional<SruSettings> ParseSruSettings(std::string_view bytes, int* bad_line = nullptr);

struct LoadedSruSettings {
    SruSettings settings;
    // Why the file beside the ledger was not used (UTF-8); the defaults apply.
    std::optional<std::string> problem;
};
LoadedSruSettings LoadSruSettings(const std::string& ledger_path, FileLayer& files = DiskFiles());
// Through the atomic writer; with nothing to keep the file is removed. False on failure.
[[nodiscard]] bool SaveSruSettings(const std::string& ledger_path, const SruSettings& s,
                                   FileLayer& files = DiskFiles());

// The built-in field of an account for the return: BAS's table, 4000-4799 by
// `goods_field`. For the fields that the net decides (pairs, NE's groups
// marked (+)/(–), R1/R2 by VAT box) it is the first of the two. 0: none.
int DefaultAccountField(SruReturn kind, int account, int goods_field = 7511);
// The user's change when there is one, else the built-in field.
int SruFieldOf(SruReturn kind, const SruSettings& s, int account);

// An SIE file's #SRU records as the user's changes: those that differ from
// the built-in field of their form (INK2R or NE); unknown fields are left out.
SruSettings SruSettingsFromSie(const std::map<int, int>& sru);
// The #SRU records of an SIE export: the field of every account in use for
// the ledger's return, INK2 unless it is an enskild firma; none for an
// association.
std::map<int, int> SruFieldsForSie(const AccountTable& accounts, CompanyForm form,
                                   const SruSettings& settings);

// The return worked out from the ledger.
struct SruValues {
    SruReturn kind = SruReturn::Ink2;
    // Whole kronor of every field with a value, per form.
    std::map<std::string, std::map<int, long long>> kronor;
    // The accounts behind each field (INK2R or NE): account to öre in the
    // field's direction (positive when it goes the row's way).
    std::map<int, std::map<int, long long>> accounts;
    // Accounts with a balance that no field takes: account to öre, debit positive.
    std::map<int, long long> unmapped;
    // The year's result over 3000-8989 in öre, a profit positive.
    long long result_ore = 0;
    // The result the form's rows add up to (INK2 3.1-3.25, NE R11), kronor.
    long long rows_result = 0;
    // Balance-sheet totals in kronor: assets, and equity with liabilities.
    long long assets = 0;
    long long equity_and_liabilities = 0;

    long long Value(const std::string& form, int code) const;
};

// Balances of every account, in use or not (a stray balance still counts).
SruValues ComputeSru(const Ledger& ledger, SruReturn kind, const SruSettings& settings,
                     const VatCodes& vat_codes);

}  // namespace mivra
