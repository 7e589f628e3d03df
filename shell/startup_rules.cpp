/*
 * Holds start-up and shutdown steps that touch only files and text. ChooseDataFolder leans on
 * FolderIsWritable and MoveInto to pick and stock the data folder; LedgerPathFromCommandLine leans
 * on HasLedgerExtension. Every filesystem error is taken into an error code and ignored, and only
 * FolderIsWritable's result reports one.
 */
#include "shell/startup_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/file_layer.h"
#include "shell/settings.h"

namespace mivra {
namespace fs = std::filesystem;

namespace {

void MoveInto(const std::string& from, const std::string& to) {
    if (!FileExists(from)) return;
    std::error_code ec;
    // The original is removed only after a successful copy, so a failed copy leaves it where it
    // was; an existing destination is overwritten.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(from, ec);
}

}  // namespace

bool HasLedgerExtension(const std::string& path) {
    // Four characters or fewer is refused, so ".bok" alone is no ledger name, while "a.Bok" is.
    if (path.size() <= 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return tail == ".BOK";
}

std::optional<std::string> LedgerPathFromCommandLine(std::string text) {
    if (!text.empty() && text.back() == '"') text.pop_back();
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    auto end = trimmed.find_last_not_of(' ');
    trimmed.erase(end == std::string::npos ? 0 : end + 1);
    // The added blank lets a trimmed text of exactly four characters pass the length test; the
    // text is returned with its quotes removed but its blanks kept.
    if (text.size() > 4 && trimmed.size() >= 4 && HasLedgerExtension(" " + trimmed)) return text;
    return std::nullopt;
}

bool FolderIsWritable(const std::string& folder) {
    std::string probe = folder + "/Test.txt";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        // The stream closes at the end of this block, before the file is looked for; true even
        // when the probe cannot be removed afterwards.
        if (!out) return false;
        out << "\r\n TEST... \r\n";
    }
    if (!FileExists(probe)) return false;
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

std::string ChooseDataFolder(const std::string& candidate, const std::string& program_folder) {
    // An empty or unwritable candidate gives the program folder, and nothing is moved.
    if (candidate.empty() || !FolderIsWritable(candidate)) return program_folder;
    std::string data = candidate + "/Mivra";
    std::error_code ec;
    if (!FileExists(data)) fs::create_directories(data, ec);
    // A folder that cannot be made is caught by the writability test that follows.
    MoveInto(program_folder + "/" + kRecentFileName, data + "/" + kRecentFileName);
    MoveInto(program_folder + "/" + kSettingsFileName, data + "/" + kSettingsFileName);
    return data;
}

void DeleteReportFiles(const std::string& data_folder, const std::string& program_folder) {
    static const char* const kNames[] = {"Utdrag.txt",
                                         "Saldo.txt",
                                         "Konto.txt",
                                         "Ver.txt",
                                         "Balans.txt",
                                         "Resultat.txt",
                                         "Moms.txt",
                                         "Sru.txt",
                                         "Momsdeklaration.txt",
                                         "Deklarationsunderlag.txt",
                                         "Sielogg.txt"};
    for (const std::string& folder : {data_folder, program_folder}) {
        for (const char* name : kNames) {
            std::error_code ec;
            fs::remove(folder + "/" + name, ec);
        }
    }
}

std::string ExportProgramAfterStartup(const std::string& program,
                                      const std::string& program_folder) {
    // The two built-in names are kept without looking for a file; any other relative name is
    // looked for in the program folder, for example "edit.exe" missing there gives "textvy.exe".
    // The name kept is the one given, not the resolved path.
    if (program == kDefaultExportProgram || program == kNotepadProgram) return program;
    fs::path p(program);
    std::string resolved = p.is_absolute() ? program : program_folder + "/" + program;
    return FileExists(resolved) ? program : kDefaultExportProgram;
}

}  // namespace mivra
