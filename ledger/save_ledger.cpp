#include "ledger/save_ledger.h"

#include "ledger/copy_ledger.h"
#include "ledger/ledger_paths.h"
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

Status SaveLedgerAs(FileLayer& files, Ledger& ledger, const std::string& chosen) {
    // The file is let go while it is copied and taken up again under its new name.
    ledger.Close();
    if (!CopyLedgerFile(files, ledger.ledger_path, chosen) ||
        !CopyLedgerCompanions(files, ledger.ledger_path, chosen)) {
        (void)ledger.Reopen(files);
        return SaveAsFailure();
    }
    ledger.ledger_path = chosen;
    // The writer's lock moves with the ledger to its new file; the copy is
    // ours to write even when the old file was open elsewhere.
    LockAttempt attempt = files.LockExclusive(chosen);
    ledger.set_read_only(attempt.held_elsewhere);
    ledger.set_lock(std::move(attempt.lock));
    if (!ledger.Reopen(files)) return SaveAsFailure();
    return Success();
}

Status SaveLedgerCopy(FileLayer& files, Ledger& ledger, const std::string& chosen) {
    ledger.Close();
    bool copied = CopyLedgerFile(files, ledger.ledger_path, chosen) &&
                  CopyLedgerCompanions(files, ledger.ledger_path, chosen);
    if (!ledger.Reopen(files) || !copied) return SaveCopyFailure();
    if (ledger.read_only()) return Success();  // the copy is made; the note of it cannot be
    ledger.last_copy_path = LastCopyPathAfter(chosen, ledger.last_copy_path);
    if (!ledger.WriteLastCopyPath() || !ledger.Sync()) return SaveCopyFailure();
    return Success();
}

}  // namespace mivra
