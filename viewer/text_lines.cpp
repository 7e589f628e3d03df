/*
 * Reads and writes the viewer's plain text files through a FileLayer. ReadTextLines loads a file's
 * whole length in one read and hands the bytes to SplitLines. TextFileOpens makes the same
 * open-and-length checks up front, without reading. WriteTextFile adds one line end and writes the
 * result atomically, so text saved and read back gives the same lines.
 */
#include "viewer/text_lines.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/atomic_file.h"
#include "platform/file_layer.h"

namespace mivra {

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        // A line end that is the last byte leaves start equal to the size, so the loop stops
        // without adding an empty line.
        start = end + 1;
        // CR LF counts as one line end: for "a\r\nb", end is 1, start moves to 2 and then past the
        // LF to 3, giving "a" and "b" rather than an empty line between them.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::string& path, FileLayer& files) {
    auto file = files.Open(path, OpenMode::Read);
    if (!file) return std::nullopt;
    std::optional<std::int64_t> length = file->Length();
    // An empty file gives no lines, just as an unreadable one does, so callers never get an empty
    // vector from a file.
    if (!length || *length <= 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*length), '\0');
    // A folder opens like a file, but reading it fails.
    if (!file->ReadAt(0, std::as_writable_bytes(std::span(bytes.data(), bytes.size())))) {
        return std::nullopt;
    }
    return SplitLines(bytes);
}

bool TextFileOpens(const std::string& path, FileLayer& files) {
    // A folder opens like a file, but reading it fails.
    std::error_code ec;
    // Checks the path itself, because opening a folder does not fail.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    auto file = files.Open(path, OpenMode::Read);
    if (!file) return false;
    std::optional<std::int64_t> length = file->Length();
    return length && *length > 0;
}

bool WriteTextFile(const std::string& path, std::string_view text, FileLayer& files) {
    std::string bytes(text);
    // SplitLines drops a final line end, so this added CR LF disappears again when the file is
    // read back.
    bytes += kLineEnd;
    return WriteFileAtomically(path, bytes, files);
}

}  // namespace mivra
