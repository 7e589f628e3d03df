// Every form of Mivra and Textvy with the fonts at hand: each caption shows
// whole, each control lies inside its form, and the forms keep the size they
// are drawn at (Textvy's main window alone can be resized).
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "entry/guide.h"
#include "entry/guide_window.h"
#include "entry/voucher_window.h"
#include "shell/splash_window.h"
#include "support/window_harness.h"
#include "viewer/search_dialog.h"
#include "viewer/text_printer.h"
#include "viewer/viewer_window.h"
#include "widgets/fit_captions.h"
#include "widgets/twips.h"

using namespace mivra;

namespace {

// A ledger every command can open its form for: a result to book, a voucher
// to show, accounts to choose.
test::RawLedger BusyLedger() {
    test::RawLedger raw;
    // The ledger texts are written as Windows-1252 bytes, the form a ledger text holds, so the
    // forms show them through the same conversion as real data.
    raw.SetProperties("G\xC5RDSBUTIKERNAS F\xD6RENING", 150101, 151231);
    raw.SetAccount(1920, "BANK", 0, 12000);
    raw.SetAccount(2010, "EGET KAPITAL", 0, 0);
    raw.SetAccount(3000, "INT\xC4KTER", 0, -12000);
    // The voucher balances, 12000 on 1920 against -12000 on 3000, so that a voucher form has a
    // whole voucher to show.
    raw.AddVoucher({150301, "F\xD6RS\xC4LJNING", {{1920, 12000}, {3000, -12000}}, {}});
    return raw;
}

// Turns a caption into the text actually drawn: "&Spara && stäng" becomes "Spara & stäng". Escaped
// "&&" is parked as \x01 first, because removing single ampersands before that would also eat the
// literal one.
QString Shown(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Why `w`'s caption does not show whole, or nothing.
QString CutCaption(QWidget* w) {
    // Yields an empty string when the drawn width fits the room, else a message naming the
    // control, its text and both widths in pixels.
    auto cut = [w](int need, int room) {
        return need <= room ? QString()
                            : QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                                  .arg(w->objectName(), w->property("text").toString())
                                  .arg(need)
                                  .arg(room);
    };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Word-wrapped labels spread over lines, so their single-line width says nothing about
        // fit.
        if (label->text().isEmpty() || label->wordWrap()) return {};
        // The margin lies on both sides of the text; a negative indent counts as zero here.
        int margins = 2 * label->margin() + std::max(label->indent(), 0);
        return cut(label->fontMetrics().horizontalAdvance(Shown(label->text())),
                   label->contentsRect().width() - margins);
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty()) return {};
        QStyleOptionButton option;
        option.initFrom(button);
        // The style can reserve more room around an auto-default button, so the option must carry
        // that feature for the content rect to match what is painted.
        if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return cut(button->fontMetrics().horizontalAdvance(Shown(button->text())), room.width());
    }
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        // Both types derive from QAbstractButton, so the cast holds for either one.
        auto* button = static_cast<QAbstractButton*>(w);
        if (button->text().isEmpty()) return {};
        // For these the indicator and spacing are part of the size hint, so the whole hint is
        // compared with the widget's width.
        return cut(button->sizeHint().width(), button->width());
    }
    return {};
}

// The controls of `form` itself, not of the windows it owns.
QList<QWidget*> Controls(QWidget* form) {
    QList<QWidget*> controls;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Controls of a dialog the form owns have that dialog as their window and are left out;
        // hidden controls are skipped since they show nothing.
        if (w->window() == form && w->isVisibleTo(form)) controls << w;
    }
    return controls;
}

