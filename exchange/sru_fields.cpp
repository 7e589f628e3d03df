/*
 * Builds the SRU field catalogues of the INK2 and NE returns from embedded tab-separated tables,
 * maps each ledger account to the field it feeds, and turns a ledger's balances into the kronor
 * values of every field. TheTables parses the tables once, on first use, and derives from their
 * BAS column a built-in field per account. DefaultAccountField and SruFieldOf combine that
 * built-in field with per-ledger SruSettings, and ComputeSru uses them to sum balances, settle
 * paired and grouped rows, add adjustments and derive the computed totals. Settings are stored as
 * text lines that FormatSruSettings writes and ParseSruSettings reads back, and saving settings
 * equal to the defaults removes the file.
 */
#include "exchange/sru_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include "ledger/records.h"
#include "ledger/settings_file.h"
#include "platform/atomic_file.h"
#include "text/cp1252.h"

namespace mivra {

namespace {

#include "sru_tables.inc"

// The pairs of INK2R of which only the field the accounts' net goes to is
// written: the first when it is a credit (income), the second otherwise.
constexpr std::pair<int, int> kInk2Pairs[] = {
    {7411, 7510}, {7414, 7518}, {7415, 7519}, {7423, 7530}, {7416, 7520},
    {7420, 7525}, {7421, 7526}, {7422, 7527}, {7450, 7550},
};
// Accounts in this range make up the year's result: ComputeSru adds up their debit-positive öre
// and negates the sum into result_ore.
constexpr int kResultFirst = 3000;
constexpr int kResultLast = 8989;
// On INK2, accounts in this range skip the table and go to the goods_field the caller passes to
// DefaultAccountField.
constexpr int kGoodsFirst = 4000;
constexpr int kGoodsLast = 4799;
// The built-in non-deductible accounts; NonDeductibleAccounts starts from these and then applies
// each ja or nej in the settings.
constexpr int kNonDeductible[] = {6072, 6342, 6982, 6992, 7622, 7623, 7632, 8423};
// NE: R1 and R2 share the income accounts; the VAT box decides.
constexpr int kNeTaxedIncome = 7400;
// The row an NE income account goes to when its VAT box is not one of kTaxedSalesBoxes.
constexpr int kNeExemptIncome = 7401;
// IsComputed lists these three, so IsAdjustableField never accepts them. FindAccountField also
// refuses B10 and R11, and ComputeSru skips accounts mapped to either.
constexpr int kNeEquity = 7300;        // B10
constexpr int kNeResult = 7440;        // R11
constexpr int kNeBookedResult = 7600;  // R12
// Sales boxes of the VAT return that are VAT-liable turnover, at 0 % or
// reverse-charged included; box 42 and no box are R2.
constexpr int kTaxedSalesBoxes[] = {5, 6, 7, 8, 35, 36, 37, 38, 39, 40, 41};
// Far beyond any file the dialog writes.
constexpr std::int64_t kLargestSettingsFile = 1'000'000;

// How a BAS range was marked: Income for "(+)", Cost for "(-)", Plain for anything else. TheTables
// uses the tag to find an NE income row and its cost row.
enum class Tag { Plain, Income, Cost };
// One range of the BAS column: the accounts from..to inclusive, its tag, and the sub-ranges an
// "(exkl. …)" note leaves out.
struct Span {
    int from;
    int to;
    Tag tag;
    std::vector<std::pair<int, int>> except;
};

std::string_view Strip(std::string_view s) { return Trim(s); }

// "151x" → 1510-1519, "30xx" → 3000-3099, "1088" → 1088.
std::optional<std::pair<int, int>> Pattern(std::string_view t) {
    t = Strip(t);
    if (t.size() != 4) return std::nullopt;
    // Each digit extends both ends and each x extends low with 0 and high with 9, so "30xx" gives
    // low 3000 and high 3099. Any text that is not exactly four characters, after trimming, is
    // refused.
    int low = 0, high = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            low = low * 10 + (c - '0');
            high = high * 10 + (c - '0');
        } else if (c == 'x' || c == 'X') {
            low = low * 10;
            high = high * 10 + 9;
        } else {
            return std::nullopt;
        }
    }
    return std::pair{low, high};
}

