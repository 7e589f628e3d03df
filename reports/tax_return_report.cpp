/*
 * Builds the tax-return basis as one Windows-1252 text through a single ColumnWriter, with every
 * cell placed by the fixed column constants. It writes a title and an identity line, then one
 * table per form in the return listing each field's amount in whole kronor, with the accounts
 * behind some fields and their balances in öre. A control section follows that compares the
 * balance-sheet totals and the year's result, and the report ends with the accounts that no field
 * takes. All amounts come precomputed in SruValues; the report only reads them and the ledger's
 * account records.
 */
#include "reports/tax_return_report.h"

#include "exchange/sru_file.h"
#include "reports/chart_report_lines.h"
#include "reports/column_writer.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {

namespace {

// Columns count from the line start; the names column leaves 41 bytes before the account column
// would be reached by a longer name, and amounts end at the same column as the "KRONOR" header.
constexpr int kTitleColumn = 2;
constexpr int kRowColumn = 8;
constexpr int kNameColumn = 15;
constexpr std::size_t kNameWidth = 41;
constexpr int kAccountColumn = 17;
constexpr int kBalanceColumn = 37;
constexpr std::size_t kBalanceWidth = 14;
constexpr int kAmountColumn = 57;
constexpr std::size_t kAmountWidth = 13;

// Converts UTF-8 text to Windows-1252, so Swedish letters written in source literals become single
// bytes; literals already written with byte escapes are passed without it.
std::string Cp(std::string_view utf8) { return Cp1252FromUtf8Lossy(utf8); }

// Turns an öre amount into kronor with decimals before formatting, e.g. 12345 öre becomes 123.45.
std::string Ore(long long ore) { return FormatSignedAmount(static_cast<double>(ore) / 100.0); }

// Right-aligns in 13 characters so that every whole-kronor amount ends under the right edge of the
// "KRONOR" header.
std::string Kronor(long long kronor) { return RightAligned(std::to_string(kronor), kAmountWidth); }

// Any form code other than the three tested gets the last title.
const char* FormTitle(const std::string& form) {
    if (form == "INK2R") return "R\xC4KENSKAPSSCHEMA";
    if (form == "INK2S") return "SKATTEM\xC4SSIGA JUSTERINGAR";
    if (form == "INK2") return "HUVUDBLANKETT";
    return "N\xC4RINGSUPPGIFTER";
}

// Skatteverket's names mostly start with the row ("2.1 Immateriella...",
// "B8. Övriga fordringar"), which has a column of its own here.
std::string_view WithoutRow(const SruField& f) {
    // For row "B8" and name "B8. Övriga fordringar", the row is removed, then the dot, then the
    // spaces, leaving "Övriga fordringar". A name that does not start with its row, or a field
    // with an empty row, is returned unchanged.
    std::string_view name = f.name;
    if (f.row.empty() || !name.starts_with(f.row)) return name;
    name.remove_prefix(f.row.size());
    if (name.starts_with(".")) name.remove_prefix(1);
    return Trim(name);
}

// A 68-dash rule starting at the title column, used under every heading.
void Rule(ColumnWriter& w) { w.At(kTitleColumn, std::string(68, '-')).EndLine(); }

// One label with a whole-kronor amount, used for the control lines.
void Line(ColumnWriter& w, std::string_view text, long long kronor) {
    w.At(kTitleColumn, text).At(kAmountColumn, Kronor(kronor)).EndLine();
}

}  // namespace

