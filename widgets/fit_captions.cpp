#include "widgets/fit_captions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace mivra {
namespace {

// The room left between a widened caption and a control it has to push
// aside; a caption that still fits the room the form had moves nothing.
constexpr int kGap = 6;

// The text as drawn: "&&" shows one '&', any other '&' marks the next letter.
QString WithoutMnemonics(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// Qt's own size hint of a push button adds a least width some styles like to
// give every button; a caption needs only its text, the margins and the frame.
int PushButtonWidth(const QPushButton* button) {
    const QStyle* style = button->style();
    int width = button->fontMetrics().horizontalAdvance(WithoutMnemonics(button->text())) +
                style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    if (button->autoDefault() || button->isDefault()) {
        width += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, button);
    }
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    if (button->menu())
        width += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    return width;
}

std::vector<QWidget*> ChildWidgets(const QWidget* parent) {
    std::vector<QWidget*> children;
    for (QObject* object : parent->children()) {
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow()) {
            children.push_back(child);
        }
    }
    return children;
}

bool SameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

void SetWidth(QWidget* widget, int width) {
    if (widget->minimumWidth() == widget->maximumWidth()) {
        widget->setFixedWidth(width);
        return;
    }
    // A layout that holds the widget would otherwise give it back its old width.
    if (!widget->isWindow() && widget->parentWidget() && widget->parentWidget()->layout()) {
        widget->setMinimumWidth(std::max(widget->minimumWidth(), width));
    }
    widget->setMaximumWidth(std::max(widget->maximumWidth(), width));
    widget->resize(width, widget->height());
}

// Fits the captions of `parent`'s children and grandchildren and grows
// `parent` when they no longer fit in it. True when anything changed.
bool FitChildren(QWidget* parent) {
    const std::vector<QWidget*> children = ChildWidgets(parent);
    // A child that covers its parent (a backdrop drawn under the controls)
    // belongs to no row and grows with the parent.
    std::vector<QWidget*> backdrops;
    std::vector<std::pair<QWidget*, int>> drawn;  // each control with its width as drawn
    int drawn_right = 0;
    for (QWidget* child : children) {
        if (child->geometry() == parent->rect()) {
            backdrops.push_back(child);
        } else {
            drawn.emplace_back(child, child->width());
            drawn_right = std::max(drawn_right, child->geometry().right() + 1);
        }
    }

    bool changed = false;
    // Frames first: their own captions decide how wide they must be.
    for (QWidget* child : children) changed = FitChildren(child) || changed;
    // A layout places and sizes its own controls.
    if (parent->layout()) return changed;

    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const auto& a, const auto& b) { return a.first->x() < b.first->x(); });
    for (const auto& [control, was] : drawn) {
        const int need = std::max(control->width(), CaptionWidth(control));
        if (need <= was) continue;
        changed = true;
        if (control->width() < need) SetWidth(control, need);
        const QRect at = control->geometry();
        const int drawn_edge = at.x() + was;
        QWidget* next = nullptr;
        for (const auto& [other, unused] : drawn) {
            if (other != control && other->x() >= drawn_edge && SameRow(other->geometry(), at) &&
                (!next || other->x() < next->x())) {
                next = other;
            }
        }
        if (!next) continue;
        if (at.x() + need + std::min(next->x() - drawn_edge, kGap) <= next->x()) continue;
        const int shift = at.x() + need + kGap - next->x();
        const int column = next->x();
        for (const auto& [other, unused] : drawn) {
            if (other != control && other->x() >= column)
                other->move(other->x() + shift, other->y());
        }
    }
    if (!changed) return false;

    // The form keeps the margin it was drawn with on the right.
    int right = 0;
    for (const auto& [control, unused] : drawn)
        right = std::max(right, control->geometry().right() + 1);
    const int need = right + std::max(0, parent->width() - drawn_right);
    if (need > parent->width()) {
        const int grow = need - parent->width();
        SetWidth(parent, need);
        for (QWidget* backdrop : backdrops) SetWidth(backdrop, backdrop->width() + grow);
    }
    return true;
}

}  // namespace

int CaptionWidth(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || label->wordWrap()) return 0;
        return label->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        return button->text().isEmpty() ? 0 : PushButtonWidth(button);
    }
    if (qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget)) {
        const auto* button = static_cast<const QAbstractButton*>(widget);
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    }
    return 0;
}

void FitCaptions(QWidget* form) {
    // The style and the fonts decide the widths.
    form->ensurePolished();
    FitChildren(form);
}

void FixFormSize(QWidget* form) {
    FitCaptions(form);
    if (QLayout* layout = form->layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->activate();
    } else {
        form->setFixedSize(form->size());
    }
    if (form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
        form->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    }
}

}  // namespace mivra