// Either one pattern, or two joined by '-' taking the low end of the first and the high end of the
// second, so "30xx-32xx" gives 3000-3299. If either side fails, the whole range fails.
std::optional<std::pair<int, int>> RangeOf(std::string_view t) {
    std::size_t dash = t.find('-');
    if (dash == std::string_view::npos) return Pattern(t);
    auto a = Pattern(t.substr(0, dash));
    auto b = Pattern(t.substr(dash + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{a->first, b->second};
}

// Replaces every occurrence and resumes the search after the inserted text, so a `to` that
// contains `from` is not replaced again.
std::string Replace(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The BAS column: ranges separated by commas, each perhaps marked "(+)" or
// "(-)", "(Om netto ±)" (a pair, decided elsewhere) or "(exkl. 899x)".
std::vector<Span> ParseBas(std::string_view text) {
    std::string s = Replace(std::string(text), "\xE2\x80\x93", "-");  // en dash
    // Once these notes are dropped, the paired ranges parse as Plain; ComputeSru settles those
    // pairs itself through kInk2Pairs.
    s = Replace(s, "(Om netto +)", "");
    s = Replace(s, "(Om netto -)", "");
    std::vector<Span> out;
    std::size_t pos = 0;
    // The `<=` makes the text after the last comma, or a text with no comma, one final item. An
    // empty item fails RangeOf and adds nothing.
    while (pos <= s.size()) {
        std::size_t comma = s.find(',', pos);
        if (comma == std::string::npos) comma = s.size();
        std::string_view item = Strip(std::string_view(s).substr(pos, comma - pos));
        pos = comma + 1;
        // A leading "+ " or "- " is only dropped; the tag comes from the parenthesised note alone.
        if (item.starts_with("+ ") || item.starts_with("- ")) item = Strip(item.substr(2));
        Tag tag = Tag::Plain;
        std::vector<std::pair<int, int>> except;
        // Everything from the first '(' on is read as the item's one note; any other note is
        // ignored.
        if (std::size_t paren = item.find('('); paren != std::string_view::npos) {
            std::string_view note = item.substr(paren);
            item = Strip(item.substr(0, paren));
            if (note == "(+)") tag = Tag::Income;
            if (note == "(-)") tag = Tag::Cost;
            if (note.starts_with("(exkl.")) {
                // Takes the text between "(exkl." and the last character, so "(exkl. 899x)"
                // excludes 8990-8999 from the span.
                if (auto r = RangeOf(Strip(note.substr(6, note.size() - 7)))) except.push_back(*r);
            }
        }
        // Spaces inside the item are removed, so "30xx - 32xx" parses like "30xx-32xx". An item
        // that still fails RangeOf, such as prose, is dropped without a word.
        std::string compact;
        for (char c : item)
            if (c != ' ') compact += c;
        if (auto r = RangeOf(compact)) out.push_back({r->first, r->second, tag, except});
    }
    return out;
}

// Each tab starts a new column, so two tabs in a row give an empty column and a line with no tab
// gives one column.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> cols;
    std::size_t pos = 0;
    while (true) {
        std::size_t tab = line.find('\t', pos);
        cols.emplace_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
        if (tab == std::string_view::npos) break;
        pos = tab + 1;
    }
    return cols;
}

// The first non-empty line is a header and is skipped. Each later line is a row of code, row,
// name, sign, type, a column that is not read, and the BAS text. A CR before the LF is removed.
void ReadTable(std::string_view form, std::string_view text, std::vector<SruField>& out) {
    std::size_t pos = 0;
    bool header = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        auto cols = SplitTabs(line);
        // Padding to seven columns lets a short row read empty strings instead of indexing past
        // the end.
        cols.resize(7);
        SruField f;
        f.form = std::string(form);
        f.code = std::stoi(cols[0]);
        f.row = cols[1];
        f.name = cols[2];
        f.sign = cols[3].empty() ? ' ' : cols[3][0];
        const std::string& type = cols[4];
        f.kind = type == "Datum_D"            ? SruKind::Date
                 : type == "Numeriskt_B"      ? SruKind::Positive
                 : type.starts_with("Numeri") ? SruKind::Amount
                                              : SruKind::Text;
        // Balance rows 7300-7399 signed '*' on INK2R and NE count as credit side. ComputeSru shows
        // their credits as positive and sums them as equity and liabilities rather than assets.
        f.credit_side =
            f.sign == '*' && f.code >= 7300 && f.code <= 7399 && (form == "INK2R" || form == "NE");
        f.bas_accounts = cols[6];
        out.push_back(std::move(f));
    }
}

// Built once by TheTables: the field lists of both returns, and each account's default field,
// indexed by account minus kFirstAccount.
struct Tables {
    std::vector<SruField> ink2;
    std::vector<SruField> ne;
    // Per account 1000-9999, the built-in resolution.
    struct Resolution {
        int field = 0;
        int other = 0;  // NE: the cost row of an (+)/(-) group, or R2 beside R1
    };
    std::vector<Resolution> ink2_accounts;  // goods accounts resolved by the caller
    std::vector<Resolution> ne_accounts;
};

// Only numeric INK2R rows take account balances; INK2S and INK2 rows get values from computation
// or adjustments.
bool IsInk2AccountField(const SruField& f) {
    return f.form == "INK2R" && (f.kind == SruKind::Amount || f.kind == SruKind::Positive);
}

// NE rows B1-B16 and R1-R11 take account balances. atoi reads the digits after the letter, so
// "B10" gives 10, and a bare "B" gives 0, which is refused.
bool IsNeAccountField(const SruField& f) {
    if (f.form != "NE" || f.row.empty() || (f.row[0] != 'B' && f.row[0] != 'R')) return false;
    int n = std::atoi(f.row.c_str() + 1);
    return f.row[0] == 'B' ? n >= 1 && n <= 16 : n >= 1 && n <= 11;
}

// The static local is built once, on the first call; every table lookup in this file goes through
// it.
const Tables& TheTables() {
    static const Tables tables = [] {
        Tables t;
        ReadTable("INK2R", kSruTableINK2R, t.ink2);
        ReadTable("INK2S", kSruTableINK2S, t.ink2);
        ReadTable("INK2", kSruTableINK2, t.ink2);
        ReadTable("NE", kSruTableNE, t.ne);
        // Covers every account from kFirstAccount to kLastAccount; the resolutions and the match
        // lists use the same index.
        const std::size_t n = kLastAccount - kFirstAccount + 1;
        t.ink2_accounts.resize(n);
        t.ne_accounts.resize(n);
        struct Match {
            int field;
            Tag tag;
        };
        std::vector<std::vector<Match>> ink2(n), ne(n);
        // Every account in a field's BAS spans, clipped to the account range and less any
        // exclusions, gets a Match. Matches come in table order, and one account can collect
        // several.
        auto collect = [](const std::vector<SruField>& fields, auto is_account_field,
                          std::vector<std::vector<Match>>& into) {
            for (const SruField& f : fields) {
                if (!is_account_field(f)) continue;
                for (const Span& s : ParseBas(f.bas_accounts)) {
                    for (int a = std::max(s.from, kFirstAccount); a <= std::min(s.to, kLastAccount);
                         ++a) {
                        bool excluded = std::any_of(s.except.begin(), s.except.end(), [a](auto r) {
                            return a >= r.first && a <= r.second;
                        });
                        if (!excluded)
                            into[static_cast<std::size_t>(a - kFirstAccount)].push_back(
                                {f.code, s.tag});
                    }
                }
            }
        };
        collect(t.ink2, IsInk2AccountField, ink2);
        collect(t.ne, IsNeAccountField, ne);
        for (std::size_t i = 0; i < n; ++i) {
            // INK2 takes the account's first match in table order. Goods accounts are sent
            // elsewhere later by DefaultAccountField, whatever this gives.
            if (!ink2[i].empty()) t.ink2_accounts[i].field = ink2[i].front().field;
            const auto& m = ne[i];
            if (m.empty()) continue;
            // An NE account matched by an Income-tagged span and also by a different row forms a
            // (+)/(-) group: `field` is the income row and `other` is the first such other row.
            auto income = std::find_if(m.begin(), m.end(),
                                       [](const Match& x) { return x.tag == Tag::Income; });
            auto cost = std::find_if(m.begin(), m.end(), [&](const Match& x) {
                return x.tag != Tag::Income && (income == m.end() || x.field != income->field);
            });
            auto has = [&](int code) {
                return std::any_of(m.begin(), m.end(),
                                   [code](const Match& x) { return x.field == code; });
            };
            if (income != m.end() && cost != m.end()) {
                t.ne_accounts[i] = {income->field, cost->field};
            } else if (has(kNeTaxedIncome) && has(kNeExemptIncome)) {
                t.ne_accounts[i] = {kNeTaxedIncome, kNeExemptIncome};
            } else {
                // Where BAS names an account twice (885x for both R9 and R10) the first row wins.
                t.ne_accounts[i].field = m.front().field;
            }
        }
        return t;
    }();
    return tables;
}

// The INK2 list holds the INK2R, INK2S and INK2 rows, in that order; ComputeSru's INK2S total
// depends on that order.
const std::vector<SruField>& FieldsOf(SruReturn kind) {
    return kind == SruReturn::Ink2 ? TheTables().ink2 : TheTables().ne;
}

// Parses the whole text as a signed integer. Empty text, trailing characters, a leading '+' and
// overflow all give nothing, so "12a" is refused.
std::optional<long long> Number(std::string_view s) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Splits only on spaces and skips runs of them; a tab stays inside a word.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) words.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// Accepts an account field of either return, because a settings line does not say which return it
// serves.
bool IsSruField(int code) {
    return FindAccountField(SruReturn::Ink2, code) || FindAccountField(SruReturn::Ne, code);
}

