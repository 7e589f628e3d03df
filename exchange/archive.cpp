/*
 * Gathers a fiscal year's full bookkeeping into one zip file and writes it. WriteYearArchive first
 * refuses bad targets and checks that the zip library, settings, attachments and a scratch folder
 * are available. It then collects entries into Contents: the ledger and its side files, an SIE
 * export, report PDFs made in parallel through the request's PdfMaker, VAT and income-tax files,
 * each attachment once, and the manual. ReadMe records each entry and each part left out. Its text
 * is added next, and then a manifest covering every earlier entry. The zip goes to a staged
 * temporary file that is synced and then committed. Any unreadable or unwritable piece refuses the
 * whole archive. Parts that merely cannot be made are only noted.
 */
#include "exchange/archive.h"

#include <stdlib.h>

#include <charconv>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <thread>

#include "exchange/bank_posting.h"
#include "exchange/bank_rules.h"
#include "exchange/bank_seen.h"
#include "exchange/eskd_file.h"
#include "exchange/sie_export.h"
#include "exchange/sie_syntax.h"
#include "exchange/sru_fields.h"
#include "exchange/sru_file.h"
#include "exchange/zip_library.h"
#include "ledger/attachments.h"
#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
#include "ledger/output_guard.h"
#include "platform/atomic_file.h"
#include "platform/run_program.h"
#include "reports/balance_report.h"
#include "reports/general_ledger.h"
#include "reports/history_report.h"
#include "reports/income_statement.h"
#include "reports/lists.h"
#include "reports/report_frame.h"
#include "reports/tax_return_report.h"
#include "reports/vat_codes.h"
#include "reports/vat_return.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Arkivera r\xC3\xA4kenskaps\xC3\xA5ret";

// Every refusal from this file carries the same title.
Failure ArchiveRefusal(std::string text) { return Refusal(kTitle, std::move(text)); }

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// Formats the archive holds as they are: compressing them again gains
// nothing and only costs time.
bool AlreadyCompressed(std::string_view name) {
    // Only the text after the last dot counts, lowercased in ASCII. "Scan.PDF" gives "pdf" and is
    // stored; "data.tar.gz" gives "gz". A name without a dot is deflated.
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const char* known : {"pdf", "jpg", "jpeg", "png", "zip", "gif", "heic", "webp", "docx",
                              "xlsx", "odt", "ods", "gz", "7z"}) {
        if (ext == known) return true;
    }
    return false;
}

struct Entry {
    // The view points into storage owned by the Contents that made the entry, and is valid only
    // while that Contents lives.
    std::string name;
    std::string_view bytes;
};

// The files of the archive as they are gathered: bytes made here are kept in
// `made`, files read from the disk stay mapped in `read` until the zip is
// written, so the underlag are never copied into memory.
class Contents {
  public:
    void Add(std::string name, std::string bytes) {
        // made_ is a deque because push_back never moves its earlier elements. The views already
        // in entries_ therefore stay valid; a vector could reallocate and leave them dangling.
        made_.push_back(std::move(bytes));
        entries_.push_back({std::move(name), made_.back()});
    }
    // False when the file is there but cannot be read.
    [[nodiscard]] bool AddFile(std::string name, const std::string& path, FileLayer& files) {
        auto handle = files.Open(path, OpenMode::Read);
        // An open or read failure only returns false; the caller turns it into a refusal naming
        // the path.
        if (!handle) return false;
        auto whole = handle->ReadWhole();
        if (!whole) return false;
        auto span = whole->bytes();
        // The shared_ptr in read_ keeps the read bytes alive, so the view built from span stays
        // valid until the zip is written.
        read_.push_back(std::move(whole));
        entries_.push_back(
            {std::move(name),
             std::string_view(reinterpret_cast<const char*>(span.data()), span.size())});
        return true;
    }
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::deque<std::string> made_;
    std::vector<std::shared_ptr<const FileBytes>> read_;
    std::vector<Entry> entries_;
};

// The handle's deleter, run on every early return in WriteZip, so a failed archive is discarded
// instead of being closed into a file.
struct ZipDiscarder {
    const ZipLibrary* lib;
    void operator()(zip_t* z) const { lib->discard(z); }
};

