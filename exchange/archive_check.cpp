/*
 * Reads a year's archive zip wholly into memory and checks it in three passes. Each pass adds a
 * Swedish sentence to the result for every thing that does not hold, instead of stopping at the
 * first. ArchiveReader lists the entries once and caches each entry's bytes and SHA-256, so the
 * manifest pass reads and hashes every listed file and the later passes reuse those hashes. The
 * manifest pass runs first, then the SIE-against-ledger pass, then the underlag-against-index
 * pass. Only an archive that cannot be opened as a zip fails the whole call.
 */
#include "exchange/archive_check.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "exchange/archive.h"
#include "exchange/sie_syntax.h"
#include "exchange/zip_library.h"
#include "ledger/attachments.h"
#include "ledger/open_ledger.h"
#include "platform/atomic_file.h"

namespace mivra {
namespace {

constexpr const char* kTitle = "Kontrollera arkivet";

// Deleter for the unique_ptr that owns the opened zip, so the handle is discarded on every return
// path of CheckYearArchive.
struct ZipCloser {
    const ZipLibrary* lib;
    void operator()(zip_t* z) const { lib->discard(z); }
};

// Formats öre as kronor with a comma and two decimals: -12345 gives "-123,45" and 5 gives "0,05".
// The sign is split off first so the division and remainder work on the magnitude.
std::string Kronor(std::int64_t ore) {
    std::string sign = ore < 0 ? "-" : "";
    std::uint64_t v = static_cast<std::uint64_t>(ore < 0 ? -ore : ore);
    std::string cents = std::to_string(v % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return sign + std::to_string(v / 100) + "," + cents;
}

// Rounds to the nearest öre, so a balance of 12.34 whose double lands just below 1234 öre still
// compares equal to the SIE file's 1234.
std::int64_t Ore(double kronor) { return std::llround(kronor * 100.0); }

// Wraps the open zip for the three passes. Entries are addressed by name, and bytes and hashes are
// cached per name so each file is decompressed and hashed at most once while it stays cached.
class ArchiveReader {
  public:
    ArchiveReader(const ZipLibrary& lib, zip_t* zip) : lib_(lib), zip_(zip) {}

    const std::map<std::string, zip_uint64_t>& names() const { return names_; }
    // Folder entries (names ending in '/') and nameless or empty-named entries are skipped, so
    // names() holds files only. If a name occurs twice, emplace keeps the first index.
    void ListEntries() {
        zip_int64_t count = lib_.get_num_entries(zip_, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = lib_.get_name(zip_, static_cast<zip_uint64_t>(i), 0);
            if (!name) continue;
            std::string text(name);
            if (!text.empty() && text.back() != '/')
                names_.emplace(std::move(text), static_cast<zip_uint64_t>(i));
        }
    }
    // The entry's bytes, read once; nothing when it is missing or damaged.
    const std::string* Bytes(const std::string& name) {
        // A failed read is not cached, so a later call tries again.
        if (auto it = cache_.find(name); it != cache_.end()) return &it->second;
        auto at = names_.find(name);
        if (at == names_.end()) return nullptr;
        auto bytes = ReadZipEntry(lib_, zip_, at->second);
        if (!bytes) return nullptr;
        return &cache_.emplace(name, std::move(*bytes)).first->second;
    }
    // The SHA-256 of an entry, computed once; nothing when it cannot be read.
    std::optional<std::string> Hash(const std::string& name) {
        // Hashes outlive Forget: once an entry has been hashed, its bytes can be dropped and the
        // hash is still answered here.
        auto it = hashes_.find(name);
        if (it != hashes_.end()) return it->second;
        const std::string* bytes = Bytes(name);
        if (!bytes) return std::nullopt;
        return hashes_.emplace(name, Sha256Hex(*bytes)).first->second;
    }
    std::int64_t Size(const std::string& name) const {
        zip_stat_t st;
        lib_.stat_init(&st);
        // Uses the uncompressed size stated in the zip's directory, without reading the entry.
        // names_.at throws for an unlisted name, so callers pass only names found in names().
        if (lib_.stat_index(zip_, names_.at(name), 0, &st) != 0) return -1;
        return static_cast<std::int64_t>(st.size);
    }
    // Underlag are read once each, for the manifest and the index; the
    // large ones need not stay in memory once both are done.
    void Forget(const std::string& name) { cache_.erase(name); }

  private:
    const ZipLibrary& lib_;
    zip_t* zip_;
    std::map<std::string, zip_uint64_t> names_;
    std::map<std::string, std::string> cache_;
    std::map<std::string, std::string> hashes_;
};

// Every manifest line is counted in files and passed to progress, duplicates and missing entries
// included, so done reaches total. Seeding listed with the manifest's own name keeps it from being
// reported as absent from itself.
void CheckManifest(ArchiveReader& reader, ArchiveCheck& result, const ArchiveProgress& progress) {
    const std::string* manifest_bytes = reader.Bytes(kManifestName);
    if (!manifest_bytes) {
        result.problems.push_back(std::string(kManifestName) +
                                  " saknas eller kan inte l\xC3\xA4sas, s\xC3\xA5 inga filer kan "
                                  "kontrolleras mot den.");
        return;
    }
    auto manifest = ParseManifest(*manifest_bytes, result.problems);
    result.files = static_cast<int>(manifest.size());
    std::set<std::string> listed{kManifestName};
    int done = 0;
    for (const ManifestLine& line : manifest) {
        // A duplicate path is reported once per extra occurrence and is not checked again.
        if (!listed.insert(line.path).second) {
            result.problems.push_back(line.path + " st\xC3\xA5r mer \xC3\xA4n en g\xC3\xA5ng i " +
                                      kManifestName + ".");
        } else if (!reader.names().contains(line.path)) {
            result.problems.push_back(line.path + " saknas i arkivet.");
        } else if (const std::string* bytes = reader.Bytes(line.path); !bytes) {
            result.problems.push_back(line.path + " \xC3\xA4r skadad och kan inte l\xC3\xA4sas.");
        } else {
            if (line.size < 0) {
                result.problems.push_back(line.path + ": storleken saknas i " + kManifestName +
                                          ".");
            } else if (static_cast<std::int64_t>(bytes->size()) != line.size) {
                result.problems.push_back(line.path + ": " + std::to_string(bytes->size()) +
                                          " byte, men " + kManifestName + " s\xC3\xA4ger " +
                                          std::to_string(line.size) + ".");
            }
            // The hash is always present here, because the bytes were just read and are cached.
            if (*reader.Hash(line.path) != line.sha256) {
                result.problems.push_back(line.path + ": SHA-256 st\xC3\xA4mmer inte med " +
                                          kManifestName + " (filen har \xC3\xA4ndrats).");
            }
            // The underlag need not stay in memory: their hashes are kept for
            // the index's check, while the SIE file and the ledger are read again.
            if (line.path.starts_with(kArchiveAttachmentFolder) &&
                line.path != std::string(kArchiveAttachmentFolder) + "index.txt") {
                // The index is left cached because the underlag pass parses it afterwards.
                reader.Forget(line.path);
            }
        }
        if (progress) progress(++done, result.files);
    }
    // Any file in the zip that the manifest does not name is reported, whatever its folder.
    for (const auto& [name, index] : reader.names()) {
        if (!listed.contains(name))
            result.problems.push_back(name + " finns i arkivet men inte i " + kManifestName + ".");
    }
}

// The amounts of `label` with year 0 of the SIE file, by account, in öre.
std::map<int, std::int64_t> SieAmounts(const std::vector<SieRecord>& records,
                                       std::string_view label) {
    std::map<int, std::int64_t> amounts;
    for (const SieRecord& r : records) {
        // Records with fewer than three fields, or for a year other than 0, are passed over.
        // Amounts that do not parse are skipped, and two records for one account are added
        // together.
        if (r.label != label || r.fields.size() < 3 || r.fields[0].text != "0") continue;
        auto amount = ParseSieAmount(r.fields[2].text);
        int account = std::atoi(r.fields[1].text.c_str());
        if (amount) amounts[account] += *amount;
    }
    return amounts;
}

void CheckSie(ArchiveReader& reader, ArchiveCheck& result) {
    std::vector<std::string> sie_names, ledger_names;
    for (const auto& [name, index] : reader.names()) {
        std::string_view n(name);
        if (n.starts_with(kArchiveSieFolder) && n.ends_with(".se")) sie_names.push_back(name);
        if (n.starts_with(kArchiveLedgerFolder) && n.ends_with(".bok"))
            ledger_names.push_back(name);
    }
    // With none or several of either, there is no single pair to compare, so this pass stops after
    // one problem.
    if (sie_names.size() != 1 || ledger_names.size() != 1) {
        result.problems.push_back("Arkivet ska ha en SIE-fil i " + std::string(kArchiveSieFolder) +
                                  " och en bokf\xC3\xB6ringsbok i " + kArchiveLedgerFolder +
                                  ", men har " + std::to_string(sie_names.size()) + " och " +
                                  std::to_string(ledger_names.size()) + ".");
        return;
    }
    const std::string* sie = reader.Bytes(sie_names[0]);
    const std::string* bok = reader.Bytes(ledger_names[0]);
    if (!sie || !bok) return;  // said by the manifest's check

    // The ledger is opened from a copy of its own: never the archive's bytes
    // in place, and read-only, so nothing is written.
    ScratchFolder scratch;
    const std::string copy = scratch.File("arkiv.bok");
    if (!scratch.ok() || !WriteFileAtomically(copy, *bok)) {
        result.problems.push_back(
            "Bokf\xC3\xB6ringsboken i arkivet kunde inte kopieras f\xC3\xB6r "
            "att j\xC3\xA4mf\xC3\xB6ras med SIE-filen.");
        return;
    }
    // opened is declared after scratch, so the ledger is destroyed before its folder and copy are
    // removed.
    auto opened = OpenLedger(DiskFiles(), copy, {.read_only = true});
    if (!opened) {
        result.problems.push_back(ledger_names[0] +
                                  " kan inte \xC3\xB6ppnas: " + opened.failure().message.text);
        return;
    }
    const AccountTable& accounts = opened->ledger.accounts;
    const auto records = SplitSieRecords(*sie);
    // Compares one SIE label against the ledger over an account range. An account not in use
    // counts as 0. Each matched SIE entry is erased, so whatever remains in in_sie afterwards lies
    // outside the range. Example: #UB 0 1930 1500.50 against a ledger balance of 1500.5 gives
    // 150050 öre on both sides and no problem.
    const auto compare = [&](std::string_view label, int from, int to, const char* what) {
        auto in_sie = SieAmounts(records, label);
        for (int n = from; n <= to; ++n) {
            const AccountRecord& a = accounts.at(n);
            std::int64_t ledger_ore = a.InUse() ? Ore(a.balance) : 0;
            auto it = in_sie.find(n);
            std::int64_t sie_ore = it == in_sie.end() ? 0 : it->second;
            if (it != in_sie.end()) in_sie.erase(it);
            if (ledger_ore != sie_ore) {
                result.problems.push_back("Konto " + std::to_string(n) + ": " + what +
                                          " \xC3\xA4r " + Kronor(sie_ore) + " i SIE-filen men " +
                                          Kronor(ledger_ore) + " i bokf\xC3\xB6ringsboken.");
            }
        }
        // The wording of the leftover sentence follows the range: balance accounts for the range
        // starting at kFirstAccount, result accounts otherwise.
        for (const auto& [n, ore] : in_sie) {
            result.problems.push_back("SIE-filen har " + std::string(label) + " f\xC3\xB6r " +
                                      std::to_string(n) + ", som inte \xC3\xA4r ett " +
                                      (from == kFirstAccount ? "balanskonto" : "resultatkonto") +
                                      " i bokf\xC3\xB6ringsboken.");
        }
    };
    // Accounts up to 2999 are checked against closing balances, those from 3000 against results.
    compare("#UB", kFirstAccount, 2999,
            "utg\xC3\xA5"
            "ende balans");
    compare("#RES", 3000, kLastAccount, "resultatet");
}

// Checks underlag against the index in both directions. Each indexed file must exist and match the
// listed hash and size, and each file in the folder must be indexed.
void CheckAttachments(ArchiveReader& reader, ArchiveCheck& result) {
    const std::string folder = kArchiveAttachmentFolder;
    const std::string index_name = folder + "index.txt";
    std::set<std::string> in_folder;
    for (const auto& [name, index] : reader.names()) {
        if (name.starts_with(folder) && name != index_name) in_folder.insert(name);
    }
    const std::string* index = reader.Bytes(index_name);
    if (!index) {
        // Saying nothing is right only for an archive with no underlag at all. Any file in the
        // folder, or an index entry that cannot be read, is reported.
        if (!in_folder.empty() || reader.names().contains(index_name)) {
            result.problems.push_back(index_name +
                                      " saknas eller kan inte l\xC3\xA4sas, s\xC3\xA5 "
                                      "underlagen kan inte kontrolleras.");
        }
        return;
    }
    std::set<std::string> named;
    for (const Attachment& a : ParseAttachmentIndex(*index)) {
        // Counted before any check, so attachments reports what the index lists, whether found or
        // not.
        ++result.attachments;
        const std::string name = folder + StoredName(a);
        const std::string which =
            "Underlaget " + a.original_name + " till verifikation " + std::to_string(a.voucher_no);
        named.insert(name);
        if (!reader.names().contains(name)) {
            result.problems.push_back(which + " saknas i arkivet (" + name + ").");
            continue;
        }
        // Usually answered from the hash cached by the manifest pass, since those bytes were
        // forgotten there.
        const auto hash = reader.Hash(name);
        if (!hash) {
            result.problems.push_back(which + " \xC3\xA4r skadat och kan inte l\xC3\xA4sas (" +
                                      name + ").");
        } else if (*hash != a.sha256 || !StoredName(a).starts_with(*hash)) {
            // The stored name must begin with the file's own hash as well as match the index, so a
            // file renamed or swapped inside the folder is caught.
            result.problems.push_back(which +
                                      ": filens SHA-256 st\xC3\xA4mmer inte med dess namn "
                                      "och f\xC3\xB6rteckningen (" +
                                      name + ").");
        } else if (reader.Size(name) != a.size) {
            result.problems.push_back(which + ": " + std::to_string(reader.Size(name)) +
                                      " byte, men f\xC3\xB6rteckningen s\xC3\xA4ger " +
                                      std::to_string(a.size) + ".");
        }
        // Drops bytes read here for files the manifest did not list.
        reader.Forget(name);
    }
    for (const std::string& name : in_folder) {
        if (!named.contains(name))
            result.problems.push_back(name + " st\xC3\xA5r inte i " + index_name + ".");
    }
}

}  // namespace

// Returns a Refusal only when the archive cannot be read or the zip library cannot be loaded.
// Every other fault becomes a problem in the returned ArchiveCheck.
Outcome<ArchiveCheck> CheckYearArchive(const std::string& archive_path,
                                       const ArchiveProgress& progress, FileLayer& files) {
    auto unreadable = [&] {
        return Refusal(kTitle, archive_path + " kan inte l\xC3\xA4sas som zip-arkiv.",
                       Icon::Critical);
    };
    auto handle = files.Open(archive_path, OpenMode::Read);
    if (!handle) return unreadable();
    auto whole = handle->ReadWhole();
    if (!whole) return unreadable();
    auto span = whole->bytes();
    const ZipLibrary* lib = LoadZipLibrary();
    if (!lib) return Refusal(kTitle, kZipLibraryMissing, Icon::Critical);
    zip_error_t error;
    lib->error_init(&error);
    // The source reads straight from whole's buffer and does not free it (last argument 0), so
    // whole must outlive zip. It does, since whole is declared first and both live to the end of
    // this function.
    zip_source_t* source = lib->source_buffer_create(span.data(), span.size(), 0, &error);
    if (!source) {
        lib->error_fini(&error);
        return unreadable();
    }
    std::unique_ptr<zip_t, ZipCloser> zip(lib->open_from_source(source, ZIP_RDONLY, &error),
                                          ZipCloser{lib});
    lib->error_fini(&error);
    if (!zip) {
        // Once the zip opens, it owns the source; only when opening fails must the source be freed
        // here.
        lib->source_free(source);
        return unreadable();
    }
    ArchiveReader reader(*lib, zip.get());
    reader.ListEntries();
    ArchiveCheck result;
    // The order matters: the manifest pass fills the caches the later passes read from, and it
    // keeps the underlag index cached for the last pass.
    CheckManifest(reader, result, progress);
    CheckSie(reader, result);
    CheckAttachments(reader, result);
    return result;
}

}  // namespace mivra
