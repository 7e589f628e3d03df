// The year's archive: what it holds, that a failure leaves nothing behind,
// and that its check finds every kind of change made to it afterwards.
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "exchange/archive.h"
#include "exchange/archive_check.h"
#include "ledger/attachments.h"
#include "ledger/history.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

using Entries = std::map<std::string, std::string>;

// Reads every entry into a map from name to bytes. It returns an empty map when the file does not
// open as a zip, and zip_discard closes the archive without writing anything back.
Entries ReadZip(const std::string& path) {
    Entries entries;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The string is sized from the stat, so a zero-size entry skips zip_fread and stays empty.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (st.size > 0) zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        entries[st.name] = bytes;
    }
    zip_discard(z);
    return entries;
}

// Returns the compression method recorded for one named entry.
zip_uint16_t Method(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    zip_stat_t st;
    zip_stat(z, name.c_str(), 0, &st);
    zip_discard(z);
    return st.comp_method;
}

// `stored`: an entry written uncompressed, so its bytes can be damaged in place.
void WriteZip(const std::string& path, const Entries& entries, const std::string& stored = {}) {
    // The old file is removed first so that ZIP_CREATE starts a new archive instead of opening the
    // existing one.
    fs::remove(path);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE, &error);
    for (const auto& [name, bytes] : entries) {
        // With freep 0, libzip does not take ownership of the bytes, and it reads them at
        // zip_close, so entries must stay alive until then.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        // An entry written uncompressed keeps its bytes verbatim in the file, where the damage
        // test can find and change them.
        if (name == stored)
            zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(z);
}

// A manifest that agrees with the entries as they now are, so that only the
// check under test can find the change.
void RefreshManifest(Entries& entries) {
    // The manifest is left out of its own list and then replaced.
    std::vector<ManifestLine> lines;
    for (const auto& [name, bytes] : entries) {
        if (name != kManifestName)
            lines.push_back({name, static_cast<std::int64_t>(bytes.size()), Sha256Hex(bytes)});
    }
    entries[kManifestName] = FormatManifest(lines);
}

class YearArchive : public ::testing::Test {
  protected:
    YearArchive() {
        // The variable is set for the fixture's lifetime and removed in the destructor, so it does
        // not carry over into other tests.
        setenv("MIVRA_SIGNATUR", "Test", 1);
        path = dir.File("bok.bok");
        test::RentLedger().Save(path);
        LedgerSettings settings;
        settings.org_nr = "556000-0001";
        // One reported VAT period, 150301-150331, which the moms entries in the archive are
        // expected to cover.
        settings.vat_reported = {{150301, 150331}};
        EXPECT_TRUE(SaveLedgerSettings(path, settings));
        test::WriteAll(dir.File("kvitto.pdf"), "%PDF kvitto");
        test::WriteAll(manual, "<html>handbok</html>");
        // The ledger is opened read-only; the archive is written from this open ledger.
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        EXPECT_TRUE(opened.ok());
        ledger.emplace(std::move(opened->ledger));
        // The same receipt is attached to vouchers 1 and 2. The archive stores it once, while the
        // check counts it once per voucher.
        EXPECT_TRUE(AttachFiles(*ledger, 1, {dir.File("kvitto.pdf")}).ok());
        EXPECT_TRUE(AttachFiles(*ledger, 2, {dir.File("kvitto.pdf")}).ok());
    }
    ~YearArchive() override { unsetenv("MIVRA_SIGNATUR"); }

    // The PDF maker counts its calls and writes a fake PDF holding a prefix plus the text file's
    // content. Returning nullopt means success, while a string would be the failure message.
    ArchiveRequest Request() {
        return {
            archive,
            manual,
            [this](const std::string& text, const std::string& pdf) -> std::optional<std::string> {
                ++pdfs;
                test::WriteAll(pdf, "%PDF-1.4 " + test::ReadAll(text));
                return std::nullopt;
            },
            {2016, 1, 15}};
    }

    test::TempDir dir;
    std::string path;
    std::string archive = dir.File("bok-arkiv.zip");
    std::string manual = dir.File("mivra.htm");
    std::optional<Ledger> ledger;
    std::atomic<int> pdfs = 0;
};

