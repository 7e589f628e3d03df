#include "entry/entry_frames.h"

#include <QPainter>

namespace mivra {
namespace {

const QColor kDark(128, 128, 128);
const QColor kLight(255, 255, 255);
const QColor kTopLine(192, 192, 192);
constexpr int kTopLineWidth = 2;

}  // namespace

EntryFrames::EntryFrames(QWidget* parent) : QWidget(parent) {
    setObjectName("entry_frames");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent) setGeometry(parent->rect());
}

void EntryFrames::Frame(QWidget* widget, bool wide) { framed_.push_back({widget, wide}); }

void EntryFrames::paintEvent(QPaintEvent*) {
    if (on_repaint) on_repaint();
    QPainter p(this);
    p.fillRect(0, 0, width(), kTopLineWidth, kTopLine);
    for (const Framed& f : framed_) {
        QRect g = f.widget->geometry();
        int dark = f.wide ? 2 : 1;
        // Dark along the top and the left edge, just outside the widget.
        p.fillRect(g.left() - dark, g.top() - dark, g.width() + dark, dark, kDark);
        p.fillRect(g.left() - dark, g.top() - dark, dark, g.height() + dark, kDark);
        // White along the bottom and the right edge.
        p.fillRect(g.left() - dark, g.bottom() + 1, g.width() + dark + 1, 1, kLight);
        p.fillRect(g.right() + 1, g.top() - dark, 1, g.height() + dark + 1, kLight);
    }
}

}  // namespace mivra
