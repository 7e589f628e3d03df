#pragma once
// The settings file "Mivra.ini" (the six entry tools and the export program)
// and the recent-ledger file "Recent.txt", both one line in the data folder.

#include <cstdint>
#include <optional>
#include <string>

#include "entry/entry_tools.h"
#include "platform/outcome.h"

namespace mivra {

inline constexpr const char* kSettingsFileName = "Mivra.ini";
inline constexpr const char* kRecentFileName = "Recent.txt";
inline constexpr const char* kDefaultExportProgram = "textvy.exe";
inline constexpr const char* kNotepadProgram = "notepad.exe";

struct Settings {
    EntryTools tools;
    std::string export_program = kDefaultExportProgram;  // UTF-8
    // Who works with the books, as the history and the underlag record it
    // (UTF-8); empty: the login name.
    std::string signature;

    bool operator==(const Settings&) const = default;
};

inline std::int16_t Toggle(std::int16_t flag) { return static_cast<std::int16_t>(~flag); }

// The settings file, CR LF after each line: six print zones of 14 characters,
// then the export program. A program path with a comma, a line end or a
// leading blank is written in double quotes so it reads back whole. A
// signature follows on a line of its own, "Signatur=<name>", which programs
// that only read the first line pass over.
std::string FormatSettingsLine(const Settings& s);

// Reads what it can from the file's bytes; values not read keep their defaults.
Settings ParseSettings(const std::string& bytes);

// The first field of the recent file: blanks skipped, ending at a comma or
// the line end, or quoted.
std::string ParseRecentFile(const std::string& bytes);

// File access in `folder`. Reading never fails (missing file: defaults or
// empty); writing reports failure.
Settings LoadSettingsFile(const std::string& folder);
[[nodiscard]] bool SaveSettingsFile(const std::string& folder, const Settings& s);
std::optional<std::string> ReadRecentFile(const std::string& folder);
[[nodiscard]] bool WriteRecentFile(const std::string& folder, const std::string& ledger_path);

// Texts in the files are Windows-1252 where every character fits, as older
// files are; anything else is kept as UTF-8 so no path is ever mangled.
std::string EncodeFileText(const std::string& utf8);
std::string DecodeFileText(const std::string& bytes);

}  // namespace mivra