// The fields ComputeSru derives itself, which settings therefore may not adjust.
bool IsComputed(SruReturn kind, int code) {
    static constexpr int kInk2[] = {7650, 7750, 7651, 7653, 7670, 7770, 7104, 7114};
    static constexpr int kNe[] = {kNeEquity, kNeResult, kNeBookedResult};
    auto list = kind == SruReturn::Ink2 ? std::span<const int>(kInk2) : std::span<const int>(kNe);
    return std::find(list.begin(), list.end(), code) != list.end();
}

long long Kronor(long long ore) { return ore / 100; }  // drops öre toward zero

}  // namespace

std::string_view SruReturnName(SruReturn kind) { return kind == SruReturn::Ink2 ? "INK2" : "NE"; }

// Upper-cases ASCII letters only, so "ink2" and "Ne" are accepted.
std::optional<SruReturn> ParseSruReturn(std::string_view text) {
    std::string up;
    for (char c : text) up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (up == "INK2") return SruReturn::Ink2;
    if (up == "NE") return SruReturn::Ne;
    return std::nullopt;
}

// Aktiebolag files INK2 and EnskildFirma files NE; every other form gets nothing.
std::optional<SruReturn> SruReturnOf(CompanyForm form) {
    if (form == CompanyForm::Aktiebolag) return SruReturn::Ink2;
    if (form == CompanyForm::EnskildFirma) return SruReturn::Ne;
    return std::nullopt;
}

