#pragma once
// Plain text files as the viewer reads and writes them: Windows-1252 bytes,
// lines ended by CR LF. Reports come from the bookkeeping program in exactly
// that form, and a saved text must open again unchanged. Text files made on
// Linux end their lines with a lone LF, and read as lines just the same.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"

namespace mivra {

inline constexpr std::string_view kLineEnd = "\r\n";

// Splits text into lines. A line ends at CR LF, at a lone CR or at a lone LF.
// A final line end opens no further line, and a final line without one is
// kept whole; no bytes give no lines.
std::vector<std::string> SplitLines(std::string_view bytes);

// The lines of a text file; nothing when the file cannot be read or holds no
// bytes at all.
[[nodiscard]] std::optional<std::vector<std::string>> ReadTextLines(const std::string& path,
                                                                    FileLayer& files);

// Whether the file opens for reading and holds at least one byte: what
// ReadTextLines needs before it can give lines.
bool TextFileOpens(const std::string& path, FileLayer& files);

// Writes `text` followed by one CR LF as the whole new content of the file.
// The old file stays as it was until the new one is complete on the disk, so
// a full disk never costs the user the text saved before. False when any of
// it failed.
[[nodiscard]] bool WriteTextFile(const std::string& path, std::string_view text, FileLayer& files);

}  // namespace mivra
