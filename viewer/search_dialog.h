#pragma once
// The viewer's search dialog: a small window that stays above the viewer and
// steps through the hits of a term in the viewer's text, one click at a time.

#include <QDialog>

#include "platform/services.h"
#include "viewer/text_search.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mivra {

class SearchDialog final : public QDialog {
    Q_OBJECT

  public:
    // Searches `viewer_text`, a control of `owner`, the window it stays above.
    SearchDialog(QWidget* owner, QPlainTextEdit* viewer_text, UserInterface& ui);

    // "Sök...": shows the dialog with the term and the search where they were.
    void ShowForSearch();

    const SearchState& state() const { return state_; }

  private:
    void OnTermChanged();
    void OnSearch();
    void OnCancel();

    QPlainTextEdit* viewer_text_;
    UserInterface& ui_;
    QLabel* label_;
    QLineEdit* term_;
    QPushButton* ok_;
    QPushButton* cancel_;
    SearchState state_;
};

}  // namespace mivra
