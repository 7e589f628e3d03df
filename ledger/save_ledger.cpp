#include "ledger/save_ledger.h"

#include "ledger/copy_ledger.h"
#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_ledger.h"
#include "ledger/side_files.h"
#include "text/cp1252.h"

namespace mivra {

MessageBox NoVouchersNotice() {
    return {"Meddelande", "Inga verifikationer har bokförts.", Icon::Information, Buttons::Ok};
}

std::optional<Failure> RefuseSaveTarget(SaveKind kind, const std::string& chosen,
                                        const std::string& ledger_path) {
    // The same file under another spelling would be copied onto itself.
    if (chosen == ledger_path || SameFile(chosen, ledger_path)) {
        return Refusal("Felmeddelande",
                       kind == SaveKind::SaveAs
                           ? "Du kan inte spara den öppnade bokföringsboken till den öppnade "
                             "bokföringsboken. Bokföringen finns ju redan där. Åtgärden avbryts."
                           : "Du kan inte kopiera den öppnade bokföringsboken till den öppnade "
                             "bokföringsboken. Bokföringen finns ju redan där. Åtgärden avbryts.");
    }
    if (!HasExtension(chosen, ".bok")) {
        return Refusal("Felmeddelande",
                       kind == SaveKind::SaveAs
                           ? "Bokföringsbokens namn måste sluta med .bok t ex Bokföring.bok så "
                             "åtgätden avbryts."
                           : "Bokföringsbokens namn måste sluta med .bok t ex Kopia.bok så "
                             "kopieringen avbryts.");
    }
    return std::nullopt;
}

std::string ProposedCopyPath(const std::string& last_copy_path_field) {
    return Utf8FromCp1252(Trim(last_copy_path_field));
}

bool CopyNeedsQuestion(const std::string& chosen, const std::string& last_copy_path_field,
                       bool target_exists) {
    return target_exists && std::string(Trim(chosen)) != ProposedCopyPath(last_copy_path_field);
}

MessageBox ReplaceCopyQuestion() {
    return {
        "Meddelande",
        "Bokföringsboken Du valt att kopiera till finns redan. Du kommer att skriva över allt i "
        "kopian. Vill Du ändå fortsätta?",
        Icon::Question, Buttons::YesNo};
}

std::string LastCopyPathAfter(const std::string& chosen, const std::string& current_field) {
    auto stored = Cp1252FromUtf8(chosen);
    if (!stored || stored->size() >= kLastCopyPathWidth) return current_field;
    return PadField(*stored, kLastCopyPathWidth);
}

Failure SaveAsFailure() {
    return FatalFailure("Felmeddelande",
                        "Det gick inte att spara. Kontrollera att enheten Du vill spara till är "
                        "klar. Av säkerhetsskäl avslutas nu Mivra.",
                        Icon::Warning);
}

Failure SaveCopyFailure() {
    return FatalFailure("Felmeddelande",
                        "Det gick inte att kopiera. Kontrollera att enheten Du vill kopiera till "
                        "är klar. Av säkerhetsskäl avslutas nu Mivra.",
                        Icon::Warning);
}

namespace {

// Whether `chosen` is where this ledger made its last copy: that copy's side
// files are older versions of the ledger's own and are replaced.
bool IsOwnLastCopy(const Ledger& ledger, const std::string& chosen) {
    const std::string last = ProposedCopyPath(ledger.last_copy_path);
    return !last.empty() && (last == chosen || SameFile(last, chosen));
}

// Copies the ledger and everything beside it to `chosen`, the ledger closed
// meanwhile. `failure` is what a failed copy is (both end the program).
Outcome<std::optional<MovedAside>> CopyWhole(FileLayer& files, Ledger& ledger,
                                             const std::string& chosen, bool own_copy,
                                             const Failure& failure) {
    // A ledger open for writing elsewhere would go on writing into the file
    // this replaces, and everything it wrote would be lost.
    LockAttempt target_lock;
    if (FileExists(chosen)) {
        target_lock = files.LockExclusive(chosen);
        if (target_lock.held_elsewhere) return Refusal("Meddelande", LedgerInUseText(chosen));
    }
    std::optional<MovedAside> moved;
    if (!own_copy) {
        auto aside = MoveSideFilesAside(chosen, files, HistoryNow(),
                                        "Bokföringsboken har inte sparats till " + chosen + ".");
        if (!aside) return aside.failure();
        moved = std::move(*aside);
    }
    ledger.Close();
    if (!CopyLedgerFile(files, ledger.ledger_path, chosen) ||
        !CopyLedgerCompanions(files, ledger.ledger_path, chosen)) {
        if (moved) PutSideFilesBack(chosen, *moved, files);
        (void)ledger.Reopen(files);
        return failure;
    }
    return moved;
}

// The copy's history says where it came from, the original's where it went
// (unless another program writes the original: its history is that one's).
SaveNotices RecordCopy(FileLayer& files, const std::string& from, const std::string& to,
                       const std::optional<MovedAside>& moved, bool going_on_in_copy,
                       bool original_is_ours, int vouchers) {
    SaveNotices notices;
    if (moved) notices.push_back(MovedAsideNotice(*moved));
    // A copy of a ledger from before the history starts its own history too.
    if (auto failed =
            RecordHistory(to, CopiedEvent(from, moved ? moved->folder : ""), files, vouchers))
        notices.push_back(*failed);
    if (!original_is_ours) return notices;
    if (auto failed = RecordHistory(from, CopySavedEvent(to, going_on_in_copy), files, vouchers))
        notices.push_back(*failed);
    return notices;
}

}  // namespace

Outcome<SaveNotices> SaveLedgerAs(FileLayer& files, Ledger& ledger, const std::string& chosen) {
    const std::string from = ledger.ledger_path;
    const bool original_is_ours = !ledger.read_only();
    // The file is let go while it is copied and taken up again under its new name.
    auto moved = CopyWhole(files, ledger, chosen, false, SaveAsFailure());
    if (!moved) return moved.failure();
    ledger.ledger_path = chosen;
    // The writer's lock moves with the ledger to its new file; the copy is
    // ours to write even when the old file was open elsewhere.
    LockAttempt attempt = files.LockExclusive(chosen);
    ledger.set_read_only(attempt.held_elsewhere);
    ledger.set_lock(std::move(attempt.lock));
    if (!ledger.Reopen(files)) return SaveAsFailure();
    return RecordCopy(files, from, chosen, *moved, true, original_is_ours, ledger.voucher_count());
}

Outcome<SaveNotices> SaveLedgerCopy(FileLayer& files, Ledger& ledger, const std::string& chosen) {
    auto moved = CopyWhole(files, ledger, chosen, IsOwnLastCopy(ledger, chosen), SaveCopyFailure());
    if (!moved) return moved.failure();
    if (!ledger.Reopen(files)) return SaveCopyFailure();
    SaveNotices notices = RecordCopy(files, ledger.ledger_path, chosen, *moved, false,
                                     !ledger.read_only(), ledger.voucher_count());
    if (ledger.read_only()) return notices;  // the copy is made; the note of it cannot be
    ledger.last_copy_path = LastCopyPathAfter(chosen, ledger.last_copy_path);
    if (!ledger.WriteLastCopyPath() || !ledger.Sync()) return SaveCopyFailure();
    return notices;
}

}  // namespace mivra
