/*
 * Reads and writes the per-ledger settings file. ParseLedgerSettings splits the text into lines
 * ending in LF or CR LF, fills the known keys and keeps every other line as it was read;
 * FormatLedgerSettings writes the known fields in a fixed order followed by those kept lines.
 * LoadLedgerSettings and SaveLedgerSettings bind the two to "<ledger>.ini" through the FileLayer,
 * saving through the atomic writer. InReportedVatPeriod tests a date against the stored reported
 * ranges, and the CompanyForm helpers map the enum to stored codes and shown names.
 */
#include "ledger/ledger_settings.h"

#include <charconv>
#include <filesystem>
#include <span>

#include "ledger/ledger_paths.h"
#include "platform/atomic_file.h"

namespace mivra {
namespace {

// Each key includes its '=', so starts_with matches the whole key and the value is everything
// after it; the keys are Windows-1252 bytes like the file.
constexpr std::string_view kOrgNrKey = "Organisationsnummer=";
constexpr std::string_view kVatKey = "Momsredovisad=";
constexpr std::string_view kFormKey = "F\xF6retagsform=";
constexpr std::string_view kSettlementsKey = "Momsavr\xE4kningar=";
constexpr std::string_view kPeriodKindKey = "Momsperiod=";
constexpr std::string_view kPersonnummerKey = "Personnummer=";
constexpr std::string_view kPostnrKey = "Postnummer=";
constexpr std::string_view kPostortKey = "Postort=";

// The whole text must be the number: "" and "12a" give nothing, as does a value outside int; a
// leading '-' is accepted.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// "fiscal start:n,n,...", the list possibly empty.
std::optional<VatSettlementRecord> ParseSettlements(std::string_view text) {
    // "250101:3,17" gives fiscal start 250101 with vouchers {3, 17}; "250101:" gives an empty
    // list.
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto start = ParseInt(text.substr(0, colon));
    if (!start) return std::nullopt;
    VatSettlementRecord record{*start, {}};
    std::string_view list = text.substr(colon + 1);
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        auto no = ParseInt(list.substr(0, comma));
        // An empty item, as in "3,,4", or a number below 1 rejects the whole line, which the
        // parser then keeps as an unknown line; a single trailing comma ends the loop and is
        // dropped.
        if (!no || *no < 1) return std::nullopt;
        record.vouchers.push_back(*no);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return record;
}

}  // namespace

std::string_view CompanyFormCode(CompanyForm form) {
    switch (form) {
        case CompanyForm::Aktiebolag:
            return "AB";
        case CompanyForm::EnskildFirma:
            return "EF";
        case CompanyForm::Forening:
            return "IF";
        case CompanyForm::Unknown:
            break;
    }
    return "";
}

// The loop leaves out Unknown, so an empty code never matches a form and reads as Unknown.
CompanyForm CompanyFormFromCode(std::string_view code) {
    for (auto form : {CompanyForm::Aktiebolag, CompanyForm::EnskildFirma, CompanyForm::Forening}) {
        if (code == CompanyFormCode(form)) return form;
    }
    return CompanyForm::Unknown;
}

std::string_view CompanyFormName(CompanyForm form) {
    switch (form) {
        case CompanyForm::Aktiebolag:
            return "Aktiebolag";
        case CompanyForm::EnskildFirma:
            return "Enskild näringsverksamhet";
        case CompanyForm::Forening:
            return "Ideell förening";
        case CompanyForm::Unknown:
            break;
    }
    return "";
}

std::string LedgerSettingsPath(const std::string& ledger_path) { return ledger_path + ".ini"; }

std::string VatCodesPath(const std::string& ledger_path) { return SidePath(ledger_path, ".moms"); }

std::string SruSettingsPath(const std::string& ledger_path) {
    return SidePath(ledger_path, ".sru");
}

// Empty values and an Unknown form are left out; each reported range gets its own line, and
// settlements are written even with an empty list ("start:"). Kept unknown lines come last, so a
// round trip moves them to the end.
std::string FormatLedgerSettings(const LedgerSettings& s) {
    std::string out;
    if (!s.org_nr.empty()) out += std::string(kOrgNrKey) + s.org_nr + "\r\n";
    if (s.company_form != CompanyForm::Unknown) {
        out += std::string(kFormKey) + std::string(CompanyFormCode(s.company_form)) + "\r\n";
    }
    // Pointers avoid copying the three strings for the loop.
    for (auto [key, value] :
         {std::pair{kPersonnummerKey, &s.personnummer}, std::pair{kPostnrKey, &s.postnr},
          std::pair{kPostortKey, &s.postort}}) {
        if (!value->empty()) out += std::string(key) + *value + "\r\n";
    }
    for (auto [from, to] : s.vat_reported) {
        out += std::string(kVatKey) + std::to_string(from) + "-" + std::to_string(to) + "\r\n";
    }
    if (s.vat_settlements) {
        out += std::string(kSettlementsKey) + std::to_string(s.vat_settlements->fiscal_start) + ":";
        for (std::size_t i = 0; i < s.vat_settlements->vouchers.size(); ++i) {
            out += (i ? "," : "") + std::to_string(s.vat_settlements->vouchers[i]);
        }
        out += "\r\n";
    }
    if (!s.vat_period_kind.empty()) out += std::string(kPeriodKindKey) + s.vat_period_kind + "\r\n";
    for (const auto& line : s.other_lines) out += line + "\r\n";
    return out;
}

LedgerSettings ParseLedgerSettings(const std::string& bytes) {
    LedgerSettings s;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        // Dropping the CR accepts both CR LF and bare LF lines; blank lines are skipped and not
        // kept.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string_view v(line);
        // A key that appears twice keeps its last value, while reported VAT ranges accumulate line
        // by line.
        if (v.starts_with(kOrgNrKey)) {
            s.org_nr = std::string(v.substr(kOrgNrKey.size()));
            continue;
        }
        if (v.starts_with(kPersonnummerKey)) {
            s.personnummer = std::string(v.substr(kPersonnummerKey.size()));
            continue;
        }
        if (v.starts_with(kPostnrKey)) {
            s.postnr = std::string(v.substr(kPostnrKey.size()));
            continue;
        }
        if (v.starts_with(kPostortKey)) {
            s.postort = std::string(v.substr(kPostortKey.size()));
            continue;
        }
        // An unrecognised company-form code falls through the remaining tests and ends up in
        // other_lines, so it is written back exactly as read; malformed VAT ranges and settlements
        // take the same path.
        if (v.starts_with(kFormKey)) {
            CompanyForm form = CompanyFormFromCode(v.substr(kFormKey.size()));
            if (form != CompanyForm::Unknown) {
                s.company_form = form;
                continue;
            }
        }
        if (v.starts_with(kVatKey)) {
            std::string_view range = v.substr(kVatKey.size());
            std::size_t dash = range.find('-');
            if (dash != std::string_view::npos) {
                auto from = ParseInt(range.substr(0, dash));
                auto to = ParseInt(range.substr(dash + 1));
                if (from && to) {
                    s.vat_reported.emplace_back(*from, *to);
                    continue;
                }
            }
        }
        if (v.starts_with(kSettlementsKey)) {
            if (auto record = ParseSettlements(v.substr(kSettlementsKey.size()))) {
                s.vat_settlements = std::move(*record);
                continue;
            }
        }
        if (v.starts_with(kPeriodKindKey)) {
            s.vat_period_kind = std::string(v.substr(kPeriodKindKey.size()));
            continue;
        }
        s.other_lines.push_back(line);
    }
    return s;
}

