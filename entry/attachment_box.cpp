/*
 * Shows and edits the underlag of one posted voucher inside that voucher's window. Reload reads
 * the ledger's whole attachment index through the window's file services and keeps only the
 * entries for voucher_no_. For each kept entry it fills one list row, one element of shown_ and
 * one of index_of_, so list row r, shown_[r] and index_of_[r] describe the same attachment. Attach
 * and MarkCurrentWrong write through the ledger and then call Reload, so after every change the
 * list is rebuilt from disk rather than patched in place.
 */
#include "entry/attachment_box.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "shell/main_window.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_look.h"
#include "widgets/field_text.h"
#include "widgets/twips.h"

namespace mivra {

AttachmentBox::AttachmentBox(MainWindow& window, int voucher_no, QWidget* parent)
    : QWidget(parent), window_(window), voucher_no_(voucher_no) {
    setObjectName("boxUnderlag");
    MakeLabel(this, "lblUnderlag", QStringLiteral("Underlag:"), 0, 0, 2400, 300);
    list_ = new QListWidget(this);
    list_->setObjectName("lstUnderlag");
    list_->setGeometry(0, Twips(300), Twips(6720), Twips(1080));
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ShowCurrent(); });
    auto* attach =
        MakeButton(this, "cmdBifoga", QStringLiteral("Bifoga underlag..."), 0, 1500, 2040, 375);
    connect(attach, &QPushButton::clicked, this, [this] { Attach(); });
    auto* show =
        MakeButton(this, "cmdVisaUnderlag", QStringLiteral("Visa underlag"), 2280, 1500, 2040, 375);
    connect(show, &QPushButton::clicked, this, [this] { ShowCurrent(); });
    auto* wrong = MakeButton(this, "cmdFelaktigt", QStringLiteral("Markera felaktigt..."), 4560,
                             1500, 2160, 375);
    connect(wrong, &QPushButton::clicked, this, [this] { MarkCurrentWrong(); });
    resize(Twips(6720), Twips(1920));
    // The box fills its list as soon as it is built. Without an open ledger the list stays empty.
    Reload();
}

void AttachmentBox::Reload() {
    list_->clear();
    shown_.clear();
    index_of_.clear();
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    auto all = LoadAttachments(ledger->ledger_path, window_.services().files);
    if (!all) {
        // The read failure's message becomes the list's only row. shown_ stays empty, so
        // ShowCurrent and MarkCurrentWrong ignore that row through their row >= shown_.size()
        // test.
        list_->addItem(ToQString(all.failure().message.text));
        return;
    }
    for (std::size_t i = 0; i < all->size(); ++i) {
        if ((*all)[i].voucher_no != voucher_no_) continue;
        shown_.push_back((*all)[i]);
        // The position i is taken in the whole index, not in the filtered list, because
        // MarkAttachmentWrong takes that position. For example, with entries for vouchers 3, 5, 3,
        // the box for voucher 3 lists two rows and index_of_ holds {0, 2}.
        index_of_.push_back(i);
        list_->addItem(ToQString(AttachmentLine((*all)[i])));
    }
    if (!shown_.empty()) list_->setCurrentRow(0);
}

void AttachmentBox::Attach() {
    Ledger* ledger = window_.ledger();
    // The read-only refusal comes before the file dialog, so no file is chosen that could not be
    // stored.
    if (!ledger || window_.RefuseWriteIfReadOnly()) return;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Bifoga underlag till verifikation " + std::to_string(voucher_no_);
    request.filter =
        "Underlag (*.pdf;*.jpg;*.jpeg;*.png)|*.pdf;*.jpg;*.jpeg;*.png|Alla filer (*)|*";
    request.must_exist = true;
    auto path = window_.services().ui.ChooseFile(request);
    if (!path) return;
    auto attached = AttachFiles(*ledger, voucher_no_, {*path}, window_.services().files);
    if (!attached) {
        window_.HandleFailure(attached.failure());
        return;
    }
    // A failed history line does not undo the stored attachment. It is only shown, and the list is
    // still reloaded.
    if (attached->history_failure) window_.services().ui.ShowMessage(*attached->history_failure);
    Reload();
    // Moves the selection from the first row, which Reload chose, to the last listed row.
    list_->setCurrentRow(list_->count() - 1);
}

void AttachmentBox::ShowCurrent() {
    Ledger* ledger = window_.ledger();
    const int row = list_->currentRow();
    // Returns when there is no ledger, no selected row (-1), or a row beyond shown_, such as the
    // failure message row.
    if (!ledger || row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
    const std::string path = StoredPath(ledger->ledger_path, shown_[static_cast<std::size_t>(row)]);
    if (!window_.services().launcher.OpenWithDesktop(path)) {
        window_.services().ui.ShowMessage(
            {"Underlag", "Underlaget " + path + " kunde inte öppnas.", Icon::Warning, Buttons::Ok});
    }
}

void AttachmentBox::MarkCurrentWrong() {
    Ledger* ledger = window_.ledger();
    const int row = list_->currentRow();
    if (!ledger || row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
    // The read-only refusal is checked only after a real row is selected, so pressing the button
    // with nothing selected shows no message.
    if (window_.RefuseWriteIfReadOnly()) return;
    const Attachment& a = shown_[static_cast<std::size_t>(row)];
    auto reason = window_.services().ui.AskText(
        "Markera felaktigt",
        "Varför är " + a.original_name +
            " fel underlag till verifikationen? Filen finns kvar, markerad som felaktig.",
        "");
    // A cancelled question marks nothing.
    if (!reason) return;
    auto marked = MarkAttachmentWrong(*ledger, index_of_[static_cast<std::size_t>(row)], *reason,
                                      window_.services().files);
    if (!marked) {
        window_.HandleFailure(marked.failure());
        return;
    }
    if (marked->history_failure) window_.services().ui.ShowMessage(*marked->history_failure);
    Reload();
}

}  // namespace mivra
