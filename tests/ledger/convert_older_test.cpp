/*
 * Tests turning an older three-file ledger set into one .bok file: .rpd holds properties, .hbk the
 * account region, .dbk 127-byte voucher records. OlderSet builds such a set from RawLedger bytes.
 * BuildLedgerFromOlderSet splices the files at fixed offsets: its own header at the front, the
 * properties at 48–95, the account region up to 290000, zeros up to 290830, then the voucher
 * records. ConvertChosenOlderSet covers the open command, which writes the ledger beside the
 * chosen file. ConvertOlderLedgersInFolder covers the startup scan, which converts, applies
 * Auto_X.txt quick postings and moves the older files to "Flyttat". Failure cases use
 * FaultyFileLayer and check that the affected year's files stay as found.
 */
#include "ledger/convert_older.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ledger/history.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;
using test::RawLedger;

// An older file set as the older version wrote it: the .hbk holds the account
// region at the ledger's positions (its first bytes are not a ledger header),
// the .rpd the properties record, the .dbk one 127-byte record per voucher.
struct OlderSet {
    // Its saved bytes supply the account region of the .hbk.
    RawLedger accounts;
    // This starts as 48 zero bytes; the constructor replaces it with bytes 48–95 of a ledger that
    // has properties set.
    std::string rpd = std::string(48, '\0');
    std::vector<test::RawVoucher> vouchers;

    // The year gives the name and two yymmdd dates. For 2004, yy is 4, so the dates are 40101 and
    // 41231; for 1998 they are 980101 and 981231.
    explicit OlderSet(int year = 2004) {
        RawLedger props;
        int yy = year % 100;
        props.SetProperties("F\xD6RENINGEN " + std::to_string(year), yy * 10000 + 101,
                            yy * 10000 + 1231);
        rpd = props.bytes().substr(48, 48);
        // The first test's ten vouchers each post 1 to account 1920. They raise the balance read
        // from the converted ledger from 100 to 110.
        accounts.SetAccount(1920, "BANK", 100, 100);
    }
    // The first 1524 bytes are overwritten with 'h', so the builder cannot take a header or quick
    // postings from the .hbk. The gap at 96–126 shows which of those filler bytes it keeps.
    std::string Hbk() const {
        std::string b = accounts.bytes();
        b.replace(0, 1524, std::string(1524, 'h'));  // no header, no quick postings
        return b;
    }
    // Only the bytes from offset 290830 of a ledger holding the vouchers are kept, which are the
    // voucher records. With no vouchers the ledger stays at 290000 bytes and the .dbk is empty;
    // ten vouchers give 1270 bytes.
    std::string Dbk() const {
        RawLedger l;
        for (const auto& v : vouchers) l.AddVoucher(v);
        return l.bytes().size() > 290000 ? l.bytes().substr(290830) : std::string();
    }
    // ext_rpd lets a test spell the properties extension differently, as the open-command test
    // does with ".RPD".
    void Save(const std::string& base, const std::string& ext_rpd = ".rpd") const {
        test::WriteAll(base + ext_rpd, rpd);
        test::WriteAll(base + ".hbk", Hbk());
        test::WriteAll(base + ".dbk", Dbk());
    }
};

// A quick-posting file is a name line followed by exactly 20 value lines, all ending in CRLF.
// Missing rows are filled with "0". The rows alternate account and amount, so row 0 is account[0],
// row 1 is amount[0], and so on up to ten pairs.
std::string QuickPostingText(const std::string& name, std::vector<std::string> rows) {
    std::string text = name + "\r\n";
    rows.resize(20, "0");
    for (const auto& r : rows) text += r + "\r\n";
    return text;
}

class ConvertOlderTest : public ::testing::Test {
  protected:
    // Counts folder entries. A count of 3 for a set's folder means nothing was written beside the
    // three older files.
    std::size_t FilesIn(const std::string& folder) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    }
    test::TempDir dir;
    test::ScriptedUi ui;
};

