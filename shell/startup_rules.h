#pragma once
// The rules of start-up and shutdown that need no window: the command line,
// the choice of the data folder, the export-program fallback and the
// deletion of report files.

#include <optional>
#include <string>

namespace mivra {

// The ledger path of a command line: one quote at each end removed, used when
// it ends in ".bok" in any letter case and is longer than four characters.
std::optional<std::string> LedgerPathFromCommandLine(std::string text);

// Writes `folder`/Test.txt and deletes it again; true when the file was there.
bool FolderIsWritable(const std::string& folder);

// The data folder: `candidate`/Mivra when the candidate is writable (moving
// an old Recent.txt and Mivra.ini over from the program folder), else the
// program folder.
std::string ChooseDataFolder(const std::string& candidate, const std::string& program_folder);

// Deletes the report files in the data folder, then in the program folder;
// every failure is ignored.
void DeleteReportFiles(const std::string& data_folder, const std::string& program_folder);

// The export program after start-up: one that names no existing file becomes
// "textvy.exe", except "notepad.exe" (which means the desktop's editor).
std::string ExportProgramAfterStartup(const std::string& program,
                                      const std::string& program_folder);

// Whether a text ends in ".bok" in any letter case and is longer than four characters.
bool HasLedgerExtension(const std::string& path);

}  // namespace mivra
