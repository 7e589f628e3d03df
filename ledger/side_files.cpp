/*
 * Moves the files left beside a ledger's name into a new time-stamped folder, and can put them
 * back. MoveSideFilesAside collects the side paths that exist, picks a folder name not yet taken,
 * creates it and renames each file into it, recording each name once it has moved. On a failure,
 * the refuse lambda passes that record to PutSideFilesBack. The returned MovedAside is what
 * PutSideFilesBack and MovedAsideNotice need later.
 */
#include "ledger/side_files.h"

#include <filesystem>

#include "ledger/ledger_paths.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

std::string Stamp(std::time_t now) {
    std::tm local{};
    // When local time cannot be had, a fixed stamp is used, and the numbering in FreeFolderName
    // still keeps repeated folder names apart.
    if (localtime_r(&now, &local) == nullptr) return "00000000-000000";
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string FreeFolderName(const std::string& ledger_path, std::time_t now) {
    const std::string base = SidePath(ledger_path, ".tidigare-" + Stamp(now));
    std::string folder = base;
    // When the stamped name is taken, it tries "-2", "-3" and so on, so a second move within the
    // same second gets the base name plus "-2".
    for (int n = 2; FileExists(folder); ++n) folder = base + "-" + std::to_string(n);
    return folder;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    // Puts ", " between names and nothing before the first.
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

Outcome<std::optional<MovedAside>> MoveSideFilesAside(const std::string& ledger_path,
                                                      FileLayer& files, std::time_t now,
                                                      const std::string& not_done) {
    std::vector<std::string> present;
    for (const std::string& path : LedgerSidePaths(ledger_path)) {
        std::error_code ec;
        // A dangling link is there too, and would be taken over the same way.
        if (fs::exists(fs::symlink_status(path, ec))) present.push_back(path);
    }
    if (present.empty()) return std::optional<MovedAside>();

    MovedAside moved;
    moved.folder = FreeFolderName(ledger_path, now);
    // Runs before names records the failing file, so only files that really moved are put back.
    auto refuse = [&](const std::string& what) -> Failure {
        PutSideFilesBack(ledger_path, moved, files);
        return Refusal("Felmeddelande",
                       "Det finns filer kvar från en tidigare bokföringsbok med samma "
                       "namn, och Mivra kunde inte flytta " +
                           what + " till mappen " + moved.folder + ". " + not_done,
                       Icon::Warning);
    };
    if (!EnsureFolder(moved.folder)) {
        Failure f = refuse(present.front());
        moved.folder.clear();
        return f;
    }
    for (const std::string& path : present) {
        std::string name = fs::path(path).filename().string();
        if (!files.Rename(path, (fs::path(moved.folder) / name).string())) return refuse(path);
        moved.names.push_back(std::move(name));
    }
    return std::optional<MovedAside>(std::move(moved));
}

void PutSideFilesBack(const std::string& ledger_path, const MovedAside& moved, FileLayer& files) {
    const fs::path home = fs::path(ledger_path).parent_path();
    for (const std::string& name : moved.names) {
        (void)files.Rename((fs::path(moved.folder) / name).string(), (home / name).string());
    }
    std::error_code ec;
    fs::remove(moved.folder, ec);  // only when it is empty again
}

MessageBox MovedAsideNotice(const MovedAside& moved) {
    return {"Meddelande",
            "Det fanns filer kvar från en tidigare bokföringsbok med samma namn (" +
                Joined(moved.names) +
                "). De hör inte till den nya bokföringsboken, så Mivra har flyttat "
                "dem till mappen " +
                moved.folder + ".",
            Icon::Information, Buttons::Ok};
}

}  // namespace mivra