TEST_F(ConvertOlderTest, BuildsALedgerThatOpensWithTheSetsVouchers) {
    OlderSet set;
    for (int i = 0; i < 10; ++i)
        set.vouchers.push_back({40102, "V" + std::to_string(i), {{1920, 1}, {3000, -1}}, {}});
    set.Save(dir.File("Gammal mapp 2004"));
    auto found = FindOlderSet(dir.File("Gammal mapp 2004"));
    ASSERT_TRUE(found);
    // Only quick posting 2 is named; unnamed ones read back as 23 spaces.
    QuickPostings q{};
    q[2].text = PadField("HYRA", 23);
    auto built = BuildLedgerFromOlderSet(DiskFiles(), *found, LedgerHeader{}, q);
    ASSERT_TRUE(built);
    EXPECT_EQ(*built, dir.File("Gammal mapp 2004.bok"));

    std::string bytes = test::ReadAll(*built);
    // 290830 is 2290 records of 127 bytes, so the ten vouchers are records 2291 to 2300. The total
    // is 290830 + 1270 = 292100 bytes.
    ASSERT_EQ(bytes.size(), 290830u + 10 * 127);  // records 2291 to 2300
    EXPECT_EQ(bytes.substr(0, 20), std::string("Mivra bokf\xF6ring") + "15.03");
    EXPECT_TRUE(bytes.substr(48, 48) == set.rpd);
    // Record 1, bytes 127–253, is written as spaces, unlike the 'h' filler around it.
    EXPECT_EQ(bytes.substr(127, 127), std::string(127, ' '));
    EXPECT_TRUE(bytes.substr(96, 31) == std::string(31, 'h'));  // the gap is left as found
    // The account region from 1524 up to 290000 is copied unchanged from the .hbk.
    EXPECT_TRUE(bytes.substr(1524, 290000 - 1524) == set.Hbk().substr(1524));
    EXPECT_TRUE(bytes.substr(290830) == set.Dbk());
    // The 830 bytes between the account region and the first voucher record are zero-filled.
    EXPECT_TRUE(bytes.substr(290000, 830) == std::string(830, '\0'));

    auto opened = OpenLedger(DiskFiles(), *built);
    ASSERT_TRUE(opened);
    // Ten voucher records give a next voucher number of 11.
    EXPECT_EQ(opened->ledger.next_voucher_no, 11);
    // The year comes from the last four characters of "Gammal mapp 2004".
    EXPECT_EQ(opened->ledger.ledger_year, "2004");
    EXPECT_EQ(opened->ledger.quick_posting_names[2], PadField("HYRA", 23));
    EXPECT_EQ(opened->ledger.quick_posting_names[0], std::string(23, ' '));
    EXPECT_EQ(opened->ledger.accounts.at(1920).balance, 110);
}

TEST_F(ConvertOlderTest, AnEmptyVoucherFileGivesALedgerWithoutVouchers) {
    OlderSet().Save(dir.File("2004"));
    // With an empty .dbk the ledger is exactly the 290000 bytes before the voucher records.
    auto built = BuildLedgerFromOlderSet(DiskFiles(), *FindOlderSet(dir.File("2004")), {}, {});
    ASSERT_TRUE(built);
    EXPECT_EQ(fs::file_size(*built), 290000u);
}

// The cases are: an .hbk one byte short, an .hbk one byte long, a .dbk of 200 bytes, which is not
// a whole number of 127-byte records, and an .rpd of 47 bytes instead of 48. Each refusal is
// non-fatal, names the offending file and leaves only the three older files.
TEST_F(ConvertOlderTest, FilesTheOlderVersionDidNotWriteAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* ext;
        std::string bytes;
        const char* names;
    } cases[] = {
        {".hbk", std::string(289999, ' '), "2004.hbk"},
        {".hbk", std::string(290001, ' '), "2004.hbk"},
        {".dbk", std::string(200, '\0'), "2004.dbk"},
        {".rpd", std::string(47, '\0'), "2004.rpd"},
    };
    for (const auto& c : cases) {
        OlderSet().Save(dir.File("2004"));
        test::WriteAll(dir.File(std::string("2004") + c.ext), c.bytes);
        auto built = BuildLedgerFromOlderSet(DiskFiles(), *FindOlderSet(dir.File("2004")), {}, {});
        ASSERT_FALSE(built) << c.ext;
        EXPECT_FALSE(built.failure().fatal);
        EXPECT_NE(built.failure().message.text.find(c.names), std::string::npos);
        EXPECT_EQ(FilesIn(dir.path()), 3u);
    }
}

