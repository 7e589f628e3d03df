/*
 * Copies a ledger file and the files kept beside it to another ledger path. CopyLedgerFile streams
 * the bytes into a StagedFile's temporary path and commits it. CopyLedgerCompanions walks the side
 * paths of both ledgers in step: it copies each file through CopyLedgerFile and hands the underlag
 * folder to CopyAttachments, which copies the folder's files first and its index last.
 */
#include "ledger/copy_ledger.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <vector>

#include "ledger/attachments.h"
#include "ledger/ledger_paths.h"
#include "platform/atomic_file.h"

namespace mivra {

bool CopyLedgerFile(FileLayer& files, const std::string& from, const std::string& to) {
    if (SameFile(from, to)) return false;
    auto source = files.Open(from, OpenMode::Read);
    if (!source) return false;
    auto length = source->Length();
    if (!length) return false;

    StagedFile staged(to);
    {
        auto target = files.Open(staged.temp_path(), OpenMode::Create);
        if (!target) return false;
        // Copied in 1 MiB blocks, each buffer sized by the min: a 2.5 MiB ledger takes blocks of
        // 1, 1 and 0.5 MiB. An empty source runs no block and commits an empty file.
        constexpr std::int64_t kBlock = 1 << 20;
        std::vector<std::byte> buffer;
        for (std::int64_t at = 0; at < *length; at += kBlock) {
            buffer.resize(static_cast<std::size_t>(std::min(kBlock, *length - at)));
            if (!source->ReadAt(at, buffer) || !target->WriteAt(at, buffer)) return false;
        }
        if (!target->Sync()) return false;
    }
    return staged.Commit();
}

namespace {

namespace fs = std::filesystem;

// The underlag of ledger `from` into ledger `to`'s folder.
bool CopyAttachments(FileLayer& files, const std::string& from_ledger,
                     const std::string& to_ledger) {
    const std::string from = AttachmentFolder(from_ledger);
    const std::string to = AttachmentFolder(to_ledger);
    std::error_code ec;
    // A check that fails with an error gives false; a folder that simply does not exist gives
    // true.
    if (!fs::exists(from, ec)) return !ec;  // never any underlag: nothing to carry
    if (!fs::is_directory(from, ec)) return false;
    if (!EnsureFolder(to)) return false;
    const std::string index_path = AttachmentIndexPath(from_ledger);
    const std::string index = fs::path(index_path).filename().string();
    std::error_code listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, listing)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        // The index is skipped here and copied after the loop. Subfolders and other entries that
        // are not regular files are never copied.
        if (name == index || !entry.is_regular_file(kind)) continue;
        const std::string target = (fs::path(to) / name).string();
        // Named by their content, so one already there holds the same bytes.
        if (FileExists(target)) continue;
        if (!CopyLedgerFile(files, entry.path().string(), target)) return false;
    }
    // A listing error ends the loop early, so it is reported as a failure instead of counting a
    // partial copy as done.
    if (listing) return false;
    // Last, so it never names a file that is not there yet.
    if (!FileExists(index_path)) return true;
    return CopyLedgerFile(files, index_path, AttachmentIndexPath(to_ledger));
}

}  // namespace

bool CopyLedgerCompanions(FileLayer& files, const std::string& from, const std::string& to) {
    const std::vector<std::string> sources = LedgerSidePaths(from);
    const std::vector<std::string> targets = LedgerSidePaths(to);
    const std::string attachments = AttachmentFolder(from);
    // Relies on LedgerSidePaths giving both ledgers' paths in the same order, so that sources[i]
    // pairs with targets[i].
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i] == attachments) {
            if (!CopyAttachments(files, from, to)) return false;
            continue;
        }
        std::error_code ec;
        // Removing a target that is not there is no error. Only a failed existence check or a
        // failed removal fails the copy.
        if (!fs::exists(sources[i], ec)) {
            if (ec) return false;
            fs::remove(targets[i], ec);
            if (ec) return false;
            continue;
        }
        if (!CopyLedgerFile(files, sources[i], targets[i])) return false;
    }
    return true;
}

}  // namespace mivra
