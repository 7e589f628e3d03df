#pragma once
// Writing a complete, empty ledger for the current calendar year, and the
// small starter chart offered for the practice ledger.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

// The 39 accounts of the starter chart, names in Windows-1252.
const std::vector<std::pair<int, std::string>>& StarterChart();

inline constexpr const char* kPracticeLedgerName = "Övningsbokföring.bok";  // UTF-8 file name
// The practice ledger's business; a real new ledger starts without a name.
inline constexpr const char* kSampleBusinessName = "G\xC5RDSBUTIKERNAS F\xD6RENING";

std::string PracticeLedgerPath(const std::string& documents_folder);

struct CreateContext {
    FileLayer& files;
    UserInterface& ui;
    std::string program_folder;
    std::string documents_folder;
    CalendarDate today;
};

struct CreateOptions {
    // Interactive: the practice-ledger notice and the starter-chart question
    // are asked through the UI. Otherwise nothing is asked and
    // `starter_chart` decides.
    bool interactive = true;
    bool starter_chart = false;
    // A company form's starter chart instead (ledger/starter_charts.h); the
    // form is then also kept in the ledger's settings file.
    CompanyForm company_chart = CompanyForm::Unknown;
};

struct CreatedLedger {
    std::string ledger_year;
    LedgerHeader header;
    LedgerProperties properties;
    AccountTable accounts;
};

// Fails (fatally) for a path inside the program folder and for any write
// error; the file is complete and synced when it succeeds.
[[nodiscard]] Outcome<CreatedLedger> CreateLedger(const CreateContext& ctx, const std::string& path,
                                                  CreateOptions options = {});

// The (fatal) refusal of a new ledger's path inside the program folder.
std::optional<Failure> NewLedgerPathRefusal(const CreateContext& ctx, const std::string& path);

// The whole file of a ledger holding `created` and then `vouchers` (numbered
// from 1), as it must be on disk; the gaps are zero bytes.
std::vector<std::byte> LedgerImage(const CreatedLedger& created,
                                   std::span<const VoucherRecord> vouchers = {});

}  // namespace mivra
