#pragma once
// The viewer's printout through Qt's print support.

#include <string>
#include <string_view>

#include "viewer/text_printer.h"

class QPrinter;

namespace mivra {

// Prints on the default printer. Where there is none, the printout becomes a
// PDF file in `pdf_folder` (the user's documents folder) named after the
// document, without replacing any file that is there.
class QtTextPrinter final : public TextPrinter {
  public:
    explicit QtTextPrinter(std::string pdf_folder) : pdf_folder_(std::move(pdf_folder)) {}
    PrintResult Print(const QList<QStringList>& pages, const QString& document_name) override;

  private:
    std::string pdf_folder_;
};

// The printed pages of a text (Windows-1252, CR LF line ends) as the printer
// and the PDF file take them.
QList<QStringList> PrintedPages(std::string_view text);

// Writes the pages into a PDF file at `path`; false when that failed.
bool PrintPagesToPdf(const QList<QStringList>& pages, const QString& path,
                     const QString& document_name);

// The same as a whole-file write: the PDF is made under a temporary name
// beside `path`, synced, and only then renamed onto it, so a failure leaves
// any file that was there as it was.
bool SavePagesAsPdf(const QList<QStringList>& pages, const std::string& path,
                    const QString& document_name);

// Paints the pages on a printer that is set up except for the page layout.
bool PaintPages(QPrinter& printer, const QList<QStringList>& pages);

}  // namespace mivra
