// The SIE commands of the Arkiv menu, with the file dialogs, the message
// boxes and the modal input and properties dialogs scripted.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "ledger/ledger_settings.h"
#include "reports/vat_return.h"
#include "support/cli_run.h"
#include "support/window_harness.h"

using namespace mivra;

namespace {

// Answers the modal dialogs as they appear: the input dialog of that object
// name gets its text and OK, the properties dialog (Form2) OK.
class ModalAnswerer {
  public:
    // A zero-interval timer fires on every pass of the event loop, including the nested loop a
    // modal dialog runs while it is open, so the answer is given while trigger() is still inside
    // the dialog. Each tick looks only at the active modal widget, so dialogs are answered one at
    // a time in the order they come up.
    explicit ModalAnswerer(QString name = {}, QString text = {})
        : name_(std::move(name)), text_(std::move(text)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // With no modal up, or with the one already handled on an earlier tick, nothing is
            // done; this stops a dialog that has not closed yet from being recorded or answered
            // twice.
            if (!modal || modal == last_) return;
            last_ = modal;
            // Every modal is recorded here, in order, even one this answerer leaves open, so a
            // test can tell which dialogs the command showed.
            seen << modal->objectName();
            // Form2 is closed through its Command2 button whatever name_ holds, so one answerer
            // covers both an input dialog and the properties dialog that follows it.
            if (modal->objectName() == "Form2") {
                modal->findChild<QPushButton*>("Command2")->click();
                return;
            }
            // Modals of any other object name are left open for something else to close.
            if (modal->objectName() != name_) return;
            // The text is read before it is overwritten, so a test sees what the command proposed,
            // such as a remembered organisation number.
            shown_text << modal->findChild<QLineEdit*>()->text();
            modal->findChild<QLineEdit*>()->setText(text_);
            // The cast assumes the named modal is a QDialog; accept() ends its exec() with the
            // Accepted result.
            static_cast<QDialog*>(modal)->accept();
        });
        timer_.start(0);
    }
    QStringList seen;
    // One entry per input dialog answered, in the order they came up.
    QStringList shown_text;  // what each input dialog held when it came up

  private:
    QString name_, text_;
    QTimer timer_;
    // Used only for comparison with the current modal widget, never dereferenced.
    QWidget* last_ = nullptr;
};

// Sets 1910 to 500 and adds two vouchers that move 50 and then 25 from 3000 to 1910; the append
// test below depends on these numbers.
test::RawLedger Ledger2015() {
    test::RawLedger raw;
    raw.SetAccount(1910, "KASSA", 500, 0);
    raw.SetAccount(2010, "EGET KAPITAL", -500, 0);
    raw.SetAccount(3000, "INT\xC4KTER", 0, 0);
    raw.AddVoucher({150110, "F\xD6RSTA", {{1910, 50}, {3000, -50}}, {}});
    raw.AddVoucher({150120, "ANDRA", {{1910, 25}, {3000, -25}}, {}});
    return raw;
}

// Ledgers are compared through the CLI's printed reports, so two ledgers count as equal when every
// report prints the same.
std::string Report(const std::string& kind, const std::string& ledger) {
    return test::RunCliCaptured({"report", kind, ledger}).out;
}

}  // namespace

class SieCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // The joined names only have to contain the expected sequence, so other entries may come
    // before or after it, but these five must be adjacent and in this order. A separator is
    // written as "-".
    void arkivOffersTheSieCommands() {
        test::WindowHarness h;
        QStringList names;
        for (QAction* a : h.window->menu("mnu_arkiv")->actions())
            names << (a->isSeparator() ? "-" : a->objectName());
        const QStringList expected = {"mnu_spara_kopia_som", "-", "mnu_sie_export",
                                      "mnu_sie_import", "mnu_sie_append"};
        QVERIFY2(names.join(' ').contains(expected.join(' ')), qPrintable(names.join(' ')));
        QCOMPARE(h.window->action("mnu_sie_export")->text(),
                 QString::fromUtf8("Exportera SIE 4..."));
        QCOMPARE(h.window->action("mnu_sie_import")->text(), QString::fromUtf8("Importera SIE..."));
        QCOMPARE(h.window->action("mnu_sie_append")->text(),
                 QString::fromUtf8("Läs in verifikationer (SIE)..."));
    }

    void exportWritesWhatTheCommandLineWrites() {
        test::WindowHarness h;
        QVERIFY(h.Open(Ledger2015(), "Bok 2015.bok"));
        const std::string ledger = h.dir.File("Bok 2015.bok");
        // Read after opening, so later checks compare against the bytes the opening wrote and not
        // against the raw fixture.
        const std::string opened = test::ReadAll(ledger);  // balances repaired by the opening
        const std::string target = h.dir.File("Bok 2015.se");
        // Queues the path the next file dialog returns.
        h.ui.ChooseNext(target);
        {
            // Kept in a block so that this answerer and its timer are gone before the second
            // export below creates its own; two live answerers would both act on the same dialog.
            ModalAnswerer answers("SieExport", "556677-8899");
            h.window->action("mnu_sie_export")->trigger();
            QCOMPARE(answers.seen, QStringList{"SieExport"});
            // The field came up empty because the ledger has no remembered number yet.
            QCOMPARE(answers.shown_text, QStringList{""});
        }
        QCOMPARE(h.ui.dialogs.size(), size_t{1});
        QCOMPARE(h.ui.dialogs[0].proposed_path, target);
        QVERIFY(h.ui.dialogs[0].confirm_overwrite);
        // The number typed into the dialog is stored in the ledger's settings, which is what the
        // second export below relies on.
        QCOMPARE(LoadLedgerSettings(ledger)->org_nr, std::string("556677-8899"));

        // The same bytes as mivra-cli, apart from the day of #GEN.
        std::string cli = test::RunCliCaptured({"sie-export", ledger}).out;
        std::string written = test::ReadAll(target);
        QVERIFY(written.find("#GEN 20150315\r\n") != std::string::npos);
        // The offset of "#GEN " in the CLI output also holds for the written file, because both
        // start with the same records.
        const auto gen = cli.find("#GEN ");
        // Everything before #GEN must match byte for byte.
        QVERIFY(written.substr(0, gen) == cli.substr(0, gen));
        // The 15 skipped bytes are "#GEN " (5), the eight-digit date and CRLF (2). The comparison
        // stops at the last #KSUMMA because the closing checksum also covers the #GEN record, and
        // the two dates differ.
        QVERIFY(written.substr(gen + 15, written.rfind("#KSUMMA") - gen - 15) ==
                cli.substr(gen + 15, cli.rfind("#KSUMMA") - gen - 15));
        QCOMPARE(h.ui.shown.back().text, "Räkenskapsåret är exporterat till " + target + ".");

        // The remembered number is proposed the next time; the ledger itself is refused.
        h.ui.ChooseNext(ledger);
        ModalAnswerer again("SieExport", "556677-8899");
        h.window->action("mnu_sie_export")->trigger();
        QCOMPARE(again.shown_text, QStringList{"556677-8899"});
        QCOMPARE(h.ui.shown.back().title, std::string("Felmeddelande"));
        // Refusing the target left the ledger as the opening wrote it.
        QCOMPARE(test::ReadAll(ledger), opened);
    }

    void importMakesANewLedgerAndShowsTheLog() {
        test::WindowHarness h;
        QVERIFY(h.Open(Ledger2015(), "Bok 2015.bok"));
        const std::string original = h.dir.File("Bok 2015.bok");
        const std::string sie = h.dir.File("Bok 2015.se");
        // The SIE file to import is made by the CLI from the same ledger, so a faithful import
        // should reproduce that ledger.
        QCOMPARE(test::RunCliCaptured({"sie-export", original, "-o", sie}).code, 0);
        const std::string copy = h.dir.File("Kopia.bok");

        // Two file dialogs follow in order: the first picks the SIE file and the second the path
        // of the new ledger.
        h.ui.ChooseNext(sie);
        h.ui.ChooseNext(copy);
        ModalAnswerer answers;
        h.window->action("mnu_sie_import")->trigger();

        // An import ends with the window still running.
        QVERIFY(!h.terminator.ended);
        // Only the properties dialog came up; no clearing account was asked for because no voucher
        // is too long.
        QCOMPARE(answers.seen, QStringList{"Form2"});
        // The second dialog proposes the SIE path with its three-character ".se" replaced by
        // ".bok".
        QCOMPARE(h.ui.dialogs[1].proposed_path, sie.substr(0, sie.size() - 3) + ".bok");
        QCOMPARE(h.window->ledger_path(), copy);
        // The new ledger has the same vouchers, balances and balance sheet as the one exported.
        for (const char* kind : {"verifikationslista", "saldolista", "balansrapport"})
            QVERIFY2(Report(kind, original) == Report(kind, copy), kind);
        QCOMPARE(h.launcher.started.size(), size_t{1});
        const std::string log_path = h.dir.File("data/Sielogg.txt");
        // The one program started gets the import log's path as its only argument.
        QCOMPARE(h.launcher.started[0].arguments, std::vector<std::string>{log_path});
        QVERIFY(test::ReadAll(log_path).find("Verifikationer inl\xE4sta: 2\r\n") !=
                std::string::npos);

        // A second import to the same name is refused and leaves the ledger alone.
        const std::string copy_bytes = test::ReadAll(copy);
        h.ui.ChooseNext(sie);
        h.ui.ChooseNext(copy);
        h.window->action("mnu_sie_import")->trigger();
        QVERIFY(h.ui.shown.back().text.find("finns redan") != std::string::npos);
        QCOMPARE(test::ReadAll(copy), copy_bytes);
    }

    void importSplitsLongVouchersWhenAsked() {
        test::WindowHarness h;
        std::string rows;
        // Eleven rows of 1 plus the closing row of -11 make a voucher of 12 rows.
        for (int i = 0; i < 11; ++i) rows += "#TRANS 1910 {} 1\r\n";
        const std::string sie = h.dir.File("lang.se");
        test::WriteAll(sie,
                       "#RAR 0 20150101 20151231\r\n#KONTO 1910 Kassa\r\n#KONTO 1999 Avr\r\n"
                       "#KONTO 3000 F\x94rs\r\n#VER A 1 20150105 x\r\n{\r\n" +
                           rows + "#TRANS 3000 {} -11\r\n}\r\n");
        const std::string ledger = h.dir.File("lang.bok");

        // No: nothing is created.
        h.ui.ChooseNext(sie);
        // Answering No to the question about splitting long vouchers ends the import before any
        // ledger is created.
        h.ui.AnswerNext(Answer::No);
        h.window->action("mnu_sie_import")->trigger();
        QVERIFY(h.ui.shown.back().text.find("  A 1 (rad 5): 12 rader\n") != std::string::npos);
        QVERIFY(!std::filesystem::exists(ledger));

        h.ui.ChooseNext(sie);
        // After Yes, the second file dialog picks the ledger path, and then the clearing-account
        // dialog and the properties dialog come up in that order.
        h.ui.AnswerNext(Answer::Yes);
        h.ui.ChooseNext(ledger);
        ModalAnswerer answers("SieClearingAccount", "1999");
        h.window->action("mnu_sie_import")->trigger();
        QCOMPARE(answers.seen, (QStringList{"SieClearingAccount", "Form2"}));
        QVERIFY(h.window->ledger());
        // The 12 rows came in as two vouchers, and the clearing account's rows cancel out, so 1999
        // ends at zero.
        QCOMPARE(h.window->ledger()->voucher_count(), 2);
        QCOMPARE(h.window->ledger()->accounts.at(1999).balance, 0.0);
    }

    void appendPostsAndMarksTheFile() {
        test::WindowHarness h;
        QVERIFY(h.Open(Ledger2015(), "Bok 2015.bok"));
        const std::string ledger = h.dir.File("Bok 2015.bok");
        const std::string opened = test::ReadAll(ledger);
        const std::string sie = h.dir.File("kassa.si");
        const std::string body =
            "#VER A 1 20150201 Dagskassa\r\n{\r\n#TRANS 1910 {} 300\r\n"
            "#TRANS 3000 {} -300\r\n}\r\n";
        // A #FLAGGA 1 file counts as read before, so the command first asks with Yes and No.
        test::WriteAll(sie, "#FLAGGA 1\r\n" + body);

        // Read before: the user says No and nothing happens.
        h.ui.ChooseNext(sie);
        h.ui.AnswerNext(Answer::No);
        h.window->action("mnu_sie_append")->trigger();
        QCOMPARE(h.ui.shown.back().buttons, Buttons::YesNo);
        QCOMPARE(test::ReadAll(ledger), opened);

        // With #FLAGGA 0 nothing is asked and the voucher is posted straight away.
        test::WriteAll(sie, "#FLAGGA 0\r\n" + body);
        h.ui.ChooseNext(sie);
        h.window->action("mnu_sie_append")->trigger();
        // The two fixture vouchers plus the one appended make three; the voucher label shows the
        // next number, 4.
        QCOMPARE(h.window->ledger()->voucher_count(), 3);
        QCOMPARE(h.window->voucher_label()->text(), QString("4"));
        // 500 from the fixture, plus the 50 and 25 of its two vouchers, plus the 300 appended
        // gives 875.
        QCOMPARE(h.window->ledger()->accounts.at(1910).balance, 875.0);
        // After posting, the file is marked as read: only the flag changes and the body stays byte
        // for byte.
        QCOMPARE(test::ReadAll(sie), "#FLAGGA 1\r\n" + body);
        // The successful append started one external program.
        QCOMPARE(h.launcher.started.size(), size_t{1});

        // A refused file posts nothing.
        test::WriteAll(
            sie, "#VER A 1 20160201 x\r\n{\r\n#TRANS 1910 {} 1\r\n#TRANS 3000 {} -1\r\n}\r\n");
        const std::string before = test::ReadAll(ledger);
        h.ui.ChooseNext(sie);
        h.window->action("mnu_sie_append")->trigger();
        QVERIFY(h.ui.shown.back().text.find("Rad 1: Verifikation A 1 har datum 20160201") !=
                std::string::npos);
        QCOMPARE(test::ReadAll(ledger), before);
        QCOMPARE(h.window->ledger()->voucher_count(), 3);

        // A voucher in a reported VAT period: asked once, No posts nothing.
        LedgerSettings reported;
        // Marks February 2015 as a reported VAT period; the body's voucher, dated 20150201, falls
        // inside it.
        reported.vat_reported = {{150201, 150228}};
        QVERIFY(SaveLedgerSettings(ledger, reported));
        test::WriteAll(sie, "#FLAGGA 0\r\n" + body);
        h.ui.ChooseNext(sie);
        // No to the reported-period question posts nothing.
        h.ui.AnswerNext(Answer::No);
        h.window->action("mnu_sie_append")->trigger();
        QCOMPARE(h.ui.shown.back().text, std::string(kReportedPeriodText));
        QCOMPARE(test::ReadAll(ledger), before);
        // Nothing was posted, so the file is not marked as read either.
        QCOMPARE(test::ReadAll(sie), "#FLAGGA 0\r\n" + body);
    }
};

QTEST_MAIN(SieCommandsTest)
#include "sie_commands_test.moc"