std::span<const SruField> SruFields(SruReturn kind) { return FieldsOf(kind); }

// A linear scan that matches the form as well as the code.
const SruField* FindSruField(SruReturn kind, std::string_view form, int code) {
    for (const SruField& f : FieldsOf(kind))
        if (f.form == form && f.code == code) return &f;
    return nullptr;
}

// Only codes that can receive account balances qualify. On INK2 that means INK2R numeric rows
// except the result rows 7450 and 7550; on NE it means B and R rows except B10 and R11.
const SruField* FindAccountField(SruReturn kind, int code) {
    for (const SruField& f : FieldsOf(kind)) {
        if (f.code != code) continue;
        if (kind == SruReturn::Ink2 && IsInk2AccountField(f) && code != 7450 && code != 7550)
            return &f;
        if (kind == SruReturn::Ne && IsNeAccountField(f) && code != kNeEquity && code != kNeResult)
            return &f;
    }
    return nullptr;
}

std::vector<std::string> SruForms(SruReturn kind) {
    if (kind == SruReturn::Ink2) return {"INK2R", "INK2S", "INK2"};
    return {"NE"};
}

std::span<const int> DefaultNonDeductibleAccounts() { return kNonDeductible; }

// Each settings entry overrides the defaults for its account: ja adds it, nej removes it, even
// from the default list.
std::set<int> NonDeductibleAccounts(const SruSettings& settings) {
    std::set<int> out(std::begin(kNonDeductible), std::end(kNonDeductible));
    for (auto [account, on] : settings.non_deductible) {
        if (on) {
            out.insert(account);
        } else {
            out.erase(account);
        }
    }
    return out;
}

// The first numeric row with this code decides. On INK2 it is adjustable unless that row is on
// INK2R. On NE it is adjustable only when its BAS text is empty or starts with "Inget".
bool IsAdjustableField(SruReturn kind, int code) {
    if (IsComputed(kind, code)) return false;
    for (const SruField& f : FieldsOf(kind)) {
        if (f.code != code || (f.kind != SruKind::Amount && f.kind != SruKind::Positive)) continue;
        if (kind == SruReturn::Ink2) return f.form != "INK2R";
        std::string_view bas = f.bas_accounts;
        return bas.empty() || bas.starts_with("Inget");
    }
    return false;
}

// Writes one CRLF line per setting, in the words ParseSruSettings reads and in ascending key order
// from the maps. The goods line is left out when it is 7511.
std::string FormatSruSettings(const SruSettings& s) {
    std::string out;
    for (auto [account, field] : s.account_fields)
        out += std::to_string(account) + " " + std::to_string(field) + "\r\n";
    if (s.goods_field != 7511) out += "varukonton " + std::to_string(s.goods_field) + "\r\n";
    for (auto [account, on] : s.non_deductible)
        out += "ejavdragsgill " + std::to_string(account) + (on ? " ja" : " nej") + "\r\n";
    for (auto [field, kronor] : s.adjustments)
        out += "justering " + std::to_string(field) + " " + std::to_string(kronor) + "\r\n";
    return out;
}