TEST_F(ConvertOlderTest, AFailingWriteLeavesNoLedger) {
    OlderSet().Save(dir.File("2004"));
    // In the first pass the first write stops after 1000 bytes; in the second every write succeeds
    // and the sync fails. Both are fatal, and no ledger file is left.
    for (bool fail_sync : {false, true}) {
        test::FaultyFileLayer files;
        files.fail_write_number = fail_sync ? 0 : 1;
        files.short_bytes = 1000;
        files.fail_sync = fail_sync;
        auto built = BuildLedgerFromOlderSet(files, *FindOlderSet(dir.File("2004")), {}, {});
        ASSERT_FALSE(built);
        EXPECT_TRUE(built.failure().fatal);
        EXPECT_EQ(FilesIn(dir.path()), 3u);
    }
}

TEST_F(ConvertOlderTest, QuickPostingFilesAreReadLineByLine) {
    auto q =
        ParseQuickPostingFile(QuickPostingText("HYRA", {"5010", "8000,00+", "1930", "8000,00-"}));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->text, PadField("HYRA", 23));
    EXPECT_EQ(q->account[0], 5010);
    EXPECT_EQ(q->amount[0], 8000);
    EXPECT_EQ(q->account[1], 1930);
    EXPECT_EQ(q->amount[1], -8000);
    for (int i = 2; i < 10; ++i) EXPECT_EQ(q->account[static_cast<std::size_t>(i)], 0);

    std::string lf = QuickPostingText(std::string(30, 'N'), {"4010", "12,50-"});
    // Removing every CR and the final LF checks that LF endings and a missing last line end are
    // accepted. The 30-character name is cut to 23.
    for (std::size_t p; (p = lf.find('\r')) != std::string::npos;) lf.erase(p, 1);
    lf.pop_back();  // no line end after the last line
    q = ParseQuickPostingFile(lf);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->text, std::string(23, 'N'));
    // "12,50-" reads as a decimal comma with a trailing sign: -12.5.
    EXPECT_EQ(q->amount[0], -12.5);

    std::string short_file = QuickPostingText("HYRA", {});
    // Removing the last "0\r\n" leaves one value line too few, and that is refused. So is 99999 as
    // the first account.
    short_file.resize(short_file.size() - 3);  // 20 lines
    EXPECT_FALSE(ParseQuickPostingFile(short_file));
    EXPECT_FALSE(ParseQuickPostingFile(QuickPostingText("HYRA", {"99999"})));
}

// The count is by characters, not bytes, so "Årsbokår" gives "okår". Names shorter than four
// characters are returned whole. OlderVoucherCount divides a byte size by 127: 1270 gives 10.
TEST_F(ConvertOlderTest, TheYearIsTheLastFourCharactersOfTheName) {
    EXPECT_EQ(OlderSetYear("/gammal/2004"), "2004");
    EXPECT_EQ(OlderSetYear("/gammal/Bok2004"), "2004");
    EXPECT_EQ(OlderSetYear("/gammal/Årsbokår"), "okår");
    EXPECT_EQ(OlderSetYear("/gammal/ab"), "ab");
    EXPECT_EQ(OlderVoucherCount(0), 0);
    EXPECT_EQ(OlderVoucherCount(1270), 10);
}