// Writes the entries as a zip at `path`; false on any failure.
bool WriteZip(const ZipLibrary& lib, const std::string& path, const std::vector<Entry>& entries) {
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscarder> zip(
        lib.open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error), ZipDiscarder{&lib});
    if (!zip) return false;
    for (const Entry& e : entries) {
        // The last argument 0 means libzip does not take ownership of the bytes. They must outlive
        // close below, which is why Contents holds them.
        zip_source_t* source = lib.source_buffer(zip.get(), e.bytes.data(), e.bytes.size(), 0);
        if (!source) return false;
        zip_int64_t index =
            lib.file_add(zip.get(), e.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive did not take the source when file_add failed, so it is freed here.
            lib.source_free(source);
            return false;
        }
        const zip_int32_t method = AlreadyCompressed(e.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (lib.set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), method, 0) != 0)
            return false;
    }
    // libzip writes everything at close. On failure the handle is still owned and the deleter
    // discards it. On success it is released so the closed handle is not discarded again.
    if (lib.close(zip.get()) != 0) return false;
    (void)zip.release();
    return true;
}

std::string DateText(int ledger_date) {
    std::string d = SieDateText(ledger_date);  // YYYYMMDD
    // SieDateText yields eight digits, so "20241231" becomes "2024-12-31".
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

// The parts of LÄSMIG.txt that depend on what the archive holds.
struct ReadMe {
    // Files are listed in the order they were described. The notes become both the README's
    // missing-parts section and ArchiveMade.left_out.
    std::vector<std::pair<std::string, std::string>> files;  // name, what it is
    std::vector<std::string> notes;
    void Describe(std::string name, std::string what) {
        files.emplace_back(std::move(name), std::move(what));
    }
};

std::string ReadMeText(const Ledger& ledger, const LedgerSettings& settings, const ReadMe& readme) {
    const std::string company = Utf8FromCp1252(TrimRight(ledger.properties.business_name));
    std::string t;
    t += "ARKIV \xC3\x96VER R\xC3\x84KENSKAPS\xC3\x85RET " +
         DateText(ledger.properties.fiscal_start) + " \xE2\x80\x93 " +
         DateText(ledger.properties.fiscal_end) + "\n";
    t += company;
    if (!settings.org_nr.empty()) t += " (" + settings.org_nr + ")";
    t += "\n";
    t += "Skapat " + IsoLocalTime(HistoryNow()) + " av " + CurrentSignature() + " med Mivra " +
         kVersionText + ".\n\n";
    t += "Arkivet h\xC3\xA5ller r\xC3\xA4kenskaps\xC3\xA5rets hela bokf\xC3\xB6ring: "
         "bokf\xC3\xB6ringsboken, alla\n"
         "verifikationer och deras underlag, rapporterna, behandlingshistoriken och\n"
         "systemdokumentationen. Allt utom sj\xC3\xA4lva bokf\xC3\xB6ringsboken kan l\xC3\xA4sas "
         "utan Mivra, med\n"
         "vanliga program, s\xC3\xA5 l\xC3\xA4nge bokf\xC3\xB6ringslagen kr\xC3\xA4ver att det "
         "sparas (sju \xC3\xA5r efter\n"
         "r\xC3\xA4kenskaps\xC3\xA5rets slut). Packa upp zip-filen i en egen mapp f\xC3\xB6r att "
         "l\xC3\xA4sa den.\n\n";
    t += "FILERNA\n\n";
    // Each file gets its name and an indented description. The manifest follows last because it is
    // added after this text is made.
    for (const auto& [name, what] : readme.files) t += name + "\n    " + what + "\n\n";
    t += std::string(kManifestName) +
         "\n"
         "    Varje annan fil i arkivet med dess storlek och SHA-256-summa.\n\n";
    if (!readme.notes.empty()) {
        t += "DET H\xC3\x84R SAKNAS I ARKIVET, OCH VARF\xC3\x96R\n\n";
        for (const std::string& note : readme.notes) t += "- " + note + "\n";
        t += "\n";
    }
    t += "FORMATEN\n\n"
         "SIE 4 (sie/*.se) \xC3\xA4r en textfil i det format som alla svenska "
         "bokf\xC3\xB6ringsprogram\n"
         "kan l\xC3\xA4sa in (teckenkod PC8/CP437). #VER \xC3\xA4r en verifikation med dess "
         "rader #TRANS,\n"
         "#IB och #UB ing\xC3\xA5"
         "ende och utg\xC3\xA5"
         "ende balans, #RES kontots resultat.\n\n"
         "PDF-filerna l\xC3\xA4ses med vilket PDF-program som helst. Textfilerna (.txt, "
         ".logg,\n"
         "index.txt) l\xC3\xA4ses med en textredigerare; rapporternas och "
         "bokf\xC3\xB6ringsbokens texter\n"
         "\xC3\xA4r Windows-1252, behandlingshistoriken och f\xC3\xB6rteckningen \xC3\xB6ver "
         "underlag UTF-8.\n\n"
         "Behandlingshistoriken (bok/*.logg) har en rad per h\xC3\xA4ndelse med fyra f\xC3\xA4lt "
         "\xC3\xA5tskilda\n"
         "av tabbtecken: tiden (ISO 8601 med skillnaden mot UTC), signaturen f\xC3\xB6r den som\n"
         "gjorde det, h\xC3\xA4ndelsen (bokf\xC3\xB6rd, korrigering, underlag, ...) och dess "
         "detaljer.\n\n"
         "F\xC3\xB6rteckningen \xC3\xB6ver underlag (underlag/index.txt) har en rad per "
         "underlag med f\xC3\xA4lten\n"
         "\xC3\xA5tskilda av tabbtecken: verifikationsnummer, SHA-256, filens ursprungliga "
         "namn,\n"
         "storlek i byte, n\xC3\xA4r det bifogades, signatur, och sist sk\xC3\xA4let om "
         "underlaget har\n"
         "markerats som felaktigt (annars tomt). Underlag tas aldrig bort. Filen heter\n"
         "<sha256>.<filtyp> i mappen underlag/.\n\n"
         "Momsdeklarationernas filer f\xC3\xB6r Skatteverkets e-tj\xC3\xA4nst (moms/*.eskd) "
         "\xC3\xA4r XML,\n"
         "inkomstdeklarationens (sru/*.SRU) text i Skatteverkets SRU-format.\n\n";
    t += "KONTROLLERA ARKIVET\n\n"
         "MANIFEST.txt har f\xC3\xB6r varje fil en rad \"# <storlek> byte\" och en rad\n"
         "\"<sha256>  <s\xC3\xB6kv\xC3\xA4g>\" i det format som sha256sum l\xC3\xA4ser. I den "
         "uppackade mappen:\n\n"
         "    sha256sum -c MANIFEST.txt\n\n"
         "som skriver OK f\xC3\xB6r varje fil som \xC3\xA4r of\xC3\xB6r\xC3\xA4ndrad (raderna "
         "som b\xC3\xB6rjar med # hoppas\n"
         "\xC3\xB6ver). Storleken j\xC3\xA4mf\xC3\xB6rs med filens storlek i byte (ls -l). Med "
         "Mivra kontrolleras\n"
         "allt, \xC3\xA4ven att SIE-filens balanser st\xC3\xA4mmer med bokf\xC3\xB6ringsboken och "
         "att varje\n"
         "underlag finns, med\n\n"
         "    mivra-cli arkiv-kontroll ARKIV.zip\n";
    return t;
}

}  // namespace

