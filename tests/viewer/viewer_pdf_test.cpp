// Saving as PDF from Textvy's window and with `textvy --pdf`: the PDF has the
// printout's pages, page by page, and lands whole or not at all.

#include <QTest>
#include <sstream>

#include "poppler.h"
#include "viewer/pdf_command.h"
#include "viewer/print_pages.h"
#include "viewer_rig.h"

namespace mivra::test {
namespace {

// 70 lines: the printout's first page holds 66 entries, so this gives two pages.
std::string Report() {
    std::string text;
    for (int i = 1; i <= 70; ++i)
        text += "Konto " + std::to_string(1000 + i) + "  " + std::to_string(i * 10) + ",00+\r\n";
    text += "Summa \xE5\xE4\xF6";  // Windows-1252 "åäö"
    return text;
}

// The words of a page, line by line, as pdftotext reads them: the blank lines
// and the margin do not survive text extraction, the words and their order do.
QStringList Words(const QStringList& lines) {
    QStringList words;
    for (const QString& line : lines) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) words << simple;
    }
    return words;
}

// The PDF at `pdf` against the printout of `text`: as many pages, and on each
// page the same lines of text.
void ComparePdfWithPrintout(const QString& pdf, const std::string& text) {
    const std::vector<PrintPage> pages = PaginateForPrint(text);
    QCOMPARE(PdfPages(pdf), static_cast<int>(pages.size()));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        QStringList expected;
        for (const auto& line : pages[p]) expected << QString::fromLatin1(line);
        // Latin-1 and Windows-1252 agree on å, ä and ö.
        QCOMPARE(Words(PdfText(pdf, static_cast<int>(p) + 1).split(u'\n')), Words(expected));
    }
}

class ViewerPdfTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        if (!Poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-v")})) {
            QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed");
        }
    }

    void theWindowSavesThePrintedPagesUnderTheTextFilesName() {
        ViewerRig rig;
        rig.StartWith(Report(), "Saldo.txt");
        rig.OpenMenu("mnu_arkiv");
        QVERIFY(rig.Item("mnu_spara_pdf")->isEnabled());
        const std::string target = rig.dir.File("Till revisorn.pdf");
        rig.ui.ChooseNext(target);
        rig.Item("mnu_spara_pdf")->trigger();

        QCOMPARE(rig.ui.dialogs.size(), std::size_t{1});
        const FileDialogRequest& request = rig.ui.dialogs.front();
        QCOMPARE(request.kind, FileDialogRequest::Kind::Save);
        QCOMPARE(request.proposed_path, rig.dir.File("Saldo.pdf"));
        QVERIFY(request.confirm_overwrite);
        QVERIFY(rig.ui.shown.empty());
        ComparePdfWithPrintout(QString::fromStdString(target), Report());
        QVERIFY(!rig.window->modified());
    }

    void theWindowRefusesAnEmptyTextAndALedgerAsTarget() {
        ViewerRig rig;
        rig.StartWith("x", "Tom.txt");
        rig.Text()->clear();
        rig.Item("mnu_spara_pdf")->trigger();
        QCOMPARE(rig.ui.dialogs.size(), std::size_t{0});
        QCOMPARE(rig.ui.shown.back().text, std::string("Det finns inget att spara som PDF."));

        // A ledger chosen by mistake stays as it was.
        rig.Text()->setPlainText(QStringLiteral("Saldo"));
        const std::string ledger = rig.dir.File("Förening.bok");
        const std::string ledger_bytes = std::string("Mivra bokf\xF6ring") + "15.03";
        WriteAll(ledger, ledger_bytes);
        rig.ui.ChooseNext(ledger);
        rig.Item("mnu_spara_pdf")->trigger();
        QCOMPARE(rig.ui.shown.back().title, std::string("Felmeddelande"));
        QCOMPARE(ReadAll(ledger), ledger_bytes);
    }

    void aFailedWriteIsToldAndLeavesNoFile() {
        ViewerRig rig;
        rig.StartWith(Report(), "Saldo.txt");
        const std::string target = rig.dir.File("saknas/Saldo.pdf");
        rig.ui.ChooseNext(target);
        rig.Item("mnu_spara_pdf")->trigger();
        QCOMPARE(rig.ui.shown.back().text, "PDF-filen " + target + " kunde inte sparas.");
        QVERIFY(!QFileInfo::exists(QString::fromStdString(target)));
    }

    void theCommandLineWritesTheSamePages() {
        TempDir dir;
        WriteAll(dir.File("Saldo.txt"), Report());
        std::ostringstream err;
        QCOMPARE(RunPdfCommand({dir.File("Saldo.txt"), dir.File("Saldo.pdf")}, err), 0);
        QCOMPARE(err.str(), std::string());
        ComparePdfWithPrintout(QString::fromStdString(dir.File("Saldo.pdf")), Report());
        // Only the PDF is left: no temporary file beside it.
        QCOMPARE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 2);
    }

    // Blanks are left out of the drawing: a page that holds only blank lines
    // after a page break at the first page's last line is still a page, and
    // lines drawn whole (a tab, a soft hyphen, a control character) keep their
    // words beside lines drawn without their blanks.
    void pagesOfBlankLinesAndLinesDrawnWholeStay() {
        std::string text;
        for (int i = 1; i <= 60; ++i) text += "Rad " + std::to_string(i) + "     1,00+\r\n";
        text += "Flik\tmitt \xAD bindestreck \x01 styrtecken\r\n";
        text += "Summa \xE5\xE4\xF6     60,00+\r\n";
        text += "Sist";  // 63 lines: the four blank lines end on a page of their own
        TempDir dir;
        WriteAll(dir.File("Rader.txt"), text);
        std::ostringstream err;
        QCOMPARE(RunPdfCommand({dir.File("Rader.txt"), dir.File("Rader.pdf")}, err), 0);
        QCOMPARE(PdfPages(QString::fromStdString(dir.File("Rader.pdf"))), 2);
        QVERIFY(PdfText(QString::fromStdString(dir.File("Rader.pdf")), 1).contains(u"Flik"));
        QVERIFY(PdfText(QString::fromStdString(dir.File("Rader.pdf")), 1).contains(u"Summa åäö"));
    }

    void theCommandLineRefusesWithSwedishMessagesAndExitCodes() {
        TempDir dir;
        WriteAll(dir.File("Saldo.txt"), "Saldo\r\n");
        WriteAll(dir.File("Tom.txt"), "");
        WriteAll(dir.File("Gammal.pdf"), "gammal");
        WriteAll(dir.File("Bok.bok"), "Mivra bokf\xF6ring");
        struct Case {
            std::vector<std::string> arguments;
            int exit_code;
            std::string message;
        };
        const Case cases[] = {
            {{dir.File("Saldo.txt")}, 2, "Användning: textvy --pdf TEXTFIL PDF-FIL\n"},
            {{dir.File("Saknas.txt"), dir.File("Gammal.pdf")},
             1,
             "Filen " + dir.File("Saknas.txt") + " kunde inte läsas, eller är tom.\n"},
            {{dir.File("Tom.txt"), dir.File("Gammal.pdf")},
             1,
             "Filen " + dir.File("Tom.txt") + " kunde inte läsas, eller är tom.\n"},
            {{dir.File("Saldo.txt"), dir.File("saknas/Gammal.pdf")},
             1,
             "PDF-filen " + dir.File("saknas/Gammal.pdf") + " kunde inte sparas.\n"},
        };
        for (const Case& c : cases) {
            std::ostringstream err;
            QCOMPARE(RunPdfCommand(c.arguments, err), c.exit_code);
            QCOMPARE(err.str(), c.message);
        }
        std::ostringstream err;
        QCOMPARE(RunPdfCommand({dir.File("Saldo.txt"), dir.File("Bok.bok")}, err), 1);
        QVERIFY(!err.str().empty());
        QCOMPARE(ReadAll(dir.File("Bok.bok")), std::string("Mivra bokf\xF6ring"));
        QCOMPARE(ReadAll(dir.File("Gammal.pdf")), std::string("gammal"));
    }
};

}  // namespace
}  // namespace mivra::test

QTEST_MAIN(mivra::test::ViewerPdfTest)
#include "viewer_pdf_test.moc"
