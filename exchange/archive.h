#pragma once
// The closed year's archive: one zip file holding everything the law asks
// to be kept for seven years, in forms that can be read without Mivra. The
// ledger and its files beside it, the year as SIE 4E, the reports as PDF,
// the VAT returns and tax-return files, every underlag, the manual,
// "LÄSMIG.txt" telling what each file is, and "MANIFEST.txt" with every
// other file's size and SHA-256, which `sha256sum -c MANIFEST.txt` checks:
//
//   # 48213 byte
//   9f86d0...  underlag/9f86d0....pdf
//
// (sha256sum skips the lines that begin with "#").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ledger/history.h"
#include "ledger/ledger.h"
#include "platform/file_layer.h"
#include "platform/outcome.h"
#include "platform/services.h"

namespace mivra {

inline constexpr const char* kManifestName = "MANIFEST.txt";
inline constexpr const char* kReadMeName = "L\xC3\x84SMIG.txt";  // UTF-8
// Where the archive keeps each kind of file.
inline constexpr const char* kArchiveLedgerFolder = "bok/";
inline constexpr const char* kArchiveSieFolder = "sie/";
inline constexpr const char* kArchiveReportFolder = "rapporter/";
inline constexpr const char* kArchiveVatFolder = "moms/";
inline constexpr const char* kArchiveSruFolder = "sru/";
inline constexpr const char* kArchiveAttachmentFolder = "underlag/";
inline constexpr const char* kArchiveManualName = "handbok/mivra.htm";

// Makes `pdf_path` from the report text at `text_path` (Windows-1252), as
// Textvy's "Spara som PDF" does: nothing when it was made, else why not (UTF-8).
// The archive calls it for every report at once, each from a thread of its own.
using PdfMaker = std::function<std::optional<std::string>(const std::string& text_path,
                                                          const std::string& pdf_path)>;
// Runs `textvy --pdf IN OUT` at `textvy_path` without a display.
PdfMaker TextvyPdfMaker(std::string textvy_path);

// "<folder of the ledger>/<name>-arkiv.zip".
std::string ProposedArchivePath(const std::string& ledger_path);

struct ArchiveRequest {
    std::string archive_path;  // UTF-8
    std::string manual_path;   // the manual that comes with the program
    PdfMaker make_pdf;
    CalendarDate today;  // the SIE file's #GEN
};

struct ArchiveMade {
    std::vector<std::string> names;  // every file in the archive, in order
    int attachments = 0;             // underlag files
    // What the archive lacks and why, as its LÄSMIG.txt says it (UTF-8).
    std::vector<std::string> left_out;
};

// Writes the archive of the open ledger (its balances as opening left them)
// beside `archive_path` and renames it into place once complete and synced.
// The caller holds the ledger so that nothing changes meanwhile. Any file
// that cannot be read or made fails the whole archive, and nothing is left
// behind; a target that names a ledger is refused.
[[nodiscard]] Outcome<ArchiveMade> WriteYearArchive(Ledger& ledger, const ArchiveRequest& request,
                                                    FileLayer& files = DiskFiles());

// What the user is told of an archive just written: where it is, its size
// and, a line each, what it lacks and why (UTF-8).
std::string ArchivedText(const std::string& archive_path, const ArchiveMade& made);

// The history's event for an archive just written.
HistoryEvent ArchivedEvent(const std::string& archive_path, const ArchiveMade& made);

// ---- The manifest ----------------------------------------------------------

struct ManifestLine {
    std::string path;        // inside the archive, UTF-8
    std::int64_t size = -1;  // -1: no size line before it
    std::string sha256;
    bool operator==(const ManifestLine&) const = default;
};

std::string FormatManifest(const std::vector<ManifestLine>& lines);
// The lines as read; `problems` gets a text for every line that is neither a
// comment nor "<sha256>  <path>".
std::vector<ManifestLine> ParseManifest(std::string_view bytes, std::vector<std::string>& problems);

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace mivra
