/*
 * Builds a modeless tool dialog with a term field and Sök and Avbryt buttons at a fixed screen
 * spot. Each Sök click converts the viewer's text and the term to one byte per text-area unit and
 * hands them with state_ to SearchNext, so hit offsets are cursor positions. A hit is selected and
 * the button becomes "Sök nästa"; when none is found the dialog hides and reports the hit count.
 * Editing the term resets state_, so the next click starts over.
 */
#include "viewer/search_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "viewer/display_text.h"
#include "widgets/fit_captions.h"

namespace mivra {
namespace {

// The dialog's fixed place on the screen, in pixels (8460 and 5985 twips).
constexpr int kLeft = 564;
constexpr int kTop = 399;
constexpr int kFieldWidth = 281;
constexpr int kButtonWidth = 81;

}  // namespace

SearchDialog::SearchDialog(QWidget* owner, QPlainTextEdit* viewer_text, UserInterface& ui)
    : QDialog(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      viewer_text_(viewer_text),
      ui_(ui) {
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Textvy - Sök"));
    setModal(false);

    label_ = new QLabel(QStringLiteral("Sök i texten efter:"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    term_ = new QLineEdit(this);
    term_->setObjectName(QStringLiteral("Text1"));
    term_->setMinimumWidth(kFieldWidth);
    label_->setBuddy(term_);
    ok_ = new QPushButton(QStringLiteral("Sök"), this);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->setDefault(true);
    ok_->setMinimumWidth(kButtonWidth);
    cancel_ = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setMinimumWidth(kButtonWidth);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label_, 0, 0);
    layout->addWidget(term_, 1, 0);
    layout->addWidget(ok_, 0, 1);
    layout->addWidget(cancel_, 1, 1);
    // SetFixedSize makes the dialog take its layout's size and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    move(kLeft, kTop);

    connect(term_, &QLineEdit::textChanged, this, &SearchDialog::OnTermChanged);
    connect(ok_, &QPushButton::clicked, this, &SearchDialog::OnSearch);
    connect(cancel_, &QPushButton::clicked, this, &SearchDialog::OnCancel);
    // Escape and the close box hide the dialog like "Avbryt".
    connect(this, &QDialog::rejected, this, &SearchDialog::OnCancel);
    FixFormSize(this);
}

void SearchDialog::ShowForSearch() {
    show();
    raise();
    activateWindow();
    term_->setFocus();
}

void SearchDialog::OnTermChanged() {
    // Clearing state_ makes the next Sök begin with a fresh SearchState instead of continuing the
    // old term's.
    state_ = SearchState{};
    ok_->setText(QStringLiteral("Sök"));
}

void SearchDialog::OnCancel() {
    hide();
    // restoreOverrideCursor pops one level; the check keeps a close with no wait cursor set from
    // calling it.
    if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void SearchDialog::OnSearch() {
    // Set before the whole-text conversion and search; both paths below restore it before
    // returning.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string text =
        Cp1252UnitsFromDisplay(viewer_text_->document()->toRawText().toStdU16String());
    const std::string term = Cp1252UnitsFromDisplay(term_->text().toStdU16String());
    const SearchOutcome outcome = SearchNext(text, term, state_);
    if (outcome.found) {
        ok_->setText(QStringLiteral("Sök nästa"));
        QTextCursor cursor = viewer_text_->textCursor();
        // Anchor at the hit's start, then extend with KeepAnchor: start 10 and length 4 select
        // positions 10 to 14.
        cursor.setPosition(static_cast<int>(outcome.selection_start));
        cursor.setPosition(static_cast<int>(outcome.selection_start + outcome.selection_length),
                           QTextCursor::KeepAnchor);
        viewer_text_->setTextCursor(cursor);
        viewer_text_->ensureCursorVisible();
        // The focus stays on "Sök nästa", so Enter searches on; in the text
        // it would type over the selected hit.
        ok_->setFocus(Qt::OtherFocusReason);
        QApplication::restoreOverrideCursor();
        return;
    }
    // The caption returns to "Sök" and the dialog hides before the count is shown.
    ok_->setText(QStringLiteral("Sök"));
    hide();
    QApplication::restoreOverrideCursor();
    // "träff" only for exactly one hit; zero and many take "träffar".
    ui_.ShowMessage({.title = "Textvy",
                     .text = "Texten är genomsökt. Det blev " + std::to_string(outcome.hits) +
                             (outcome.hits == 1 ? " träff." : " träffar."),
                     .icon = Icon::None,
                     .buttons = Buttons::Ok});
}

}  // namespace mivra
