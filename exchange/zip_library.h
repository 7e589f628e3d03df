#pragma once

#include <zip.h>

#include <optional>
#include <string>

namespace mivra {

// libzip's functions, loaded the first time a zip file is handled. Linked
// into the program, libzip and the libcrypto it brings were loaded by every
// command, which cost each start of `mivra-cli` about a millisecond: more
// than a whole one-account report takes. zip.h is included for its types and
// constants only; call the functions through this table.
struct ZipLibrary {
    decltype(&::zip_open) open;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_name_locate) name_locate;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat) stat;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_fopen) fopen;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_set_file_compression) set_file_compression;
};

// The table, or null when libzip cannot be loaded (the package is missing or
// too old); loaded once, from any thread.
const ZipLibrary* LoadZipLibrary();

// The bytes of entry `index`, read to their end: libzip checks an entry's CRC
// only when a read meets its end, so a damaged entry whose bytes still read
// gives nothing here instead of wrong contents.
std::optional<std::string> ReadZipEntry(const ZipLibrary& lib, zip_t* zip, zip_uint64_t index);

// What the user is told when LoadZipLibrary gives null (UTF-8).
inline constexpr const char* kZipLibraryMissing =
    "Zip-filer kan inte hanteras: biblioteket libzip (paketet libzip4) saknas "
    "eller kan inte l\xC3\xA4sas in. Installera om Mivra.";

}  // namespace mivra