// Each non-blank line must take one of four forms. The first bad line stops parsing, stores its
// 1-based number in bad_line when that is given, and yields nothing. A later line for the same key
// overwrites an earlier one.
std::optional<SruSettings> ParseSruSettings(std::string_view bytes, int* bad_line) {
    SruSettings s;
    int line_no = 0;
    std::size_t pos = 0;
    auto is_account = [](std::optional<long long> v) {
        return v && *v >= kFirstAccount && *v <= kLastAccount;
    };
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = Words(line);
        if (w.empty()) continue;
        bool ok = false;
        if (w.size() == 2 && w[0] == "varukonton") {
            auto v = Number(w[1]);
            // Only 7511 and 7512 are accepted as goods fields.
            ok = v && (*v == 7511 || *v == 7512);
            if (ok) s.goods_field = static_cast<int>(*v);
        } else if (w.size() == 3 && w[0] == "ejavdragsgill") {
            auto a = Number(w[1]);
            ok = is_account(a) && (w[2] == "ja" || w[2] == "nej");
            if (ok) s.non_deductible[static_cast<int>(*a)] = w[2] == "ja";
        } else if (w.size() == 3 && w[0] == "justering") {
            auto f = Number(w[1]);
            auto v = Number(w[2]);
            // An adjustment is whole kronor of at most twelve digits either way. Its field must be
            // adjustable on one of the two returns, since the file does not say which.
            ok = f && v && std::llabs(*v) <= 999'999'999'999LL &&
                 (IsAdjustableField(SruReturn::Ink2, static_cast<int>(*f)) ||
                  IsAdjustableField(SruReturn::Ne, static_cast<int>(*f)));
            if (ok) s.adjustments[static_cast<int>(*f)] = *v;
        } else if (w.size() == 2) {
            auto a = Number(w[0]);
            auto f = Number(w[1]);
            ok = is_account(a) && f && (*f == 0 || IsSruField(static_cast<int>(*f)));
            if (ok) s.account_fields[static_cast<int>(*a)] = static_cast<int>(*f);
        }
        if (!ok) {
            if (bad_line) *bad_line = line_no;
            return std::nullopt;
        }
    }
    return s;
}

// Passes LoadSettingsFile the size cap, the message shown when the file can't be used, the hint on
// what a line should hold, and ParseSruSettings as the parser.
LoadedSruSettings LoadSruSettings(const std::string& ledger_path, FileLayer& files) {
    const std::string path = SruSettingsPath(ledger_path);
    return LoadSettingsFile<LoadedSruSettings>(
        files, path, kLargestSettingsFile,
        "Deklarationsuppgifterna i " + path + " kunde inte läsas, så standardfälten används. ",
        "\"konto fält\" med ett konto 1000-9999 och ett fält i INK2R eller NE, eller en annan "
        "rad som programmet skriver där.",
        ParseSruSettings);
}

// Returns the differences as one line joined by "; ", for example "konto 3010: fält standard →
// 7410". It returns an empty string when nothing changed.
std::string SruSettingsChanges(const SruSettings& before, const SruSettings& after) {
    std::string text;
    auto add = [&](const std::string& change) {
        if (!text.empty()) text += "; ";
        text += change;
    };
    // A key only one side has stands for the built-in value on the other.
    auto each = [](const auto& from, const auto& to, const auto& said) {
        std::set<int> keys;
        for (const auto& kv : from) keys.insert(kv.first);
        for (const auto& kv : to) keys.insert(kv.first);
        // The keys come from a std::set, so each kind of change is listed in ascending key order.
        for (int key : keys) {
            auto f = from.find(key);
            auto t = to.find(key);
            if (f != from.end() && t != to.end() && f->second == t->second) continue;
            said(key, f == from.end() ? nullptr : &f->second, t == to.end() ? nullptr : &t->second);
        }
    };
    each(before.account_fields, after.account_fields, [&](int account, const int* f, const int* t) {
        auto field = [](const int* v) {
            return v == nullptr ? std::string("standard")
                   : *v == 0    ? std::string("inget")
                                : std::to_string(*v);
        };
        add("konto " + std::to_string(account) + ": fält " + field(f) + " → " + field(t));
    });
    if (before.goods_field != after.goods_field) {
        add("varukonton " + std::to_string(before.goods_field) + " → " +
            std::to_string(after.goods_field));
    }
    each(before.non_deductible, after.non_deductible,
         [&](int account, const bool* f, const bool* t) {
             auto said = [](const bool* v) {
                 return v == nullptr ? std::string("standard") : *v ? "ja" : "nej";
             };
             add("ej avdragsgill konto " + std::to_string(account) + ": " + said(f) + " → " +
                 said(t));
         });
    each(before.adjustments, after.adjustments,
         [&](int field, const long long* f, const long long* t) {
             add("belopp fält " + std::to_string(field) + ": " +
                 (f == nullptr ? std::string("inget") : std::to_string(*f)) + " → " +
                 (t == nullptr ? std::string("inget") : std::to_string(*t)));
         });
    return text;
}