PdfMaker TextvyPdfMaker(std::string textvy_path) {
    // The returned maker gives nullopt on success, or the reason as text. The program's existence
    // is checked on every call.
    return [textvy = std::move(textvy_path)](
               const std::string& text_path,
               const std::string& pdf_path) -> std::optional<std::string> {
        if (!FileExists(textvy))
            return "Textvy, som g\xC3\xB6r PDF-filerna, finns inte: " + textvy + ".";
        auto run = RunProgramToEnd(textvy, {"--pdf", text_path, pdf_path},
                                   {{"QT_QPA_PLATFORM", "offscreen"}});
        if (!run) return "Textvy (" + textvy + ") kunde inte startas.";
        if (run->exit_code != 0) {
            std::string why = run->output;
            while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
            return "Textvy kunde inte g\xC3\xB6ra PDF-filen" +
                   (why.empty() ? std::string(".") : ": " + why);
        }
        return std::nullopt;
    };
}

std::string ProposedArchivePath(const std::string& ledger_path) {
    fs::path p(ledger_path);
    // The stem drops only the last extension, so "/x/firma.bok" proposes "/x/firma-arkiv.zip" in
    // the same folder.
    return (p.parent_path() / (p.stem().string() + "-arkiv.zip")).string();
}

std::string FormatManifest(const std::vector<ManifestLine>& lines) {
    std::string out;
    for (const ManifestLine& line : lines) {
        // Two lines per file: a size comment, then hash, two spaces and path. sha256sum -c reads
        // the second and skips the first as a comment.
        out += "# " + std::to_string(line.size) + " byte\n";
        out += line.sha256 + "  " + line.path + "\n";
    }
    return out;
}

