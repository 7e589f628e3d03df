#include "shell/splash_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "ledger/records.h"
#include "shell/main_window.h"
#include "widgets/dialog_fields.h"
#include "widgets/fit_captions.h"

namespace mivra {

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("Form5");
    // The label positions below are taken from this size, so it must be set before them.
    setFixedSize(Twips(4470), Twips(2190));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    auto* title = new QLabel(QStringLiteral("Mivra bokföring"), this);
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    title->setGeometry(20, 20, width() - 40, 50);
    title->setAlignment(Qt::AlignCenter);

    auto* label2 = new QLabel(QStringLiteral("Copyright."), this);
    label2->setObjectName("Label2");
    label2->setGeometry(20, height() - 34, 70, 20);
    auto* label3 = new QLabel(QString::fromLatin1(kCopyrightText), this);
    label3->setObjectName("Label3");
    label3->setGeometry(92, height() - 34, width() - 110, 20);

    // Runs after every child exists, so both the fixed size and the centring see the finished
    // layout.
    FixFormSize(this);
    CentreOnScreen(this);
}

void SplashWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 2));
    // A 2-pixel pen straddles the rectangle's line; pulling the rectangle in by one pixel keeps
    // the whole stroke inside the window.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace mivra
