#pragma once
// What Mivra remembers about one ledger that the ledger file has no room for:
// the organisation number and the VAT periods already reported. Kept in a
// small text file beside the ledger ("<ledger file name>.ini", e.g.
// "Bok 2026.bok.ini"), so the window and mivra-cli see the same values and
// they follow the ledger when it is saved or copied under another name.
//
// The file is Windows-1252, one "key=value" per line, CR LF. Keys this
// version does not know are kept as they were when the file is rewritten.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_layer.h"

namespace mivra {

struct LedgerSettings {
    std::string org_nr;  // "NNNNNN-NNNN" or empty
    // Reported VAT periods as first and last LedgerDate, both included.
    std::vector<std::pair<int, int>> vat_reported;
    // Lines of other keys, exactly as read (without the line end).
    std::vector<std::string> other_lines;

    bool operator==(const LedgerSettings&) const = default;
};

// "<ledger_path>.ini".
std::string LedgerSettingsPath(const std::string& ledger_path);
// "<ledger path without .bok>.moms": the user's VAT box changes (reports/vat_codes.h).
std::string VatCodesPath(const std::string& ledger_path);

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