std::optional<LedgerSettings> LoadLedgerSettings(const std::string& ledger_path, FileLayer& files) {
    std::string path = LedgerSettingsPath(ledger_path);
    std::error_code ec;
    // An error while checking existence gives nothing, like an unreadable file, rather than the
    // empty settings a file that is truly missing gives.
    if (!std::filesystem::exists(path, ec))
        return ec ? std::nullopt : std::optional(LedgerSettings{});
    // Far beyond anything this file holds: not a settings file.
    auto bytes = ReadWholeFile(files, path, 1'000'000);
    if (!bytes) return std::nullopt;
    return ParseLedgerSettings(*bytes);
}

bool SaveLedgerSettings(const std::string& ledger_path, const LedgerSettings& s, FileLayer& files) {
    return WriteFileAtomically(LedgerSettingsPath(ledger_path), FormatLedgerSettings(s), files);
}

bool InReportedVatPeriod(const LedgerSettings& s, int date) {
    // LedgerDates of 1999 (99xxxx) sort after 20xx ones as integers.
    auto key = [](int d) { return d >= 990000 ? d - 1'000'000 : d; };
    for (auto [from, to] : s.vat_reported) {
        if (key(from) <= key(date) && key(date) <= key(to)) return true;
    }
    return false;
}

}  // namespace mivra
