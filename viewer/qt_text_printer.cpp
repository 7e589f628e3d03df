#include "viewer/qt_text_printer.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "viewer/display_text.h"
#include "viewer/print_pages.h"
#include "viewer/viewer_look.h"
#include "widgets/qt_services.h"

namespace mivra {
namespace {

constexpr qreal kPrintPoints = 10;

// "<name>.pdf", or "<name> (2).pdf" and so on when that is taken.
QString UnusedPdfPath(const QString& folder, const QString& name) {
    QString path = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    }
    return path;
}

// The PDF engine writes every glyph, a blank too, as an instruction of its own,
// the reports are half blanks, and laying out each line anew costs as much
// again. A line whose characters all take the font's one advance is drawn as
// its glyphs without the blanks, each at the column where drawing the whole
// line puts it. A character that the font lacks comes from another font whose
// advance may differ, a tab jumps to a tab stop and the layout leaves out a
// soft hyphen, so a line with any character whose laid-out advance is not the
// font's one is drawn whole.
class ColumnGlyphs {
  public:
    ColumnGlyphs(const QFont& font, const QFontMetricsF& metrics)
        : font_(QRawFont::fromFont(font)),
          metrics_(metrics),
          advance_(metrics.horizontalAdvance(QLatin1Char(' '))) {}

    // The line's glyphs without its blanks; nothing where it is drawn whole.
    std::optional<QGlyphRun> Run(const QString& line, qreal baseline) {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == u' ') continue;
            const quint32 glyph = Glyph(line[i]);
            if (glyph == kNoGlyph) return std::nullopt;
            glyphs << glyph;
            positions << QPointF(static_cast<qreal>(i) * advance_, baseline);
        }
        QGlyphRun run;
        run.setRawFont(font_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        return run;
    }

  private:
    static constexpr quint32 kNotLooked = 0xFFFFFFFF;
    static constexpr quint32 kNoGlyph = 0xFFFFFFFE;

    quint32 Glyph(QChar c) {
        quint32& glyph = glyphs_[c.unicode()];
        if (glyph == kNotLooked) {
            const QList<quint32> found = font_.glyphIndexesForString(QString(c));
            const bool fits = c != u'\t' && metrics_.inFont(c) &&
                              metrics_.horizontalAdvance(QString(c)) == advance_ &&
                              found.size() == 1 && found.front() != 0;
            glyph = fits ? found.front() : kNoGlyph;
        }
        return glyph;
    }

    QRawFont font_;
    const QFontMetricsF& metrics_;
    qreal advance_;
    std::vector<quint32> glyphs_ = std::vector<quint32>(0x10000, kNotLooked);
};

}  // namespace

bool PaintPages(QPrinter& printer, const QList<QStringList>& pages) {
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.setFont(ViewerFont(kPrintPoints));
    const QFontMetricsF metrics(painter.font(), painter.device());
    qsizetype most = 1;
    for (const auto& page : pages) most = std::max(most, page.size());
    // The layout counts lines, not inches: on paper too short for the font's
    // own line spacing the lines move closer so each page keeps its lines.
    const qreal height = printer.pageRect(QPrinter::DevicePixel).height();
    const qreal pitch = std::min(metrics.lineSpacing(), height / static_cast<qreal>(most));
    ColumnGlyphs columns(painter.font(), metrics);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const QStringList& lines = pages[p];
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            const qreal baseline = static_cast<qreal>(i) * pitch + metrics.ascent();
            if (const std::optional<QGlyphRun> run = columns.Run(lines[i], baseline)) {
                if (!run->isEmpty()) painter.drawGlyphRun(QPointF(0, 0), *run);
            } else {
                painter.drawText(QPointF(0, baseline), lines[i]);
            }
        }
    }
    return painter.end();
}

QList<QStringList> PrintedPages(std::string_view text) {
    QList<QStringList> pages;
    for (const PrintPage& page : PaginateForPrint(text)) {
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(page.size()));
        for (const auto& line : page) lines << QString::fromStdU16String(DisplayFromCp1252(line));
        pages << lines;
    }
    return pages;
}

bool PrintPagesToPdf(const QList<QStringList>& pages, const QString& path,
                     const QString& document_name) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(document_name);
    return PaintPages(printer, pages) && QFileInfo::exists(path);
}

bool SavePagesAsPdf(const QList<QStringList>& pages, const std::string& path,
                    const QString& document_name) {
    StagedFile staged(path);
    if (!PrintPagesToPdf(pages, ToQString(staged.temp_path()), document_name)) return false;
    {
        // Qt closes the file without syncing it.
        auto written = DiskFiles().Open(staged.temp_path(), OpenMode::ReadWrite);
        if (!written || !written->Sync()) return false;
    }
    return staged.Commit();
}

PrintResult QtTextPrinter::Print(const QList<QStringList>& pages, const QString& document_name) {
    const QPrinterInfo device = QPrinterInfo::defaultPrinter();
    if (!device.isNull()) {
        QPrinter printer(device, QPrinter::HighResolution);
        printer.setDocName(document_name);
        return {PaintPages(printer, pages) ? PrintResult::Kind::Printed : PrintResult::Kind::Failed,
                {}};
    }
    const QString folder = ToQString(pdf_folder_);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    const QString path = UnusedPdfPath(folder, document_name);
    if (!PrintPagesToPdf(pages, path, document_name)) return {};
    return {PrintResult::Kind::SavedAsPdf, QDir::toNativeSeparators(path)};
}

}  // namespace mivra
