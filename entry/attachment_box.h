#pragma once
// The underlag of one posted voucher in its window: the list, "Bifoga
// underlag...", "Visa underlag" (the desktop's program for the file) and
// "Markera felaktigt..." (an attachment is never removed; a wrong one is
// marked with the reason).
//
// Controls by object name: lstUnderlag, cmdBifoga, cmdVisaUnderlag, cmdFelaktigt.

#include <QWidget>
#include <vector>

#include "ledger/attachments.h"

class QListWidget;

namespace mivra {

class MainWindow;

class AttachmentBox final : public QWidget {
    Q_OBJECT

  public:
    AttachmentBox(MainWindow& window, int voucher_no, QWidget* parent);

    // Reads the index again and lists the voucher's attachments.
    void Reload();
    // Bifoga underlag...: a file from the file dialog.
    void Attach();
    // Visa underlag: the current attachment in the desktop's program.
    void ShowCurrent();
    // Markera felaktigt...: the current attachment marked, the reason asked.
    void MarkCurrentWrong();

  private:
    MainWindow& window_;
    int voucher_no_;
    QListWidget* list_ = nullptr;
    // The listed attachments and their places in the ledger's whole index.
    std::vector<Attachment> shown_;
    std::vector<std::size_t> index_of_;
};

}  // namespace mivra
