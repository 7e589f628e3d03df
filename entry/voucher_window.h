#pragma once
// "Verifikationer..." under Dagbok: a window listing the posted vouchers of
// the open ledger, newest last, with a filter, and the window showing one of
// them with "Korrigera" and "Kopiera till inmatning". Both are modeless and
// close themselves when another ledger is opened. The list reads the file a
// block at a time as rows come into view, so a full ledger opens at once.
//
// Controls by object name. frmVerifikationer: txtText, txtKonto, txtFranDatum,
// txtTillDatum, txtBelopp (the filter), cmdSok "Sök", cmdAlla "Visa alla",
// tblVerifikationer (the list), lblAntal (how many are listed), cmdVisa
// "Visa", cmdStang "Stäng". frmVerifikation: lblNummer, lblDatum, lblText,
// tblRader (account, name, amount), lblDebet, lblKredit, txtKorrDatum,
// cmdKorrigera "Korrigera", cmdKopiera "Kopiera till inmatning", cmdStang "Stäng",
// lblKorrigering (who corrected it, or what it corrects) and the underlag
// (entry/attachment_box.h).

#include <QAbstractTableModel>
#include <QDialog>
#include <map>
#include <memory>

#include "entry/voucher_search.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace mivra {

class MainWindow;

class VoucherListModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { Number, Date, Text, Debit, Attachments, Accounts, ColumnCount };

    explicit VoucherListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // The lines to list, with how many underlag each voucher has; nothing
    // empties the list.
    void SetPager(std::unique_ptr<VoucherPager> pager, std::map<int, int> attachment_counts = {});
    // The voucher number of a row.
    int VoucherNo(int row) const { return pager_ ? pager_->number(row) : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::unique_ptr<VoucherPager> pager_;
    std::map<int, int> attachment_counts_;
};

class VoucherFinder final : public QDialog {
    Q_OBJECT

  public:
    explicit VoucherFinder(MainWindow& window);

    // Sök: the list of the vouchers the filter fields pass, or why not.
    void Search();
    // Visa alla: empties the filter fields and lists every voucher.
    void ShowAll();
    // Shows the voucher of the current row.
    void ShowCurrent();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void List(std::unique_ptr<VoucherPager> pager);
    QLineEdit* AddField(const char* object_name, const QString& caption, int max_length);

    MainWindow& window_;
    VoucherListModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* text_ = nullptr;
    QLineEdit* account_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QLineEdit* amount_ = nullptr;
    int listed_count_ = -1;  // the ledger's voucher count when the list was made
};

class VoucherViewWindow final : public QDialog {
    Q_OBJECT

  public:
    VoucherViewWindow(MainWindow& window, ShownVoucher voucher, QWidget* parent);

    // Korrigera: posts the correction voucher on the date in txtKorrDatum,
    // then offers the original rows in the entry window.
    void Correct();
    // Kopiera till inmatning: the voucher's text and rows into the entry window.
    void CopyToEntry();

  signals:
    void posted();

  private:
    MainWindow& window_;
    ShownVoucher voucher_;
    QLineEdit* date_ = nullptr;
};

// Shows the list (creating it when it is not open).
VoucherFinder* ShowVoucherFinder(MainWindow& window);
// Shows voucher `number` of the open ledger, or the reason it cannot.
VoucherViewWindow* ShowVoucher(MainWindow& window, int number, QWidget* parent);

void InstallVoucherCommands(MainWindow& window);

}  // namespace mivra