TEST_F(YearArchive, HoldsEveryFileAndChecksWhole) {
    auto made = WriteYearArchive(*ledger, Request());
    ASSERT_TRUE(made.ok()) << made.failure().message.text;
    EXPECT_EQ(made->attachments, 1);  // the same file on two vouchers is stored once
    // Six PDF makings, one for each report under rapporter/.
    EXPECT_EQ(pdfs, 6);

    Entries entries = ReadZip(archive);
    // An attachment is stored under the SHA-256 of its bytes, so equal content yields one entry.
    const std::string stored = "underlag/" + Sha256Hex("%PDF kvitto") + ".pdf";
    for (const std::string name :
         {"bok/bok.bok", "bok/bok.bok.ini", "bok/bok.logg", "sie/bok.se",
          "rapporter/Verifikationslista.pdf", "rapporter/Kontoutdrag.pdf",
          "rapporter/Saldolista.pdf", "rapporter/Balansrapport.pdf",
          "rapporter/Resultatrapport.pdf", "rapporter/Behandlingshistorik.pdf",
          "moms/Momsdeklaration 20150301-20150331.txt", "moms/moms_201503.eskd",
          "underlag/index.txt", stored.c_str(), "handbok/mivra.htm", kReadMeName, kManifestName}) {
        EXPECT_TRUE(entries.contains(name)) << name;
    }
    // The names in the result list exactly the entries in the archive.
    EXPECT_EQ(entries.size(), made->names.size());
    EXPECT_EQ(entries["bok/bok.bok"], test::ReadAll(path));
    EXPECT_EQ(entries[stored], "%PDF kvitto");
    // Why the tax return's files are missing is said, in UTF-8.
    EXPECT_NE(entries[kReadMeName].find("f\xC3\xB6retagsformen \xC3\xA4r inte angiven"),
              std::string::npos)
        << entries[kReadMeName];
    // What is missing is told with the result, not only inside the archive.
    ASSERT_EQ(made->left_out.size(), 1u);
    EXPECT_NE(made->left_out[0].find("f\xC3\xB6retagsformen \xC3\xA4r inte angiven"),
              std::string::npos);
    const std::string told = ArchivedText(archive, *made);
    EXPECT_TRUE(
        told.starts_with("R\xC3\xA4kenskaps\xC3\xA5ret \xC3\xA4r arkiverat i " + archive + ": "))
        << told;
    EXPECT_NE(told.find("\n- " + made->left_out[0]), std::string::npos) << told;
    // Each manifest record is a size line such as "# 1234 byte", then the hash, two spaces and the
    // name.
    EXPECT_NE(entries[kManifestName].find("# " + std::to_string(entries["sie/bok.se"].size()) +
                                          " byte\n" + Sha256Hex(entries["sie/bok.se"]) +
                                          "  sie/bok.se\n"),
              std::string::npos);
    // Attachments are stored uncompressed, while other files such as the SIE file are deflated.
    EXPECT_EQ(Method(archive, stored), ZIP_CM_STORE);
    EXPECT_EQ(Method(archive, "sie/bok.se"), ZIP_CM_DEFLATE);

    auto checked = CheckYearArchive(archive);
    ASSERT_TRUE(checked.ok());
    EXPECT_EQ(checked->problems, std::vector<std::string>{});
    // The manifest does not check itself, so it is left out of the file count.
    EXPECT_EQ(checked->files, static_cast<int>(entries.size()) - 1);
    // The one stored receipt counts twice, once for each voucher that refers to it.
    EXPECT_EQ(checked->attachments, 2);
}

TEST_F(YearArchive, AFailureLeavesNothingBehind) {
    // The attachment's path on disk, which one case renames away.
    const std::string stored = StoredPath(path, LoadAttachments(path)->front());
    const std::pair<const char*, std::function<void(ArchiveRequest&)>> cases[] = {
        {"Textvy fails",
         [](ArchiveRequest& r) {
             r.make_pdf = [](const std::string&, const std::string&) {
                 return std::optional<std::string>("Textvy kunde inte starta.");
             };
         }},
        {"the manual is missing", [](ArchiveRequest& r) { r.manual_path += ".saknas"; }},
        {"an underlag is gone", [&](ArchiveRequest&) { fs::rename(stored, stored + ".flyttad"); }},
        {"the target is a ledger", [&](ArchiveRequest& r) { r.archive_path = path; }},
        {"the target is the history",
         [&](ArchiveRequest& r) { r.archive_path = HistoryPath(path); }},
    };
    // Both files are snapshotted so that every failure can be shown to leave them untouched.
    const auto before = test::ReadAll(path);
    const auto history = test::ReadAll(HistoryPath(path));
    for (const auto& [what, spoil] : cases) {
        ArchiveRequest request = Request();
        spoil(request);
        auto made = WriteYearArchive(*ledger, request);
        EXPECT_FALSE(made.ok()) << what;
        int in_folder = 0;
        // The target's name contains arkiv, so any matching file in the folder means something was
        // left behind.
        for (const auto& e : fs::directory_iterator(dir.path()))
            in_folder += e.path().filename().string().find("arkiv") != std::string::npos;
        EXPECT_EQ(in_folder, 0) << what;
        EXPECT_EQ(test::ReadAll(path), before) << what;
        EXPECT_EQ(test::ReadAll(HistoryPath(path)), history) << what;
    }
}