void CheckForm(QWidget* form) {
    QVERIFY(form);
    const QString name = form->objectName();
    for (QWidget* w : Controls(form)) {
        QString cut = CutCaption(w);
        QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut));
        // The control's own rect moved into form coordinates, so nested controls are checked
        // against the form and not their parent.
        QRect at(w->mapTo(form, QPoint(0, 0)), w->size());
        QVERIFY2(form->rect().contains(at),
                 qPrintable(QStringLiteral("%1: %2 (%3) lies outside the form")
                                .arg(name, w->objectName(), w->metaObject()->className())));
    }
    // A form keeps its size only when minimum and maximum agree and it is shown at exactly that
    // size.
    QVERIFY2(form->minimumSize() == form->maximumSize(), qPrintable(name + " can be resized"));
    QCOMPARE(form->size(), form->minimumSize());
    QVERIFY2(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint),
             qPrintable(name + " can be maximised"));
}

struct Rig : test::WindowHarness {
    Rig() {
        // Whether the ledger opened is kept for each test to check before it touches the window.
        opened = Open(BusyLedger());
        window->show();
    }
    template <class T = QWidget>
    T* Trigger(const char* action, const char* form) {
        window->action(action)->trigger();
        // The form is looked up by object name under the main window; null if the action opened
        // nothing by that name.
        return window->findChild<T*>(QString::fromLatin1(form));
    }
    bool opened = false;
};

struct FormCase {
    const char* name;
    std::function<QWidget*(Rig&)> open;
};

// Each name is both the data row's title and the object name the opened form must carry.
const FormCase kForms[] = {
    {"Form1", [](Rig& r) -> QWidget* { return r.window.get(); }},
    {"Form2", [](Rig& r) { return r.Trigger("mnu_egenskaper", "Form2"); }},
    {"Form3", [](Rig& r) { return r.Trigger("ingaende_saldo", "Form3"); }},
    {"Form4", [](Rig& r) { return r.Trigger("Kontoutdrag", "Form4"); }},
    {"Form6",
     [](Rig& r) -> QWidget* {
         ShowGuide(*r.window);
         return r.window->findChild<GuideWindow*>("Form6");
     }},
    {"FormBokslut", [](Rig& r) { return r.Trigger("mnu_bokslut", "FormBokslut"); }},
    {"FormMomskoder", [](Rig& r) { return r.Trigger("mnu_momskoder", "FormMomskoder"); }},
    {"FormMoms", [](Rig& r) { return r.Trigger("mnu_momsdeklaration", "FormMoms"); }},
    {"frmVerifikationer",
     [](Rig& r) { return r.Trigger("mnu_verifikationer", "frmVerifikationer"); }},
    {"frmVerifikation",
     [](Rig& r) -> QWidget* { return ShowVoucher(*r.window, 1, r.window.get()); }},
};

}  // namespace

class FormFitTest : public QObject {
    Q_OBJECT

  private slots:
    void formShowsEveryCaptionAndKeepsItsSize_data() {
        QTest::addColumn<int>("form");
        for (int i = 0; i < static_cast<int>(std::size(kForms)); ++i) {
            // Rows carry an index into kForms; the test fetches it and calls the matching opener.
            QTest::newRow(kForms[i].name) << i;
        }
    }

