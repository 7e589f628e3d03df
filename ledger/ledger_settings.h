#pragma once
// What Mivra remembers about one ledger that the ledger file has no room for:
// the organisation number, the company form, the owner's personnummer and
// the postal address the income-tax return's files carry, the VAT periods
// already reported and the vouchers that settled them. Kept in a
// small text file beside the ledger ("<ledger file name>.ini", e.g.
// "Bok 2026.bok.ini"), so the window and mivra-cli see the same values and
// they follow the ledger when it is saved or copied under another name.
//
// The file is Windows-1252, one "key=value" per line, CR LF. Keys this
// version does not know are kept as they were when the file is rewritten.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_layer.h"

namespace mivra {

// The legal form of the business the ledger keeps books for. It decides the
// income-tax return's forms, the starter chart and the equity account the
// year's result goes to.
enum class CompanyForm { Unknown, Aktiebolag, EnskildFirma, Forening };

// The code written in the settings file ("AB", "EF", "IF"; empty for Unknown)
// and read back; an unknown code reads as Unknown.
std::string_view CompanyFormCode(CompanyForm form);
CompanyForm CompanyFormFromCode(std::string_view code);
// The Swedish name shown to the user (UTF-8): "Aktiebolag", "Enskild
// näringsverksamhet", "Ideell förening"; empty for Unknown.
std::string_view CompanyFormName(CompanyForm form);

// The VAT settlement vouchers the program has booked in one fiscal year. The
// year's first day says which year they belong to, so a settings file carried
// or copied to another year's ledger never names that ledger's vouchers.
struct VatSettlementRecord {
    int fiscal_start = 0;  // LedgerDate
    std::vector<int> vouchers;
    bool operator==(const VatSettlementRecord&) const = default;
};

struct LedgerSettings {
    std::string org_nr;  // "NNNNNN-NNNN" or empty
    CompanyForm company_form = CompanyForm::Unknown;
    std::string personnummer;  // ÅÅÅÅMMDDNNNN or empty
    std::string postnr;        // five digits or empty
    std::string postort;       // Windows-1252
    // Reported VAT periods as first and last LedgerDate, both included.
    std::vector<std::pair<int, int>> vat_reported;
    // Nothing until the settlements have been looked for once.
    std::optional<VatSettlementRecord> vat_settlements;
    // The kind of VAT period the user last chose ("månad", "kvartal", "år"
    // in Windows-1252), empty when none was.
    std::string vat_period_kind;
    // Lines of other keys, exactly as read (without the line end).
    std::vector<std::string> other_lines;

    bool operator==(const LedgerSettings&) const = default;
};

// "<ledger_path>.ini".
std::string LedgerSettingsPath(const std::string& ledger_path);
// "<ledger path without .bok>.moms": the user's VAT box changes (reports/vat_codes.h).
std::string VatCodesPath(const std::string& ledger_path);
// "<ledger path without .bok>.sru": the income-tax return's account fields
// and adjustments (exchange/sru_fields.h).
std::string SruSettingsPath(const std::string& ledger_path);

std::string FormatLedgerSettings(const LedgerSettings& s);
LedgerSettings ParseLedgerSettings(const std::string& bytes);

// A missing file gives the empty settings; a file that exists but cannot be
// read gives nothing, so the caller can say so instead of silently dropping
// what the user set.
std::optional<LedgerSettings> LoadLedgerSettings(const std::string& ledger_path,
                                                 FileLayer& files = DiskFiles());
// Through the atomic writer; false on any failure.
[[nodiscard]] bool SaveLedgerSettings(const std::string& ledger_path, const LedgerSettings& s,
                                      FileLayer& files = DiskFiles());

// Whether `date` lies in a reported VAT period.
bool InReportedVatPeriod(const LedgerSettings& s, int date);

}  // namespace mivra
