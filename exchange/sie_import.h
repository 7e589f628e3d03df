#pragma once
// Reading SIE files (types 1, 2, 3, 4E and 4I) into Mivra: a new ledger made
// from another program's fiscal year, or the vouchers of an invoicing,
// payroll or cash-register program appended to the open ledger.
//
// Three steps, so nothing is written before everything has been checked:
// ParseSie reads the bytes (a pure function, no file touched), a plan checks
// the file against the ledger it is to become or join, and only then is the
// ledger created or the vouchers appended. Every refusal says what and on
// which line; the import log says what was changed to fit (cut names, split
// vouchers) and where the file disagrees with itself.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/sru_fields.h"
#include "ledger/create_ledger.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

enum class SieEncoding { Cp437, Utf8, Windows1252 };

struct SieRow {
    int account = 0;
    std::int64_t ore = 0;
    int line = 0;
};

// A voucher as read. Its text and rows are views into stores the SieFile
// holds for all its vouchers, so reading a voucher allocates nothing of its
// own (a series or number too long to be kept in place aside).
struct SieVoucher {
    std::string series;  // Windows-1252
    std::string number;
    std::int32_t date = 0;         // LedgerDate
    std::string_view text;         // Windows-1252, uncut
    std::span<const SieRow> rows;  // rows with an amount, file order
    int line = 0;
};

struct SieAccount {
    std::string name;  // Windows-1252, as the file has it
    int line = 0;
};

struct SieBalance {
    std::int64_t ore = 0;
    int line = 0;
};

// What ParseSie found; texts already decoded to Windows-1252.
struct SieFileContent {
    SieEncoding encoding = SieEncoding::Cp437;
    bool read_before = false;  // #FLAGGA 1
    bool has_checksum = false;
    std::string type;                                      // #SIETYP as written, "" when missing
    std::string business_name;                             // #FNAMN
    std::string org_nr;                                    // #ORGNR as written
    std::optional<std::int32_t> fiscal_start, fiscal_end;  // #RAR 0
    std::string chart_type;                                // #KPTYP
    std::map<int, SieAccount> accounts;                    // #KONTO
    std::map<int, SieBalance> opening;                     // #IB 0
    std::map<int, SieBalance> previous_closing;            // #UB -1
    std::map<int, SieBalance> closing;                     // #UB 0
    std::map<int, SieBalance> result;                      // #RES 0
    std::map<int, int> sru;                                // #SRU: account to field
    std::vector<SieVoucher> vouchers;

    // Every voucher's rows and text, one voucher after the other. Vectors:
    // a move keeps their elements where they are, and the views with them.
    std::vector<SieRow> row_store;
    std::vector<char> text_store;
};

struct SieFile : SieFileContent {
    SieFile() = default;
    // A copy's vouchers view into the copy's own stores.
    SieFile(const SieFile& other);
    SieFile& operator=(const SieFile& other);
    SieFile(SieFile&&) noexcept = default;
    SieFile& operator=(SieFile&&) noexcept = default;
    ~SieFile() = default;

    // The chart type a new ledger gets: from #KPTYP (EU-BAS for EUBAS97 and
    // BAS2..., else BAS); a file without #KPTYP is EU-BAS when it uses the
    // VAT accounts 2610-2649 (named, with a balance or in a voucher), as
    // every current program's files do, else BAS.
    bool EuBas() const;
    // Which chart and why, for the import log (Windows-1252).
    std::string ChartReason() const;

  private:
    void ViewOwnStores(const SieFile& other);
};

// Reads an SIE file's bytes. Refuses (with the line number where there is
// one) a file that is not SIE, a damaged checksum, and records Mivra cannot
// hold: account numbers outside 1000-9999, amounts with more than two
// decimals, dates the ledger cannot hold. Never touches a file.
[[nodiscard]] Outcome<SieFile> ParseSie(std::string_view bytes);

// "CP437", "UTF-8", "Windows-1252" as the log names them.
const char* SieEncodingName(SieEncoding e);

// The vouchers with more rows than a voucher of Mivra has room for, one
// line each ("A 12 (rad 345): 14 rader"); empty when all fit.
std::vector<std::string> OversizedSieVouchers(const SieFile& file);

struct SieImportOptions {
    // The clearing account an oversized voucher is split through; without
    // one such a voucher is refused.
    std::optional<int> split_via;
};

// What is to be written, checked through.
struct SieImportPlan {
    LedgerProperties properties;
    double chart_flag = 0;
    AccountTable accounts;  // names, opening balances and the balances after the vouchers
    std::vector<VoucherRecord> vouchers;
    std::string org_nr;  // NNNNNN-NNNN, kept beside a new ledger; empty when none
    // The file's #SRU fields that differ from the built-in ones, for "<name>.sru".
    SruSettings sru;
    std::string log;  // Windows-1252, CR LF
};

// For a new ledger: properties, chart, opening balances and vouchers. The
// fiscal year comes from #RAR 0 and must pass the properties rules.
[[nodiscard]] Outcome<SieImportPlan> PlanSieImport(const SieFile& file,
                                                   const SieImportOptions& options);

// For the vouchers appended to `ledger`: each checked as posting checks it,
// in order, against the balances the earlier ones leave.
[[nodiscard]] Outcome<SieImportPlan> PlanSieAppend(const SieFile& file, const Ledger& ledger,
                                                   const SieImportOptions& options);

// Creates the new ledger at `path` (which must not exist) through the
// new-ledger code and writes the plan into it, the organisation number into
// the settings and the #SRU fields into "<name>.sru" beside it. A failure
// removes what was created.
[[nodiscard]] Status CreateLedgerFromSie(const CreateContext& ctx, const std::string& path,
                                         const SieImportPlan& plan);

// Appends the planned vouchers to the open ledger and writes the accounts
// they change, then syncs; a failure part-way leaves the ledger as it was.
[[nodiscard]] Status AppendSieVouchers(Ledger& ledger, const SieImportPlan& plan);
// The history line of vouchers AppendSieVouchers has just posted; the message
// to show when it could not be written.
[[nodiscard]] std::optional<MessageBox> RecordSieVouchers(const Ledger& ledger,
                                                          const SieImportPlan& plan,
                                                          FileLayer& files);

// The file's bytes with #FLAGGA set to 1 (a #FLAGGA line added first when
// there is none); nothing when the flag lies inside the checksummed part and
// cannot be changed without damaging the file.
std::optional<std::string> MarkSieRead(std::string_view bytes);

// The whole content of a file; nothing when it cannot be read.
std::optional<std::string> ReadSieFileBytes(FileLayer& files, const std::string& path);

// The refusal of a file already read in (UTF-8).
inline constexpr const char* kSieReadBeforeText =
    "Filen är markerad som redan inläst (#FLAGGA 1). Att läsa in den igen skulle bokföra "
    "verifikationerna en gång till.";

}  // namespace mivra
