#pragma once
// The vouchers' underlag (receipts, invoices): files copied, never moved,
// into "<name>.underlag/" beside the ledger, each under its SHA-256
// ("<sha256>.<ext>"), so the same file attached twice is stored once and a
// changed byte is found by anyone who hashes it again. The index
// "<name>.underlag/index.txt" says which voucher each belongs to:
//
//   # verifikation<TAB>sha256<TAB>namn<TAB>storlek<TAB>tid<TAB>signatur<TAB>felaktig
//   12<TAB>9f86d0...<TAB>kvitto.pdf<TAB>48213<TAB>2026-03-14T10:02:11+01:00<TAB>Anna<TAB>
//
// UTF-8, one attachment a line. Nothing is ever removed: an attachment put
// on the wrong voucher is marked "felaktig" with the reason in the last field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "platform/file_layer.h"
#include "platform/outcome.h"

namespace mivra {

// "<ledger path without .bok>.underlag".
std::string AttachmentFolder(const std::string& ledger_path);
std::string AttachmentIndexPath(const std::string& ledger_path);

struct Attachment {
    int voucher_no = 0;
    std::string sha256;         // 64 lower-case hex digits
    std::string original_name;  // the file's own name, without its folder (UTF-8)
    std::int64_t size = 0;
    std::string time;          // ISO 8601 with the UTC offset
    std::string signature;     // UTF-8
    std::string wrong_reason;  // empty unless marked "felaktig"

    bool wrong() const { return !wrong_reason.empty(); }
    bool operator==(const Attachment&) const = default;
};

// The stored file's name: "<sha256>.<extension in lower case>", or the hash
// alone for a name without an extension.
std::string StoredName(const Attachment& a);
std::string StoredPath(const std::string& ledger_path, const Attachment& a);

std::string FormatAttachmentIndex(const std::vector<Attachment>& attachments);
std::vector<Attachment> ParseAttachmentIndex(std::string_view bytes);

// Every attachment of the ledger; none for a ledger without any. A failure
// when the index exists but cannot be read.
[[nodiscard]] Outcome<std::vector<Attachment>> LoadAttachments(const std::string& ledger_path,
                                                               FileLayer& files = DiskFiles());
std::vector<Attachment> AttachmentsOf(const std::vector<Attachment>& all, int voucher_no);

// SHA-256 of `bytes` in lower-case hex.
std::string Sha256Hex(std::string_view bytes);

struct Attached {
    std::vector<Attachment> added;
    // The history lines that could not be written; the files are attached.
    std::optional<MessageBox> history_failure;
};

// Attaches the files at `sources` (UTF-8 paths) to voucher `voucher_no` of the
// ledger. All or nothing: a voucher that is not posted, or a file that cannot
// be read, refuses the whole call before anything is copied. Each file is
// written through the atomic writer and synced before the index names it.
[[nodiscard]] Outcome<Attached> AttachFiles(const Ledger& ledger, int voucher_no,
                                            const std::vector<std::string>& sources,
                                            FileLayer& files = DiskFiles());

// Marks attachment `index` (its place in LoadAttachments' list) "felaktig"
// with `reason`; the file and its index line stay. Records it in the history.
[[nodiscard]] Outcome<Attached> MarkAttachmentWrong(const Ledger& ledger, std::size_t index,
                                                    const std::string& reason,
                                                    FileLayer& files = DiskFiles());

// "kvitto.pdf (48 213 byte, 2026-03-14 av Anna)" and, when marked, ", FELAKTIGT:
// <reason>" (UTF-8), one line per attachment for lists.
std::string AttachmentLine(const Attachment& a);

}  // namespace mivra
