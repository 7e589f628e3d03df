#include "ledger/create_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

class CreateLedgerTest : public ::testing::Test {
  protected:
    CreateContext Context(FileLayer& files = DiskFiles()) {
        return {files, ui, dir.File("program"), dir.File("dokument"), {2015, 3, 15}};
    }
    test::TempDir dir;
    test::ScriptedUi ui;
};

TEST_F(CreateLedgerTest, PracticeLedgerIsExactlyTheEmptyLayoutPlusTheStarterChart) {
    std::filesystem::create_directory(dir.File("dokument"));
    std::string path = PracticeLedgerPath(dir.File("dokument"));
    ui.AnswerNext(Answer::Ok);
    ui.AnswerNext(Answer::Yes);
    auto created = CreateLedger(Context(), path);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->ledger_year, "2015");

    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[0].title, "Meddelande");
    EXPECT_EQ(ui.shown[0].icon, Icon::Information);
    EXPECT_EQ(ui.shown[1],
              (MessageBox{"Skapa konton", ui.shown[1].text, Icon::Question, Buttons::YesNo}));
    EXPECT_EQ(ui.shown[2].text.substr(0, 20), "Kontolistan visas i ");

    test::RawLedger expected;  // 2015, EU-BAS, the sample business name
    for (const auto& [number, name] : StarterChart()) expected.SetAccount(number, name, 0, 0);
    std::string bytes = test::ReadAll(path);
    ASSERT_EQ(bytes.size(), 290000u);
    // Only the copyright line is the program's own; compare around it.
    EXPECT_EQ(bytes.substr(0, 20), expected.bytes().substr(0, 20));
    EXPECT_TRUE(bytes.substr(48) == expected.bytes().substr(48));
    EXPECT_EQ(StarterChart().size(), 39u);
    EXPECT_EQ(created->accounts.at(1220).name, "INVENTARIER  ");
}

TEST_F(CreateLedgerTest, OtherLedgersAreEmptyAndAskNothing) {
    std::string path = dir.File("Ny.bok");
    test::WriteAll(path, std::string(400000, 'x'));  // replaced, not extended
    auto created = CreateLedger(Context(), path);
    ASSERT_TRUE(created);
    EXPECT_TRUE(ui.shown.empty());
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ledger.ChartType(), "EU-BAS");
    EXPECT_EQ(opened->ledger.next_voucher_no, 1);
    EXPECT_FALSE(opened->ledger.accounts.at(1920).InUse());
    EXPECT_EQ(test::ReadAll(path).size(), 290000u);
}

TEST_F(CreateLedgerTest, FiscalYearComesFromTheCurrentYear) {
    auto ctx = Context();
    ctx.today = {2005, 7, 1};
    auto created = CreateLedger(ctx, dir.File("a.bok"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->properties.fiscal_start, 50101);
    EXPECT_EQ(created->properties.fiscal_end, 51231);
    EXPECT_EQ(created->ledger_year, "2005");
}

TEST_F(CreateLedgerTest, RefusesTheProgramFolderAndItsLookalikes) {
    for (std::string name : {"program/a.bok", "program/sub/a.bok", "programmet/a.bok"}) {
        auto created = CreateLedger(Context(), dir.File(name));
        ASSERT_FALSE(created) << name;
        EXPECT_TRUE(created.failure().fatal);
        EXPECT_EQ(created.failure().message.title, "Varningsmeddelande");
    }
    std::string other_case = dir.path() + "/PROGRAM/a.bok";
    std::filesystem::create_directory(dir.File("PROGRAM"));
    EXPECT_TRUE(CreateLedger(Context(), other_case));
}

TEST_F(CreateLedgerTest, WriteFailuresAreFatal) {
    test::FaultyFileLayer faulty;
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
    auto created =
        CreateLedger(Context(), dir.File("c.bok"), {.interactive = false, .starter_chart = true});
    ASSERT_TRUE(created);
    EXPECT_TRUE(ui.shown.empty());
    auto opened = OpenLedger(DiskFiles(), dir.File("c.bok"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ledger.accounts.at(2640).name, PadField("ING\xC5"
                                                              "ENDE MOMS",
                                                              13));
}

}  // namespace
}  // namespace mivra
