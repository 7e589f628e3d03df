/*
 * Tests CreateLedger: the practice ledger with its prompts, plain new ledgers, the fiscal year
 * taken from the context's date, refused folders, fatal write and sync failures, and per-form
 * starter charts. They also cover side files that an earlier ledger of the same name left behind.
 * Every creation goes through a CreateContext built from a FileLayer, a ScriptedUi, the temp dir's
 * program and documents folders, and a fixed date. The ScriptedUi records each message box and
 * hands out queued answers. Results are checked through the returned ledger, the recorded boxes,
 * the raw file bytes, and by reopening the file with OpenLedger. Side-file tests pin the time zone
 * and the history clock so that the name of the folder the files are moved into is predictable.
 */
#include "ledger/create_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "ledger/history.h"
#include "ledger/ledger_paths.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "ledger/starter_charts.h"
#include "reports/vat_codes.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

class CreateLedgerTest : public ::testing::Test {
  protected:
    // Defaults to the real disk. Tests pass a FaultyFileLayer here to make a write or the sync
    // fail. The fixed date makes the ledger year 2015.
    CreateContext Context(FileLayer& files = DiskFiles()) {
        return {files, ui, dir.File("program"), dir.File("dokument"), {2015, 3, 15}};
    }
    test::TempDir dir;
    test::ScriptedUi ui;
};

TEST_F(CreateLedgerTest, PracticeLedgerIsExactlyTheEmptyLayoutPlusTheStarterChart) {
    std::filesystem::create_directory(dir.File("dokument"));
    std::string path = PracticeLedgerPath(dir.File("dokument"));
    // Queued answers for the first two boxes: Ok to the information notice, then Yes to the Yes/No
    // question about creating accounts.
    ui.AnswerNext(Answer::Ok);
    ui.AnswerNext(Answer::Yes);
    auto created = CreateLedger(Context(), path);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->ledger_year, "2015");

    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[0].title, "Meddelande");
    EXPECT_EQ(ui.shown[0].icon, Icon::Information);
    // The documents folder by the name it has on this desktop.
    EXPECT_NE(ui.shown[0].text.find("i mappen " + dir.File("dokument") + " en ny"),
              std::string::npos)
        << ui.shown[0].text;
    // Building the expected box from the recorded box's own text checks title, icon and buttons
    // while leaving the wording free.
    EXPECT_EQ(ui.shown[1],
              (MessageBox{"Skapa konton", ui.shown[1].text, Icon::Question, Buttons::YesNo}));
    EXPECT_EQ(ui.shown[2].text.substr(0, 20), "Kontolistan visas i ");

    // The expected bytes come from the test's RawLedger builder with every starter account set and
    // both balances zero.
    test::RawLedger expected;  // 2015, EU-BAS, the sample business name
    for (const auto& [number, name] : StarterChart()) expected.SetAccount(number, name, 0, 0);
    std::string bytes = test::ReadAll(path);
    // The file is 290000 bytes with the starter chart. The plain-ledger test shows the same size
    // without it, so the chart fills existing account slots instead of growing the file.
    ASSERT_EQ(bytes.size(), 290000u);
    // Only the copyright line is the program's own; compare around it.
    EXPECT_EQ(bytes.substr(0, 20), expected.bytes().substr(0, 20));
    EXPECT_TRUE(bytes.substr(48) == expected.bytes().substr(48));
    EXPECT_EQ(StarterChart().size(), 39u);
    // Account names are stored blank-padded to 13 characters, hence the trailing spaces.
    EXPECT_EQ(created->accounts.at(1220).name, "INVENTARIER  ");
}