// Settings equal to the defaults leave no file behind: the file is removed. A file that is already
// missing counts as success, since remove then sets no error_code.
bool SaveSruSettings(const std::string& ledger_path, const SruSettings& s, FileLayer& files) {
    const std::string path = SruSettingsPath(ledger_path);
    if (s == SruSettings{}) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return !ec;
    }
    return WriteFileAtomically(path, FormatSruSettings(s), files);
}

// A number that is not an account gets 0, meaning no field.
int DefaultAccountField(SruReturn kind, int account, int goods_field) {
    if (!AccountTable::IsAccount(account)) return 0;
    auto i = static_cast<std::size_t>(account - kFirstAccount);
    if (kind == SruReturn::Ink2) {
        // For example, goods account 4010 with goods_field 7512 goes to 7512.
        if (account >= kGoodsFirst && account <= kGoodsLast) return goods_field;
        return TheTables().ink2_accounts[i].field;
    }
    return TheTables().ne_accounts[i].field;
}

// A mapping in the settings wins only when it is 0 or an account field of this return. A mapping
// that only the other return knows falls back to the default.
int SruFieldOf(SruReturn kind, const SruSettings& s, int account) {
    auto it = s.account_fields.find(account);
    if (it != s.account_fields.end() && (it->second == 0 || FindAccountField(kind, it->second)))
        return it->second;
    return DefaultAccountField(kind, account, s.goods_field);
}

// Keeps a #SRU mapping only where it is an account field of a return and differs from that
// return's default. So an imported file that matches the defaults gives empty settings, and
// non-accounts and unknown fields are dropped.
SruSettings SruSettingsFromSie(const std::map<int, int>& sru) {
    SruSettings s;
    for (auto [account, field] : sru) {
        if (!AccountTable::IsAccount(account)) continue;
        for (SruReturn kind : {SruReturn::Ink2, SruReturn::Ne}) {
            if (FindAccountField(kind, field) && DefaultAccountField(kind, account) != field)
                s.account_fields[account] = field;
        }
    }
    return s;
}

// Forening gets no mappings, EnskildFirma uses NE, and every other form uses INK2. Only accounts
// in use with a nonzero field are listed.
std::map<int, int> SruFieldsForSie(const AccountTable& accounts, CompanyForm form,
                                   const SruSettings& settings) {
    std::map<int, int> out;
    if (form == CompanyForm::Forening) return out;
    SruReturn kind = form == CompanyForm::EnskildFirma ? SruReturn::Ne : SruReturn::Ink2;
    for (int a = kFirstAccount; a <= kLastAccount; ++a) {
        if (!accounts.at(a).InUse()) continue;
        if (int field = SruFieldOf(kind, settings, a); field != 0) out[a] = field;
    }
    return out;
}

// Gives 0 for a missing form or code, the same as a zero value, which ComputeSru erases.
long long SruValues::Value(const std::string& form, int code) const {
    auto f = kronor.find(form);
    if (f == kronor.end()) return 0;
    auto v = f->second.find(code);
    return v == f->second.end() ? 0 : v->second;
}

