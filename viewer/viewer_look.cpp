/*
 * Picks the viewer's text font and draws the program icon in code. The font goes by installed
 * family names first, and the system's fixed font is the last resort. The icon is the same drawing
 * at three sizes, scaled from a 16-unit grid.
 */
#include "viewer/viewer_look.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

namespace mivra {

QFont ViewerFont(qreal points) {
    const QStringList installed = QFontDatabase::families();
    QFont font;
    if (installed.contains(QStringLiteral("Courier New"))) {
        font = QFont(QStringLiteral("Courier New"));
    } else if (installed.contains(QStringLiteral("Liberation Mono"))) {
        font = QFont(QStringLiteral("Liberation Mono"));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    // Set on whichever family was chosen, so that if Qt has to substitute it, it still favours a
    // monospaced face.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
}

QIcon TextvyIcon() {
    // A sheet with lines of text: drawn here so the program needs no resource files.
    QIcon icon;
    // Each size gets its own pixmap, so QIcon can pick the closest one instead of scaling a single
    // image.
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // One grid unit: 1 pixel at 16, 2 at 32 and 3 at 48. The pen width uses it too, so the
        // lines thicken with the size.
        const qreal u = size / 16.0;
        p.setPen(QPen(QColor(60, 60, 60), u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5 * u, 0.5 * u, 11 * u, 15 * u));
        p.setPen(QPen(QColor(30, 70, 150), u));
        for (int row = 0; row < 5; ++row) {
            // The five rows sit at 3.5, 6, 8.5, 11 and 13.5 units, inside the sheet's 0.5 to 15.5
            // span.
            const qreal y = (3.5 + 2.5 * row) * u;
            // Odd rows stop at 9.5 units instead of 11.5, which gives the lines ragged ends like
            // text.
            p.drawLine(QPointF(4.5 * u, y), QPointF((row % 2 ? 9.5 : 11.5) * u, y));
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace mivra