std::string TaxReturnReport(const Ledger& ledger, const SruValues& values,
                            const std::string& id_text) {
    // INK2 selects the organisation-number label, the INK2R form as the balance-sheet source for
    // the slack, and the result-rows label; every other kind takes the NE alternatives.
    const bool ink2 = values.kind == SruReturn::Ink2;
    ColumnWriter w;
    WriteChartReportTitle(
        w, "DEKLARATIONSUNDERLAG " + std::string(SruReturnName(values.kind)) + " F\xD6R ", ledger);
    w.At(kTitleColumn, ink2 ? "ORGANISATIONSNUMMER " : "PERSONNUMMER ")
        .Put(id_text.empty() ? Cp("(ej angivet)") : Cp(id_text))
        .EndLine();

    // Computed once from the fiscal end and put into each form heading as "<form>-<period>".
    const std::string period = SruPeriod(values.kind, ledger.properties.fiscal_end);
    for (const std::string& form : SruForms(values.kind)) {
        w.EndLine();
        w.At(kTitleColumn, form + "-" + period + " ").Put(FormTitle(form)).EndLine();
        w.At(kTitleColumn, "F\xC4LT")
            .At(kRowColumn, "RAD")
            .At(kNameColumn, "NAMN")
            .At(kAmountColumn, RightAligned("KRONOR", kAmountWidth))
            .EndLine();
        Rule(w);
        // Stays false when no field of the form is printed, so the form still gets an "Inga
        // belopp." line.
        bool any = false;
        for (const SruField& f : SruFields(values.kind)) {
            if (f.form != form) continue;
            long long v = values.Value(form, f.code);
            auto behind = values.accounts.find(f.code);
            // Accounts are listed only on INK2R and NE and for field 7653, and only when the field
            // has a non-empty account list.
            bool has_accounts = behind != values.accounts.end() && !behind->second.empty() &&
                                (form == "INK2R" || form == "NE" || f.code == 7653);
            // A zero field is still printed when it has accounts to show, so accounts that net to
            // nothing remain visible under it.
            if (v == 0 && !has_accounts) continue;
            any = true;
            std::string name = Cp(WithoutRow(f));
            // Cut after conversion, when each character is one byte, so 41 is also the character
            // count.
            if (name.size() > kNameWidth) name.resize(kNameWidth);
            w.At(kTitleColumn, std::to_string(f.code))
                .At(kRowColumn, f.row)
                .At(kNameColumn, name)
                .At(kAmountColumn, Kronor(v))
                .EndLine();
            if (!has_accounts) continue;
            for (auto [account, ore] : behind->second) {
                w.At(kAccountColumn, AccountCaption(account, ledger.accounts.at(account)))
                    .At(kBalanceColumn, RightAligned(Ore(ore), kBalanceWidth))
                    .EndLine();
            }
        }
        if (!any) w.At(kNameColumn, "Inga belopp.").EndLine();
    }

    w.EndLine();
    w.At(kTitleColumn, "KONTROLLER").EndLine();
    Rule(w);
    Line(w, Cp("Tillgångar"), values.assets);
    Line(w, "Eget kapital och skulder", values.equity_and_liabilities);
    // Integer division truncates toward zero: -12399 öre becomes -123 kronor.
    const long long result = values.result_ore / 100;
    const long long difference = values.assets - values.equity_and_liabilities;
    Line(w, "Skillnad", difference);
    if (difference != 0) {
        // Every field drops its öre toward zero, so the two totals may part by
        // up to a krona for each field even when every account has a field.
        const auto fields = values.kronor.find(ink2 ? "INK2R" : "NE");
        // One krona of slack per field on the balance-sheet form: with 30 fields, totals up to 30
        // kronor apart count as rounding.
        const long long slack =
            fields == values.kronor.end() ? 0 : static_cast<long long>(fields->second.size());
        // Tests |a - b| <= slack as two subtractions.
        auto near = [&](long long a, long long b) { return a - b <= slack && b - a <= slack; };
        // The first matching case wins. Take slack 30: a difference of 5 with no unmapped accounts
        // is rounding; a difference of 120003 against a result of 120000 is the unbooked result;
        // anything else points to the list of accounts without a field.
        const char* why =
            values.unmapped.empty() && near(difference, 0)
                ? "(Skillnaden kommer av att varje fält tar bort sina ören.)"
            : result != 0 && near(difference, result)
                ? "(Skillnaden är årets resultat, som inte är bokfört mot eget kapital.)"
                : "(Skillnaden är inte årets resultat: se Konton utan fält.)";
        w.At(kTitleColumn, Cp(why)).EndLine();
    }
    Line(w, Cp("Årets resultat, konto 3000-8989"), result);
    Line(w, Cp(ink2 ? "Resultaträkningens rader 3.1-3.25" : "Bokfört resultat R11"),
         values.rows_result);
    // Zero when the form's result rows add up to the result taken from the accounts.
    Line(w, "Skillnad", result - values.rows_result);
    w.EndLine();

    w.At(kTitleColumn, Cp("KONTON UTAN FÄLT")).EndLine();
    Rule(w);
    // Each account no field takes, with its balance in öre; when there are none the section says
    // "Inga.".
    for (auto [account, ore] : values.unmapped) {
        w.At(kAccountColumn, AccountCaption(account, ledger.accounts.at(account)))
            .At(kBalanceColumn, RightAligned(Ore(ore), kBalanceWidth))
            .EndLine();
    }
    if (values.unmapped.empty()) w.At(kAccountColumn, "Inga.").EndLine();
    return w.Take();
}

}  // namespace mivra
