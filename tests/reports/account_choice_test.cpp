/*
 * Covers an account field. AccountChoiceChanged reacts to each edit, completing the typed number
 * of an account in use with its name, or warning about a number below 1000. ConfirmAccountChoice
 * checks the final 'number text' entry and either refuses with a warning or renames the account
 * when the text differs. Renames go through the ledger's file layer, so fake layers show whether a
 * write happened and that a failed write leaves both memory and file unchanged.
 */
#include "reports/account_choice.h"

#include <gtest/gtest.h>

#include "ledger/open_ledger.h"
#include "report_fixture.h"
#include "support/fakes.h"

namespace mivra {
namespace {

// Builds the warning box that every refusal here is expected to show.
MessageBox Warning(const char* text) { return {"Felmeddelande", text, Icon::Warning, Buttons::Ok}; }

TEST(AccountChoiceChanged, CompletesAnAccountInUse) {
    auto f = test::OpenRaw(test::SampleLedger());
    const AccountTable& accounts = f->ledger.accounts;
    // Only an exact four-digit number of an account in use is completed, as the number, a space
    // and the stored name.
    ChoiceChange c = AccountChoiceChanged("1930", accounts, true, true, false);
    EXPECT_EQ(c.completed, std::optional<std::string>("1930 BANK"));
    EXPECT_TRUE(c.focus_to_confirm);
    EXPECT_FALSE(c.warning);

    // Each flag is changed in turn: a false fourth argument keeps the focus where it is, while a
    // false third argument or a true last one prevents the completion.
    EXPECT_FALSE(AccountChoiceChanged("1930", accounts, true, false, false).focus_to_confirm);
    EXPECT_FALSE(AccountChoiceChanged("1930", accounts, false, true, false).completed);
    EXPECT_FALSE(AccountChoiceChanged("1930", accounts, true, true, true).completed);  // Backspace
    EXPECT_FALSE(AccountChoiceChanged("1234", accounts, true, true, false).completed);
    // Three digits, an unused number, or text that already holds a name are not completed.
    EXPECT_FALSE(AccountChoiceChanged("193", accounts, true, true, false).completed);
    EXPECT_FALSE(AccountChoiceChanged("1930 BANK", accounts, true, true, false).completed);
    ChoiceChange low = AccountChoiceChanged("0999", accounts, true, true, false);
    EXPECT_EQ(low.warning, Warning("Kontonummer minst 1000!"));
    EXPECT_FALSE(low.completed);
}

TEST(ConfirmAccountChoice, RefusesWithTheDialogsWarnings) {
    auto f = test::OpenRaw(test::SampleLedger());
    struct Case {
        const char* field;
        const char* warning;
    } cases[] = {
        {"1930", "Konto anges som nummer och beskrivande text!"},
        {"1930 ", "Konto anges som nummer och beskrivande text!"},
        {"0999 X", "Kontonummer minst 1000!"},
        {"1234 X", "Kontot är ej använt!"},
    };
    // A number alone, even with a trailing space, lacks the describing text; for 0999 the lower
    // limit is reported rather than the account being unused.
    for (const auto& c : cases) {
        auto result = ConfirmAccountChoice(c.field, f->ledger);
        ASSERT_FALSE(result.ok()) << c.field;
        EXPECT_EQ(result.failure().message, Warning(c.warning)) << c.field;
    }
}

TEST(ConfirmAccountChoice, AChangedDescriptionRenamesInMemoryAndFile) {
    auto f = test::OpenRaw(test::SampleLedger());
    f->ledger.set_read_only(false);  // the fixture opens for reading; this test writes
    ASSERT_TRUE(f->ledger.Reopen(DiskFiles()));
    auto result = ConfirmAccountChoice("1930 Bankkonto", f->ledger);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, 1930);
    // The new text is stored in capitals padded to 13 characters, and it survives a reopen from
    // disk.
    EXPECT_EQ(f->ledger.accounts.at(1930).name, "BANKKONTO    ");
    f->ledger.Close();
    auto reopened = OpenLedger(DiskFiles(), f->path, {.read_only = true});
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened->ledger.accounts.at(1930).name, "BANKKONTO    ");

    // The stored name itself is confirmed without a write.
    test::FaultyFileLayer files;
    files.fail_write_number = 1;
    // With writes set to fail, a text equal to the stored name apart from letter case is accepted
    // without any write.
    ASSERT_TRUE(f->ledger.Reopen(files));
    EXPECT_TRUE(ConfirmAccountChoice("1930 bankkonto", f->ledger).ok());
    EXPECT_EQ(files.writes, 0);
}

TEST(ConfirmAccountChoice, AFailedRenameLeavesTheAccountAsItWas) {
    auto f = test::OpenRaw(test::SampleLedger());
    f->ledger.set_read_only(false);  // the fixture opens for reading; this test writes
    test::FaultyFileLayer files;
    files.fail_write_number = 1;
    // The first write stores only 3 bytes, so the rename fails and both the table in memory and
    // the file keep BANK.
    files.short_bytes = 3;
    ASSERT_TRUE(f->ledger.Reopen(files));
    auto result = ConfirmAccountChoice("1930 KASSA", f->ledger);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().message, Warning("Felaktig inmatning!"));
    EXPECT_EQ(f->ledger.accounts.at(1930).name, "BANK         ");
    f->ledger.Close();
    auto reopened = OpenLedger(DiskFiles(), f->path, {.read_only = true});
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened->ledger.accounts.at(1930).name, "BANK         ");
}

}  // namespace
}  // namespace mivra
