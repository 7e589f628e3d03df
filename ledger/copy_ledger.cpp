#include "ledger/copy_ledger.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <vector>

#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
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

bool CopyLedgerCompanions(FileLayer& files, const std::string& from, const std::string& to) {
    for (auto path_of : {&LedgerSettingsPath, &VatCodesPath, &SruSettingsPath}) {
        const std::string source = path_of(from);
        const std::string target = path_of(to);
        std::error_code ec;
        if (!std::filesystem::exists(source, ec)) {
            if (ec) return false;
            std::filesystem::remove(target, ec);
            if (ec) return false;
            continue;
        }
        auto bytes = ReadWholeFile(files, source);
        if (!bytes || !WriteFileAtomically(target, *bytes, files)) return false;
    }
    return true;
}

}  // namespace mivra
