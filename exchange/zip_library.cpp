#include "exchange/zip_library.h"

#include <dlfcn.h>

namespace mivra {
namespace {

template <class Function>
bool Find(void* handle, const char* name, Function& into) {
    into = reinterpret_cast<Function>(::dlsym(handle, name));
    return into != nullptr;
}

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
    static const ZipLibrary* const lib = Load();
    return lib;
}

}  // namespace mivra
