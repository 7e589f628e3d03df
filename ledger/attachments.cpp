/*
 * Keeps each voucher's attached files in a folder beside the ledger, one copy per distinct content
 * and named by its SHA-256, with a tab-separated index that ties each copy to a voucher.
 * AttachFiles reads and hashes every source first, writes any copy not already present, then
 * rewrites the whole index, then records one history event per file. MarkAttachmentWrong reloads
 * the index, sets a reason on one entry and rewrites it; nothing is ever removed from it. The
 * index file is the only shared state: LoadAttachments gives an empty list when it does not exist,
 * and ParseAttachmentIndex drops lines it cannot read instead of failing.
 */
#include "ledger/attachments.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "platform/atomic_file.h"

namespace mivra {
namespace {

// Written as the first line of every index; its leading '#' makes ParseAttachmentIndex skip it.
constexpr std::string_view kIndexHeader =
    "# verifikation\tsha256\tnamn\tstorlek\ttid\tsignatur\tfelaktig\n";

// A tab, CR or LF inside a value would split a field or a line of the index, so each becomes a
// space: "a\tb" is written as "a b".
std::string OneField(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

// The whole text must be a decimal number: "12x", " 12" and "" all give nullopt, and from_chars
// accepts a leading '-' but not '+'.
std::optional<std::int64_t> ParseInt(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only lower-case hex passes, so a line whose hash is in capitals is dropped by the parser.
bool IsSha256(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

Failure Refused(std::string text) { return Refusal("Underlag", std::move(text)); }

// Groups of three digits: "48 213".
std::string Grouped(std::int64_t n) {
    // For 48213 (five digits) a space goes before index 2, where 5 - 2 is a multiple of 3, giving
    // "48 213".
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// The whole list replaces the index in one atomic write, so a failure leaves the previous index
// untouched.
Status SaveIndex(const std::string& ledger_path, const std::vector<Attachment>& all,
                 FileLayer& files) {
    if (!WriteFileAtomically(AttachmentIndexPath(ledger_path), FormatAttachmentIndex(all), files)) {
        return Refused("Förteckningen över underlag " + AttachmentIndexPath(ledger_path) +
                       " kunde inte skrivas. Inget underlag har lagts till eller ändrats.");
    }
    return Success();
}

}  // namespace

std::string AttachmentFolder(const std::string& ledger_path) {
    return SidePath(ledger_path, ".underlag");
}

std::string AttachmentIndexPath(const std::string& ledger_path) {
    return AttachmentFolder(ledger_path) + "/index.txt";
}

std::string StoredName(const Attachment& a) {
    // The extension includes its dot and is lower-cased for ASCII letters only.
    std::string ext = std::filesystem::path(a.original_name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // Only a plain extension goes into a name the program makes itself.
    bool plain =
        ext.size() > 1 && ext.size() <= 10 && std::all_of(ext.begin() + 1, ext.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
    return a.sha256 + (plain ? ext : std::string());
}

std::string StoredPath(const std::string& ledger_path, const Attachment& a) {
    return AttachmentFolder(ledger_path) + "/" + StoredName(a);
}

std::string FormatAttachmentIndex(const std::vector<Attachment>& attachments) {
    std::string out(kIndexHeader);
    for (const auto& a : attachments) {
        // Free-text fields go through OneField so that every entry stays one line of seven fields.
        out += std::to_string(a.voucher_no) + "\t" + a.sha256 + "\t" + OneField(a.original_name) +
               "\t" + std::to_string(a.size) + "\t" + OneField(a.time) + "\t" +
               OneField(a.signature) + "\t" + OneField(a.wrong_reason) + "\n";
    }
    return out;
}

// Splits on LF and tolerates CRLF. Fields are split at every tab and empty ones are kept. A line
// with fewer than six fields, or with a bad voucher number, size or hash, is skipped silently. A
// missing seventh field reads as "not wrong", and fields after the seventh are ignored.
std::vector<Attachment> ParseAttachmentIndex(std::string_view bytes) {
    std::vector<Attachment> out;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        std::vector<std::string_view> f;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = line.find('\t', start);
            // When no tab remains, npos as the length takes the rest of the line; a trailing tab
            // gives an empty last field.
            f.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (f.size() < 6) continue;
        auto voucher = ParseInt(f[0]);
        auto size = ParseInt(f[3]);
        if (!voucher || !size || !IsSha256(f[1])) continue;
        // Field order follows kIndexHeader: voucher, hash, name, size, time, signature, reason.
        Attachment a{static_cast<int>(*voucher),
                     std::string(f[1]),
                     std::string(f[2]),
                     *size,
                     std::string(f[4]),
                     std::string(f[5]),
                     f.size() > 6 ? std::string(f[6]) : std::string()};
        out.push_back(std::move(a));
    }
    return out;
}

Outcome<std::vector<Attachment>> LoadAttachments(const std::string& ledger_path, FileLayer& files) {
    const std::string path = AttachmentIndexPath(ledger_path);
    auto bytes = ReadWholeFile(files, path);
    // A read failure counts as "no attachments" only when the file is absent; an index that exists
    // but cannot be read is refused.
    if (!bytes) {
        if (!FileExists(path)) return std::vector<Attachment>{};
        return Refused("Förteckningen över underlag " + path + " kunde inte läsas.");
    }
    return ParseAttachmentIndex(*bytes);
}

// Keeps the order of the index.
std::vector<Attachment> AttachmentsOf(const std::vector<Attachment>& all, int voucher_no) {
    std::vector<Attachment> out;
    for (const auto& a : all) {
        if (a.voucher_no == voucher_no) out.push_back(a);
    }
    return out;
}

std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    // 32 digest bytes, each printed as two hex digits, give the 64 characters IsSha256 expects;
    // `hex` has room for the terminating NUL.
    sha256_digest(&context, sizeof digest, digest);
    std::string out;
    char hex[3];
    for (std::size_t i = 0; i < sizeof digest; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

Outcome<Attached> AttachFiles(const Ledger& ledger, int voucher_no,
                              const std::vector<std::string>& sources, FileLayer& files) {
    // Voucher numbers run from 1 to voucher_count().
    if (voucher_no < 1 || voucher_no > ledger.voucher_count()) {
        return Refused("Verifikation " + std::to_string(voucher_no) +
                       " finns inte i bokföringsboken. Inget underlag har lagts till.");
    }
    auto existing = LoadAttachments(ledger.ledger_path, files);
    if (!existing) return existing.failure();

    // Everything read first, so a file that cannot be read stops the call
    // before a single copy is made.
    struct Source {
        std::string bytes;
        Attachment attachment;
    };
    std::vector<Source> read;
    // One time and one signature are shared by all files added in the same call.
    const std::string now = IsoLocalTime(HistoryNow());
    const std::string signature = CurrentSignature();
    for (const auto& path : sources) {
        std::error_code ec;
        // With an error_code overload, an error reads as "not a regular file", so folders and
        // missing paths are refused.
        if (!std::filesystem::is_regular_file(path, ec)) {
            return Refused("Filen " + path +
                           " finns inte eller är ingen vanlig fil. Inget underlag har lagts till.");
        }
        auto bytes = ReadWholeFile(files, path);
        if (!bytes) {
            return Refused("Filen " + path + " kunde inte läsas. Inget underlag har lagts till.");
        }
        Attachment a;
        a.voucher_no = voucher_no;
        a.sha256 = Sha256Hex(*bytes);
        // Only the last path component is stored.
        a.original_name = std::filesystem::path(path).filename().string();
        a.size = static_cast<std::int64_t>(bytes->size());
        a.time = now;
        a.signature = signature;
        read.push_back({std::move(*bytes), std::move(a)});
    }

    const std::string folder = AttachmentFolder(ledger.ledger_path);
    if (!EnsureFolder(folder)) {
        return Refused("Mappen för underlag " + folder +
                       " kunde inte skapas. Inget underlag har lagts till.");
    }
    // A source given twice in one call is written once, because the second pass finds the copy the
    // first made, but it still gets its own index line.
    for (const auto& s : read) {
        const std::string target = StoredPath(ledger.ledger_path, s.attachment);
        // The name is the content's hash: a file already there holds these bytes.
        if (FileExists(target)) continue;
        if (!WriteFileAtomically(target, s.bytes, files)) {
            return Refused("Underlaget " + s.attachment.original_name + " kunde inte sparas i " +
                           folder + ". Inget underlag har lagts till.");
        }
    }
    // New entries go after the existing ones, so earlier positions, which MarkAttachmentWrong uses
    // as `index`, stay the same.
    std::vector<Attachment> all = std::move(*existing);
    Attached attached;
    for (auto& s : read) {
        all.push_back(s.attachment);
        attached.added.push_back(std::move(s.attachment));
    }
    // The copies are harmless without the index line: nothing names them.
    if (auto saved = SaveIndex(ledger.ledger_path, all, files); !saved) return saved.failure();
    // History comes only after the index is saved; a failure here does not undo the attachment,
    // and only the first failure is kept.
    for (const auto& a : attached.added) {
        auto failed = RecordHistory(ledger.ledger_path,
                                    AttachmentAddedEvent(a.voucher_no, a.original_name, a.sha256),
                                    files, ledger.voucher_count());
        if (failed && !attached.history_failure) attached.history_failure = failed;
    }
    return attached;
}

Outcome<Attached> MarkAttachmentWrong(const Ledger& ledger, std::size_t index,
                                      const std::string& reason, FileLayer& files) {
    // The reason gets the same field cleaning as the index, then loses spaces at both ends: "
    // fel\tverif \n" becomes "fel verif".
    std::string why = OneField(reason);
    while (!why.empty() && why.back() == ' ') why.pop_back();
    while (!why.empty() && why.front() == ' ') why.erase(why.begin());
    if (why.empty()) return Refused("Ange varför underlaget är felaktigt.");
    auto all = LoadAttachments(ledger.ledger_path, files);
    if (!all) return all.failure();
    if (index >= all->size()) return Refused("Underlaget finns inte.");
    Attachment& a = (*all)[index];
    // A second marking is refused, so the first reason is kept.
    if (a.wrong()) return Refused("Underlaget är redan markerat som felaktigt.");
    a.wrong_reason = why;
    if (auto saved = SaveIndex(ledger.ledger_path, *all, files); !saved) return saved.failure();
    Attached marked;
    // `added` here holds the marked entry with its new reason.
    marked.added.push_back(a);
    marked.history_failure =
        RecordHistory(ledger.ledger_path,
                      AttachmentMarkedWrongEvent(a.voucher_no, a.original_name, a.sha256, why),
                      files, ledger.voucher_count());
    return marked;
}

std::string AttachmentLine(const Attachment& a) {
    // The time is cut to its first ten characters, the date part of the ISO form; a shorter time
    // is shown whole.
    std::string line = a.original_name + " (" + Grouped(a.size) + " byte, " +
                       a.time.substr(0, std::min<std::size_t>(10, a.time.size())) + " av " +
                       a.signature + ")";
    if (a.wrong()) line += ", FELAKTIGT: " + a.wrong_reason;
    return line;
}

}  // namespace mivra
