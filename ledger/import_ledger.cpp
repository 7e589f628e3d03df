/*
 * Builds a new ledger from last year's. It works out the fiscal year on the ledger's six-digit
 * YYMMDD dates, carries the accounts over with closing balances as opening balances, copies the
 * raw quick-posting records and copies the settings files kept beside the ledger. ImportNextYear
 * runs the steps in a fixed order: chart flag, properties, accounts, quick postings, side files.
 * Each step writes into the open target and syncs, and the first failure stops the run with the
 * earlier steps left written. CarryOverDifference, CarryOverWarning and CarryOverRefusal go
 * through ImportedAccount, so the check before an import sums exactly the balances the import
 * writes.
 */
#include "ledger/import_ledger.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <filesystem>
#include <span>

#include "ledger/convert_older.h"
#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "text/text_conventions.h"

namespace mivra {

// The year comes only from today: in 2026, yy is 26, giving 260101 to 261231. Any fiscal year
// already in `properties` is overwritten.
LedgerProperties WithCurrentFiscalYear(LedgerProperties properties, CalendarDate today) {
    int yy = today.year % 100;
    properties.fiscal_start = yy * 10000 + 101;
    properties.fiscal_end = yy * 10000 + 1231;
    return properties;
}

namespace {

// YYMMDD by the ledger rule (99 is 1999, every other year 20YY).
std::optional<std::chrono::year_month_day> LedgerDay(std::int32_t date) {
    // yy 99 reads as 1999 and 0 to 98 as 2000 to 2098. A value of a million or more has yy above
    // 99 and is refused below.
    const int yy = date / 10000;
    const int year = yy == 99 ? 1999 : 2000 + yy;
    std::chrono::year_month_day d{std::chrono::year(year),
                                  std::chrono::month(static_cast<unsigned>(date / 100 % 100)),
                                  std::chrono::day(static_cast<unsigned>(date % 100))};
    // ok() rejects impossible days and months, such as 250631 (31 June) or 251301.
    if (date < 0 || yy > 99 || !d.ok()) return std::nullopt;
    return d;
}

// Inverse of LedgerDay with the century dropped: 2026-06-30 gives 26*10000 + 6*100 + 30 = 260630.
std::int32_t LedgerDate(std::chrono::year_month_day d) {
    return static_cast<std::int32_t>((static_cast<int>(d.year()) % 100) * 10000 +
                                     static_cast<int>(static_cast<unsigned>(d.month())) * 100 +
                                     static_cast<int>(static_cast<unsigned>(d.day())));
}

}  // namespace

LedgerProperties WithFollowingFiscalYear(LedgerProperties properties,
                                         const std::optional<LedgerProperties>& current,
                                         CalendarDate today) {
    using namespace std::chrono;
    // An end that does not parse as a date falls back to the calendar year, just as a missing
    // current year does.
    auto end = current ? LedgerDay(current->fiscal_end) : std::nullopt;
    if (!end) return WithCurrentFiscalYear(std::move(properties), today);
    const year_month_day start{sys_days(*end) + days(1)};
    // A start on 29 February has no anniversary; the year then ends on 28 February.
    year_month_day anniversary = start + years(1);
    // Leap case: end 240228 gives start 2024-02-29. Adding a year yields the invalid 2025-02-29,
    // which becomes 2025-03-01, so the year ends 2025-02-28.
    if (!anniversary.ok()) anniversary = anniversary.year() / March / 1;
    // Example: end 250630 gives start 2025-07-01, anniversary 2026-07-01 and last day 2026-06-30,
    // so the new year is 250701 to 260630.
    const year_month_day last_day{sys_days(anniversary) - days(1)};
    // Past 2098 the two-digit years run out; the calendar year is all there is.
    if (static_cast<int>(last_day.year()) > 2098) {
        // A year ending in 2099 would be stored as 99, which LedgerDay reads back as 1999.
        return WithCurrentFiscalYear(std::move(properties), today);
    }
    properties.fiscal_start = LedgerDate(start);
    properties.fiscal_end = LedgerDate(last_day);
    return properties;
}

double CarryOverDifference(const AccountTable& source) {
    // Only slots below kFirstResultAccount add to the sum. Going through ImportedAccount makes
    // balances under kAmountTolerance count as zero, exactly as the import writes them.
    double sum = 0;
    for (int n = kFirstAccount; n < kFirstResultAccount; ++n)
        sum += ImportedAccount(n, source.at(n)).opening_balance;
    return sum;
}

std::optional<MessageBox> CarryOverWarning(const AccountTable& source) {
    const double difference = CarryOverDifference(source);
    // A difference that formats as 0,00 counts as none, so the residue of summing many doubles
    // raises no question.
    if (FormatMagnitude(difference) == "0,00") return std::nullopt;
    return MessageBox{
        "Import",
        "De ingående balanser som förs över summerar inte till noll: skillnaden är " +
            FormatDecimal(difference) +
            " kr. Troligen har årets resultat inte bokförts mot eget kapital i bokföringsboken Du "
            "importerar från (Dagbok - Bokför årets resultat...). Vill Du ändå importera "
            "kontoplan och ingående balanser? Välj Nej för att avbryta importen av kontoplanen.",
        Icon::Warning, Buttons::YesNo};
}

AccountRecord ImportedAccount(int number, const AccountRecord& source) {
    AccountRecord out;
    // Every named account comes along, at zero when it closed at zero: a
    // VAT account emptied by the last settlement is needed again next year.
    out.name = source.name;
    // Only the name and, for balance-sheet accounts, the balance are taken from the source.
    // Opening and current balance are set equal, so the year starts with no movement.
    if (number < kFirstResultAccount && std::fabs(source.balance) >= kAmountTolerance) {
        out.opening_balance = source.balance;
        out.balance = source.balance;
    }
    // Income and expense accounts start the year from nothing: neither an
    // opening balance nor last year's result is carried over.
    return out;
}

namespace {

// Copies a file kept beside the ledger, or removes the one at `to` when
// `from` has none. `drop_adjustments`: the income-tax return's amounts
// entered by hand ("justering" lines) belong to last year's return.
bool CarrySideFile(FileLayer& files, const std::string& from, const std::string& to,
                   bool drop_adjustments) {
    std::error_code ec;
    // An error while checking existence fails the copy rather than passing for a missing file. A
    // missing source removes any file at `to` left by an earlier ledger; removing a file that is
    // not there is no error.
    if (!std::filesystem::exists(from, ec)) {
        if (ec) return false;
        std::filesystem::remove(to, ec);
        return !ec;
    }
    auto read = ReadWholeFile(files, from);
    if (!read) return false;
    std::string bytes = std::move(*read);
    if (drop_adjustments) {
        std::string kept;
        // Splits on '\n' and keeps each line's end; a last line without one runs to the end. Only
        // lines beginning "justering " (with the space) are dropped.
        for (std::size_t pos = 0; pos < bytes.size();) {
            std::size_t end = bytes.find('\n', pos);
            end = end == std::string::npos ? bytes.size() : end + 1;
            std::string_view line(bytes.data() + pos, end - pos);
            if (!line.starts_with("justering ")) kept += line;
            pos = end;
        }
        bytes = std::move(kept);
        // When the file held only adjustments, no empty file is written and any old one at `to` is
        // removed.
        if (bytes.empty()) {
            std::filesystem::remove(to, ec);
            return !ec;
        }
    }
    return WriteFileAtomically(to, bytes, files);
}

}  // namespace

bool CarryLedgerSettings(FileLayer& files, const std::string& from, const std::string& to) {
    // Stops at the first step that fails; files handled before it stay written, and those after it
    // are left untouched.
    auto settings = LoadLedgerSettings(from, files);
    if (!settings) return false;
    // Last year's VAT periods and settlements belong to last year's vouchers.
    settings->vat_reported.clear();
    settings->vat_settlements.reset();
    std::error_code ec;
    // A file left at the new name by an earlier ledger must not pass for this one's.
    if (*settings == LedgerSettings{}) {
        // Equal to a default LedgerSettings once the VAT fields are cleared means nothing else is
        // set, so no settings file is written.
        std::filesystem::remove(LedgerSettingsPath(to), ec);
        if (ec) return false;
    } else if (!SaveLedgerSettings(to, *settings, files)) {
        return false;
    }
    // The bank rules and the statements' column mappings describe the bank
    // and the business, not the year: without them every rule is made again.
    return CarrySideFile(files, VatCodesPath(from), VatCodesPath(to), false) &&
           CarrySideFile(files, SruSettingsPath(from), SruSettingsPath(to), true) &&
           CarrySideFile(files, SidePath(from, ".regler"), SidePath(to, ".regler"), false) &&
           CarrySideFile(files, SidePath(from, ".kolumner"), SidePath(to, ".kolumner"), false);
}

ImportSource CheckImportSource(const std::string& source_path, const std::string& new_ledger_path) {
    // Checked before existence, so the new ledger's own path is reported as such whether or not it
    // exists yet.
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
    // Every value other than IsNewLedger, Usable included, gets the missing-file text.
    return {"Felmeddelande", "Bokföringsboken finns inte!", Icon::Warning, Buttons::Ok};
}

Failure NewLedgerFailure() { return OpenCommandFailure(); }

Outcome<OpenedLedger> OpenImportSource(FileLayer& files, const std::string& path) {
    auto opened = OpenLedger(files, path, {.read_only = true});
    if (opened) return opened;
    // A non-ledger is recognised by its message text, so that failure's message must differ from
    // every other OpenLedger failure.
    if (opened.failure().message == NotALedgerFailure().message) {
        return Refusal(
            "Felmeddelande",
            "Filen Du valt att importera från har ej skapats av Mivra. Importen avbryts.",
            Icon::Warning);
    }
    return NewLedgerFailure();
}

Status WriteNewLedgerProperties(Ledger& target, const LedgerProperties& properties) {
    // The in-memory properties are replaced before the write and are not put back when writing or
    // syncing fails.
    target.properties = properties;
    if (!target.WriteProperties() || !target.Sync()) return NewLedgerFailure();
    return Success();
}

Status ImportAccounts(Ledger& target, const Ledger& source) {
    constexpr int kAccounts = kLastAccount - kFirstAccount + 1;
    // All slots are encoded back to back and written with one WriteAt from the first account's
    // offset, which needs the account records to lie contiguously kAccountView apart. Slot n goes
    // at (n - kFirstAccount) * kAccountView.
    std::vector<std::byte> region(static_cast<std::size_t>(kAccounts) * kAccountView);
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        // target.accounts is set as well, keeping memory equal to the bytes written.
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
    // One sync after all letters. A failure partway leaves the earlier letters written, with no
    // sync from here.
    if (!target.Sync()) return NewLedgerFailure();
    return Success();
}

std::optional<Failure> CarryOverRefusal(const AccountTable& source) {
    const double difference = CarryOverDifference(source);
    if (FormatMagnitude(difference) == "0,00") return std::nullopt;
    // Same test as CarryOverWarning, worded for the command line, where --force takes the place of
    // answering Ja.
    return Refusal("Import",
                   "De ingående balanser som förs över summerar inte till noll: skillnaden är " +
                       FormatDecimal(difference) +
                       " kr. Troligen har årets resultat inte bokförts mot eget kapital "
                       "(mivra-cli bokslut). Ange --force för att ändå föra över dem.");
}

Status ImportNextYear(Ledger& target, Ledger& source, FileLayer& files, CalendarDate today) {
    // The chart type is kept in the settings slot's balance field; it is set and written before
    // anything else.
    target.accounts.at(kSettingsSlot).balance = source.accounts.chart_flag();
    if (!target.WriteAccount(kSettingsSlot)) return NewLedgerFailure();
    // The source's properties serve both as the base and as the year to follow, so the new year
    // starts the day after the source's fiscal end.
    if (auto s = WriteNewLedgerProperties(
            target, WithFollowingFiscalYear(source.properties, source.properties, today));
        !s) {
        return s;
    }
    if (auto s = ImportAccounts(target, source); !s) return s;
    if (auto s = ImportQuickPostings(target, source); !s) return s;
    // Side files come last; their failure fails the whole import, with the ledger steps already
    // written.
    if (!CarryLedgerSettings(files, source.ledger_path, target.ledger_path)) {
        return NewLedgerFailure();
    }
    return Success();
}

}  // namespace mivra