std::vector<ManifestLine> ParseManifest(std::string_view bytes,
                                        std::vector<std::string>& problems) {
    std::vector<ManifestLine> lines;
    // A size from a "# N byte" line belongs only to the next hash line. A hash line without one
    // gets -1.
    std::int64_t pending_size = -1;
    int number = 0;
    while (!bytes.empty()) {
        auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        // Blank lines are counted too, so the number in a problem matches the line a text editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == '#') {
            // "# <size> byte"; other comments are the reader's.
            std::string_view rest = line.substr(1);
            while (rest.starts_with(' ')) rest.remove_prefix(1);
            std::int64_t size = -1;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), size);
            // The text after the number must be exactly " byte". Any other # line is ignored and
            // leaves a pending size as it was.
            if (ec == std::errc() && std::string_view(end, rest.data() + rest.size()) == " byte")
                pending_size = size;
            continue;
        }
        // The line must exceed 66 characters, so the path is never empty. The hash must be 64
        // lowercase hex digits, and uppercase is refused. It is followed by a space and then a
        // space or '*'.
        bool hex = line.size() > 66;
        for (std::size_t i = 0; hex && i < 64; ++i)
            hex = (line[i] >= '0' && line[i] <= '9') || (line[i] >= 'a' && line[i] <= 'f');
        if (!hex || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) {
            problems.push_back("MANIFEST.txt rad " + std::to_string(number) +
                               " g\xC3\xA5r inte att l\xC3\xA4sa.");
            // An unreadable line also drops the size before it, so that size cannot attach to a
            // later file.
            pending_size = -1;
            continue;
        }
        lines.push_back(
            {std::string(line.substr(66)), pending_size, std::string(line.substr(0, 64))});
        pending_size = -1;
    }
    return lines;
}

ScratchFolder::ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "mivra-arkiv-XXXXXX").string();
    if (ec) return;
    // mkdtemp replaces XXXXXX in place. When it fails, path_ stays empty and the destructor has
    // nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // The whole tree goes, errors ignored, so the report texts and PDFs vanish however
    // WriteYearArchive returns.
    fs::remove_all(path_, ec);
}

std::string ArchivedText(const std::string& archive_path, const ArchiveMade& made) {
    // The file count includes the README and the manifest, since both are among made.names.
    std::string text = "R\xC3\xA4kenskaps\xC3\xA5ret \xC3\xA4r arkiverat i " + archive_path + ": " +
                       std::to_string(made.names.size()) + " filer, varav " +
                       std::to_string(made.attachments) + " underlag.";
    // A part left out is no failure of the archive, but the user must not
    // learn of it only years later from inside the zip file.
    if (!made.left_out.empty()) {
        text += "\n\nDetta saknas i arkivet (det st\xC3\xA5r ocks\xC3\xA5 i " +
                std::string(kReadMeName) + "):";
        for (const std::string& why : made.left_out) text += "\n- " + why;
    }
    return text;
}

HistoryEvent ArchivedEvent(const std::string& archive_path, const ArchiveMade& made) {
    return {"arkiverad", "r\xC3\xA4kenskaps\xC3\xA5ret till " + archive_path + " (" +
                             std::to_string(made.names.size()) + " filer, " +
                             std::to_string(made.attachments) + " underlag)"};
}

