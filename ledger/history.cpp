/*
 * Keeps each ledger's processing history as tab-separated lines in a side file: local time,
 * signature, kind and details. The event functions build the kind and details texts. RecordHistory
 * stamps them with one clock reading and the current signature, appends them under a process-wide
 * mutex, and truncates back after a failed write. ParseHistory splits the lines again, and
 * VouchersInHistory reads the posting and begin lines back so that VouchersWithoutHistory can list
 * the vouchers no line accounts for. The signature and the clock live in function-local statics
 * that the setters replace.
 */
#include "ledger/history.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>

#include "ledger/ledger_paths.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

std::string& ConfiguredSignature() {
    // Empty until SetConfiguredSignature stores something. CurrentSignature treats empty as not
    // configured.
    static std::string signature;
    return signature;
}

std::function<std::time_t()>& HistoryClock() {
    // Replaced through SetHistoryClock. HistoryNow and RecordHistory both read it through this
    // reference.
    static std::function<std::time_t()> now = [] { return std::time(nullptr); };
    return now;
}

// A field must never split the line or its neighbours.
std::string OneField(std::string_view text) {
    std::string out(text);
    // Because no field holds a tab after this, ParseHistory's split on the first three tabs
    // recovers every field.
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

std::string Trimmed(std::string_view text) {
    // Only spaces are trimmed. An empty or all-space text gives an empty string.
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

MessageBox HistoryWriteFailed(const std::string& path, int error) {
    std::string text = "Händelsen kunde inte skrivas i behandlingshistoriken " + path + ".";
    // An error of 0 adds no parenthesis.
    if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
    text +=
        " Det som gjordes står kvar. Se till att filen går att skriva (ledigt utrymme, "
        "behörighet), och anteckna händelsen för hand så länge.";
    return MessageBox{"Varning", text, Icon::Warning, Buttons::Ok};
}

std::optional<int> LeadingInt(std::string_view text) {
    int value = 0;
    // from_chars accepts no leading '+' or spaces and fails on a number too large for int. Each of
    // these gives nothing.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The number after "verifikation " (and, for a range, the last one after "-").
void MarkPosted(std::string_view details, std::vector<bool>& posted) {
    constexpr std::string_view kWord = "verifikation";
    if (!details.starts_with(kWord)) return;
    details.remove_prefix(kWord.size());
    // Both "verifikation N" and "verifikationerna N-M" are accepted. The plural ending is dropped,
    // and a space must follow the word.
    if (details.starts_with("erna")) details.remove_prefix(4);
    if (!details.starts_with(' ')) return;
    details.remove_prefix(1);
    auto first = LeadingInt(details);
    if (!first || *first < 1) return;
    int last = *first;
    // The first non-digit after the number decides whether this is a range. In "12-15 (fönstret)"
    // it is the '-', so last becomes 15 and 12 through 15 are marked. In "7 (guiden)" it is a
    // space, so only 7 is marked.
    std::size_t dash = details.find_first_not_of("0123456789");
    if (dash != std::string_view::npos && details[dash] == '-') {
        // A dash followed by no number leaves last equal to first.
        if (auto end = LeadingInt(details.substr(dash + 1))) last = *end;
    }
    // Reversed ranges and numbers above one million are ignored, which bounds how far the vector
    // can grow.
    if (last < *first || last > 1'000'000) return;
    if (posted.size() <= static_cast<std::size_t>(last)) posted.resize(last + 1, false);
    for (int n = *first; n <= last; ++n) posted[static_cast<std::size_t>(n)] = true;
}

}  // namespace

std::string HistoryPath(const std::string& ledger_path) { return SidePath(ledger_path, ".logg"); }

std::string LoginName() {
    // The account database comes first, then LOGNAME and USER, then a fixed fallback, so the
    // result is never empty.
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    for (const char* name : {"LOGNAME", "USER"}) {
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0') return v;
    }
    return "okänd";
}

void SetConfiguredSignature(std::string signature) {
    // Stored on one line and trimmed, so a blank signature stores empty and CurrentSignature falls
    // through to the login name.
    ConfiguredSignature() = Trimmed(OneField(signature));
}

std::string CurrentSignature() {
    // An environment value that is blank after trimming is skipped, not used.
    if (const char* env = std::getenv("MIVRA_SIGNATUR"); env != nullptr) {
        std::string s = Trimmed(OneField(env));
        if (!s.empty()) return s;
    }
    if (!ConfiguredSignature().empty()) return ConfiguredSignature();
    // The order of precedence is MIVRA_SIGNATUR, then the configured signature, then the login
    // name.
    return OneField(LoginName());
}

std::string IsoLocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[40];
    // If the text does not fit, strftime returns 0 and the result stays empty; the size check
    // below then leaves it alone.
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string out(buffer, n);
    // strftime gives "+0100"; ISO 8601's extended form wants "+01:00".
    if (out.size() >= 5) out.insert(out.size() - 2, ":");
    return out;
}

void SetHistoryClock(std::function<std::time_t()> now) { HistoryClock() = std::move(now); }
std::time_t HistoryNow() { return HistoryClock()(); }

std::string_view PostedByName(PostedBy how) {
    switch (how) {
        case PostedBy::Window:
            return "fönstret";
        case PostedBy::QuickPosting:
            return "snabbkontering";
        case PostedBy::Guide:
            return "guiden";
        case PostedBy::CliPost:
            return "mivra-cli post";
        case PostedBy::Sie:
            return "SIE";
        case PostedBy::BankStatement:
            return "kontoutdrag";
        case PostedBy::VatSettlement:
            return "momsavräkning";
        case PostedBy::YearResult:
            return "årets resultat";
        case PostedBy::Correction:
            return "korrigering";
    }
    // Reached only for a value outside the enumerators, which gives an empty name.
    return "";
}

HistoryEvent VoucherPostedEvent(int voucher_no, PostedBy how) {
    return {"bokförd", "verifikation " + std::to_string(voucher_no) + " (" +
                           std::string(PostedByName(how)) + ")"};
}

HistoryEvent VouchersPostedEvent(int first, int last, PostedBy how) {
    // A single voucher uses the singular wording. MarkPosted reads either form back.
    if (first == last) return VoucherPostedEvent(first, how);
    return {"bokförd", "verifikationerna " + std::to_string(first) + "-" + std::to_string(last) +
                           " (" + std::string(PostedByName(how)) + ")"};
}

HistoryEvent CorrectionEvent(int corrected_no, int correction_no) {
    // The correction's own number comes first, so MarkPosted marks the correcting voucher as
    // posted, not the corrected one.
    return {"korrigering", "verifikation " + std::to_string(correction_no) +
                               " korrigerar verifikation " + std::to_string(corrected_no)};
}

namespace {

std::string MovedAsideDetails(std::string_view folder) {
    // Nothing is appended when no files were moved aside.
    if (folder.empty()) return {};
    return "; filerna som en tidigare bokföringsbok med samma namn lämnade är flyttade till " +
           std::string(folder);
}

}  // namespace

HistoryEvent LedgerCreatedEvent(std::string_view moved_aside) {
    return {"skapad", "bokföringsboken skapad" + MovedAsideDetails(moved_aside)};
}

HistoryEvent HistoryBeganEvent(int vouchers_before) {
    // VouchersInHistory finds this line by "verifikationerna 1-" and reads the count that follows
    // it.
    return {"historik", "behandlingshistoriken börjar; verifikationerna 1-" +
                            std::to_string(vouchers_before) + " bokfördes innan den fanns"};
}

HistoryEvent AttachmentAddedEvent(int voucher_no, std::string_view original_name,
                                  std::string_view sha256) {
    return {"underlag", "verifikation " + std::to_string(voucher_no) + ": " +
                            std::string(original_name) + " (SHA-256 " + std::string(sha256) + ")"};
}

HistoryEvent AttachmentMarkedWrongEvent(int voucher_no, std::string_view original_name,
                                        std::string_view sha256, std::string_view reason) {
    return {"felaktigt underlag", "verifikation " + std::to_string(voucher_no) + ": " +
                                      std::string(original_name) + " (SHA-256 " +
                                      std::string(sha256) + "), skäl: " + std::string(reason)};
}

HistoryEvent PropertyChangedEvent(std::string_view field, std::string_view before,
                                  std::string_view after) {
    return {"egenskaper", std::string(field) + ": \"" + std::string(before) + "\" → \"" +
                              std::string(after) + "\""};
}

HistoryEvent OpeningBalanceChangedEvent(int account, double before, double after) {
    return {"ingående balans", "konto " + std::to_string(account) + ": " + FormatDecimal(before) +
                                   " → " + FormatDecimal(after)};
}

HistoryEvent AccountNamedEvent(int account, std::string_view before, std::string_view after) {
    // Both names are trimmed of padding and converted from Windows-1252 to UTF-8. An old name that
    // trims to empty is reported as a new account.
    const std::string old_name = Utf8FromCp1252(Trimmed(before));
    const std::string new_name = Utf8FromCp1252(Trimmed(after));
    if (old_name.empty())
        return {"konto", "konto " + std::to_string(account) + " " + new_name + " lagt till"};
    return {"konto",
            "konto " + std::to_string(account) + " bytte namn: " + old_name + " → " + new_name};
}

HistoryEvent VatCodesChangedEvent(std::string_view changes) {
    return {"momskoder", std::string(changes)};
}

HistoryEvent SruFieldsChangedEvent(std::string_view changes) {
    return {"sru-fält", std::string(changes)};
}

HistoryEvent NextYearImportedEvent(std::string_view from_path, bool chart, bool quick_postings) {
    std::string taken = "egenskaper och inställningar";
    if (chart) taken += ", kontoplan med utgående balanser som ingående";
    if (quick_postings) taken += ", snabbkonteringar";
    return {"från förra året", taken + " hämtade från " + std::string(from_path)};
}

HistoryEvent ConvertedEvent(std::string_view from_path, std::string_view moved_aside) {
    return {"konverterad", "skapad från de äldre filerna " + std::string(from_path) +
                               MovedAsideDetails(moved_aside)};
}

HistoryEvent RepairedEvent(std::string_view what) { return {"rättad", std::string(what)}; }

HistoryEvent CopiedEvent(std::string_view from_path, std::string_view moved_aside) {
    return {"kopierad", "kopia av " + std::string(from_path) + MovedAsideDetails(moved_aside)};
}

HistoryEvent CopySavedEvent(std::string_view to_path, bool going_on_there) {
    return {"kopierad", (going_on_there ? "sparad som " : "kopia sparad som ") +
                            std::string(to_path) +
                            (going_on_there ? "; arbetet fortsätter där" : "")};
}

std::string HistoryLine(const HistoryEvent& event, std::time_t when, std::string_view signature) {
    // Every field passes through OneField, so each line has exactly three tabs and one trailing
    // newline.
    return IsoLocalTime(when) + "\t" + OneField(signature) + "\t" + OneField(event.kind) + "\t" +
           OneField(event.details) + "\n";
}

std::optional<MessageBox> RecordHistory(const std::string& ledger_path, const HistoryEvent& event,
                                        FileLayer& files, int vouchers_before) {
    return RecordHistory(ledger_path, std::vector<HistoryEvent>{event}, files, vouchers_before);
}

std::optional<MessageBox> RecordHistory(const std::string& ledger_path,
                                        const std::vector<HistoryEvent>& events, FileLayer& files,
                                        int vouchers_before) {
    // An empty list returns at once, without opening or creating the file.
    if (events.empty()) return std::nullopt;
    // One event at a time per process, so two lines never interleave.
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    const std::string path = HistoryPath(ledger_path);
    // Created in the same step it is opened: another writer's first line
    // between a look and a create would otherwise be emptied away.
    auto file = files.Open(path, OpenMode::Append);
    // errno is read straight after the failed open, before any other call can change it.
    if (!file) return HistoryWriteFailed(path, errno);
    auto length = file->Length();
    if (!length) return HistoryWriteFailed(path, file->LastError());
    // One clock reading and one signature serve every line written by this call.
    const std::time_t now = HistoryNow();
    const std::string signature = CurrentSignature();
    std::string bytes;
    // A history started on a ledger that already has vouchers opens with the begin line. With 40
    // vouchers before, the first line says vouchers 1-40 predate the history, and the events
    // follow it.
    if (*length == 0 && vouchers_before > 0) {
        bytes += HistoryLine(HistoryBeganEvent(vouchers_before), now, signature);
    }
    for (const HistoryEvent& event : events) bytes += HistoryLine(event, now, signature);
    auto span = std::as_bytes(std::span(bytes.data(), bytes.size()));
    // Writes at the length just read. The mutex keeps this process's writers taking turns.
    if (!file->WriteAt(*length, span) || !file->Sync()) {
        int error = file->LastError();
        // A torn line would make the next one unreadable; cut it off again.
        (void)file->Truncate(*length);
        return HistoryWriteFailed(path, error);
    }
    return std::nullopt;
}

std::vector<HistoryLineFields> ParseHistory(std::string_view bytes) {
    std::vector<HistoryLineFields> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a newline is still taken.
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Blank lines, including a lone CR, are skipped.
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            std::size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) break;
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        HistoryLineFields f;
        // A line with fewer than three tabs keeps its whole text as details and leaves the other
        // fields empty.
        if (fields.size() == 3) {
            f = {std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                 std::string(line.substr(start))};
        } else {
            f.details = std::string(line);
        }
        lines.push_back(std::move(f));
    }
    return lines;
}

