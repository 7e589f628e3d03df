#pragma once
// Filling a new ledger from last year's: the properties with this year as the
// fiscal year, the chart with last year's closing balances as opening
// balances, and the quick postings. Each step writes into the new ledger
// (open, with its in-memory state kept equal to the file) and syncs.

#include <optional>
#include <string>

#include "ledger/ledger.h"
#include "ledger/open_ledger.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

// The fiscal year of a new ledger without a year to follow: the current
// calendar year, whatever the properties held before.
LedgerProperties WithCurrentFiscalYear(LedgerProperties properties, CalendarDate today);

// The fiscal year that follows `current`: it starts the day after current's
// end and lasts one year (a broken year stays broken, a first long or short
// year is followed by a whole one). Without a current year, or when its end
// is no date, the current calendar year.
LedgerProperties WithFollowingFiscalYear(LedgerProperties properties,
                                         const std::optional<LedgerProperties>& current,
                                         CalendarDate today);

// What the balance-sheet accounts carried over from `source` add up to; 0
// when last year's result was posted to equity before the year was closed.
double CarryOverDifference(const AccountTable& source);
// The question before the chart is imported when the carried-over balances
// do not sum to zero (Ja imports all the same); nothing when they do.
std::optional<MessageBox> CarryOverWarning(const AccountTable& source);

// Slot `number` of the new ledger from the same slot of the source: every
// account keeps its name; a balance-sheet account (below 3000) opens with
// last year's closing balance (0 when it closed at 0,00); an income or
// expense account starts from 0.
AccountRecord ImportedAccount(int number, const AccountRecord& source);

// The files beside last year's ledger that still hold for the new one: the
// settings (organisation number, company form and any other key, but not the
// VAT periods reported, which name last year's vouchers), the VAT codes, the
// income-tax return's account fields (not the amounts entered by hand), the
// bank rules and the statements' column mappings. Not the bank lines already
// posted, the history or the underlag: they are last year's.
// False on any failure.
[[nodiscard]] bool CarryLedgerSettings(FileLayer& files, const std::string& from,
                                       const std::string& to);

// Whether a chosen source can be imported from: not the new ledger itself
// (under any spelling), and not a path that names no file.
enum class ImportSource { Usable, IsNewLedger, Missing };
ImportSource CheckImportSource(const std::string& source_path, const std::string& new_ledger_path);
// The message of a source that is not usable.
MessageBox ImportSourceRefusal(ImportSource check);

// Opens the source read-only, its balances repaired in memory as opening it
// would repair them, so what is carried over is what last year's reports
// show. A file that is not a ledger is refused; a read failure is fatal.
[[nodiscard]] Outcome<OpenedLedger> OpenImportSource(FileLayer& files, const std::string& path);

// The fatal message of the new-ledger command.
Failure NewLedgerFailure();

// Writes the new ledger's properties, fiscal year included, as given.
[[nodiscard]] Status WriteNewLedgerProperties(Ledger& target, const LedgerProperties& properties);

// Step 2: every slot 1000-9999 from the source; the settings slot (the chart
// type) stays the new ledger's own.
[[nodiscard]] Status ImportAccounts(Ledger& target, const Ledger& source);

// Step 3: quick postings A-J copied unchanged; last_copy_path is not.
[[nodiscard]] Status ImportQuickPostings(Ledger& target, Ledger& source);

// All of it without a question, as mivra-cli new --från does: the source's
// properties with the fiscal year that follows its own, its chart type, the
// chart with opening balances, the quick postings and the files beside it.
[[nodiscard]] Status ImportNextYear(Ledger& target, Ledger& source, FileLayer& files,
                                    CalendarDate today);
// Why a source whose carried balances do not sum to zero is refused without
// --force; nothing when they sum to zero.
std::optional<Failure> CarryOverRefusal(const AccountTable& source);

}  // namespace mivra