TEST_F(CreateLedgerTest, OtherLedgersAreEmptyAndAskNothing) {
    std::string path = dir.File("Ny.bok");
    // The 400000-byte prefill shows that creation truncates: the file ends at 290000 bytes
    // afterwards.
    test::WriteAll(path, std::string(400000, 'x'));  // replaced, not extended
    auto created = CreateLedger(Context(), path);
    ASSERT_TRUE(created);
    EXPECT_TRUE(ui.shown.empty());
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    // Only the practice ledger has a sample business; a real one starts unnamed.
    EXPECT_EQ(opened->ledger.properties.business_name, std::string(40, ' '));
    EXPECT_EQ(opened->ledger.ChartType(), "EU-BAS");
    EXPECT_EQ(opened->ledger.next_voucher_no, 1);
    // Account 1920 exists in the table but is not in use, so a plain ledger starts without any
    // chart.
    EXPECT_FALSE(opened->ledger.accounts.at(1920).InUse());
    EXPECT_EQ(test::ReadAll(path).size(), 290000u);
}

TEST_F(CreateLedgerTest, FiscalYearComesFromTheCurrentYear) {
    auto ctx = Context();
    // From a date in 2005, the fiscal year runs over the calendar year and is stored as yymmdd
    // numbers. 050101 loses its leading zero and becomes 50101; likewise 051231 becomes 51231.
    ctx.today = {2005, 7, 1};
    auto created = CreateLedger(ctx, dir.File("a.bok"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->properties.fiscal_start, 50101);
    EXPECT_EQ(created->properties.fiscal_end, 51231);
    EXPECT_EQ(created->ledger_year, "2005");
}

TEST_F(CreateLedgerTest, RefusesTheProgramFolderAndItsLookalikes) {
    // "program/sub" shows that subfolders of the program folder are refused. "programmet" shows
    // that a sibling folder whose name starts with the program folder's name is refused as well.
    for (std::string name : {"program/a.bok", "program/sub/a.bok", "programmet/a.bok"}) {
        auto created = CreateLedger(Context(), dir.File(name));
        ASSERT_FALSE(created) << name;
        // Each refusal is fatal and its text points the user to the documents folder.
        EXPECT_TRUE(created.failure().fatal);
        EXPECT_EQ(created.failure().message.title, "Varningsmeddelande");
        EXPECT_NE(created.failure().message.text.find("i mappen " + dir.File("dokument") + "."),
                  std::string::npos);
    }
    // The same letters in upper case are accepted, so the comparison with the program folder is
    // case sensitive. The folder is created first so that the write itself can succeed.
    std::string other_case = dir.path() + "/PROGRAM/a.bok";
    std::filesystem::create_directory(dir.File("PROGRAM"));
    EXPECT_TRUE(CreateLedger(Context(), other_case));
}

TEST_F(CreateLedgerTest, WriteFailuresAreFatal) {
    test::FaultyFileLayer faulty;
    // The first write stops after 1000 bytes, which yields the fatal message. A failing sync on
    // its own must also fail the creation.
    faulty.fail_write_number = 1;
    faulty.short_bytes = 1000;
    auto created = CreateLedger(Context(faulty), dir.File("a.bok"));
    ASSERT_FALSE(created);
    EXPECT_EQ(created.failure().message.text,
              "Det gick inte att öppna en ny bokföringsbok. Av säkerhetsskäl avslutas nu Mivra.");

    test::FaultyFileLayer no_sync;
    no_sync.fail_sync = true;
    EXPECT_FALSE(CreateLedger(Context(no_sync), dir.File("b.bok")));
}

TEST_F(CreateLedgerTest, NonInteractiveCreationFollowsTheOption) {
    // With interactive false no box is shown, and starter_chart true writes the starter chart
    // without asking.
    auto created =
        CreateLedger(Context(), dir.File("c.bok"), {.interactive = false, .starter_chart = true});
    ASSERT_TRUE(created);
    EXPECT_TRUE(ui.shown.empty());
    auto opened = OpenLedger(DiskFiles(), dir.File("c.bok"));
    ASSERT_TRUE(opened);
    // The literal is split because a hex escape runs on through any following hex digit. Without
    // the split, the E after \xC5 would become part of the escape.
    EXPECT_EQ(opened->ledger.accounts.at(2640).name, PadField("ING\xC5"
                                                              "ENDE MOMS",
                                                              13));
}

// Each company form's chart: the size of a small business's chart, names
// that fit, the equity accounts of that form alone, and accounts for the VAT
// return's everyday boxes, whose box follows from the number.
TEST(StarterCharts, EachFormHasItsOwnAccountsAndTheVatReturnsBoxes) {
    // names maps account numbers to their expected names in this form's chart; lacks lists
    // accounts that must not appear in it.
    struct Case {
        CompanyForm form;
        std::map<int, std::string> names;  // Windows-1252
        std::vector<int> lacks;
    };
    const Case cases[] = {
        {CompanyForm::Aktiebolag,
         {{1930, "F\xD6RETAGSKONTO"},
          {2081, "AKTIEKAPITAL"},
          {2099, "\xC5RETS RESULTA"},
          {2440, "LEVERANT\xD6RSSK"},
          {8910, "SKA BEL \xC5R RE"}},
         {2010, 2019, 2069}},
        {CompanyForm::EnskildFirma,
         {{1930, "F\xD6RETAGSKONTO"}, {2010, "EGET KAPITAL"}, {2013, "\xD6VRI EGNA UTT"}},
         {2081, 2099, 2069, 7210}},
        {CompanyForm::Forening,
         {{1930, "F\xD6RETAGSKONTO"}, {2069, "\xC5RETS RESULTA"}, {3987, "ERH\xC5 KOMM BID"}},
         {2081, 2010, 2099}},
    };
    for (const Case& c : cases) {
        // Labels every failure inside the loop with the form's code.
        SCOPED_TRACE(std::string(CompanyFormCode(c.form)));
        const auto chart = StarterChartFor(c.form);
        EXPECT_GE(chart.size(), 100u);
        EXPECT_LE(chart.size(), 150u);
        // Building a map drops repeated numbers, so a map smaller than the chart means some number
        // is listed twice.
        std::map<int, std::string> by_number(chart.begin(), chart.end());
        EXPECT_EQ(by_number.size(), chart.size()) << "an account listed twice";
        std::set<int> boxes;
        for (const auto& [number, name] : chart) {
            EXPECT_TRUE(AccountTable::IsAccount(number)) << number;
            EXPECT_FALSE(name.empty()) << number;
            EXPECT_LE(name.size(), kAccountNameWidth) << number;
            // A name must come back unchanged from UpperCp1252, i.e. it is already upper case
            // under Windows-1252 rules.
            EXPECT_EQ(name, UpperCp1252(name)) << number;
            // Collects the VAT return box that DefaultVatBox gives each account number, so the
            // check below can require the listed boxes.
            boxes.insert(DefaultVatBox(number, false));
        }
        for (const auto& [number, name] : c.names) EXPECT_EQ(by_number[number], name) << number;
        for (int number : c.lacks) EXPECT_FALSE(by_number.contains(number)) << number;
        // Sales at 25 %, 6 % and without VAT, their output VAT, the input VAT.
        for (int box : {5, 10, 12, 42, 48}) EXPECT_TRUE(boxes.contains(box)) << box;
    }
    // A form of Unknown gets an empty chart.
    EXPECT_TRUE(StarterChartFor(CompanyForm::Unknown).empty());
}

TEST_F(CreateLedgerTest, AFormsChartIsWrittenWithTheFormBesideIt) {
    const std::string path = dir.File("F\xF6rening.bok");
    // A settings file left by an earlier ledger of the same name, holding an organisation number.
    // Creation moves it aside, so the new settings start with an empty org_nr.
    test::WriteAll(LedgerSettingsPath(path), "Organisationsnummer=802400-1234\r\n");
    auto created = CreateLedger(Context(), path,
                                {.interactive = false, .company_chart = CompanyForm::Forening});
    ASSERT_TRUE(created);
    // Only that the earlier ledger's settings were moved aside is said.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("(F\xF6rening.bok.ini)"), std::string::npos);
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    int in_use = 0;
    // Counts the in-use accounts over the whole account range. It must equal the chart's size, so
    // only the chart's accounts are in use.
    for (int n = kFirstAccount; n <= kLastAccount; ++n)
        in_use += opened->ledger.accounts.at(n).InUse();
    EXPECT_EQ(in_use, static_cast<int>(StarterChartFor(CompanyForm::Forening).size()));
    EXPECT_EQ(opened->ledger.accounts.at(2069).name, PadField("\xC5RETS RESULTA", 13));
    auto settings = LoadLedgerSettings(path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->company_form, CompanyForm::Forening);
    EXPECT_EQ(settings->org_nr, "");  // an earlier ledger's number is not this one's
}

// An earlier ledger of the same name was deleted; what it left beside its
// name must neither pass for the new ledger's nor be lost.
class StaleSideFiles : public CreateLedgerTest {
  protected:
    // A UTC zone and a fixed history clock make the time stamp in the aside folder's name the same
    // on every run.
    StaleSideFiles() {
        setenv("TZ", "UTC", 1);
        tzset();
        SetHistoryClock([] { return std::time_t{1765634645}; });  // 2025-12-13 14:04:05 UTC
    }
    // Restores the environment and the real clock so later tests in the process see neither
    // change.
    ~StaleSideFiles() override {
        unsetenv("TZ");
        tzset();
        SetHistoryClock([] { return std::time(nullptr); });
    }
    // Leaves every side file of `path` there, each with its own content.
    void LeaveAll(const std::string& path) {
        // The .underlag side is a folder and gets an index file inside it. Each other side is a
        // file whose content includes its own path, so files swapped during a move would show.
        for (const std::string& side : LedgerSidePaths(path)) {
            if (side.ends_with(".underlag")) {
                std::filesystem::create_directory(side);
                test::WriteAll(side + "/index.txt", "1\tabc\tkvitto.pdf\n");
            } else {
                test::WriteAll(side, "gammal " + side);
            }
        }
    }
    std::string path = dir.File("namn.bok");
    // The aside folder's name: the ledger's stem, "tidigare" and the fixed clock's time as the
    // code formats it.
    std::string folder = dir.File("namn.tidigare-20251213-140405");
};

TEST_F(StaleSideFiles, EachIsMovedAsideWholeAndTheNewLedgerStartsWithoutIt) {
    const std::vector<std::string> sides = LedgerSidePaths(path);
    // Eight side paths; the notice checked further down lists them all by name.
    ASSERT_EQ(sides.size(), 8u);
    for (const std::string& side : sides) {
        SCOPED_TRACE(side);
        const std::string name = std::filesystem::path(side).filename().string();
        const bool is_folder = side.ends_with(".underlag");
        if (is_folder) {
            std::filesystem::create_directory(side);
            test::WriteAll(side + "/index.txt", "1\tabc\tkvitto.pdf\n");
        } else {
            test::WriteAll(side, "gammal");
        }
        // Each round leaves exactly one side behind and checks that this side alone is moved and
        // reported.
        ui.shown.clear();
        ASSERT_TRUE(CreateLedger(Context(), path, {.interactive = false}));

        if (is_folder) {
            EXPECT_FALSE(std::filesystem::exists(side));
            EXPECT_EQ(test::ReadAll(folder + "/" + name + "/index.txt"), "1\tabc\tkvitto.pdf\n");
        } else {
            EXPECT_EQ(test::ReadAll(folder + "/" + name), "gammal");
        }
        // The new ledger's only side file is its own history.
        for (const std::string& other : sides) {
            // After creation, the only side file present is the history, which the new ledger
            // writes fresh.
            EXPECT_EQ(std::filesystem::exists(other), other == HistoryPath(path)) << other;
        }
        auto history = ParseHistory(test::ReadAll(HistoryPath(path)));
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].kind, "skapad");
        // The history's single "skapad" entry records where the old files were moved.
        EXPECT_EQ(history[0].details,
                  "bokföringsboken skapad; filerna som en tidigare bokföringsbok med samma namn "
                  "lämnade är flyttade till " +
                      folder);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text,
                  "Det fanns filer kvar från en tidigare bokföringsbok med "
                  "samma namn (" +
                      name +
                      "). De hör inte till den nya bokföringsboken, så Mivra "
                      "har flyttat dem till mappen " +
                      folder + ".");

        // The next round finds the folder taken by this one.
        std::filesystem::rename(folder, dir.File("runda-" + name));
        // Deleting the ledger and its new history lets the next round create a ledger of that name
        // again.
        std::filesystem::remove(path);
        std::filesystem::remove(HistoryPath(path));
    }
}

