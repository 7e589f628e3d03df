// Printing from Textvy: the questions, the pages handed to the printer, and a
// real printout into a PDF file.

#include <QDir>
#include <QPrinterInfo>
#include <QTest>

#include "poppler.h"
#include "viewer/print_pages.h"
#include "viewer/qt_text_printer.h"
#include "viewer_rig.h"

namespace mivra::test {
namespace {

// The question asked before every print of a non-empty text. Cancel prints nothing; Ok hands the
// pages to the printer.
const MessageBox kReadyQuestion{
    .title = "Skriv ut",
    .text = "Skriver till standardskrivaren. Gör skrivaren klar för utskrift. Välj därefter OK.",
    .icon = Icon::None,
    .buttons = Buttons::OkCancel};

// T lines "rad 1" to "rad T" with CR LF line ends, the last without one.
std::string NumberedLines(int count) {
    // The line end goes before each line but the first, so the last line has none:
    // NumberedLines(3) is "rad 1\r\nrad 2\r\nrad 3", and NumberedLines(0) is empty.
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\r\n" : "") + ("rad " + std::to_string(i));
    return text;
}

}  // namespace

class ViewerPrintTest : public QObject {
    Q_OBJECT

  private slots:
    // With no text, only this information box appears: no printer question and no print job.
    void anEmptyTextIsNotPrinted() {
        ViewerRig rig;
        rig.Start({});
        rig.Item("mnu_print")->trigger();
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] == (MessageBox{.title = "Meddelande",
                                               .text = "Det finns inget att skriva ut.",
                                               .icon = Icon::Information,
                                               .buttons = Buttons::Ok}));
        QVERIFY(rig.recording_printer.jobs.empty());
    }

    // Answering Cancel to the ready question leaves the question as the only box shown and sends
    // nothing to the printer.
    void cancelPrintsNothing() {
        ViewerRig rig;
        rig.StartWith("abc");
        rig.ui.AnswerNext(Answer::Cancel);
        rig.Item("mnu_print")->trigger();
        QCOMPARE(rig.ui.shown.size(), 1u);
        QVERIFY(rig.ui.shown[0] == kReadyQuestion);
        QVERIFY(rig.recording_printer.jobs.empty());
    }

    void handsThePagesToThePrinterAndLeavesTheTextAlone() {
        ViewerRig rig;
        // "a\r\nb\xE5\nc" holds a CR LF and a lone LF; both end a line, so the printout has three
        // text lines. Byte 0xE5 shows as å.
        ViewerWindow& w = rig.StartWith("a\r\nb\xE5\nc");
        rig.ui.AnswerNext(Answer::Ok);  // the printer is ready
        rig.Item("mnu_print")->trigger();
        QCOMPARE(rig.ui.shown.size(), 1u);
        QCOMPARE(rig.recording_printer.jobs.size(), 1u);
        // Each printed text line starts with this margin of eight spaces.
        const QString m = QStringLiteral("        ");
        // Five empty lines come before the text on the page.
        const QStringList top(5, QString());
        // The single page holds the five top lines, the three text lines, then four lines of
        // margin plus one space, then two empty strings.
        QCOMPARE(
            rig.recording_printer.jobs[0],
            QList<QStringList>({top + QStringList{m + "a", m + QStringLiteral("bå"), m + "c",
                                                  m + " ", m + " ", m + " ", m + " ", "", ""}}));
        // The print job is named after the file, Saldo.txt, without its extension.
        QCOMPARE(rig.recording_printer.names[0], QStringLiteral("Saldo"));
        // Printing leaves the text and the modified flag as they were.
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("a\nbå\nc"));
        QVERIFY(!w.modified());
    }

    void tellsWhereThePdfWentOrThatPrintingFailed() {
        ViewerRig rig;
        rig.StartWith("abc");
        // A printer that saved a PDF instead makes a second box, with the PDF's path, after the
        // ready question.
        rig.recording_printer.result = {PrintResult::Kind::SavedAsPdf, "/hem/Dokument/Saldo.pdf"};
        rig.ui.AnswerNext(Answer::Ok);  // the printer is ready
        rig.Item("mnu_print")->trigger();
        QCOMPARE(rig.ui.shown.size(), 2u);
        QVERIFY(rig.ui.shown[1] ==
                (MessageBox{.title = "Meddelande",
                            .text = "Det finns ingen standardskrivare. Utskriften har sparats som "
                                    "PDF-fil:\n/hem/Dokument/Saldo.pdf",
                            .icon = Icon::Information,
                            .buttons = Buttons::Ok}));

        // Here a default-constructed PrintResult is reported as a failure. This run adds the
        // question and the warning, bringing the count of boxes to 4.
        rig.recording_printer.result = {};
        rig.ui.AnswerNext(Answer::Ok);
        rig.Item("mnu_print")->trigger();
        QCOMPARE(rig.ui.shown.size(), 4u);
        QVERIFY(rig.ui.shown[3] == (MessageBox{.title = "Felmeddelande",
                                               .text = "Utskriften kunde inte göras.",
                                               .icon = Icon::Warning,
                                               .buttons = Buttons::Ok}));
        QCOMPARE(rig.Text()->toPlainText(), QStringLiteral("abc"));
    }

    void printsIntoAPdfFilePageByPage() {
        // Poppler returns nothing when pdfinfo cannot be run, and without the poppler tools the
        // PDF cannot be read back.
        if (!Poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-v")})) {
            QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed");
        }
        TempDir dir;
        // 70 lines: entries 0-65 ("rad 1" to "rad 66") on page 1, the rest on page 2.
        QList<QStringList> pages;
        // 70 lines paginate into two pages: entries 0 to 65 ("rad 1" to "rad 66") on the first,
        // the rest on the second.
        for (const PrintPage& page : PaginateForPrint(NumberedLines(70))) {
            QStringList lines;
            for (const auto& line : page) lines << QString::fromStdString(line);
            pages << lines;
        }
        const QString pdf = QString::fromStdString(dir.File("Ver.pdf"));
        QVERIFY(PrintPagesToPdf(pages, pdf, QStringLiteral("Ver")));
        QCOMPARE(PdfPages(pdf), 2);
        const QString first = PdfText(pdf, 1);
        const QString second = PdfText(pdf, 2);
        // The "\n" is needed because "rad 1" is also the start of "rad 10" to "rad 19"; likewise
        // "rad 9\n" below.
        QVERIFY(first.contains(QStringLiteral("rad 1\n")));
        QVERIFY(first.contains(QStringLiteral("rad 66")));
        QVERIFY(!first.contains(QStringLiteral("rad 67")));
        QVERIFY(second.contains(QStringLiteral("rad 67")));
        QVERIFY(second.contains(QStringLiteral("rad 70")));
        QVERIFY(first.indexOf(QStringLiteral("rad 9\n")) < first.indexOf(QStringLiteral("rad 10")));
        // pdffonts lists the PDF's fonts. Either fixed-pitch family counts, whichever one the
        // machine has.
        const auto fonts = Poppler(QStringLiteral("pdffonts"), {pdf});
        QVERIFY(fonts && (fonts->contains(QStringLiteral("CourierNew")) ||
                          fonts->contains(QStringLiteral("LiberationMono"))));
    }

    void withoutADefaultPrinterTheWindowPrintsIntoTheDocumentsFolder() {
        // Without a default printer, QtTextPrinter writes a PDF file instead of printing.
        if (!QPrinterInfo::defaultPrinter().isNull()) {
            QSKIP("this machine has a default printer; the test would print on it");
        }
        if (!Poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-v")})) {
            QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed");
        }
        ViewerRig rig;
        const std::string documents = rig.dir.File("Dokument");
        // The printer writes its PDF files into the Dokument subfolder of the rig's folder.
        QtTextPrinter printer(documents);
        // The trailing CR LF makes a 201st, empty line after "rad 200".
        WriteAll(rig.dir.File("Saldo.txt"), NumberedLines(200) + "\r\n");
        // The window is built around the real QtTextPrinter instead of the rig's recording one.
        rig.Make(kTextAreaCapacity, &printer).Start({rig.dir.File("Saldo.txt")});

        // Each run answers two boxes: the ready question, then the note saying where the PDF went.
        for (int run = 0; run < 2; ++run) {
            rig.ui.AnswerNext(Answer::Ok);  // the printer is ready
            rig.ui.AnswerNext(Answer::Ok);  // where the PDF went
            rig.Item("mnu_print")->trigger();
        }
        QCOMPARE(rig.ui.shown.size(), 4u);
        const QString first = QString::fromStdString(documents + "/Saldo.pdf");
        // The second printout does not overwrite the first; it gets " (2)" before the extension.
        const QString second = QString::fromStdString(documents + "/Saldo (2).pdf");
        QCOMPARE(rig.ui.shown[1].text,
                 "Det finns ingen standardskrivare. Utskriften har sparats som PDF-fil:\n" +
                     first.toStdString());
        QCOMPARE(rig.ui.shown[3].text,
                 "Det finns ingen standardskrivare. Utskriften har sparats som PDF-fil:\n" +
                     second.toStdString());
        // Entries 0-205 (201 text lines, four trailing lines, the final entry):
        // breaks after 65, 130 and 195.
        QCOMPARE(PdfPages(first), 4);
        // With page breaks after entries 65, 130 and 195, page 3 ends with entry 195, which is
        // "rad 196", and page 4 starts at "rad 197".
        QVERIFY(PdfText(first, 3).contains(QStringLiteral("rad 196\n")));
        QVERIFY(PdfText(first, 4).contains(QStringLiteral("rad 197")));
        QVERIFY(PdfText(first, 4).contains(QStringLiteral("rad 200")));
        QVERIFY(QFileInfo::exists(second));
        // Nothing was left behind beside the report.
        QCOMPARE(QDir(QString::fromStdString(rig.dir.path())).entryList(QDir::Files),
                 QStringList{QStringLiteral("Saldo.txt")});
    }
};

}  // namespace mivra::test

// The .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(mivra::test::ViewerPrintTest)
#include "viewer_print_test.moc"
