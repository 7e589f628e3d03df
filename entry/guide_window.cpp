/*
 * Shows a non-modal guide window over the main window and fills it and the entry panel from the
 * steps in kGuideSteps. ShowGuide finds an open guide by its object name "Form6", or builds one,
 * then writes each step either into a guide label or into the entry field the step targets, and
 * marks the panel as filled by the guide. The guide deletes itself when closed, and CloseGuide
 * hides and deletes it, so a later ShowGuide always builds a fresh one.
 */
#include "entry/guide_window.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "entry/entry_panel.h"
#include "entry/guide.h"
#include "entry/guide_example.h"
#include "shell/main_window.h"
#include "widgets/fit_captions.h"

namespace mivra {
namespace {

// Layout in twips.
constexpr int kWidth = 6435;
constexpr int kHeight = 2130;
constexpr int kLabelLeft = 120;
constexpr int kLabelFirstTop = 240;
constexpr int kLabelStep = 360;
constexpr int kLabelWidth = 6015;
constexpr int kLabelHeight = 255;
// Over the lower entry rows of the main window.
constexpr int kOffsetLeft = 1000;
constexpr int kOffsetTop = 3300;

const QColor kBackground(255, 255, 128);

GuideWindow* OpenGuide(MainWindow& window) {
    // Finds the guide only by the object name the constructor sets, so a window closed with
    // WA_DeleteOnClose is no longer found.
    return window.findChild<GuideWindow*>(QStringLiteral("Form6"), Qt::FindDirectChildrenOnly);
}

// Null for a Label step, which names a guide label rather than an entry field; ShowGuide never
// asks for one.
QLineEdit* StepField(EntryPanel& panel, const GuideStep& step) {
    switch (step.target) {
        case GuideTarget::TextField:
            return panel.text_field();
        case GuideTarget::AccountField:
            return panel.account_field(step.index);
        case GuideTarget::AmountField:
            return panel.amount_field(step.index);
        case GuideTarget::Label:
            break;
    }
    return nullptr;
}

}  // namespace

GuideWindow::GuideWindow(MainWindow& window)
    : QWidget(&window, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName("Form6");
    setWindowTitle(QStringLiteral("Guide"));
    // Closing with the title-bar button destroys the window, so the next ShowGuide creates a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips(kWidth), Twips(kHeight));

    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);
    setAutoFillBackground(true);
    QFont f = FormFont();
    f.setBold(true);
    setFont(f);

    for (int i = 0; i < kLabelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(Twips(kLabelLeft), Twips(kLabelFirstTop + kLabelStep * i),
                           Twips(kLabelWidth), Twips(kLabelHeight));
        labels_[static_cast<std::size_t>(i)] = label;
    }
    FixFormSize(this);
    move(window.pos() + QPoint(Twips(kOffsetLeft), Twips(kOffsetTop)));
}

void ShowGuide(MainWindow& window) {
    GuideWindow* guide = OpenGuide(window);
    // Reuses an open guide, so showing it twice never gives two windows.
    if (!guide) guide = new GuideWindow(window);
    guide->show();

    EntryPanel* panel = EntryPanel::Of(window);
    for (const GuideStep& step : kGuideSteps) {
        if (step.target == GuideTarget::Label) {
            guide->label(step.index)
                ->setText(QString::fromUtf8(step.text.data(), static_cast<int>(step.text.size())));
        } else if (panel) {
            // A change like any other: the field rules run and leave these texts as they are.
            SetFieldText(StepField(*panel, step), step.text);
        }
    }
    if (panel) panel->set_filled_by(PostedBy::Guide);
    // The example is only known now; the empty labels had nothing to fit.
    FitCaptions(guide);
}

void CloseGuide(MainWindow& window) {
    if (GuideWindow* guide = OpenGuide(window)) {
        guide->hide();
        // Hidden before deletion.
        delete guide;
    }
}

}  // namespace mivra
