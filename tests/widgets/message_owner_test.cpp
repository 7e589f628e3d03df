// Which window a message box belongs to: the one the user works in, so that
// after OK the focus is back in the field it came from and not in the main
// window behind a dialog.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "widgets/qt_services.h"

using namespace mivra;

namespace {

// Runs `step` on the message box once it is up, then presses Enter in it.
void WhenBoxShown(const std::function<void(QWidget*)>& step) {
    QTimer::singleShot(0, [step] {
        QPointer<QWidget> box = QApplication::activeModalWidget();
        if (!box) QFAIL("no message box opened");
        step(box);
        if (box) QTest::keyClick(box, Qt::Key_Return);
    });
}

}  // namespace

class MessageOwnerTest : public QObject {
    Q_OBJECT

  private slots:
    void aBoxFromADialogBelongsToItAndGivesTheFocusBack() {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QtUserInterface ui(&main);

        struct Case {
            const char* what;
            bool modal;
        } const cases[] = {{"modeless, as Egenskaper", false}, {"modal, as Momsdeklaration", true}};
        for (const Case& c : cases) {
            QDialog dialog(&main);
            dialog.setModal(c.modal);
            auto* field = new QLineEdit(&dialog);
            dialog.show();
            dialog.activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == &dialog);
            field->setFocus();
            QWidget* owner = nullptr;
            WhenBoxShown([&](QWidget* box) {
                QVERIFY(qobject_cast<QMessageBox*>(box));
                owner = box->parentWidget();
            });
            QCOMPARE(ui.ShowMessage({"Felmeddelande", "Fel.", Icon::Warning, Buttons::Ok}),
                     Answer::Ok);
            QVERIFY2(owner == &dialog, c.what);
            QTRY_VERIFY2(QApplication::activeWindow() == &dialog, c.what);
            QCOMPARE(QApplication::focusWidget(), field);
        }

        // Nothing active but the main window: the box is the main window's.
        QWidget* owner = nullptr;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        WhenBoxShown([&](QWidget* box) { owner = box->parentWidget(); });
        (void)ui.ShowMessage({"Meddelande", "Klart.", Icon::Information, Buttons::Ok});
        QCOMPARE(owner, &main);
    }
};

QTEST_MAIN(MessageOwnerTest)
#include "message_owner_test.moc"
