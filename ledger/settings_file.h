#pragma once
// A settings file the program keeps beside a ledger (the VAT codes, the tax
// return's fields). It is never a reason to stop: without it the built-in
// values apply without a word; when it cannot be read or understood they
// apply all the same and the user is told why.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_layer.h"

namespace mivra {

// `Loaded` is {settings, problem}; `parse(bytes, &bad_line)` gives the
// settings, or nothing with the number of the line it did not understand.
// `unread` opens the problem text ("Momskoderna i FIL kunde inte läsas, så
// standardkoderna används. "); `line_should_be` ends it after "Rad N är inte ".
template <typename Loaded, typename Parse>
Loaded LoadSettingsFile(FileLayer& files, const std::string& path, std::int64_t max_bytes,
                        const std::string& unread, std::string_view line_should_be, Parse parse) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    auto bytes = ReadWholeFile(files, path, max_bytes);
    if (!bytes) return {{}, unread + "Kontrollera att filen går att öppna."};
    int bad_line = 0;
    auto parsed = parse(*bytes, &bad_line);
    if (!parsed) {
        return {
            {},
            unread + "Rad " + std::to_string(bad_line) + " är inte " + std::string(line_should_be)};
    }
    return {std::move(*parsed), std::nullopt};
}

}  // namespace mivra
