// Qt's own dialogs and menus as the programs show them, in a session whose
// language is not Swedish (the test runs with LANG=C): the catalogues the
// programs install leave no English on a button, label, action, tool tip,
// column or place of the file dialogs, the message boxes or the fields'
// context menus. Textvy prints without a print dialog, so there is none here.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "support/temp_dir.h"
#include "widgets/dialog_fields.h"
#include "widgets/qt_services.h"

using namespace mivra;

namespace {

// Qt's English texts of these dialogs, as words of what is shown.
const char* const kEnglish[] = {
    // the file dialogs
    "Look in", "File name", "Files of type", "Back", "Forward", "Parent Directory",
    "Create New Folder", "New Folder", "Folder", "Detail View", "List View", "Sidebar", "Files",
    "Directory", "Computer", "Recent Places", "Drive", "Name", "Size", "Type", "Date Modified",
    "Show", "hidden files", "Rename", "Remove", "already exists", "replace", "not found",
    // the standard buttons
    "Save", "Open", "Cancel", "Yes", "No", "Close", "Abort", "Retry", "Ignore", "Help",
    // the context menus
    "Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};

// A shown text as read: without its mnemonic marks and its shortcut.
QString Readable(QString text) {
    text = text.section('\t', 0, 0);
    text.remove('&');
    return text;
}

// Every text a user sees or hears of `root` and its children.
QStringList ShownTexts(QWidget* root) {
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        }
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model()) {
            for (int i = 0; i < h->count(); ++i)
                texts << h->model()->headerData(i, h->orientation()).toString();
        }
        for (QAction* a : w->actions()) texts << a->text() << a->toolTip();
    }
    for (QAction* a : root->findChildren<QAction*>()) texts << a->text() << a->toolTip();
    // The places beside the files ("Computer" and the like).
    if (auto* places = root->findChild<QAbstractItemView*>("sidebar"); places && places->model()) {
        for (int i = 0; i < places->model()->rowCount(); ++i)
            texts << places->model()->index(i, 0).data().toString();
    }
    texts.removeAll(QString());
    return texts;
}

QStringList EnglishIn(const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts) {
        for (const char* word : kEnglish) {
            QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)));
            if (Readable(text).contains(re)) found << QStringLiteral("\"%1\" (%2)").arg(text, word);
        }
    }
    return found;
}

#define VERIFY_SWEDISH(widget)                                       \
    do {                                                             \
        const QStringList english = EnglishIn(ShownTexts(widget));   \
        QVERIFY2(english.isEmpty(), qPrintable(english.join("; "))); \
    } while (false)

// Runs `step` on the modal dialog that is about to open, then closes it if
// the step left it open, so a failing step never leaves the test waiting.
void WhenModal(const std::function<void(QWidget*)>& step) {
    QTimer::singleShot(0, [step] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal) {
            QFAIL("no modal dialog opened");
        }
        step(modal);
        if (modal && modal->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal.data())) {
                dialog->done(QDialog::Rejected);
            } else {
                modal->close();
            }
        }
    });
}

QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (auto* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && !b->text().isEmpty()) texts << Readable(b->text());
    }
    texts.sort();
    return texts;
}

QString DefaultButton(QWidget* dialog) {
    for (auto* b : dialog->findChildren<QPushButton*>()) {
        if (b->isDefault()) return Readable(b->text());
    }
    return {};
}

QString LabelText(QWidget* dialog, const char* name) {
    auto* label = dialog->findChild<QLabel*>(name);
    return label ? Readable(label->text()) : QStringLiteral("(no %1)").arg(name);
}

}  // namespace

class SwedishDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCOMPARE(qgetenv("LANG"), QByteArray("C"));
        // Debian's catalogue (where installed) and ours; ours at least.
        QVERIFY(InstallSwedishQtTexts() >= 1);
    }

    void fileDialogs() {
        test::TempDir dir;
        test::WriteAll(dir.File("bok.bok"), "");
        QtUserInterface ui;
        FileDialogRequest request;
        request.title = "Öppna bokföringsbok";
        request.folder = dir.path();
        request.filter = "Bokföringsbok (*.bok)|*.bok|Alla filer (*)|*";
        request.must_exist = true;

        struct Case {
            FileDialogRequest::Kind kind;
            QDialogButtonBox::StandardButton accept;
            const char* accept_text;
        } cases[] = {
            {FileDialogRequest::Kind::Open, QDialogButtonBox::Open, "Öppna"},
            {FileDialogRequest::Kind::Save, QDialogButtonBox::Save, "Spara"},
        };
        for (const Case& c : cases) {
            request.kind = c.kind;
            request.confirm_overwrite = c.kind == FileDialogRequest::Kind::Save;
            bool stepped = false;
            WhenModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                stepped = true;
                // Qt's own dialog, the same on every desktop.
                QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
                dialog->setViewMode(QFileDialog::Detail);
                auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
                QVERIFY(buttons);
                QCOMPARE(ButtonTexts(buttons), QStringList({"Avbryt", c.accept_text}));
                // Ours is asked first: Debian's says "Filer av typen:".
                QCOMPARE(LabelText(dialog, "fileTypeLabel"), QString("Filformat:"));
                QCOMPARE(LabelText(dialog, "lookInLabel"), QString("Leta i:"));
                QCOMPARE(LabelText(dialog, "fileNameLabel"), QString("Filnamn:"));
                VERIFY_SWEDISH(dialog);
                if (c.kind != FileDialogRequest::Kind::Save) return;

                // Saving over a file: Qt's own question, left with Escape.
                bool asked = false;
                WhenModal([&](QWidget* box) {
                    QVERIFY(box != dialog);
                    asked = true;
                    QCOMPARE(LabelText(box, "qt_msgbox_label"),
                             QString("bok.bok finns redan.\nVill du ersätta den?"));
                    QCOMPARE(ButtonTexts(box), QStringList({"Ja", "Nej"}));
                    VERIFY_SWEDISH(box);
                    QTest::keyClick(box, Qt::Key_Escape);
                });
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText("bok.bok");
                buttons->button(c.accept)->click();
                QVERIFY(asked);
                QVERIFY(dialog->isVisible());  // "Nej" keeps the dialog
            });
            QVERIFY(!ui.ChooseFile(request));
            QVERIFY(stepped);
        }
    }

    // Each set of buttons the programs ask with, and the one Enter presses.
    void messageBoxes() {
        struct Case {
            Buttons buttons;
            std::optional<Answer> default_answer;
            QStringList texts;
            const char* preselected;
            Answer on_enter;
        } cases[] = {
            {Buttons::Ok, {}, {"OK"}, "OK", Answer::Ok},
            {Buttons::OkCancel, {}, {"Avbryt", "OK"}, "OK", Answer::Ok},
            {Buttons::YesNo, {}, {"Ja", "Nej"}, "Ja", Answer::Yes},
            {Buttons::YesNoCancel, {}, {"Avbryt", "Ja", "Nej"}, "Ja", Answer::Yes},
            {Buttons::YesNoCancel,
             Answer::Cancel,
             {"Avbryt", "Ja", "Nej"},
             "Avbryt",
             Answer::Cancel},
            {Buttons::YesNoCancel, Answer::No, {"Avbryt", "Ja", "Nej"}, "Nej", Answer::No},
            {Buttons::YesNoDefaultNo, {}, {"Ja", "Nej"}, "Nej", Answer::No},
        };
        QWidget owner;
        QtUserInterface ui(&owner);
        for (const Case& c : cases) {
            MessageBox box{"Fråga", "Vill du fortsätta?", Icon::Question, c.buttons,
                           c.default_answer};
            WhenModal([&](QWidget* modal) {
                QCOMPARE(ButtonTexts(modal), c.texts);
                QCOMPARE(DefaultButton(modal), QString(c.preselected));
                VERIFY_SWEDISH(modal);
                QTest::keyClick(modal, Qt::Key_Return);
            });
            QCOMPARE(ui.ShowMessage(box), c.on_enter);
        }
    }

    // What a right click in a field or in Textvy's text offers.
    void contextMenusOfFields() {
        QWidget form;
        QLineEdit* field = MakeField(&form, "Text1", 0, 0, 1000, 285, 13);
        field->setText("KASSA");
        field->selectAll();
        auto text = std::make_unique<QPlainTextEdit>(QStringLiteral("SALDOLISTA"));
        text->selectAll();
        const std::unique_ptr<QMenu> menus[] = {
            std::unique_ptr<QMenu>(field->createStandardContextMenu()),
            std::unique_ptr<QMenu>(text->createStandardContextMenu()),
        };
        for (const auto& menu : menus) {
            QStringList items;
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator()) items << Readable(a->text());
            }
            QCOMPARE(items, QStringList({"Ångra", "Gör om", "Klipp ut", "Kopiera", "Klistra in",
                                         "Ta bort", "Markera allt"}));
            VERIFY_SWEDISH(menu.get());
        }
    }
};

QTEST_MAIN(SwedishDialogsTest)
#include "swedish_dialogs_test.moc"
