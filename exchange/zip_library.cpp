/*
 * Loads libzip at run time and exposes its functions through one table that the rest of the
 * program calls. LoadZipLibrary runs Load once and keeps its result, so every later caller gets
 * the same table or the same null. ReadZipEntry reads a whole entry through that table and gives
 * no bytes when any size, read or close check fails.
 */
#include "exchange/zip_library.h"

#include <dlfcn.h>

namespace mivra {
namespace {

// Looks up `name` in the loaded library and stores it as the table's pointer type; false when the
// symbol is absent.
template <class Function>
bool Find(void* handle, const char* name, Function& into) {
    into = reinterpret_cast<Function>(::dlsym(handle, name));
    return into != nullptr;
}

// Every symbol must resolve: if even one is missing, the library is closed again and null is
// returned, so callers never see a partly filled table.
const ZipLibrary* Load() {
    // Kept loaded for the life of the program: the table points into it.
    void* handle = ::dlopen(MIVRA_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static ZipLibrary lib;
    const bool all =
        Find(handle, "zip_open", lib.open) &&
        Find(handle, "zip_open_from_source", lib.open_from_source) &&
        Find(handle, "zip_close", lib.close) && Find(handle, "zip_discard", lib.discard) &&
        Find(handle, "zip_error_init", lib.error_init) &&
        Find(handle, "zip_error_fini", lib.error_fini) &&
        Find(handle, "zip_get_num_entries", lib.get_num_entries) &&
        Find(handle, "zip_get_name", lib.get_name) &&
        Find(handle, "zip_name_locate", lib.name_locate) &&
        Find(handle, "zip_stat_init", lib.stat_init) && Find(handle, "zip_stat", lib.stat) &&
        Find(handle, "zip_stat_index", lib.stat_index) && Find(handle, "zip_fopen", lib.fopen) &&
        Find(handle, "zip_fopen_index", lib.fopen_index) && Find(handle, "zip_fread", lib.fread) &&
        Find(handle, "zip_fclose", lib.fclose) &&
        Find(handle, "zip_source_buffer", lib.source_buffer) &&
        Find(handle, "zip_source_buffer_create", lib.source_buffer_create) &&
        Find(handle, "zip_source_free", lib.source_free) &&
        Find(handle, "zip_file_add", lib.file_add) &&
        Find(handle, "zip_set_file_compression", lib.set_file_compression);
    if (!all) {
        ::dlclose(handle);
        return nullptr;
    }
    return &lib;
}

}  // namespace

const ZipLibrary* LoadZipLibrary() {
    // A function-local static is initialised once even with several threads, so dlopen runs at
    // most once and a failed load is not retried.
    static const ZipLibrary* const lib = Load();
    return lib;
}

std::optional<std::string> ReadZipEntry(const ZipLibrary& lib, zip_t* zip, zip_uint64_t index) {
    zip_stat_t st;
    lib.stat_init(&st);
    // Without a known size the buffer cannot be sized, so the entry is refused.
    if (lib.stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    zip_file_t* f = lib.fopen_index(zip, index, 0);
    if (!f) return std::nullopt;
    std::string bytes(st.size, '\0');
    // An empty entry skips the first read and counts as 0 bytes read, but it still gets the extra
    // one-byte read below.
    zip_int64_t read = st.size == 0 ? 0 : lib.fread(f, bytes.data(), st.size);
    // One byte more is asked for: a damaged entry fails there (and on closing).
    char past = 0;
    const bool at_end = read >= 0 && lib.fread(f, &past, 1) == 0;
    const bool crc_ok = lib.fclose(f) == 0;
    // A short read is refused as well. A negative `read` has already made `at_end` false, so the
    // cast to unsigned only compares real counts.
    if (!at_end || !crc_ok || static_cast<zip_uint64_t>(read) != st.size) return std::nullopt;
    return bytes;
}

}  // namespace mivra
