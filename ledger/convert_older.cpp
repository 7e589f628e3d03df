/*
 * Turns an older program's yearly file set (.rpd, .hbk, .dbk) into a single ledger file.
 * BuildLedgerFromOlderSet checks the three lengths and builds the whole ledger image in memory:
 * the .hbk bytes at the start, the .dbk vouchers at the first voucher offset, then header,
 * properties, a blank last-copy path and quick postings written over them. It then moves the
 * target's side files aside and commits the image through a staged, synced file.
 * ConvertChosenOlderSet does this for one set the user picked. ConvertOlderLedgersInFolder does it
 * at startup for every year from 1999 to 2008 in a folder: it reads the "Auto_" quick postings
 * once, moves each converted set into the moved folder and records history. Any failure shows a
 * message and stops the run.
 */
#include "ledger/convert_older.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_ledger.h"
#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The vouchers a converted ledger holds: they were all posted before its
// history began.
int VouchersIn(FileLayer& files, const std::string& bok) {
    // A file that cannot be opened or measured counts as holding no vouchers.
    auto file = files.Open(bok, OpenMode::Read);
    if (!file) return 0;
    auto length = file->Length();
    return length ? CheckLedgerLength(*length).complete_vouchers : 0;
}

namespace fs = std::filesystem;

// Sets are looked for under the names "<year>.rpd", ".hbk" and ".dbk" for each year in this range.
constexpr int kFirstOlderYear = 1999;
constexpr int kLastOlderYear = 2008;

// The file `name` in `folder`: exactly so named, or, on a file system that
// tells capitals apart, the one name that differs only in letter case.
std::optional<std::string> FindCaseless(const fs::path& folder, const std::string& name) {
    // An exact match wins. Otherwise names are compared after UpperCp1252, and the first match the
    // directory listing gives is returned. A listing error ends the scan with nullopt, and an
    // empty folder is listed as ".".
    std::error_code ec;
    fs::path exact = folder / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    std::string wanted = UpperCp1252(name);
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && UpperCp1252(it->path().filename().string()) == wanted) {
            return (folder / it->path().filename()).string();
        }
    }
    return std::nullopt;
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

Failure ConversionRefusal(std::string reason) {
    return Refusal("Felmeddelande", std::move(reason), Icon::Warning);
}

// Copies N bytes into the image at `offset`; the caller keeps offset + N within the image.
template <std::size_t N>
void Put(std::vector<std::byte>& image, std::int64_t offset,
         const std::array<std::byte, N>& bytes) {
    std::memcpy(image.data() + offset, bytes.data(), N);
}

}  // namespace

// `base` is the path without an extension. All three parts must exist, possibly with other letter
// case, or there is no set.
std::optional<OlderFileSet> FindOlderSet(const std::string& base) {
    fs::path b(base);
    std::string stem = b.filename().string();
    OlderFileSet set{base, {}, {}, {}};
    std::pair<const char*, std::string*> parts[] = {
        {".rpd", &set.rpd}, {".hbk", &set.hbk}, {".dbk", &set.dbk}};
    for (auto& [ext, out] : parts) {
        auto found = FindCaseless(b.parent_path(), stem + ext);
        if (!found) return std::nullopt;
        *out = *found;
    }
    return set;
}

std::string OlderSetYear(const std::string& base) {
    std::string name = FileName(base);
    // Four characters, not bytes: a UTF-8 character spans its continuation bytes.
    std::size_t start = name.size();
    for (int chars = 0; chars < 4 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(name[start]) & 0xC0) != 0x80) ++chars;
    }
    return name.substr(start);
}

int OlderVoucherCount(std::int64_t dbk_length) {
    // For a length of 3 × kVoucherView this is lround(4.0) - 1 = 3, and 0 bytes give 0;
    // BuildLedgerFromOlderSet only calls it once the length is a whole multiple.
    return static_cast<int>(std::lround(static_cast<double>(dbk_length) / kVoucherView + 1)) - 1;
}