Outcome<ArchiveMade> WriteYearArchive(Ledger& ledger, const ArchiveRequest& request,
                                      FileLayer& files) {
    const std::string& ledger_path = ledger.ledger_path;
    // All checks of the target come before any work is done.
    if (auto refusal = OutputTargetRefusal(request.archive_path, ledger_path, files))
        return ArchiveRefusal(*refusal);
    // Nor a file the archive is made of: the history or the settings written
    // over with the zip would be lost.
    std::error_code ec;
    // When the archive would land in the attachment folder, it is refused, as it is when it is the
    // same file as any path LedgerSidePaths lists.
    const bool in_attachments = fs::equivalent(fs::path(request.archive_path).parent_path(),
                                               AttachmentFolder(ledger_path), ec);
    for (const std::string& own : LedgerSidePaths(ledger_path)) {
        if (in_attachments || SameFile(request.archive_path, own)) {
            return ArchiveRefusal("Arkivet kan inte skrivas i " + request.archive_path +
                                  ", som h\xC3\xB6r till bokf\xC3\xB6ringsboken. V\xC3\xA4lj ett "
                                  "annat namn.");
        }
    }
    // Asked first: the reports would be made for nothing.
    const ZipLibrary* zip_library = LoadZipLibrary();
    if (!zip_library)
        return ArchiveRefusal(std::string(kZipLibraryMissing) + " Inget arkiv har skrivits.");
    auto settings = LoadLedgerSettings(ledger_path, files);
    if (!settings) {
        return ArchiveRefusal("Inst\xC3\xA4llningarna i " + LedgerSettingsPath(ledger_path) +
                              " kunde inte l\xC3\xA4sas. Inget arkiv har skrivits.");
    }
    // Attachments are loaded before anything is gathered, so a broken index refuses the archive at
    // once.
    auto attachments = LoadAttachments(ledger_path, files);
    if (!attachments) return ArchiveRefusal(attachments.failure().message.text);
    ScratchFolder scratch;
    if (!scratch.ok()) {
        return ArchiveRefusal(
            "Ingen tillf\xC3\xA4llig mapp kunde skapas f\xC3\xB6r PDF-filerna. Inget arkiv har "
            "skrivits.");
    }

    Contents contents;
    ReadMe readme;
    // Any file that exists but cannot be read stops the whole archive; nothing partial is written.
    auto unreadable = [](const std::string& path) {
        return ArchiveRefusal("Filen " + path +
                              " kunde inte l\xC3\xA4sas. Inget arkiv har skrivits.");
    };

    // The ledger and the files beside it, under their own names, so the
    // folder unpacked is a ledger Mivra opens as it was.
    const std::string bok = kArchiveLedgerFolder;
    const std::string ledger_name = FileName(ledger_path);
    if (!contents.AddFile(bok + ledger_name, ledger_path, files)) return unreadable(ledger_path);
    readme.Describe(bok + ledger_name,
                    "Bokf\xC3\xB6ringsboken i Mivras eget format. \xC3\x96ppnas med Mivra "
                    "(packa upp mappen och\n    \xC3\xB6ppna filen); utan Mivra l\xC3\xA4ses samma "
                    "bokf\xC3\xB6ring i SIE-filen och PDF-filerna.");
    const std::pair<std::string, const char*> side_files[] = {
        {LedgerSettingsPath(ledger_path),
         "Inst\xC3\xA4llningar: organisationsnummer, f\xC3\xB6retagsform, momsredovisade "
         "perioder\n    (text, Windows-1252)."},
        {VatCodesPath(ledger_path), "Momskoderna som anv\xC3\xA4ndaren \xC3\xA4ndrat (text)."},
        {SruSettingsPath(ledger_path),
         "Kontonas f\xC3\xA4lt i inkomstdeklarationen och justeringar (text)."},
        {BankRulesPath(ledger_path), "Reglerna f\xC3\xB6r kontering av bankrader (text)."},
        {BankSeenPath(ledger_path),
         "Bankrader som redan l\xC3\xA4sts in, s\xC3\xA5 att de inte bokf\xC3\xB6rs "
         "tv\xC3\xA5 g\xC3\xA5nger (text)."},
        {CsvMappingsPath(ledger_path),
         "Sparade kolumnbeskrivningar f\xC3\xB6r bankers CSV-filer (text)."},
        {HistoryPath(ledger_path),
         "Behandlingshistoriken: varje h\xC3\xA4ndelse i bokf\xC3\xB6ringen, en rad var "
         "(UTF-8).\n    Formatet beskrivs nedan."},
    };
    for (const auto& [path, what] : side_files) {
        // A side file that does not exist is skipped without a note. One that exists but cannot be
        // read refuses.
        if (!FileExists(path)) continue;
        if (!contents.AddFile(bok + FileName(path), path, files)) return unreadable(path);
        readme.Describe(bok + FileName(path), what);
    }

    // The year as SIE 4E.
    const std::map<int, int> sru_fields = SruFieldsForSie(
        ledger.accounts, settings->company_form, LoadSruSettings(ledger_path, files).settings);
    std::vector<std::string> unwritable;
    // The export succeeds even when some texts cannot be written in SIE. They are collected in
    // unwritable and become a note below.
    auto sie = SieExport(ledger, {request.today, settings->org_nr, &unwritable}, sru_fields);
    if (!sie) return ArchiveRefusal(sie.failure().message.text);
    const std::string sie_name = kArchiveSieFolder + FileName(ProposedSieExportPath(ledger_path));
    contents.Add(sie_name, std::move(*sie));
    readme.Describe(sie_name,
                    "R\xC3\xA4kenskaps\xC3\xA5ret som SIE-fil typ 4E: kontoplan, ing\xC3\xA5"
                    "ende och utg\xC3\xA5"
                    "ende\n    balanser, resultat och varje verifikation.");
    if (!unwritable.empty()) {
        readme.notes.push_back("SIE-filen: " + SieUnwritableText(unwritable) +
                               " Bokf\xC3\xB6ringsboken i bok/ har texterna hela.");
    }

    // The reports, as PDFs made by Textvy from the texts the program writes.
    struct ReportPdf {
        const char* name;
        const char* what;
        std::function<Outcome<std::string>()> make;
        // Reports that list vouchers are skipped with a note in a ledger without vouchers; the
        // others are always made.
        bool needs_voucher;
    };
    const ReportPdf reports[] = {
        {"Verifikationslista.pdf", "Grundboken: varje verifikation i nummerordning.",
         [&] { return VoucherListReport(ledger, 1); }, true},
        {"Kontoutdrag.pdf", "Huvudboken: kontoutdrag f\xC3\xB6r varje konto.",
         [&] { return StatementReport(ledger, kAllAccounts); }, true},
        {"Saldolista.pdf",
         "Saldolistan: ing\xC3\xA5"
         "ende balans, r\xC3\xB6relse och saldo per konto.",
         [&] { return Outcome<std::string>(TrialBalanceReport(ledger)); }, false},
        {"Balansrapport.pdf", "Balansr\xC3\xA4kningen.",
         [&] { return Outcome<std::string>(BalanceReport(ledger)); }, false},
        {"Resultatrapport.pdf", "Resultatr\xC3\xA4kningen.",
         [&] { return Outcome<std::string>(IncomeStatement(ledger)); }, false},
        {"Behandlingshistorik.pdf", "Behandlingshistoriken som rapport.",
         [&] { return HistoryReport(ledger, files); }, false},
    };
    // The texts are all written first and Textvy then runs on each at once:
    // the grundbok and the huvudbok of a full year take seconds each.
    std::vector<const ReportPdf*> made_texts;
    // Every text is written before any PDF run starts, so a failing report refuses before the slow
    // PDF step.
    for (const ReportPdf& report : reports) {
        if (report.needs_voucher && ledger.voucher_count() == 0) {
            readme.notes.push_back(std::string(report.name) +
                                   ": inga verifikationer har bokf\xC3\xB6rts.");
            continue;
        }
        auto text = report.make();
        if (!text) return ArchiveRefusal(text.failure().message.text);
        const std::string text_path = scratch.File(std::string(report.name) + ".txt");
        if (!WriteFileAtomically(text_path, *text, files)) {
            return ArchiveRefusal("Rapporten kunde inte skrivas i " + scratch.path() +
                                  ". Inget arkiv har skrivits.");
        }
        made_texts.push_back(&report);
    }
    std::vector<std::optional<std::string>> pdf_failures(made_texts.size());
    {
        std::vector<std::jthread> runs;
        for (std::size_t i = 0; i < made_texts.size(); ++i) {
            // Each thread writes only its own slot of pdf_failures. make_pdf is called from
            // several threads at once and must allow that.
            runs.emplace_back([&, i] {
                const std::string name = made_texts[i]->name;
                pdf_failures[i] = request.make_pdf(scratch.File(name + ".txt"), scratch.File(name));
            });
        }
    }
    for (std::size_t i = 0; i < made_texts.size(); ++i) {
        // Failures are checked in report order and the first one refuses. PDFs made by later runs
        // are simply dropped.
        if (pdf_failures[i]) return ArchiveRefusal(*pdf_failures[i] + " Inget arkiv har skrivits.");
        const std::string name = made_texts[i]->name;
        if (!contents.AddFile(kArchiveReportFolder + name, scratch.File(name), files))
            return unreadable(scratch.File(name));
        readme.Describe(kArchiveReportFolder + name, made_texts[i]->what);
    }

    // Each VAT return the settings record as reported, made again from the vouchers.
    const VatPeriod year{ledger.properties.fiscal_start, ledger.properties.fiscal_end};
    LoadedVatCodes codes = LoadVatCodes(ledger_path, files);
    if (codes.problem) readme.notes.push_back(*codes.problem);
    LedgerSettings vat_settings = *settings;
    auto settlements = VatSettlements(ledger, vat_settings);
    if (!settlements) return ArchiveRefusal(settlements.failure().message.text);
    for (auto [first, last] : settings->vat_reported) {
        const VatPeriod period{first, last};
        // A period wholly in the year gets its return. A period crossing the year boundary gets a
        // note instead. With a 2024 calendar year, 2024-12-01 to 2025-02-28 starts in but does not
        // end in it, so it is noted. A period wholly outside is skipped silently.
        const bool starts_in = InVatPeriod(year, first), ends_in = InVatPeriod(year, last);
        if (!starts_in && !ends_in) continue;
        const std::string dates = DateText(first) + " \xE2\x80\x93 " + DateText(last);
        if (!starts_in || !ends_in) {
            readme.notes.push_back("Momsdeklarationen f\xC3\xB6r " + dates +
                                   " g\xC3\xA5r \xC3\xB6ver \xC3\xA5rsskiftet och tas fram med "
                                   "b\xC3\xA5"
                                   "da \xC3\xA5rens bokf\xC3\xB6ringsb\xC3\xB6"
                                   "cker (mivra-cli moms --med).");
            continue;
        }
        auto vat = ComputeVatReturn(ledger, codes.codes, period, *settlements);
        if (!vat) return ArchiveRefusal(vat.failure().message.text);
        const std::string stem = std::string(kArchiveVatFolder) + "Momsdeklaration " +
                                 SieDateText(first) + "-" + SieDateText(last);
        // The text return is always added. The e-service file below also needs the organisation
        // number.
        contents.Add(stem + ".txt", VatReturnReport(ledger, *vat, settings->org_nr));
        readme.Describe(stem + ".txt", "Momsdeklarationen f\xC3\xB6r " + dates + " (text).");
        if (settings->org_nr.empty()) {
            readme.notes.push_back(
                "Filen f\xC3\xB6r e-tj\xC3\xA4nsten till momsdeklarationen "
                "f\xC3\xB6r " +
                dates + ": organisationsnumret saknas i inst\xC3\xA4llningarna.");
            continue;
        }
        const std::string eskd = kArchiveVatFolder + EskdFileName(period);
        contents.Add(eskd, EskdFile(*vat, settings->org_nr));
        readme.Describe(eskd,
                        "Samma momsdeklaration som fil f\xC3\xB6r Skatteverkets "
                        "e-tj\xC3\xA4nst.");
    }
    if (settings->vat_reported.empty())
        readme.notes.push_back("Momsdeklarationer: ingen period \xC3\xA4r markerad som redovisad.");

    // The income-tax return's files, for the forms that have them.
    const CompanyForm form = settings->company_form;
    if (form == CompanyForm::Aktiebolag || form == CompanyForm::EnskildFirma) {
        // INK2 for an aktiebolag, NE for a sole trader; other forms get only a note.
        const SruReturn kind = form == CompanyForm::Aktiebolag ? SruReturn::Ink2 : SruReturn::Ne;
        const std::string name(TrimRight(ledger.properties.business_name));
        SruIdentityInput identity{settings->org_nr, settings->personnummer, settings->postnr,
                                  Utf8FromCp1252(settings->postort)};
        auto sender = SruSenderFor(kind, identity, name, true);
        LoadedSruSettings sru = LoadSruSettings(ledger_path, files);
        // A problem with the SRU settings takes precedence over one with the VAT codes, and a
        // failure to build the sender replaces both. Any of them leaves the SRU files out with a
        // note.
        std::optional<std::string> problem = sru.problem ? sru.problem : codes.problem;
        if (!sender) problem = sender.failure().message.text;
        if (problem) {
            readme.notes.push_back("Inkomstdeklarationens filer (" +
                                   std::string(SruReturnName(kind)) + "): " + *problem);
        } else {
            const SruValues values = ComputeSru(ledger, kind, sru.settings, codes.codes);
            // One stamp is taken so both SRU files carry the same time.
            const SruStamp stamp = SruStampNow();
            const std::string sru_folder = kArchiveSruFolder;
            contents.Add(sru_folder + "Deklarationsunderlag.txt",
                         TaxReturnReport(ledger, values,
                                         kind == SruReturn::Ink2 ? identity.org_nr : sender->id));
            readme.Describe(sru_folder + "Deklarationsunderlag.txt",
                            "Inkomstdeklarationens (" + std::string(SruReturnName(kind)) +
                                ") belopp per f\xC3\xA4lt och hur de r\xC3\xA4knats fram (text).");
            contents.Add(sru_folder + kInfoSruName, InfoSruFile(*sender, stamp));
            contents.Add(sru_folder + kBlanketterSruName,
                         BlanketterSruFile(values, *sender, ledger.properties, stamp));
            readme.Describe(sru_folder + kInfoSruName + std::string(" och ") + kBlanketterSruName,
                            "Inkomstdeklarationen som filer f\xC3\xB6r Skatteverkets "
                            "e-tj\xC3\xA4nst (fil\xC3\xB6verf\xC3\xB6ring).");
        }
    } else {
        readme.notes.push_back(
            "Inkomstdeklarationens filer: de g\xC3\xB6rs bara f\xC3\xB6r aktiebolag och enskild "
            "n\xC3\xA4ringsverksamhet, och f\xC3\xB6retagsformen \xC3\xA4r " +
            (form == CompanyForm::Unknown ? std::string("inte angiven i inst\xC3\xA4llningarna")
                                          : std::string(CompanyFormName(form))) +
            ".");
    }

    // Every underlag once, with the index that says whose it is.
    int stored = 0;
    // The index is included only when there are attachments. An existing but unreadable index
    // refuses.
    if (!attachments->empty()) {
        const std::string index = AttachmentIndexPath(ledger_path);
        const std::string index_name = std::string(kArchiveAttachmentFolder) + "index.txt";
        if (!contents.AddFile(index_name, index, files)) return unreadable(index);
        readme.Describe(index_name,
                        "F\xC3\xB6rteckningen \xC3\xB6ver underlagen: vilken verifikation "
                        "varje fil h\xC3\xB6r till.");
        std::set<std::string> seen;
        for (const Attachment& a : *attachments) {
            // One file can be attached to several vouchers under the same stored name. It goes in
            // once, and stored counts distinct files.
            if (!seen.insert(StoredName(a)).second) continue;
            const std::string path = StoredPath(ledger_path, a);
            if (!contents.AddFile(kArchiveAttachmentFolder + StoredName(a), path, files))
                return unreadable(path);
            ++stored;
        }
        readme.Describe(std::string(kArchiveAttachmentFolder) + "<sha256>.<filtyp>",
                        std::to_string(stored) +
                            " underlag (kvitton, fakturor) som de bifogades, var och en under "
                            "sin\n    SHA-256-summa. Vilken verifikation de h\xC3\xB6r till "
                            "st\xC3\xA5r i index.txt. F\xC3\xB6r att\n    Mivra ska visa dem: "
                            "l\xC3\xA4gg mappen bredvid boken som " +
                            fs::path(AttachmentFolder(ledger_path)).filename().string() + ".");
    }

    // The system's documentation.
    if (!FileExists(request.manual_path) ||
        !contents.AddFile(kArchiveManualName, request.manual_path, files)) {
        return ArchiveRefusal("Handboken " + request.manual_path +
                              " kunde inte l\xC3\xA4sas. Inget arkiv har skrivits.");
    }
    readme.Describe(kArchiveManualName,
                    "Mivras handbok, systemdokumentationen (HTML, \xC3\xB6ppnas i en "
                    "webbl\xC3\xA4sare).");

    // The README is added after everything it describes and before the manifest is computed, so
    // the manifest covers it. The manifest does not list itself.
    contents.Add(kReadMeName, ReadMeText(ledger, *settings, readme));
    std::vector<ManifestLine> manifest;
    for (const Entry& e : contents.entries()) {
        // Size and hash are taken from the exact bytes that go into the zip.
        manifest.push_back({e.name, static_cast<std::int64_t>(e.bytes.size()), Sha256Hex(e.bytes)});
    }
    contents.Add(kManifestName, FormatManifest(manifest));

    StagedFile staged(request.archive_path);
    // Each failure from here on removes the temporary file.
    const auto failed = [&] {
        std::error_code ec;
        fs::remove(staged.temp_path(), ec);
        return ArchiveRefusal("Arkivet " + request.archive_path +
                              " kunde inte skrivas. Ingenting har sparats.");
    };
    if (!WriteZip(*zip_library, staged.temp_path(), contents.entries())) return failed();
    // The written zip is reopened and synced before commit. The handle is released before Commit.
    auto written = files.Open(staged.temp_path(), OpenMode::Read);
    if (!written || !written->Sync()) return failed();
    written.reset();
    if (!staged.Commit()) return failed();

    ArchiveMade made;
    // The names include the README and the manifest, in the order they were added.
    for (const Entry& e : contents.entries()) made.names.push_back(e.name);
    made.attachments = stored;
    made.left_out = readme.notes;
    return made;
}

}  // namespace mivra
