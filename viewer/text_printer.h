#pragma once
// Where the viewer's printout goes. The window lays out the pages; a printer
// only puts the lines of each page on paper (or into a PDF file), so tests can
// take the pages without a printer.

#include <QList>
#include <QString>
#include <QStringList>

namespace mivra {

struct PrintResult {
    enum class Kind { Printed, SavedAsPdf, Failed };
    Kind kind = Kind::Failed;
    QString pdf_path;  // SavedAsPdf: where the file is
};

class TextPrinter {
  public:
    virtual ~TextPrinter() = default;
    // Prints each page's lines from the top, in a fixed-pitch font of 10
    // points, portrait, without wrapping. `document_name` names the job.
    virtual PrintResult Print(const QList<QStringList>& pages, const QString& document_name) = 0;
};

}  // namespace mivra
