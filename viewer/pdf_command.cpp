/*
 * Carries out the windowless PDF command: checks the argument count, reads the text file, asks
 * whether the target may be written, then renders through the same display and print pagination
 * path as the viewer and saves through a staged file. Each failure writes a Swedish message to err
 * and returns 1; a wrong argument count returns 2.
 */
#include "viewer/pdf_command.h"

#include <QFileInfo>

#include "ledger/output_guard.h"
#include "viewer/display_text.h"
#include "viewer/qt_text_printer.h"
#include "viewer/text_lines.h"
#include "widgets/qt_services.h"

namespace mivra {

bool IsPdfCommand(const std::vector<std::string>& arguments) {
    return !arguments.empty() && arguments.front() == kPdfOption;
}

int RunPdfCommand(const std::vector<std::string>& arguments, std::ostream& err) {
    if (arguments.size() != 2) {
        err << "Användning: textvy --pdf TEXTFIL PDF-FIL\n";
        return 2;
    }
    const std::string& in = arguments[0];
    const std::string& out = arguments[1];
    const std::optional<std::vector<std::string>> lines = ReadTextLines(in, DiskFiles());
    if (!lines) {
        err << "Filen " << in << " kunde inte läsas, eller är tom.\n";
        return 1;
    }
    // Checked before any rendering, so a refused target costs no PDF work.
    if (std::optional<std::string> refusal = OutputTargetRefusal(out, {})) {
        err << *refusal << '\n';
        return 1;
    }
    // The text goes the way it goes when shown and printed, so the PDF has
    // the printout's pages byte for byte.
    const std::string text = Cp1252TextFromDisplay(DisplayTextFromLines(*lines));
    // The input's name without its last suffix, e.g. "a.b.txt" gives "a.b", becomes the PDF's
    // document name.
    const QString name = QFileInfo(ToQString(in)).completeBaseName();
    if (!SavePagesAsPdf(PrintedPages(text), out, name)) {
        err << "PDF-filen " << out << " kunde inte sparas.\n";
        return 1;
    }
    return 0;
}

}  // namespace mivra