TEST_F(StaleSideFiles, AllGoTogetherIntoAFreeFolderAndAFailedMoveCreatesNothing) {
    LeaveAll(path);
    // Because this folder already exists, the move must pick folder + "-2" instead.
    std::filesystem::create_directory(folder);  // taken: a counter follows
    test::FaultyFileLayer faulty;
    // Refusing the rename of the .bank file stops the move partway. The checks that follow show
    // that files already moved are put back and that neither the ledger nor the "-2" folder
    // remains.
    faulty.refuse_rename_suffix = "namn.bank";
    auto refused = CreateLedger(Context(faulty), path, {.interactive = false});
    ASSERT_FALSE(refused);
    // This failure is not fatal: the user is told, and nothing was created.
    EXPECT_FALSE(refused.failure().fatal);
    EXPECT_EQ(refused.failure().message.text,
              "Det finns filer kvar från en tidigare bokföringsbok med samma namn, och Mivra "
              "kunde inte flytta " +
                  dir.File("namn.bank") + " till mappen " + folder +
                  "-2. Den nya bokföringsboken har inte skapats.");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder + "-2"));
    for (const std::string& side : LedgerSidePaths(path)) {
        if (side.ends_with(".underlag"))
            EXPECT_EQ(test::ReadAll(side + "/index.txt"), "1\tabc\tkvitto.pdf\n");
        else
            EXPECT_EQ(test::ReadAll(side), "gammal " + side);
    }

    // Retrying with the real disk layer succeeds and moves every side, except the freshly written
    // history, into the "-2" folder.
    ASSERT_TRUE(CreateLedger(Context(), path, {.interactive = false}));
    for (const std::string& side : LedgerSidePaths(path)) {
        if (side == HistoryPath(path)) continue;
        EXPECT_FALSE(std::filesystem::exists(side)) << side;
    }
    const std::string moved = folder + "-2/";
    EXPECT_EQ(test::ReadAll(moved + "namn.bok.ini"), "gammal " + path + ".ini");
    EXPECT_EQ(test::ReadAll(moved + "namn.logg"), "gammal " + HistoryPath(path));
    EXPECT_EQ(test::ReadAll(moved + "namn.underlag/index.txt"), "1\tabc\tkvitto.pdf\n");
    ASSERT_EQ(ui.shown.size(), 1u);
    // The single notice names all eight sides in one parenthesised list.
    EXPECT_NE(ui.shown[0].text.find("(namn.bok.ini, namn.moms, namn.sru, namn.regler, namn.bank, "
                                    "namn.kolumner, namn.logg, namn.underlag)"),
              std::string::npos)
        << ui.shown[0].text;
}

TEST_F(StaleSideFiles, AFailedWriteAfterTheMovePutsThemBack) {
    LeaveAll(path);
    test::FaultyFileLayer faulty;
    // Here the move succeeds but the first ledger write fails. Every side file must then be back
    // in place and the aside folder gone.
    faulty.fail_write_number = 1;
    EXPECT_FALSE(CreateLedger(Context(faulty), path, {.interactive = false}));
    EXPECT_FALSE(std::filesystem::exists(path));
    for (const std::string& side : LedgerSidePaths(path))
        EXPECT_TRUE(std::filesystem::exists(side));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace mivra
