#pragma once
// The voucher entry fields of the main window: the date, the text and ten rows
// of account and amount, the buttons Bokför, Rensa and Guide, and the key,
// change and focus rules that keep what is typed in the program's text
// conventions. The rules themselves live in entry_rules.h; this class only
// feeds them events and shows what comes back.
//
// Controls by object name: Text1 (date), Text2 (text), Text3(0)..Text3(9)
// (accounts), Text4(0)..Text4(9) (amounts), Command1 "Bokför", Command2
// "Rensa", Command3 "Guide", labels Label2..Label5 and Label7..Label24,
// lblDifferens (debit minus credit of the rows, Label25 its caption).

#include <QObject>
#include <array>
#include <string>
#include <vector>

#include "entry/entry_rules.h"
#include "entry/posting.h"
#include "ledger/records.h"
#include "widgets/field_text.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mivra {

class MainWindow;
class EntryFrames;

class EntryPanel : public QObject {
    Q_OBJECT

  public:
    // Builds the controls on the window's entry area.
    explicit EntryPanel(MainWindow& window);

    // The panel of a window, or nothing before InstallEntryCommands ran.
    static EntryPanel* Of(MainWindow& window);

    QLineEdit* date_field() const { return date_; }
    QLineEdit* text_field() const { return text_; }
    QLineEdit* account_field(int row) const { return accounts_[static_cast<std::size_t>(row)]; }
    QLineEdit* amount_field(int row) const { return amounts_[static_cast<std::size_t>(row)]; }
    QPushButton* post_button() const { return post_; }
    QPushButton* clear_button() const { return clear_; }
    QPushButton* guide_button() const { return guide_; }
    QLabel* difference_label() const { return difference_; }
    QPushButton* attach_button() const { return attach_; }
    QWidget* field(EntryField f) const;

    // The rules other commands call (quick postings, the guide).
    // Empties the text and all rows; the date stays.
    void ClearVoucherRows();
    // Whether the text or any row holds something typed.
    bool HoldsVoucher() const;
    // The change rule of account field `row`; runs on every change of its text.
    void AccountFieldChanged(int row);
    // The rule of an amount field that loses the focus.
    void AmountFieldLeft(int row);
    // The text field in upper case.
    void TextFieldLeft();

    // Bokför: posts the voucher in the fields, or shows why not.
    void Post();
    // Rensa: closes the guide, empties the date and the rows, focus to the date.
    void Clear();
    // Today's date in the date field, the focus there and the caret at its end.
    void ShowTodaysDate();

    // The fields as Windows-1252 texts.
    VoucherInput Input() const;

    // Who filled the rows now standing, for the history of the posting; the
    // window itself again once they are emptied.
    void set_filled_by(PostedBy how) { filled_by_ = how; }
    PostedBy filled_by() const { return filled_by_; }

    // Underlag for the voucher being entered: files (UTF-8 paths) attached to
    // the number it gets once posted. "Underlag..." adds one, as does a file
    // dropped on the window; Rensa lets go of them.
    void AddAttachment(const std::string& path);
    const std::vector<std::string>& pending_attachments() const { return pending_; }
    // Underlag...: a file chosen in the file dialog.
    void ChooseAttachment();

    // How often a refused key has beeped (tests listen for the beep here).
    int beep_count() const { return beeps_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainWindow& window_;
    QLineEdit* date_ = nullptr;
    QLineEdit* text_ = nullptr;
    std::array<QLineEdit*, kVoucherRows> accounts_{};
    std::array<QLineEdit*, kVoucherRows> amounts_{};
    QPushButton* post_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* guide_ = nullptr;
    QLabel* difference_ = nullptr;
    QPushButton* attach_ = nullptr;
    std::vector<std::string> pending_;
    EntryFrames* frames_ = nullptr;
    // The field that last took the focus: only its own loss of focus runs a
    // leave rule, not the stray one Qt sends when a rule moves the focus on.
    QLineEdit* current_ = nullptr;
    int beeps_ = 0;
    PostedBy filled_by_ = PostedBy::Window;

    void Build();
    // The difference between debit and credit of the rows as typed so far.
    void ShowDifference();
    void ShowPendingCount();
    void AttachPending(int voucher_no);
    bool Dropped(QEvent* event);
    bool KeyPress(QLineEdit* edit, QKeyEvent* event);
    void KeyRelease(QLineEdit* edit, QKeyEvent* event);
    void FieldLeft(QLineEdit* edit);
    void Beep();
    void FocusField(EntryField f);
    EntryField Locate(const QLineEdit* edit) const;
};

// The same rules through the window, for commands that only hold the window.
void ClearVoucherRows(MainWindow& window);
void AccountFieldChanged(MainWindow& window, int row);
void AmountFieldLeft(MainWindow& window, int row);
void TextFieldLeft(MainWindow& window);

}  // namespace mivra