    void formShowsEveryCaptionAndKeepsItsSize() {
        QFETCH(int, form);
        Rig r;
        QVERIFY(r.opened);
        QWidget* shown = kForms[form].open(r);
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), QString::fromLatin1(kForms[form].name));
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        CheckForm(shown);
        QVERIFY(r.ui.shown.empty());
    }

    void mainWindowHoldsItsMenuBarAndEntryArea() {
        Rig r;
        QVERIFY(r.opened);
        QVERIFY(QTest::qWaitForWindowExposed(r.window.get()));
        QMenuBar* bar = r.window->menuBar();
        // A menu that does not fit would hide behind the bar's extension button.
        for (QAction* menu : bar->actions()) {
            if (!menu->isVisible()) continue;
            QVERIFY2(bar->rect().contains(bar->actionGeometry(menu)), qPrintable(menu->text()));
        }
        QWidget* area = r.window->entry_area();
        // The entry area may grow wider than 6300 twips but must be exactly 5100 high.
        QVERIFY(area->width() >= Twips(6300) && area->height() == Twips(5100));
        QVERIFY(
            r.window->rect().contains(QRect(area->mapTo(r.window.get(), QPoint()), area->size())));
    }

    void modalFormsFitToo() {
        {
            // Scoped so the splash is gone before the ledger window opens.
            SplashWindow splash;
            splash.show();
            QVERIFY(QTest::qWaitForWindowExposed(&splash));
            CheckForm(&splash);
        }
        Rig r;
        QVERIFY(r.opened);
        bool checked = false;
        // Both zero timers fire inside the modal loop the export action starts: the first checks
        // the box, the second closes it so trigger() returns. If no modal opens, checked stays
        // false and the test fails.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->objectName(), QString("SieExport"));
            CheckForm(modal);
            checked = true;
        });
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        r.window->action("mnu_sie_export")->trigger();
        QVERIFY(checked);
    }

    void textvyStaysResizableAndItsSearchDialogFits() {
        test::ScriptedUi ui;
        test::RecordingLauncher launcher;
        test::RecordingTerminator terminator;
        DiskFileLayer files;
        test::TempDir dir;
        struct NoPrinter final : TextPrinter {
            PrintResult Print(const QList<QStringList>&, const QString&) override { return {}; }
        } printer;
        ViewerWindow viewer(ViewerServices{.ui = ui,
                                           .launcher = launcher,
                                           .terminator = terminator,
                                           .printer = printer,
                                           .files = files,
                                           .documents_folder = dir.path()});
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Unlike every Mivra form, the viewer's minimum and maximum differ and it may be
        // maximised.
        QVERIFY(viewer.minimumSize() != viewer.maximumSize());
        QVERIFY(viewer.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        SearchDialog* search = viewer.search_dialog();
        search->ShowForSearch();
        QVERIFY(QTest::qWaitForWindowExposed(search));
        CheckForm(search);
    }

    // The rule itself on a form drawn too tight: a caption pushes the column
    // right of it, the rows below keep in line, and the form grows by as much.
    void aLongCaptionPushesItsColumnAndGrowsTheForm() {
        QWidget form;
        // A 40 px label column starting at x 8 with the field column at x 56 leaves an 8 px gap;
        // the long caption needs far more than 40 px.
        form.setFixedSize(200, 60);
        auto* label = new QLabel(QStringLiteral("Ett mycket långt namn på fältet:"), &form);
        label->setGeometry(8, 8, 40, 17);
        auto* field = new QLineEdit(&form);
        field->setGeometry(56, 8, 136, 20);
        auto* below = new QLineEdit(&form);
        below->setGeometry(56, 32, 60, 20);
        auto* short_label = new QLabel(QStringLiteral("Ok:"), &form);
        short_label->setGeometry(8, 32, 40, 17);

        FixFormSize(&form);
        const int need = label->sizeHint().width();
        QVERIFY(need > 48);
        QCOMPARE(label->geometry(), QRect(8, 8, need, 17));
        // The short caption fits its 40 px and stays untouched.
        QCOMPARE(short_label->geometry(), QRect(8, 32, 40, 17));
        // The column must start 6 px past the widened label. With a need of 190 px: 8 + 190 + 6 -
        // 56 = 148, so the field moves to x 204 and the form grows to 348 px.
        const int shift = 8 + need + 6 - 56;
        QCOMPARE(field->geometry(), QRect(56 + shift, 8, 136, 20));
        // The row below moves by the same shift so its column stays lined up with the field.
        QCOMPARE(below->geometry(), QRect(56 + shift, 32, 60, 20));
        QCOMPARE(form.size(), QSize(200 + shift, 60));
        QCOMPARE(form.minimumSize(), form.maximumSize());

        // Once every caption fits, fitting again moves nothing.
        FitCaptions(&form);
        // FitCaptions alone, with every caption already fitting, leaves geometry and size as they
        // were.
        QCOMPARE(field->geometry(), QRect(56 + shift, 8, 136, 20));
        QCOMPARE(form.size(), QSize(200 + shift, 60));
    }
};

QTEST_MAIN(FormFitTest)
#include "form_fit_test.moc"