std::optional<QuickPosting> ParseQuickPostingFile(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // At most kQuickPostingFileLines lines are taken, LF-split with CR trimmed; any lines after
    // them are ignored and fewer make the file invalid.
    while (pos < bytes.size() && lines.size() < kQuickPostingFileLines) {
        std::size_t end = bytes.find('\n', pos);
        std::string line =
            bytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    if (lines.size() < kQuickPostingFileLines) return std::nullopt;

    QuickPosting q;
    q.text = PadField(lines[0], kVoucherTextWidth);
    for (std::size_t i = 0; i < kVoucherRows; ++i) {
        double account = std::round(LeadingNumber(lines[1 + 2 * i]));
        // The account must fit an int16_t; the negated form also rejects a NaN.
        if (!(account >= -32768 && account <= 32767)) return std::nullopt;
        q.account[i] = static_cast<std::int16_t>(account);
        q.amount[i] = ParseSignedAmount(lines[2 + 2 * i]);
    }
    return q;
}

// Any failure to open, measure, read or write the files is fatal.
Failure OpenCommandFailure() {
    return FatalFailure(
        "Öppna bokföring",
        "Ett fel uppkom vid försök att öppna bokföringen. Av säkerhetsskäl avslutas "
        "nu Mivra.",
        Icon::Warning);
}

Outcome<std::string> BuildLedgerFromOlderSet(FileLayer& files, const OlderFileSet& set,
                                             const LedgerHeader& header,
                                             const QuickPostings& quick_postings,
                                             std::optional<MovedAside>* moved_aside) {
    auto rpd = files.Open(set.rpd, OpenMode::Read);
    auto hbk = files.Open(set.hbk, OpenMode::Read);
    auto dbk = files.Open(set.dbk, OpenMode::Read);
    if (!rpd || !hbk || !dbk) return OpenCommandFailure();
    auto rpd_length = rpd->Length();
    auto hbk_length = hbk->Length();
    auto dbk_length = dbk->Length();
    if (!rpd_length || !hbk_length || !dbk_length) return OpenCommandFailure();

    // Files the older version did not write would give a ledger whose records
    // lie in the wrong places; they are refused before anything is written.
    if (*rpd_length < kHeaderView) {
        return ConversionRefusal("Filen " + FileName(set.rpd) +
                                 " är kortare än ett räkenskapsår ska vara och kan inte göras om "
                                 "till en bokföringsbok.");
    }
    if (*hbk_length != kOlderHbkLength) {
        return ConversionRefusal(
            "Filen " + FileName(set.hbk) +
            " är inte 290000 byte lång som en huvudbok av äldre datum ska vara "
            "och kan inte göras om till en bokföringsbok.");
    }
    if (*dbk_length % kVoucherView != 0) {
        return ConversionRefusal("Filen " + FileName(set.dbk) +
                                 " slutar med en ofullständig verifikation och kan inte göras om "
                                 "till en bokföringsbok.");
    }
    const int vouchers = OlderVoucherCount(*dbk_length);
    if (vouchers > kMaxVouchers) {
        return ConversionRefusal("Filen " + FileName(set.dbk) +
                                 " har fler verifikationer än en bokföringsbok rymmer och kan inte "
                                 "göras om till en bokföringsbok.");
    }

    // With no vouchers the image has the empty-ledger length; otherwise it ends right after the
    // last voucher.
    const std::int64_t length =
        vouchers == 0 ? kEmptyLedgerLength : VoucherOffset(vouchers) + kVoucherView;
    std::vector<std::byte> image(static_cast<std::size_t>(length));
    HeaderBytes properties;
    // The .hbk bytes fill the image from offset 0; the properties come from the start of .rpd.
    std::span<std::byte> account_part(image.data(), static_cast<std::size_t>(kOlderHbkLength));
    if (!rpd->ReadAt(0, properties) || !hbk->ReadAt(0, account_part)) return OpenCommandFailure();
    if (vouchers > 0) {
        // The .dbk is copied as it stands, so its vouchers keep their order in the ledger's
        // voucher area.
        std::span<std::byte> voucher_part(image.data() + kFirstVoucherOffset,
                                          static_cast<std::size_t>(*dbk_length));
        if (!dbk->ReadAt(0, voucher_part)) return OpenCommandFailure();
    }

    // These writes come after the bulk copies so that they replace whatever the .hbk or .dbk bytes
    // held at those records.
    Put(image, RecordOffset(kHeaderView, kHeaderRecord), EncodeHeader(header));
    Put(image, RecordOffset(kHeaderView, kPropertiesRecord), properties);
    Put(image, RecordOffset(kVoucherView, kLastCopyPathRecord),
        EncodeText127(std::string(kLastCopyPathWidth, ' ')));
    for (int i = 0; i < kQuickPostingCount; ++i) {
        Put(image, QuickPostingOffset(QuickPostingLetter(i)),
            EncodeVoucher(quick_postings[static_cast<std::size_t>(i)]));
    }

    // The target's side files move aside before the new file is written; `fail` puts them back on
    // any later failure.
    auto moved = MoveSideFilesAside(set.bok(), files, HistoryNow());
    if (!moved) return moved.failure();
    auto fail = [&]() {
        if (*moved) PutSideFilesBack(set.bok(), **moved, files);
        return OpenCommandFailure();
    };
    StagedFile staged(set.bok());
    {
        auto out = files.Open(staged.temp_path(), OpenMode::Create);
        if (!out || !out->WriteAt(0, image) || !out->Sync()) return fail();
    }
    if (!staged.Commit()) return fail();
    // The caller gets the moved-aside record only on success, since on failure the files are
    // already back.
    if (moved_aside) *moved_aside = std::move(*moved);
    return set.bok();
}

Outcome<OpenConversion> ConvertChosenOlderSet(FileLayer& files, const std::string& rpd_path,
                                              const LedgerHeader& header) {
    // Drops the last four characters, ".rpd": "dir/2005.rpd" gives base "dir/2005" and y "2005".
    const std::string base = rpd_path.substr(0, rpd_path.size() - 4);
    const std::string y = OlderSetYear(base);
    auto set = FindOlderSet(base);
    if (!set) {
        return FatalFailure("Varning",
                            "En eller flera bokföringsfiler saknas i mappen. Kontrollera att " + y +
                                ".dbk och " + y +
                                ".hbk finns i mappen. Av säkerhetsskäl avbryts programkörningen.",
                            Icon::Critical);
    }
    // An existing ledger of that name is never overwritten.
    if (FileExists(set->bok())) {
        return Refusal("Meddelande",
                       "Mivra vill skapa en bokföringsbok " + y + ".bok för detta räkenskapsår " +
                           y + ".rpd men " + y +
                           ".bok finns redan i mappen. Om det inte är den bokföringsboken Du vill "
                           "öppna måste Du ta bort den från mappen eller byta namn på den.",
                       Icon::Information);
    }
    std::optional<MovedAside> moved;
    auto built = BuildLedgerFromOlderSet(files, *set, header, QuickPostings{}, &moved);
    if (!built) {
        Failure f = built.failure();
        // A non-fatal refusal gets a sentence appended saying the action is cancelled; a fatal
        // text is kept as it is.
        if (!f.fatal) f.message.text += " Åtgärden avbryts.";
        return f;
    }
    // History uses the voucher count read back from the new file. Its failure is carried in the
    // result and does not undo the conversion.
    auto history = RecordHistory(*built, ConvertedEvent(set->rpd, moved ? moved->folder : ""),
                                 files, VouchersIn(files, *built));
    std::string notice = "Den öppnade bokföringen får namnet " + y +
                         ".bok och fortsatt bokföring sparas nu i den. Hela sökvägen till "
                         "bokföringen är " +
                         *built;
    if (moved) notice += "\n\n" + MovedAsideNotice(*moved).text;
    return OpenConversion{
        *built, {"Meddelande", notice, Icon::Information, Buttons::Ok}, std::move(history)};
}

namespace {

MessageBox StartupNotice(const std::string& text) {
    return {"Meddelande", text, Icon::Information, Buttons::Ok};
}

// Appended to every startup error to say that the older files stay and no ledger was made for that
// year.
std::string LeftInPlace(const std::string& y) {
    return " De äldre filerna för " + y +
           " ligger kvar i Mivras arbetsmapp och ingen "
           "bokföringsbok har skapats för " +
           y + ".";
}

// Reads the quick postings of the "Auto_" files; a file that is there but
// cannot be read or is incomplete stops the run with its message.
Outcome<QuickPostings> ReadQuickPostingFiles(FileLayer& files, const fs::path& folder,
                                             const std::string& y) {
    // A missing "Auto_" file leaves that letter's default quick posting; only a file that exists
    // but cannot be read or parsed stops the run.
    QuickPostings q{};
    for (int i = 0; i < kQuickPostingCount; ++i) {
        std::string name = std::string("Auto_") + QuickPostingLetter(i) + ".txt";
        std::string path = (folder / name).string();
        if (!FileExists(path)) continue;
        auto bytes = ReadWholeFile(files, path);
        if (!bytes) {
            return Refusal("Felmeddelande",
                           "Det gick inte att läsa filen " + name + "." + LeftInPlace(y));
        }
        auto parsed = ParseQuickPostingFile(*bytes);
        if (!parsed) {
            return Refusal("Felmeddelande",
                           "Filen " + name +
                               " är inte en hel snabbkontering (21 rader med namn, konton och "
                               "belopp) och kan inte tas över." +
                               LeftInPlace(y));
        }
        q[static_cast<std::size_t>(i)] = *parsed;
    }
    return q;
}

// Moves the set's three files into `moved`; on a failure the files already
// moved go back, so the set is either wholly moved or left as it was.
bool MoveSet(FileLayer& files, const OlderFileSet& set, const fs::path& moved) {
    std::vector<std::pair<std::string, std::string>> done;
    for (const std::string* from : {&set.rpd, &set.dbk, &set.hbk}) {
        std::string to = (moved / fs::path(*from).filename()).string();
        if (!files.Rename(*from, to)) {
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                (void)files.Rename(it->second, it->first);
            return false;
        }
        done.emplace_back(*from, std::move(to));
    }
    return true;
}

}  // namespace

// Returns the path of the last ledger converted. It is empty when no set exists and also whenever
// a year stops the run, even when earlier years were already converted.
std::string ConvertOlderLedgersInFolder(FileLayer& files, UserInterface& ui,
                                        const std::string& folder) {
    const fs::path dir(folder);
    auto set_of = [&](int year) { return FindOlderSet((dir / std::to_string(year)).string()); };

    bool any = false;
    // A first pass only decides whether any set exists, so the notice is shown once and the moved
    // folder is made only when needed.
    for (int year = kFirstOlderYear; year <= kLastOlderYear && !any; ++year)
        any = set_of(year).has_value();
    if (!any) return {};

    ui.ShowMessage(StartupNotice(
        "Mivra har funnit en eller flera bokföringar av äldre datum och sparar dem nu som "
        "bokföringsbok, en fil med namn ####.bok där #### symboliserar det år bokföringarna "
        "påbörjades. De äldre bokföringarna flyttas till mappen Flyttat som Mivra skapar i sin "
        "arbetsmapp. Dessa behövs inte mer och kan tas bort eller lämnas kvar då de inte gör någon "
        "skada. Tack för att Du väntar medan Mivra arbetar."));
    const fs::path moved = dir / kMovedFolderName;
    std::error_code ec;
    // The error from create_directory is ignored: an existing folder is fine, and is_directory
    // decides.
    fs::create_directory(moved, ec);
    if (!fs::is_directory(moved, ec)) {
        ui.ShowMessage({"Felmeddelande",
                        "Det gick inte att skapa mappen Flyttat i Mivras arbetsmapp. De äldre "
                        "bokföringarna har inte gjorts om till bokföringsböcker.",
                        Icon::Warning, Buttons::Ok});
        return {};
    }

    std::optional<QuickPostings> quick_postings;
    std::string last;
    for (int year = kFirstOlderYear; year <= kLastOlderYear; ++year) {
        auto set = set_of(year);
        if (!set) continue;
        const std::string y = std::to_string(year);
        // An existing ledger stops the whole run, not only this year.
        if (FileExists(set->bok())) {
            ui.ShowMessage(StartupNotice("Mivra vill skapa en bokföringsbok " + y +
                                         ".bok för räkenskapsåret " + y + ".rpd men " + y +
                                         ".bok finns redan i Mivra arbetsmapp. Om Mivra ska kunna "
                                         "skapa bokföringsboken måste Du ta bort " +
                                         y + ".bok från mappen eller byta namn på den."));
            return {};
        }
        // Older files of this year already in the moved folder would meet files of the same names
        // there, so the run stops.
        if (FindCaseless(moved, y + ".dbk") || FindCaseless(moved, y + ".hbk") ||
            FindCaseless(moved, y + ".rpd")) {
            ui.ShowMessage(StartupNotice(
                "Mivra vill skapa en bokföringsbok " + y + ".bok för räkenskapsåret " + y +
                ".rpd och flytta den äldre bokföringen till mappen Flyttat men det finns redan "
                "äldre bokföring för detta räkenskapsår i Flyttat. Du måste ta bort denna eller "
                "byta namn på den."));
            return {};
        }
        // The same "Auto_" files serve every year converted in this run.
        if (!quick_postings) {
            // Read while the first year is converted, so any error message names that year.
            auto read = ReadQuickPostingFiles(files, dir, y);
            if (!read) {
                ui.ShowMessage(read.failure().message);
                return {};
            }
            quick_postings = *read;
        }
        std::optional<MovedAside> moved_aside;
        // Converted sets get a default header, unlike a set the user chose.
        auto built =
            BuildLedgerFromOlderSet(files, *set, LedgerHeader{}, *quick_postings, &moved_aside);
        if (!built) {
            const Failure& f = built.failure();
            // A fatal failure's text is replaced by one naming the year; a refusal keeps its own
            // text.
            ui.ShowMessage({"Felmeddelande",
                            f.fatal ? "Det gick inte att göra om den äldre bokföringen för " + y +
                                          " till en bokföringsbok." + LeftInPlace(y)
                                    : f.message.text + LeftInPlace(y),
                            Icon::Warning, Buttons::Ok});
            return {};
        }
        // The older files are moved before anything is said or recorded of the
        // new ledger: when they cannot be, the year is left as it was found.
        if (!MoveSet(files, *set, moved)) {
            // The new ledger is deleted and its side files put back, so the year stays
            // unconverted; a removal error is ignored.
            fs::remove(*built, ec);
            if (moved_aside) PutSideFilesBack(*built, *moved_aside, files);
            ui.ShowMessage({"Felmeddelande",
                            "Det gick inte att flytta de äldre filerna för " + y +
                                " till mappen Flyttat." + LeftInPlace(y),
                            Icon::Warning, Buttons::Ok});
            return {};
        }
        if (moved_aside) ui.ShowMessage(MovedAsideNotice(*moved_aside));
        // A history failure is only shown; the year still counts as converted.
        if (auto failed = RecordHistory(
                *built, ConvertedEvent(set->rpd, moved_aside ? moved_aside->folder : ""), files,
                VouchersIn(files, *built)))
            ui.ShowMessage(*failed);
        last = y;
    }
    // Rebuilt from the folder and the last year, not from the path BuildLedgerFromOlderSet
    // returned.
    return last.empty() ? std::string() : (dir / (last + ".bok")).string();
}

}  // namespace mivra