TEST_F(YearArchive, CheckFindsEveryChange) {
    ASSERT_TRUE(WriteYearArchive(*ledger, Request()).ok());
    const Entries original = ReadZip(archive);
    const std::string stored = "underlag/" + Sha256Hex("%PDF kvitto") + ".pdf";
    struct Case {
        const char* what;
        std::function<void(Entries&)> change;
        std::string expected;  // a part of the one problem found
    };
    // Each case makes one kind of change, and the cases that must pass the manifest first call
    // RefreshManifest. A flipped bit in a report, a removed file and an added file are all caught
    // by the manifest itself.
    const Case cases[] = {
        {"a changed byte", [](Entries& e) { e["rapporter/Saldolista.pdf"][3] ^= 1; },
         "rapporter/Saldolista.pdf: SHA-256 st\xC3\xA4mmer inte"},
        {"a missing file", [](Entries& e) { e.erase("handbok/mivra.htm"); },
         "handbok/mivra.htm saknas i arkivet."},
        {"an extra file", [](Entries& e) { e["extra.txt"] = "x"; },
         "extra.txt finns i arkivet men inte i MANIFEST.txt."},
        {"an SIE that disagrees",
         [](Entries& e) {
             // ASSERT_NE inside the lambda only ends the lambda; it still marks the test as
             // failed.
             std::string& sie = e["sie/bok.se"];
             auto at = sie.find("#UB 0 1930 3830.00");
             ASSERT_NE(at, std::string::npos) << sie;
             // 18 is the length of the replaced text. With the manifest refreshed, only comparing
             // the SIE with the ledger can find the change.
             sie.replace(at, 18, "#UB 0 1930 3831.00");
             RefreshManifest(e);
         },
         "Konto 1930: utg\xC3\xA5"
         "ende balans \xC3\xA4r 3831,00 i SIE-filen men 3830,00 i bokf\xC3\xB6ringsboken."},
        {"a wrong underlag",
         [&](Entries& e) {
             // The content no longer hashes to the entry's name, which the refreshed manifest
             // cannot hide.
             e[stored] = "%PDF annat";
             RefreshManifest(e);
         },
         "SHA-256 st\xC3\xA4mmer inte med dess namn"},
        {"an underlag missing from the index",
         [&](Entries& e) {
             // The name is the hash of its content, so the name check passes; only the missing
             // line in index.txt gives it away.
             e["underlag/" + Sha256Hex("y") + ".jpg"] = "y";
             RefreshManifest(e);
         },
         " st\xC3\xA5r inte i underlag/index.txt."},
    };
    for (const Case& c : cases) {
        Entries entries = original;
        c.change(entries);
        // Each case starts from a copy of the original entries and writes them into a new archive.
        WriteZip(archive, entries);
        auto checked = CheckYearArchive(archive);
        ASSERT_TRUE(checked.ok()) << c.what;
        // A wrong underlag is named for each voucher it belongs to.
        ASSERT_FALSE(checked->problems.empty()) << c.what;
        // Every problem reported must contain the expected text, so an unrelated extra problem
        // also fails.
        for (const std::string& problem : checked->problems)
            EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": " << problem;
    }

    // A file that is not a zip makes the check itself fail, rather than report problems.
    test::WriteAll(archive, "inget zip-arkiv");
    EXPECT_FALSE(CheckYearArchive(archive).ok());
}

TEST_F(YearArchive, ADamagedManifestIsNotTrusted) {
    ASSERT_TRUE(WriteYearArchive(*ledger, Request()).ok());
    const Entries entries = ReadZip(archive);
    // The manifest is written uncompressed so that its bytes can be found in the file as they are.
    WriteZip(archive, entries, kManifestName);
    // Its last line end turned into a CR: the manifest reads as before, and
    // only the entry's CRC shows that the archive is damaged.
    std::string bytes = test::ReadAll(archive);
    const std::string& manifest = entries.at(kManifestName);
    // find returns the first place the manifest text occurs, taken to be its stored data.
    const auto at = bytes.find(manifest);
    ASSERT_NE(at, std::string::npos);
    // The last byte of the manifest's stored data is changed in place.
    bytes[at + manifest.size() - 1] = '\r';
    test::WriteAll(archive, bytes);

    auto checked = CheckYearArchive(archive);
    ASSERT_TRUE(checked.ok());
    // Once the manifest cannot be read, no file is checked against it, and this is the one problem
    // reported.
    EXPECT_EQ(checked->problems,
              std::vector<std::string>{"MANIFEST.txt saknas eller kan inte l\xC3\xA4sas, s\xC3\xA5 "
                                       "inga filer kan kontrolleras mot den."});
}

TEST(Manifest, ReadsWhatItWritesAndNamesBadLines) {
    // A name with spaces and a size of 0 must both survive formatting and parsing.
    const std::vector<ManifestLine> lines = {
        {"bok/bok.bok", 290000, std::string(64, 'a')},
        {"underlag/namn med blanksteg.pdf", 0, std::string(64, '0')},
    };
    std::vector<std::string> problems;
    EXPECT_EQ(ParseManifest(FormatManifest(lines), problems), lines);
    EXPECT_TRUE(problems.empty());
    auto read = ParseManifest(std::string(64, 'b') + "  utan/storlek\nskräp\n", problems);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].size, -1);
    EXPECT_EQ(problems,
              std::vector<std::string>{"MANIFEST.txt rad 2 g\xC3\xA5r inte att l\xC3\xA4sa."});
}

}  // namespace
}  // namespace mivra
