// Checking a year's archive ("<name>-arkiv.zip") years after it was written,
// when it may have been damaged on any medium in between: whatever the bytes,
// the check must end, and it may call the archive sound only when it is. So
// when it finds nothing wrong, every entry must read whole (its CRC holds)
// and be listed in MANIFEST.txt with its own size and SHA-256.
//
// The input is the archive file itself.

#include <zip.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exchange/archive.h"
#include "exchange/archive_check.h"
#include "exchange/zip_library.h"
#include "fuzz_support.h"
#include "ledger/attachments.h"

using namespace mivra;
using namespace mivra::fuzz;

namespace {

struct Discard {
    const ZipLibrary* lib;
    void operator()(zip_t* z) const { lib->discard(z); }
};

// Every file entry's bytes by index, read apart from the check; a damaged
// entry ends the run as a finding, since the check called the archive sound.
std::vector<std::pair<std::string, std::string>> ReadEveryEntry(const ZipLibrary& lib,
                                                                const std::string& path) {
    int error = 0;
    std::unique_ptr<zip_t, Discard> zip(lib.open(path.c_str(), ZIP_RDONLY, &error), {&lib});
    if (!zip) Fail("an archive called sound does not open");
    std::vector<std::pair<std::string, std::string>> entries;
    const zip_int64_t count = lib.get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = lib.get_name(zip.get(), index, 0);
        if (!name) Fail("an entry of an archive called sound has no name");
        std::string text(name);
        if (text.ends_with('/')) continue;
        zip_stat_t st;
        lib.stat_init(&st);
        if (lib.stat_index(zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            Fail("an entry of an archive called sound has no size");
        zip_file_t* file = lib.fopen_index(zip.get(), index, 0);
        if (!file) Fail("an entry of an archive called sound does not open");
        // Read past the size: libzip checks the CRC only on reaching the end.
        std::string bytes(st.size + 1, '\0');
        zip_uint64_t got = 0;
        zip_int64_t read = 0;
        while (got < bytes.size() &&
               (read = lib.fread(file, bytes.data() + got, bytes.size() - got)) > 0) {
            got += static_cast<zip_uint64_t>(read);
        }
        const bool whole = lib.fclose(file) == 0 && read == 0 && got == st.size;
        bytes.resize(st.size);
        if (!whole) Fail("a damaged entry in an archive called sound");
        entries.emplace_back(std::move(text), std::move(bytes));
    }
    return entries;
}

void CheckSound(const std::string& path, const ArchiveCheck& check) {
    const ZipLibrary* lib = LoadZipLibrary();
    if (!lib) Fail("libzip did not load");
    const auto entries = ReadEveryEntry(*lib, path);
    const std::string* manifest_bytes = nullptr;
    for (const auto& [name, bytes] : entries) {
        if (name == kManifestName) manifest_bytes = &bytes;
    }
    if (!manifest_bytes) Fail("an archive without a manifest called sound");
    std::vector<std::string> problems;
    const auto manifest = ParseManifest(*manifest_bytes, problems);
    if (!problems.empty()) Fail("an archive with a bad manifest called sound");
    if (check.files != static_cast<int>(manifest.size())) Fail("the files counted otherwise");
    std::map<std::string, const ManifestLine*> listed;
    for (const ManifestLine& line : manifest) listed.emplace(line.path, &line);
    for (const auto& [name, bytes] : entries) {
        if (name == kManifestName) continue;
        auto it = listed.find(name);
        if (it == listed.end()) Fail("an entry the manifest does not list, in a sound archive");
        if (it->second->size != static_cast<std::int64_t>(bytes.size()) ||
            it->second->sha256 != Sha256Hex(bytes)) {
            Fail("an entry that differs from the manifest, in a sound archive");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scratch& scratch = Scratch::Get();
    scratch.Clear();
    const std::string path = scratch.File("Bok-arkiv.zip");
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    int last = 0;
    auto checked = CheckYearArchive(path, [&](int done, int total) {
        if (done != last + 1 || done > total) Fail("the progress runs out of order");
        last = done;
    });
    if (!checked) return 0;
    if (last != checked->files) Fail("the progress did not reach every file");
    if (checked->problems.empty()) CheckSound(path, *checked);
    return 0;
}
