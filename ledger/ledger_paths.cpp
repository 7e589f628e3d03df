/*
 * Pure path rules for ledger files: resolving a relative choice, case-insensitive extension tests,
 * same-file tests and the names of files beside a ledger.
 */
#include "ledger/ledger_paths.h"

#include <filesystem>

#include "text/cp1252.h"

namespace mivra {

std::string ResolveInFolder(const std::string& folder, const std::string& path) {
    std::filesystem::path p(path);
    // An empty or absolute path, or no folder to resolve in, is returned unchanged.
    if (path.empty() || p.is_absolute() || folder.empty()) return path;
    return (std::filesystem::path(folder) / p).string();
}

bool HasExtension(std::string_view path, std::string_view extension) {
    if (path.size() <= extension.size()) return false;
    return UpperCp1252(path.substr(path.size() - extension.size())) == UpperCp1252(extension);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // The error_code overload keeps a missing file from throwing; any error counts as not the same
    // file.
    bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

std::string SidePath(const std::string& ledger_path, std::string_view ending) {
    std::string base = ledger_path;
    // "Bok 2026.bok" with ".moms" gives "Bok 2026.moms"; a name without .bok, such as "bok.dat",
    // keeps it whole: "bok.dat.moms".
    if (HasExtension(base, ".bok")) base.resize(base.size() - 4);
    return base.append(ending);
}

std::vector<std::string> LedgerSidePaths(const std::string& ledger_path) {
    // The settings keep the whole ledger name: "namn.bok.ini".
    return {ledger_path + ".ini",           SidePath(ledger_path, ".moms"),
            SidePath(ledger_path, ".sru"),  SidePath(ledger_path, ".regler"),
            SidePath(ledger_path, ".bank"), SidePath(ledger_path, ".kolumner"),
            SidePath(ledger_path, ".logg"), SidePath(ledger_path, ".underlag")};
}

}  // namespace mivra
