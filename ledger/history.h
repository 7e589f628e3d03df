#pragma once
// The ledger's processing history ("behandlingshistorik"): "<name>.logg"
// beside the ledger, one UTF-8 line per event, only ever appended to and
// synced, never rewritten, so what it says about the past cannot change.
//
// A line holds four fields separated by tabs: the time (ISO 8601 with the
// offset from UTC), the signature of who did it, the kind of event (lower-case
// Swedish words, fixed so other programs can read the file) and the
// event's details in Swedish:
//   2026-03-14T10:02:11+01:00<TAB>Anna<TAB>bokförd<TAB>verifikation 12 (fönstret)

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_layer.h"
#include "platform/services.h"

namespace mivra {

// "<ledger path without .bok>.logg".
std::string HistoryPath(const std::string& ledger_path);

// The signature of who works: MIVRA_SIGNATUR in the environment (for
// scripts), else the one the program was told (the "Signatur" setting), else
// the login name. UTF-8; tabs and line ends become blanks.
std::string CurrentSignature();
// The "Signatur" setting of this run; empty for none.
void SetConfiguredSignature(std::string signature);
// The login name of the user running the program; "okänd" when none is found.
std::string LoginName();

// "2026-03-14T10:02:11+01:00": local time with its offset from UTC.
std::string IsoLocalTime(std::time_t when);
// The time every event of this process is stamped with; tests replace it.
void SetHistoryClock(std::function<std::time_t()> now);
std::time_t HistoryNow();

// The ways a voucher enters the ledger, as the history names them.
enum class PostedBy {
    Window,
    QuickPosting,
    Guide,
    CliPost,
    Sie,
    BankStatement,
    VatSettlement,
    YearResult,
    Correction,
};
// "fönstret", "snabbkontering", ... (UTF-8).
std::string_view PostedByName(PostedBy how);

struct HistoryEvent {
    std::string kind;     // "bokförd", "korrigering", ...
    std::string details;  // UTF-8
};

// The events the program records. Texts that come from the ledger
// (account names) are Windows-1252 and are converted here.
HistoryEvent VoucherPostedEvent(int voucher_no, PostedBy how);
HistoryEvent VouchersPostedEvent(int first, int last, PostedBy how);
HistoryEvent CorrectionEvent(int corrected_no, int correction_no);
// `moved_aside`: the folder the files an earlier ledger of the same name
// left were moved to (ledger/side_files.h); empty when there were none.
HistoryEvent LedgerCreatedEvent(std::string_view moved_aside = {});
HistoryEvent HistoryBeganEvent(int vouchers_before);
HistoryEvent AttachmentAddedEvent(int voucher_no, std::string_view original_name,
                                  std::string_view sha256);
HistoryEvent AttachmentMarkedWrongEvent(int voucher_no, std::string_view original_name,
                                        std::string_view sha256, std::string_view reason);

// A field of Egenskaper (or a setting beside the ledger) changed; UTF-8.
HistoryEvent PropertyChangedEvent(std::string_view field, std::string_view before,
                                  std::string_view after);
HistoryEvent OpeningBalanceChangedEvent(int account, double before, double after);
// An account given a name where it had none ("lagt till"), or a new name.
// Names as stored (Windows-1252, padded).
HistoryEvent AccountNamedEvent(int account, std::string_view before, std::string_view after);
// The changes as the settings' own code words them (UTF-8).
HistoryEvent VatCodesChangedEvent(std::string_view changes);
HistoryEvent SruFieldsChangedEvent(std::string_view changes);
// A new year made from last year's ledger, with what was taken from it.
HistoryEvent NextYearImportedEvent(std::string_view from_path, bool chart, bool quick_postings);
HistoryEvent ConvertedEvent(std::string_view from_path, std::string_view moved_aside = {});
// What a repair did (UTF-8).
HistoryEvent RepairedEvent(std::string_view what);
// "Spara bokföringen som..." and "Spara kopia av bokföringen som...": in the
// copy, where it came from; in the original, where it went and whether the
// work goes on there.
HistoryEvent CopiedEvent(std::string_view from_path, std::string_view moved_aside = {});
HistoryEvent CopySavedEvent(std::string_view to_path, bool going_on_there);

// The whole line of an event, line end included.
std::string HistoryLine(const HistoryEvent& event, std::time_t when, std::string_view signature);

// Appends one line for `event` to the ledger's history and syncs it. The
// message to show (UTF-8) when it could not be written; the operation the
// event records stands all the same. A ledger that had `vouchers_before`
// vouchers when its history began gets the line saying so first, once.
[[nodiscard]] std::optional<MessageBox> RecordHistory(const std::string& ledger_path,
                                                      const HistoryEvent& event,
                                                      FileLayer& files = DiskFiles(),
                                                      int vouchers_before = 0);

// Several events of one operation, appended and synced together.
[[nodiscard]] std::optional<MessageBox> RecordHistory(const std::string& ledger_path,
                                                      const std::vector<HistoryEvent>& events,
                                                      FileLayer& files = DiskFiles(),
                                                      int vouchers_before = 0);

// One line as read back; lines that are not four fields are kept whole in
// `details` with the other fields empty.
struct HistoryLineFields {
    std::string time;
    std::string signature;
    std::string kind;
    std::string details;
};
std::vector<HistoryLineFields> ParseHistory(std::string_view bytes);

// The history's bytes; an empty text for a ledger without history yet, and
// nothing when the file exists but cannot be read.
std::optional<std::string> ReadHistory(const std::string& ledger_path,
                                       FileLayer& files = DiskFiles());

// The voucher numbers the history says were posted (by any way, corrections
// included), and whether it says that vouchers from before the history began
// are on file (then every number up to that count counts as known).
struct HistoryVouchers {
    std::vector<bool> posted;  // index: voucher number
    int began_after = 0;       // vouchers on file when the history began
};
HistoryVouchers VouchersInHistory(const std::vector<HistoryLineFields>& lines);

// The voucher numbers 1..voucher_count without a history line.
std::vector<int> VouchersWithoutHistory(const HistoryVouchers& known, int voucher_count);

}  // namespace mivra