std::optional<std::string> ReadHistory(const std::string& ledger_path, FileLayer& files) {
    const std::string path = HistoryPath(ledger_path);
    // A ledger without a history file reads as an empty history, not as a failure.
    if (!FileExists(path)) return std::string();
    return ReadWholeFile(files, path);
}

HistoryVouchers VouchersInHistory(const std::vector<HistoryLineFields>& lines) {
    HistoryVouchers known;
    for (const auto& line : lines) {
        if (line.kind == "bokförd" || line.kind == "korrigering") {
            MarkPosted(line.details, known.posted);
        } else if (line.kind == "historik") {
            constexpr std::string_view kMark = "verifikationerna 1-";
            std::size_t at = line.details.find(kMark);
            if (at != std::string::npos) {
                auto n = LeadingInt(std::string_view(line.details).substr(at + kMark.size()));
                // When there are several begin lines, the largest count wins.
                if (n) known.began_after = std::max(known.began_after, *n);
            }
        }
    }
    return known;
}

std::vector<int> VouchersWithoutHistory(const HistoryVouchers& known, int voucher_count) {
    std::vector<int> missing;
    // A history may claim any count before it began, up to the largest int.
    if (known.began_after >= voucher_count) return missing;
    // With began_after 40, 43 vouchers and posting lines for 41 and 43, only 42 is returned.
    for (int n = known.began_after + 1; n <= voucher_count; ++n) {
        bool seen = static_cast<std::size_t>(n) < known.posted.size() &&
                    known.posted[static_cast<std::size_t>(n)];
        if (!seen) missing.push_back(n);
    }
    return missing;
}

}  // namespace mivra
