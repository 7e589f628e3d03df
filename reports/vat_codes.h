#pragma once
// The boxes ("rutor") of the VAT return and which account reports in which.
// Every account has a built-in box (or none) by its number; the user's own
// changes live in "<ledger name>.moms" beside the ledger, one
// "account box" per line, so a ledger without that file uses the defaults.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ledger/ledger_settings.h"  // VatCodesPath
#include "platform/file_layer.h"

namespace mivra {

// Which side of an account's movement counts as positive in a box.
enum class BoxSide { Credit, Debit };

struct VatBox {
    int number;
    const char* name;  // as on the form, UTF-8
    const char* eskd_element;
    BoxSide side;
};

// Box 49 is worked out from the others and never assigned to an account.
inline constexpr int kPayableBox = 49;
inline constexpr int kDeductibleBox = 48;

// Every box, 49 last, in the order the upload file lists them (which is not
// numeric: the purchase boxes come before the foreign sales boxes).
std::span<const VatBox> VatBoxes();
const VatBox* FindVatBox(int number);
// Whether an account can report in `number` (any box but 49).
bool IsAssignableBox(int number);
// Boxes holding VAT itself (10-12, 30-32, 60-62) rather than a base.
bool IsOutputVatBox(int number);

// The built-in box of an account, 0 for none. BAS-chart ledgers keep VAT in
// other ranges as well (1470-1479 and 2410-2439).
int DefaultVatBox(int account, bool bas_chart);

// The user's changes: account to box, 0 meaning "no box" where the default has one.
struct VatCodes {
    std::map<int, int> changes;
    bool operator==(const VatCodes&) const = default;
};

int VatBoxOf(const VatCodes& codes, int account, bool bas_chart);
// The changes that give these boxes, leaving out every account at its default.
VatCodes VatCodesFor(const std::map<int, int>& boxes, bool bas_chart);

// Windows-1252 text, CR LF, sorted by account ("3000 0" clears a box).
std::string FormatVatCodes(const VatCodes& codes);
// Nothing when a line is not "account box" with a known account and box;
// `bad_line` is then its number, counted from 1.
std::optional<VatCodes> ParseVatCodes(std::string_view bytes, int* bad_line = nullptr);

struct LoadedVatCodes {
    VatCodes codes;
    // Why the file beside the ledger was not used (UTF-8); the defaults apply.
    std::optional<std::string> problem;
};
// A missing file is the defaults without a word; a file that cannot be read
// or understood is the defaults with the reason, which callers show.
LoadedVatCodes LoadVatCodes(const std::string& ledger_path, FileLayer& files = DiskFiles());

// The boxes that differ between two sets of changes, worded for the history:
// "konto 2611: ruta 10 → 11; konto 3000: ruta 05 → ingen". Empty when none.
std::string VatCodeChanges(const VatCodes& before, const VatCodes& after, bool bas_chart);

// Through the atomic writer; with no changes the file is removed instead, so
// the defaults apply again. False on any failure.
[[nodiscard]] bool SaveVatCodes(const std::string& ledger_path, const VatCodes& codes,
                                FileLayer& files = DiskFiles());

}  // namespace mivra