// The folder has a non-ASCII name and the properties file an upper-case extension. The ledger is
// still written as "2004.bok" beside the chosen file.
TEST_F(ConvertOlderTest, TheOpenCommandConvertsBesideTheChosenFile) {
    fs::create_directory(dir.File("Gammal å"));
    OlderSet set;
    set.vouchers.push_back({40102, "A", {{1920, 1}, {3000, -1}}, {}});
    set.Save(dir.File("Gammal å/2004"), ".RPD");
    auto converted =
        ConvertChosenOlderSet(DiskFiles(), dir.File("Gammal å/2004.RPD"), LedgerHeader{});
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->bok_path, dir.File("Gammal å/2004.bok"));
    EXPECT_EQ(
        converted->notice,
        (MessageBox{"Meddelande",
                    "Den öppnade bokföringen får namnet 2004.bok och fortsatt bokföring sparas "
                    "nu i den. Hela sökvägen till bokföringen är " +
                        dir.File("Gammal å/2004.bok"),
                    Icon::Information, Buttons::Ok}));
    // The older files stay; the history tells where the ledger came from.
    EXPECT_EQ(FilesIn(dir.File("Gammal å")), 5u);
    auto history = ParseHistory(*ReadHistory(converted->bok_path));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].kind, "historik");  // voucher 1 came from the older files
    EXPECT_EQ(history[1].kind, "konverterad");
    EXPECT_EQ(history[1].details, "skapad från de äldre filerna " + dir.File("Gammal å/2004.RPD"));

    // A second conversion finds 2004.bok already there. It is refused non-fatally with an
    // information icon and leaves the existing ledger alone.
    auto again = ConvertChosenOlderSet(DiskFiles(), dir.File("Gammal å/2004.RPD"), LedgerHeader{});
    ASSERT_FALSE(again);
    EXPECT_FALSE(again.failure().fatal);
    EXPECT_EQ(again.failure().message.icon, Icon::Information);
    EXPECT_TRUE(again.failure().message.text.starts_with(
        "Mivra vill skapa en bokföringsbok 2004.bok för detta räkenskapsår 2004.rpd men 2004.bok "
        "finns redan i mappen."));

    // Without the .dbk the set is incomplete. That failure is fatal, and the message tells that
    // the program stops.
    fs::remove(dir.File("Gammal å/2004.dbk"));
    fs::remove(dir.File("Gammal å/2004.bok"));
    auto missing =
        ConvertChosenOlderSet(DiskFiles(), dir.File("Gammal å/2004.RPD"), LedgerHeader{});
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.failure().fatal);
    EXPECT_EQ(
        missing.failure().message,
        (MessageBox{"Varning",
                    "En eller flera bokföringsfiler saknas i mappen. Kontrollera att 2004.dbk "
                    "och 2004.hbk finns i mappen. Av säkerhetsskäl avbryts programkörningen.",
                    Icon::Critical, Buttons::Ok}));
}

