// A second start hands its ledger to the running Mivra: the path crosses the
// local socket whole, and the running window opens it through the open
// command's step once no dialog is in the way and nothing typed is lost.

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

#include "dialogs/properties_dialog.h"
#include "entry/entry_panel.h"
#include "platform/hand_over.h"
#include "platform/instance_lock.h"
#include "shell/handed_over_ledgers.h"
#include "support/window_harness.h"
#include "widgets/qt_services.h"

namespace mivra::test {
namespace {

// The second start, on a thread of its own: it blocks while the running
// instance (this thread's event loop) answers.
class SecondStart {
  public:
    SecondStart(const QString& socket, const QString& path, int timeout_ms = 5000)
        : thread_([this, socket, path, timeout_ms] {
              result_ = HandOverToRunningInstance(socket, path, timeout_ms);
              done_ = true;
          }) {}
    ~SecondStart() { thread_.join(); }
    bool done() const { return done_; }
    bool result() const { return result_; }

  private:
    std::atomic<bool> done_ = false;
    std::atomic<bool> result_ = false;
    std::thread thread_;
};

class HandOverTest : public QObject {
    Q_OBJECT

  private slots:
    void theSocketLiesBesideTheLock() {
        QCOMPARE(HandOverSocketPath("/run/user/1000/mivra-1000.lock"),
                 std::string("/run/user/1000/mivra-1000.sock"));
    }

    void aPathCrossesWholeAndIsConfirmed() {
        TempDir dir;
        const QString socket = ToQString(dir.File("mivra.sock"));
        // A dead instance's socket file does not stop the new one.
        WriteAll(dir.File("mivra.sock"), "");
        HandOverServer server;
        QVERIFY(server.Listen(socket));
        QSignalSpy received(&server, &HandOverServer::handedOver);

        const QString paths[] = {
            QStringLiteral("/hem/Anna/Dokument/Förening 2026.bok"),
            QStringLiteral("/hem/Anna/rad\nbrytning%20.bok"),
            QString(),
        };
        for (const QString& path : paths) {
            SecondStart second(socket, path);
            QTRY_VERIFY(second.done());
            QVERIFY(second.result());
            QCOMPARE(received.takeFirst().at(0).toString(), path);
        }
    }

    void withNoOneListeningTheSecondStartGivesUp() {
        TempDir dir;
        SecondStart second(ToQString(dir.File("mivra.sock")), QStringLiteral("/a.bok"), 300);
        QTRY_VERIFY(second.done());
        QVERIFY(!second.result());
    }

    void theRunningWindowOpensTheLedgerOnceStartUpIsDone() {
        WindowHarness h;
        QVERIFY(h.Open(RawLedger(), "first.bok"));
        RawLedger other;
        other.SetProperties("Andra bokföringen", 150101, 151231);
        other.Save(h.dir.File("andra bok.bok"));
        HandedOverLedgers handed(*h.window);

        handed.Receive(ToQString(h.dir.File("andra bok.bok")));
        QCOMPARE(h.window->ledger_path(), h.dir.File("first.bok"));
        handed.StartupDone();
        QCOMPARE(h.window->ledger_path(), h.dir.File("andra bok.bok"));
        QVERIFY(h.ui.shown.empty());
        QVERIFY(!h.window->ended());
    }

    void aModalDialogIsAnsweredFirst() {
        WindowHarness h;
        QVERIFY(h.Open(RawLedger(), "first.bok"));
        RawLedger().Save(h.dir.File("second.bok"));
        HandedOverLedgers handed(*h.window);
        handed.StartupDone();
        h.window->show();

        QDialog dialog(h.window.get());
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        handed.Receive(ToQString(h.dir.File("second.bok")));
        QTest::qWait(600);
        QCOMPARE(h.window->ledger_path(), h.dir.File("first.bok"));
        dialog.close();
        QTRY_COMPARE(h.window->ledger_path(), h.dir.File("second.bok"));
    }

    void workInADialogOrTheEntryFieldsIsNeverThrownAway() {
        WindowHarness h;
        QVERIFY(h.Open(RawLedger(), "first.bok"));
        RawLedger().Save(h.dir.File("second.bok"));
        HandedOverLedgers handed(*h.window);
        handed.StartupDone();
        h.window->show();

        // Egenskaper is not modal, and what is typed in it stays until OK or Avbryt.
        PropertiesDialog* properties = ShowPropertiesDialog(*h.window);
        QVERIFY(properties);
        QPointer<PropertiesDialog> alive(properties);
        properties->findChild<QLineEdit*>("Text1")->setText("NYTT NAMN");
        handed.Receive(ToQString(h.dir.File("second.bok")));
        QTest::qWait(600);
        QCOMPARE(h.window->ledger_path(), h.dir.File("first.bok"));
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(alive->findChild<QLineEdit*>("Text1")->text(), QString("NYTT NAMN"));
        alive->close();
        QTRY_COMPARE(h.window->ledger_path(), h.dir.File("second.bok"));

        // A voucher typed but not posted: asked first, Nej preselected.
        EntryPanel* panel = EntryPanel::Of(*h.window);
        panel->text_field()->setText("HYRA");
        panel->account_field(0)->setText("5010");
        // The open ledger itself handed over again: nothing to ask, nothing lost.
        handed.Receive(ToQString(h.dir.File("second.bok")));
        QVERIFY(h.ui.shown.empty());
        QCOMPARE(panel->text_field()->text(), QString("HYRA"));
        h.ui.AnswerNext(Answer::No);
        handed.Receive(ToQString(h.dir.File("first.bok")));
        QCOMPARE(h.ui.shown.size(), std::size_t{1});
        const MessageBox& asked = h.ui.shown[0];
        QCOMPARE(asked.text,
                 "Verifikationen är inte bokförd. Öppna " + h.dir.File("first.bok") + " ändå?");
        QCOMPARE(asked.buttons, Buttons::YesNoDefaultNo);
        QCOMPARE(h.window->ledger_path(), h.dir.File("second.bok"));
        QCOMPARE(panel->text_field()->text(), QString("HYRA"));

        // Ja opens the other ledger with the fields emptied, so nothing typed
        // for one ledger is posted into the other.
        h.ui.AnswerNext(Answer::Yes);
        handed.Receive(ToQString(h.dir.File("first.bok")));
        QCOMPARE(h.window->ledger_path(), h.dir.File("first.bok"));
        QVERIFY(!panel->HoldsVoucher());
    }

    void aMissingLedgerIsToldAndAnythingElseIgnored() {
        WindowHarness h;
        QVERIFY(h.Open(RawLedger(), "first.bok"));
        WriteAll(h.dir.File("rapport.txt"), "Saldo\r\n");
        HandedOverLedgers handed(*h.window);
        handed.StartupDone();

        handed.Receive(ToQString(h.dir.File("rapport.txt")));
        handed.Receive(QString());
        QVERIFY(h.ui.shown.empty());
        handed.Receive(ToQString(h.dir.File("borta.bok")));
        QCOMPARE(h.ui.shown.size(), std::size_t{1});
        QCOMPARE(h.ui.shown[0].text, "Bokföringsboken " + h.dir.File("borta.bok") + " finns inte.");
        // The open ledger stays open and the program runs on.
        QCOMPARE(h.window->ledger_path(), h.dir.File("first.bok"));
        QVERIFY(!h.window->ended());
    }
};

}  // namespace
}  // namespace mivra::test

QTEST_MAIN(mivra::test::HandOverTest)
#include "hand_over_test.moc"
