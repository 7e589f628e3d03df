// The Arkiv commands that open, copy and convert ledgers, with every dialog
// scripted through the message-box and file-dialog seams.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>
#include <filesystem>

#include "ledger/history.h"
#include "ledger/open_ledger.h"
#include "ledger/save_ledger.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/window_harness.h"
#include "text/cp1252.h"

using namespace mivra;
namespace fs = std::filesystem;

namespace {

// Builds a ledger with the given number of vouchers, each moving 1 from account 3000 to account
// 1920. The balances are set to match: +vouchers on 1920 and −vouchers on 3000.
test::RawLedger LedgerWithVouchers(int vouchers) {
    test::RawLedger raw;
    raw.SetAccount(1920, "BANK", 0, vouchers);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -vouchers);
    for (int i = 0; i < vouchers; ++i)
        raw.AddVoucher({150102, "S\xC5LD", {{1920, 1}, {3000, -1}}, {}});
    return raw;
}

// Looks up the action by object name and fires it the way a menu click would.
void Trigger(test::WindowHarness& h, const char* action) { h.window->action(action)->trigger(); }

// A full copy of the ledger bytes, for "nothing changed" checks.
std::string Bytes(const std::string& path) { return test::ReadAll(path); }

}  // namespace

// Each private slot is one test with its own WindowHarness. The harness opens a ledger in a
// temporary folder, scripts message-box answers and file-dialog choices through h.ui, and records
// through h.terminator whether the program was ended.
class FileCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // Reads the Arkiv menu's entries in order, writing separators as "-". It then checks each
    // action's caption and shortcut.
    void arkivHoldsTheLedgerCommandsInOrder() {
        test::WindowHarness h;
        QMenu* arkiv = h.window->menu("mnu_arkiv");
        QStringList names;
        for (QAction* a : arkiv->actions()) names << (a->isSeparator() ? "-" : a->objectName());
        const QStringList expected = {"mnu_open_new", "mnu_open",      "mnu_close",          "-",
                                      "mnu_spara",    "mnu_spara_som", "mnu_spara_kopia_som"};
        // Only the leading entries are compared, so further entries may follow them.
        QCOMPARE(names.mid(0, expected.size()), expected);
        struct {
            const char* name;
            const char* caption;
            QKeySequence key;
        } const items[] = {
            {"mnu_open_new", "Öppna ny bokföring...", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"mnu_open", "Öppna bokföring...", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"mnu_close", "Stäng", QKeySequence()},
            {"mnu_spara", "Spara", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"mnu_spara_som", "Spara bokföringen som...", QKeySequence()},
            {"mnu_spara_kopia_som", "Spara kopia av bokföringen som...",
             QKeySequence(Qt::CTRL | Qt::Key_K)},
        };
        for (const auto& item : items) {
            QCOMPARE(h.window->action(item.name)->text(), QString::fromUtf8(item.caption));
            QCOMPARE(h.window->action(item.name)->shortcut(), item.key);
        }
    }

    // Close and Save only show notices: neither opens a file dialog, the file's bytes stay
    // unchanged, and the ledger stays open.
    void closeAndSaveOnlyExplain() {
        test::WindowHarness h;
        QVERIFY(h.Open(LedgerWithVouchers(2)));
        const std::string before = Bytes(h.dir.File("test.bok"));
        Trigger(h, "mnu_close");
        Trigger(h, "mnu_spara");
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QCOMPARE(h.ui.shown[0],
                 (MessageBox{"Meddelande",
                             "Den öppnade bokföringsboken stängs automatiskt då Du "
                             "avslutar Mivra eller om Du öppnar en annan bokföringsbok.",
                             Icon::Information, Buttons::Ok}));
        QVERIFY(h.ui.shown[1].text.starts_with("All bokföring sparas direkt."));
        QVERIFY(h.ui.shown[1].text.ends_with("Spara kopia av bokföringen som... "));
        QVERIFY(h.ui.dialogs.empty());
        QVERIFY(Bytes(h.dir.File("test.bok")) == before);
        QVERIFY(h.window->ledger()->is_open());
    }

    // Both Save as and Save copy as refuse a ledger without vouchers, with the same notice and
    // before any file dialog is opened.
    void copyingALedgerWithoutVouchersIsRefusedBeforeAnyDialog() {
        test::WindowHarness h;
        QVERIFY(h.Open(test::RawLedger()));
        Trigger(h, "mnu_spara_som");
        Trigger(h, "mnu_spara_kopia_som");
        QCOMPARE(h.ui.shown.size(), size_t{2});
        for (const auto& box : h.ui.shown)
            QCOMPARE(box.text, std::string("Inga verifikationer har bokförts."));
        QVERIFY(h.ui.dialogs.empty());
    }

    void saveAsGoesOnInTheNewFile() {
        test::WindowHarness h;
        fs::create_directories(h.dir.File("Bok/Åren"));
        QVERIFY(h.Open(LedgerWithVouchers(3), "Bok/Gammal.bok"));
        const std::string old_path = h.dir.File("Bok/Gammal.bok");
        const std::string before = Bytes(old_path);
        const QString caption = h.window->windowTitle();

        // Refusals and cancelling change nothing.
        h.ui.ChooseNext(h.dir.File("Bok/Ny.txt"));
        // First a name not ending in .bok is refused, then the open file itself is refused. A
        // nullopt choice cancels and shows nothing, which is why only two boxes are recorded.
        Trigger(h, "mnu_spara_som");
        h.ui.ChooseNext(old_path);
        Trigger(h, "mnu_spara_som");
        h.ui.ChooseNext(std::nullopt);
        Trigger(h, "mnu_spara_som");
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QVERIFY(h.ui.shown[0].text.starts_with(
            "Bokföringsbokens namn måste sluta med .bok t ex Bokföring.bok"));
        QVERIFY(h.ui.shown[1].text.starts_with("Du kan inte spara den öppnade bokföringsboken"));
        QCOMPARE(h.window->ledger_path(), old_path);
        // Save as uses a Save dialog with no proposed path and a .bok-only filter, and lets the
        // dialog itself confirm an overwrite.
        QCOMPARE(h.ui.dialogs[0].kind, FileDialogRequest::Kind::Save);
        QCOMPARE(h.ui.dialogs[0].proposed_path, std::string());
        QCOMPARE(h.ui.dialogs[0].filter, std::string("Bokföringsbok (*.bok)|*.bok"));
        QVERIFY(h.ui.dialogs[0].confirm_overwrite);

        // An upper-case .BOK ending is accepted, so the ending check ignores case. The target
        // folder's name is non-ASCII.
        const std::string new_path = h.dir.File("Bok/Åren/Ny bok.BOK");
        h.ui.ChooseNext(new_path);
        Trigger(h, "mnu_spara_som");
        // After Save as, the program keeps running on the new path, holding identical bytes. The
        // recent file names the new path and the window title is unchanged.
        QVERIFY(!h.terminator.ended);
        QCOMPARE(h.window->ledger_path(), new_path);
        QVERIFY(Bytes(new_path) == before);
        QCOMPARE(ReadRecentFile(h.window->folders.data_folder).value_or(""), new_path);
        QCOMPARE(h.window->windowTitle(), caption);

        // The next voucher goes into the new file only.
        VoucherRecord v;
        v.date = 150201;
        v.account[0] = 1920;
        v.amount[0] = 0;
        // Writing voucher 4 and syncing must grow only the new file.
        QVERIFY(h.window->ledger()->WriteVoucher(4, v));
        QVERIFY(h.window->ledger()->Sync());
        // With 127-byte voucher records starting at offset 290830, the file ends at 290830 + 4 ×
        // 127 = 291338 bytes.
        QCOMPARE(fs::file_size(new_path), std::uintmax_t{290830 + 4 * 127});
        QVERIFY(Bytes(old_path) == before);
    }

    // Save copy's dialog does not confirm overwrites itself. The program asks its own Yes/No
    // question for an existing file, except when the file is the ledger's last copy.
    void saveCopyAsksOnlyForAFileThatIsNotTheLastCopy() {
        test::WindowHarness h;
        fs::create_directories(h.dir.File("Backup med blank"));
        QVERIFY(h.Open(LedgerWithVouchers(2)));
        const std::string original = h.dir.File("test.bok");
        const std::string before = Bytes(original);
        const std::string copy = h.dir.File("Backup med blank/Kopia å.bok");
        test::WriteAll(copy, "someone else's file");

        h.ui.ChooseNext(copy);
        // Answering No leaves the other file untouched.
        h.ui.AnswerNext(Answer::No);
        Trigger(h, "mnu_spara_kopia_som");
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].buttons, Buttons::YesNo);
        QVERIFY(h.ui.shown[0].text.starts_with(
            "Bokföringsboken Du valt att kopiera till finns redan."));
        QCOMPARE(Bytes(copy), std::string("someone else's file"));
        QCOMPARE(h.ui.dialogs[0].proposed_path, std::string());
        QVERIFY(!h.ui.dialogs[0].confirm_overwrite);

        h.ui.ChooseNext(copy);
        h.ui.AnswerNext(Answer::Yes);
        Trigger(h, "mnu_spara_kopia_som");
        QCOMPARE(h.ui.shown.size(), size_t{2});
        // Answering Yes writes the copy, while the open ledger and the recent file stay on the
        // original.
        QVERIFY(Bytes(copy) == before);
        QCOMPARE(h.window->ledger_path(), original);
        QCOMPARE(ReadRecentFile(h.window->folders.data_folder).value_or(""), original);

        // The second copy to the same place replaces it without a question.
        h.ui.ChooseNext(copy);
        // The same path again counts as the last copy, so no question is asked and the dialog
        // proposes that path.
        Trigger(h, "mnu_spara_kopia_som");
        QCOMPARE(h.ui.shown.size(), size_t{2});
        QCOMPARE(h.ui.dialogs[2].proposed_path, copy);
        // The copy's bytes 127 to 253 hold the copy's own path, converted to Windows-1252 and
        // padded to 127 bytes.
        QVERIFY(Bytes(copy).substr(127, 127) == PadField(Cp1252FromUtf8(copy).value(), 127));

        // Reopening the ledger later proposes the last copy again.
        QVERIFY(h.window->OpenLedgerFile(original));
        h.ui.ChooseNext(std::nullopt);
        Trigger(h, "mnu_spara_kopia_som");
        QCOMPARE(h.ui.dialogs[3].proposed_path, copy);

        // A path too long to remember still gets its copy.
        const std::string deep = h.dir.File(std::string(120, 'd'));
        fs::create_directories(deep);
        const std::string long_copy = deep + "/Kopia.bok";
        h.ui.ChooseNext(long_copy);
        Trigger(h, "mnu_spara_kopia_som");
        QVERIFY(fs::exists(long_copy));
        QCOMPARE(ProposedCopyPath(h.window->ledger()->last_copy_path), copy);
        QVERIFY(!h.terminator.ended);
    }

    // A history file left by another ledger at the copy's name is moved aside and reported in one
    // notice. The copy's own history then records that it is a copy.
    void aCopyOntoFilesAnotherLedgerLeftSaysWhereTheyWent() {
        test::WindowHarness h;
        QVERIFY(h.Open(LedgerWithVouchers(2)));
        const std::string copy = h.dir.File("Kopia.bok");
        test::WriteAll(HistoryPath(copy), "en annan boks historik\n");
        h.ui.ChooseNext(copy);
        Trigger(h, "mnu_spara_kopia_som");
        QCOMPARE(h.ui.shown.size(), size_t{1});
        QCOMPARE(h.ui.shown[0].title, std::string("Meddelande"));
        QVERIFY(h.ui.shown[0].text.starts_with(
            "Det fanns filer kvar från en tidigare bokföringsbok med samma namn (Kopia.logg)."));
        QVERIFY(fs::exists(copy));
        QVERIFY(test::ReadAll(HistoryPath(copy)).find("kopia av") != std::string::npos);
        QVERIFY(!h.terminator.ended);
    }

    // Copying or saving into a missing folder ends the program with a message and does not create
    // the folder. The second harness is needed because the first one has already ended.
    void aFailedCopyEndsTheProgramWithItsMessage() {
        test::WindowHarness h;
        QVERIFY(h.Open(LedgerWithVouchers(1)));
        h.ui.ChooseNext(h.dir.File("saknad mapp/Kopia.bok"));
        Trigger(h, "mnu_spara_kopia_som");
        QVERIFY(h.terminator.ended);
        QVERIFY(h.ui.shown.back().text.starts_with("Det gick inte att kopiera."));
        QVERIFY(!fs::exists(h.dir.File("saknad mapp")));

        test::WindowHarness g;
        QVERIFY(g.Open(LedgerWithVouchers(1)));
        g.ui.ChooseNext(g.dir.File("saknad mapp/Ny.bok"));
        Trigger(g, "mnu_spara_som");
        QVERIFY(g.terminator.ended);
        QVERIFY(g.ui.shown.back().text.starts_with("Det gick inte att spara."));
    }

    // Open proposes the recent ledger, offers .bok and .rpd, and requires the chosen file to
    // exist. Cancelling keeps the current ledger.
    void openProposesTheRecentLedgerAndOpensTheChosenOne() {
        test::WindowHarness h;
        QVERIFY(h.Open(LedgerWithVouchers(1)));
        test::RawLedger other = LedgerWithVouchers(4);
        other.SetProperties("ANDRA", 50101, 51231);
        const std::string other_path = h.dir.File("Andra året å.bok");
        other.Save(other_path);

        h.ui.ChooseNext(std::nullopt);
        Trigger(h, "mnu_open");
        QCOMPARE(h.ui.dialogs[0].proposed_path, h.dir.File("test.bok"));
        QCOMPARE(h.ui.dialogs[0].filter,
                 std::string("Bokföringsbok (*.bok)|*.bok|Räkenskapsår (*.rpd)|*.rpd"));
        QVERIFY(h.ui.dialogs[0].must_exist);
        QCOMPARE(h.window->ledger_path(), h.dir.File("test.bok"));

        h.ui.ChooseNext(other_path);
        Trigger(h, "mnu_open");
        QCOMPARE(h.window->ledger_path(), other_path);
        // Properties from 50101 give the year 2005. The label shows 5 because four vouchers are
        // already in the file.
        QCOMPARE(h.window->ledger_year, std::string("2005"));
        QCOMPARE(h.window->voucher_label()->text(), QString("5"));
        QCOMPARE(ReadRecentFile(h.window->folders.data_folder).value_or(""), other_path);

        // A recent file naming a ledger that is gone proposes nothing.
        fs::remove(other_path);
        // When the recent file names a ledger that no longer exists, nothing is proposed.
        h.ui.ChooseNext(std::nullopt);
        Trigger(h, "mnu_open");
        QCOMPARE(h.ui.dialogs[2].proposed_path, std::string());
    }

    // An older set of .rpd, .hbk and .dbk files. The .rpd holds the 48-byte properties block that
    // the builder places at offset 48.
    void openConvertsAnOlderSetBesideTheChosenFile() {
        test::WindowHarness h;
        QVERIFY(h.Open(LedgerWithVouchers(1)));
        fs::create_directories(h.dir.File("Gammal mapp"));
        test::RawLedger props;
        props.SetProperties("GAMLA F\xD6RENINGEN", 40101, 41231);
        test::WriteAll(h.dir.File("Gammal mapp/2004.rpd"), props.bytes().substr(48, 48));
        test::WriteAll(h.dir.File("Gammal mapp/2004.hbk"), test::RawLedger().bytes());
        test::WriteAll(h.dir.File("Gammal mapp/2004.dbk"), "");

        // The .bok of the set exists already: a notice, and the open ledger stays in use.
        test::WriteAll(h.dir.File("Gammal mapp/2004.bok"), "x");
        // A .bok of the same name already exists, so the program shows a notice, converts nothing,
        // and keeps the open ledger writable.
        h.ui.ChooseNext(h.dir.File("Gammal mapp/2004.rpd"));
        Trigger(h, "mnu_open");
        QCOMPARE(h.ui.shown.back().title, std::string("Meddelande"));
        QVERIFY(h.ui.shown.back().text.ends_with(
            "måste Du ta bort den från mappen eller byta namn på den."));
        QCOMPARE(h.window->ledger_path(), h.dir.File("test.bok"));
        QVERIFY(h.window->ledger()->WriteAccount(1920));
        fs::remove(h.dir.File("Gammal mapp/2004.bok"));

        h.ui.ChooseNext(h.dir.File("Gammal mapp/2004.rpd"));
        // With the .bok gone, the set is converted into a .bok beside it, and that file becomes
        // the open ledger; the older files stay where they are.
        Trigger(h, "mnu_open");
        const std::string bok = h.dir.File("Gammal mapp/2004.bok");
        QCOMPARE(h.ui.shown.back().text,
                 "Den öppnade bokföringen får namnet 2004.bok och fortsatt bokföring sparas nu i "
                 "den. Hela sökvägen till bokföringen är " +
                     bok);
        QCOMPARE(h.window->ledger_path(), bok);
        QCOMPARE(h.window->ledger_year, std::string("2004"));
        // The title shows the business name, the file name and the fiscal year as yymmdd dates.
        QCOMPARE(h.window->windowTitle(),
                 QString::fromUtf8(
                     "Mivra - GAMLA FÖRENINGEN - 2004.bok - Räkenskapsår 040101 - 041231"));
        for (const char* ext : {".rpd", ".hbk", ".dbk"}) {
            QVERIFY(fs::exists(h.dir.File("Gammal mapp/2004") + ext));
        }
        QVERIFY(!h.terminator.ended);
    }

    // The .dbk is missing from the set (opened here via an upper-case .RPD), which ends the
    // program with a critical warning.
    void openWithAnIncompleteOlderSetEndsTheProgram() {
        test::WindowHarness h;
        QVERIFY(h.Open(LedgerWithVouchers(1)));
        test::WriteAll(h.dir.File("2004.RPD"), std::string(48, '\0'));
        test::WriteAll(h.dir.File("2004.hbk"), std::string(290000, '\0'));
        h.ui.ChooseNext(h.dir.File("2004.RPD"));
        Trigger(h, "mnu_open");
        QVERIFY(h.terminator.ended);
        QCOMPARE(h.ui.shown.back().title, std::string("Varning"));
        QCOMPARE(h.ui.shown.back().icon, Icon::Critical);
        QVERIFY(
            h.ui.shown.back().text.starts_with("En eller flera bokföringsfiler saknas i mappen. "
                                               "Kontrollera att 2004.dbk och 2004.hbk"));
    }

    // Start-up finds the older sets in the program folder, converts each one, and opens the last
    // one. The older files are moved into Flyttat.
    void startupConvertsOlderSetsInTheProgramFolderAndOpensTheLast() {
        test::WindowHarness h;
        const std::string program = h.window->folders.program_folder;
        for (const char* year : {"2003", "2005"}) {
            test::RawLedger props;
            int yy = std::stoi(year) % 100;
            // For 2003, yy is 3, which gives the fiscal year 30101 to 31231.
            props.SetProperties("GAMLA", yy * 10000 + 101, yy * 10000 + 1231);
            test::WriteAll(program + "/" + year + ".rpd", props.bytes().substr(48, 48));
            test::WriteAll(program + "/" + year + ".hbk", test::RawLedger().bytes());
            // A voucher, so start-up has no guide to show.
            test::RawLedger voucher;
            voucher.AddVoucher({yy * 10000 + 102, "A", {{1920, 1}, {3000, -1}}, {}});
            // The builder's bytes from offset 290830 onward, the voucher part, make up the .dbk.
            test::WriteAll(program + "/" + year + ".dbk", voucher.bytes().substr(290830));
        }
        StartupOptions o;
        o.candidate_data_folder = h.dir.File("data");
        // A zero splash time keeps start-up from waiting.
        o.splash_ms = 0;
        QVERIFY(RunStartup(*h.window, o));
        QVERIFY(h.ui.shown.size() >= 2);
        QVERIFY(h.ui.shown[0].text.starts_with("Mivra har funnit en eller flera bokföringar"));
        QCOMPARE(h.ui.shown[1].text, std::string("Klart att börja bokföra."));
        QCOMPARE(h.window->ledger_path(), program + "/2005.bok");
        QVERIFY(fs::exists(program + "/2003.bok"));
        // 2003.hbk now sits in Flyttat, and 2005.rpd is no longer in the program folder.
        QVERIFY(fs::exists(program + "/Flyttat/2003.hbk"));
        QVERIFY(!fs::exists(program + "/2005.rpd"));
    }
};

// Supplies main, which creates the Qt application and runs every private slot of FileCommandsTest.
QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