// Four complete sets are present, and only 2003 and 2005 are converted. The call returns the 2005
// ledger and shows one message. Both converted ledgers get quick posting C from Auto_C.txt, which
// stays in the folder, and only their six older files move to Flyttat.
TEST_F(ConvertOlderTest, StartupConvertsEveryYearAndMovesTheOlderFiles) {
    OlderSet(2003).Save(dir.File("2003"));
    OlderSet(2005).Save(dir.File("2005"));
    OlderSet(1998).Save(dir.File("1998"));
    OlderSet(2009).Save(dir.File("2009"));
    test::WriteAll(dir.File("Auto_C.txt"),
                   QuickPostingText("HYRA", {"5010", "8000,00+", "1930", "8000,00-"}));

    std::string result = ConvertOlderLedgersInFolder(DiskFiles(), ui, dir.path());
    EXPECT_EQ(result, dir.File("2005.bok"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(
        ui.shown[0].text.starts_with("Mivra har funnit en eller flera bokföringar av äldre datum"));
    EXPECT_EQ(FilesIn(dir.File("Flyttat")), 6u);
    for (const char* name :
         {"2003.rpd", "2003.dbk", "2003.hbk", "2005.rpd", "2005.dbk", "2005.hbk"}) {
        EXPECT_TRUE(fs::exists(dir.File("Flyttat/") + name)) << name;
        EXPECT_FALSE(fs::exists(dir.File(name))) << name;
    }
    for (const char* year : {"2003", "2005"}) {
        auto opened = OpenLedger(DiskFiles(), dir.File(year) + ".bok");
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->ledger.ledger_year, year);
        QuickPosting c;
        ASSERT_TRUE(opened->ledger.ReadQuickPosting('C', c));
        EXPECT_EQ(c.text, PadField("HYRA", 23));
        EXPECT_EQ(c.account[1], 1930);
        EXPECT_EQ(c.amount[1], -8000);
    }
    EXPECT_FALSE(fs::exists(dir.File("1998.bok")));
    EXPECT_FALSE(fs::exists(dir.File("2009.bok")));
    EXPECT_TRUE(fs::exists(dir.File("Auto_C.txt")));
}

// Each case runs in its own folder. The first message shown is about finding older ledgers, and
// the second tells why the scan stopped. files_left stays at 4 when a foreign 2004.bok was already
// there, and is 3 when no ledger was written.
TEST_F(ConvertOlderTest, StartupStopsAtAConflictOrAFailureAndLeavesThatYearAsItWas) {
    struct Case {
        std::function<void(const test::TempDir&)> arrange;
        const char* message_starts;
        std::size_t files_left;  // of 2004 in the folder
    } cases[] = {
        {[](const test::TempDir& d) { test::WriteAll(d.File("2004.bok"), "mine"); },
         "Mivra vill skapa en bokföringsbok 2004.bok för räkenskapsåret 2004.rpd men 2004.bok "
         "finns "
         "redan i Mivra arbetsmapp.",
         4},
        {[](const test::TempDir& d) {
             // An .hbk of the same name already in Flyttat blocks the move, so the conversion is
             // not kept.
             fs::create_directory(d.File("Flyttat"));
             test::WriteAll(d.File("Flyttat/2004.hbk"), "old");
         },
         "Mivra vill skapa en bokföringsbok 2004.bok för räkenskapsåret 2004.rpd och flytta den",
         3},
        {[](const test::TempDir& d) { test::WriteAll(d.File("2004.hbk"), "short"); },
         "Filen 2004.hbk är inte 290000 byte lång", 3},
        {[](const test::TempDir& d) { test::WriteAll(d.File("Auto_A.txt"), "HYRA\r\n5010\r\n"); },
         "Filen Auto_A.txt är inte en hel snabbkontering", 3},
    };
    for (const auto& c : cases) {
        test::TempDir d;
        OlderSet().Save(d.File("2004"));
        c.arrange(d);
        test::ScriptedUi u;
        EXPECT_EQ(ConvertOlderLedgersInFolder(DiskFiles(), u, d.path()), "");
        ASSERT_EQ(u.shown.size(), 2u);
        EXPECT_TRUE(u.shown[1].text.starts_with(c.message_starts)) << u.shown[1].text;
        std::size_t left = 0;
        for (const char* ext : {".rpd", ".hbk", ".dbk", ".bok"})
            left += fs::exists(d.File("2004") + ext);
        EXPECT_EQ(left, c.files_left) << c.message_starts;
    }

    // A failing write: the message, no 2004.bok, the older files where they were.
    OlderSet().Save(dir.File("2004"));
    // The first write fails, so the error message is shown, no ledger exists and nothing has been
    // moved.
    test::FaultyFileLayer files;
    files.fail_write_number = 1;
    EXPECT_EQ(ConvertOlderLedgersInFolder(files, ui, dir.path()), "");
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].title, "Felmeddelande");
    EXPECT_TRUE(
        ui.shown[1].text.starts_with("Det gick inte att göra om den äldre bokföringen för 2004"));
    EXPECT_FALSE(fs::exists(dir.File("2004.bok")));
    EXPECT_EQ(FilesIn(dir.File("Flyttat")), 0u);
    EXPECT_TRUE(fs::exists(dir.File("2004.hbk")));

    // The older files cannot be moved: nothing of the new ledger stays, not
    // its history either, and what an earlier ledger left is back in place.
    test::WriteAll(dir.File("2004.logg"), "en tidigare boks historik\n");
    test::FaultyFileLayer refusing;
    // Renaming any file ending in ".hbk" is refused, so moving the older set fails after the
    // ledger has been built.
    refusing.refuse_rename_suffix = ".hbk";
    test::ScriptedUi u;
    EXPECT_EQ(ConvertOlderLedgersInFolder(refusing, u, dir.path()), "");
    ASSERT_EQ(u.shown.size(), 2u);
    EXPECT_TRUE(u.shown[1].text.starts_with(
        "Det gick inte att flytta de äldre filerna för 2004 till mappen Flyttat."))
        << u.shown[1].text;
    EXPECT_FALSE(fs::exists(dir.File("2004.bok")));
    EXPECT_EQ(test::ReadAll(dir.File("2004.logg")), "en tidigare boks historik\n");
    EXPECT_EQ(FilesIn(dir.File("Flyttat")), 0u);
    for (const char* ext : {".rpd", ".dbk", ".hbk"})
        EXPECT_TRUE(fs::exists(dir.File("2004") + ext));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("2004.tidigare-"));
}

// The .dbk is missing, so the set is incomplete. Startup shows nothing and does not create
// Flyttat.
TEST_F(ConvertOlderTest, StartupDoesNothingWithoutACompleteSet) {
    test::WriteAll(dir.File("2004.rpd"), std::string(48, '\0'));
    test::WriteAll(dir.File("2004.hbk"), std::string(290000, '\0'));
    EXPECT_EQ(ConvertOlderLedgersInFolder(DiskFiles(), ui, dir.path()), "");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(fs::exists(dir.File("Flyttat")));
}

}  // namespace
}  // namespace mivra