// Works in öre, debit positive, until the fields are written. Accounts are gathered per field, NE
// groups and INK2R pairs are settled, fields are signed and cut to kronor, and adjustments are
// added. Last, the computed fields are derived and zero values removed.
SruValues ComputeSru(const Ledger& ledger, SruReturn kind, const SruSettings& settings,
                     const VatCodes& vat_codes) {
    SruValues out;
    out.kind = kind;
    const bool ink2 = kind == SruReturn::Ink2;
    const std::string account_form = ink2 ? "INK2R" : "NE";
    const bool bas = !ledger.IsEuBas();
    const std::set<int> non_deductible = NonDeductibleAccounts(settings);
    std::map<int, long long> raw;                    // field to öre, debit positive
    std::map<int, std::map<int, long long>> behind;  // field to account to öre, debit positive
    std::map<std::pair<int, int>, std::map<int, long long>> groups;  // NE (+)/(-) groups
    long long result_debit = 0;
    long long non_deductible_ore = 0;
    long long equity_debit = 0;

    for (int a = kFirstAccount; a <= kLastAccount; ++a) {
        double balance = ledger.accounts.at(a).balance;
        // A non-finite balance is skipped entirely, including from the result and equity totals.
        if (!std::isfinite(balance)) continue;
        // A balance of -1500.25 kr becomes -150025 öre.
        long long ore = std::llround(balance * 100.0);
        if (ore == 0) continue;
        // These totals are taken before the field lookup, so they include accounts mapped to no
        // field or to a computed field.
        if (a >= kResultFirst && a <= kResultLast) result_debit += ore;
        if (a >= 2000 && a <= 2099) equity_debit += ore;
        // A non-deductible account is listed under 7653 in addition to whatever field it feeds.
        if (ink2 && non_deductible.contains(a)) {
            non_deductible_ore += ore;
            out.accounts[7653][a] = ore;
        }
        int field = SruFieldOf(kind, settings, a);
        // Field 0: the account goes into out.unmapped and into no field.
        if (field == 0) {
            out.unmapped[a] = ore;
            continue;
        }
        // The year's result, B10 and R11 are worked out, not summed.
        if (field == 7450 || field == 7550 || (!ink2 && (field == kNeEquity || field == kNeResult)))
            continue;
        auto i = static_cast<std::size_t>(a - kFirstAccount);
        const auto& res = TheTables().ne_accounts[i];
        bool user_choice = settings.account_fields.contains(a);
        // Only built-in NE resolutions with a second row are split here; an explicit choice in the
        // settings is used as it stands.
        if (!ink2 && !user_choice && res.other != 0) {
            // For example, box 5 sends the account to 7400, and box 42 or a box outside the list
            // sends it to 7401.
            if (res.field == kNeTaxedIncome) {
                int box = VatBoxOf(vat_codes, a, bas);
                bool taxed = std::find(std::begin(kTaxedSalesBoxes), std::end(kTaxedSalesBoxes),
                                       box) != std::end(kTaxedSalesBoxes);
                field = taxed ? kNeTaxedIncome : kNeExemptIncome;
            } else {
                // Accounts of a (+)/(-) group are held back until their group's net is known.
                groups[{res.field, res.other}][a] = ore;
                continue;
            }
        }
        raw[field] += ore;
        behind[field][a] = ore;
    }
    // NE: an account group marked (+)/(-) goes whole to the row its net goes to.
    for (auto& [fields, members] : groups) {
        std::map<int, long long> by_group;
        // Accounts sharing their first three digits form a group, so 3010 and 3019 go together. A
        // credit net (negative) sends every member to the first row, and any other net sends them
        // to the second.
        for (auto [a, ore] : members) by_group[a / 10] += ore;
        for (auto [a, ore] : members) {
            int field = by_group[a / 10] < 0 ? fields.first : fields.second;
            raw[field] += ore;
            behind[field][a] = ore;
        }
    }
    // INK2R pairs: the net of both fields' accounts decides the one written.
    if (ink2) {
        // Both fields' öre are netted. Income -5000 with cost 2000 gives -3000, written to the
        // income field; a net of zero goes to the cost field. The operator[] lookups create empty
        // entries, which the erase calls remove, so an unused pair leaves nothing behind.
        for (auto [income, cost] : kInk2Pairs) {
            long long net = raw[income] + raw[cost];
            std::map<int, long long> members = std::move(behind[income]);
            members.merge(behind[cost]);
            behind.erase(income);
            behind.erase(cost);
            raw.erase(income);
            raw.erase(cost);
            if (members.empty()) continue;
            int chosen = net < 0 ? income : cost;
            raw[chosen] = net;
            behind[chosen] = std::move(members);
        }
    }
    // The result is credit-positive, so net revenue gives a profit.
    out.result_ore = -result_debit;

    auto& fields = out.kronor[account_form];
    for (const SruField& f : FieldsOf(kind)) {
        if (f.form != account_form) continue;
        auto it = raw.find(f.code);
        if (it == raw.end() && !behind.contains(f.code)) continue;
        long long ore = it == raw.end() ? 0 : it->second;
        // '+' fields and credit-side '*' fields show credits as positive; every other field shows
        // debits as positive.
        bool credit = f.sign == '+' || (f.sign == '*' && f.credit_side);
        long long directed = credit ? -ore : ore;
        // A field whose value rounds to 0 kr is not written, yet its accounts are still listed in
        // out.accounts.
        if (long long kr = Kronor(directed); kr != 0) fields[f.code] = kr;
        for (auto [a, o] : behind[f.code]) out.accounts[f.code][a] = credit ? -o : o;
    }
    long long result_kr = Kronor(out.result_ore);
    // Each adjustment is added, in kronor, to every form of the return that has the code, on top
    // of any value taken from accounts.
    for (const auto& [code, value] : settings.adjustments) {
        if (!IsAdjustableField(kind, code) || value == 0) continue;
        for (const std::string& form : SruForms(kind)) {
            if (FindSruField(kind, form, code)) out.kronor[form][code] += value;
        }
    }
    auto put = [&](const std::string& form, int code, long long value) {
        if (value != 0) out.kronor[form][code] = value;
    };
    auto sum_of = [&](const std::string& form, auto include) {
        long long sum = 0;
        for (const SruField& f : FieldsOf(kind)) {
            if (f.form != form || !include(f)) continue;
            long long v = out.Value(form, f.code);
            sum += f.sign == '-' ? -v : v;
        }
        return sum;
    };

    if (ink2) {
        // A profit goes to 7450, and a loss goes to 7550 as a positive amount.
        put("INK2R", result_kr >= 0 ? 7450 : 7550, result_kr >= 0 ? result_kr : -result_kr);
        // The '+' and '-' rows of INK2R summed with their signs, without the two result rows.
        out.rows_result = sum_of("INK2R", [](const SruField& f) {
            return (f.sign == '+' || f.sign == '-') && f.code != 7450 && f.code != 7550;
        });
        out.assets =
            sum_of("INK2R", [](const SruField& f) { return f.sign == '*' && !f.credit_side; });
        out.equity_and_liabilities =
            sum_of("INK2R", [](const SruField& f) { return f.sign == '*' && f.credit_side; });
        // INK2S copies from INK2R and the non-deductible total; put skips zeros, so copying an
        // absent value writes nothing.
        put("INK2S", 7650, out.Value("INK2R", 7450));
        put("INK2S", 7750, out.Value("INK2R", 7550));
        put("INK2S", 7651, out.Value("INK2R", 7528));
        put("INK2S", 7653, Kronor(non_deductible_ore));
        // The signed INK2S rows listed before 7670 in the table are summed. A positive total goes
        // to 7670 and 7104, and a negative one goes to 7770 and 7114 as its absolute value.
        long long total = 0;
        for (const SruField& f : FieldsOf(kind)) {
            if (f.form != "INK2S") continue;
            if (f.code == 7670) break;
            long long v = out.Value("INK2S", f.code);
            total += f.sign == '-' ? -v : v;
        }
        put("INK2S", total >= 0 ? 7670 : 7770, total >= 0 ? total : -total);
        put("INK2", total >= 0 ? 7104 : 7114, total >= 0 ? total : -total);
    } else {
        auto row_in = [](const SruField& f, char letter, int first, int last) {
            if (f.row.empty() || f.row[0] != letter) return false;
            int n = std::atoi(f.row.c_str() + 1);
            return n >= first && n <= last;
        };
        out.assets = sum_of("NE", [&](const SruField& f) { return row_in(f, 'B', 1, 9); });
        long long debts = sum_of("NE", [&](const SruField& f) { return row_in(f, 'B', 11, 16); });
        // B10 is rows B1-B9 less rows B11-B16, in kronor.
        put("NE", kNeEquity, out.assets - debts);
        // Taken from the booked balances of accounts 2000-2099, credit-positive, plus debts, so it
        // does not depend on the computed B10.
        out.equity_and_liabilities = Kronor(-equity_debit) + debts;
        // R11 and R12 both get the signed sum of rows R1-R10.
        long long r11 = sum_of("NE", [&](const SruField& f) { return row_in(f, 'R', 1, 10); });
        out.rows_result = r11;
        put("NE", kNeResult, r11);
        put("NE", kNeBookedResult, r11);
    }
    // Zero values are removed first and then forms left empty, so every form present holds a
    // nonzero field, including where an adjustment cancelled a value.
    for (auto it = out.kronor.begin(); it != out.kronor.end();) {
        std::erase_if(it->second, [](const auto& kv) { return kv.second == 0; });
        it = it->second.empty() ? out.kronor.erase(it) : std::next(it);
    }
    return out;
}

}  // namespace mivra
