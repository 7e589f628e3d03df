#include "ledger/import_ledger.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "text/text_conventions.h"
#include "ledger/convert_older.h"
#include "ledger/ledger_paths.h"

namespace mivra {

LedgerProperties WithCurrentFiscalYear(LedgerProperties properties, CalendarDate today) {
    int yy = today.year % 100;
    properties.fiscal_start = yy * 10000 + 101;
    properties.fiscal_end = yy * 10000 + 1231;
    return properties;
}

AccountRecord ImportedAccount(int number, const AccountRecord& source) {
    AccountRecord out;
    if (!(std::fabs(source.balance) >= kAmountTolerance)) {
        out.balance = std::isnan(source.balance) ? 0 : source.balance;
        return out;
    }
    out.name = source.name;
    if (number < 3000) {
        out.opening_balance = source.balance;
        out.balance = source.balance;
    }
    // Income and expense accounts start the year from nothing: neither an
    // opening balance nor last year's result is carried over.
    return out;
}

ImportSource CheckImportSource(const std::string& source_path, const std::string& new_ledger_path) {
    if (source_path == new_ledger_path || SameFile(source_path, new_ledger_path)) {
        return ImportSource::IsNewLedger;
    }
    return FileExists(source_path) ? ImportSource::Usable : ImportSource::Missing;
}

MessageBox ImportSourceRefusal(ImportSource check) {
    if (check == ImportSource::IsNewLedger) {
        return {
            "Felmeddelande",
            "Du kan inte importera från samma bokföringsbok som den Du skapar. Importen avbryts.",
            Icon::Critical, Buttons::Ok};
    }
    return {"Felmeddelande", "Bokföringsboken finns inte!", Icon::Warning, Buttons::Ok};
}

Failure NewLedgerFailure() { return OpenCommandFailure(); }

Outcome<OpenedLedger> OpenImportSource(FileLayer& files, const std::string& path) {
    auto opened = OpenLedger(files, path, {.read_only = true});
    if (opened) return opened;
    if (opened.failure().message == NotALedgerFailure().message) {
        return Refusal(
            "Felmeddelande",
            "Filen Du valt att importera från har ej skapats av Mivra. Importen avbryts.",
            Icon::Warning);
    }
    return NewLedgerFailure();
}

Status WriteNewLedgerProperties(Ledger& target, const LedgerProperties& properties,
                                CalendarDate today) {
    target.properties = WithCurrentFiscalYear(properties, today);
    if (!target.WriteProperties() || !target.Sync()) return NewLedgerFailure();
    return Success();
}

Status ImportAccounts(Ledger& target, const Ledger& source) {
    constexpr int kAccounts = kLastAccount - kFirstAccount + 1;
    std::vector<std::byte> region(static_cast<std::size_t>(kAccounts) * kAccountView);
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        AccountRecord& slot = target.accounts.at(n);
        slot = ImportedAccount(n, source.accounts.at(n));
        std::memcpy(region.data() + static_cast<std::size_t>(n - kFirstAccount) * kAccountView,
                    EncodeAccount(slot).data(), kAccountView);
    }
    FileHandle* f = target.file();
    if (!f || !f->WriteAt(AccountOffset(kFirstAccount), region) || !target.Sync()) {
        return NewLedgerFailure();
    }
    return Success();
}

Status ImportQuickPostings(Ledger& target, Ledger& source) {
    for (int i = 0; i < kQuickPostingCount; ++i) {
        const char letter = QuickPostingLetter(i);
        // Copied as stored, unused date field included.
        VoucherBytes bytes;
        FileHandle* from = source.file();
        FileHandle* to = target.file();
        if (!from || !to || !from->ReadAt(QuickPostingOffset(letter), bytes) ||
            !to->WriteAt(QuickPostingOffset(letter), bytes)) {
            return NewLedgerFailure();
        }
        target.quick_posting_names[static_cast<std::size_t>(i)] = DecodeVoucher(bytes).text;
    }
    if (!target.Sync()) return NewLedgerFailure();
    return Success();
}

}  // namespace mivra
