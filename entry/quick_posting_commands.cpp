/*
 * Puts the quick-posting templates and posted vouchers into the entry panel of the main window.
 * PanelForm adapts the panel's fields to the QuickPostingForm interface, so the shared routines
 * UseQuickPosting and FillForm act on the real widgets. InstallQuickPostingCommands adds one menu
 * item per template letter, each running RunQuickPosting, which either saves or recalls the
 * template and then retitles its item with the template's text. PutVoucherInEntry fills the fields
 * from a posted voucher, and BringEntryForward raises the window so the user can work on it.
 */
#include "entry/quick_posting_commands.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "entry/entry_panel.h"
#include "entry/entry_tools.h"
#include "entry/quick_postings.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "widgets/qt_services.h"

namespace mivra {
namespace {

// The entry panel's fields, as the quick-posting routine sees them.
class PanelForm final : public QuickPostingForm {
  public:
    explicit PanelForm(EntryPanel& panel) : panel_(panel) {}

    std::string Text() const override { return FieldText(panel_.text_field()); }
    void SetText(std::string_view text) override { SetFieldText(panel_.text_field(), text); }
    std::string Account(int row) const override { return FieldText(panel_.account_field(row)); }
    void SetAccount(int row, std::string_view text) override {
        SetFieldText(panel_.account_field(row), text);
    }
    std::string Amount(int row) const override { return FieldText(panel_.amount_field(row)); }
    void SetAmount(int row, std::string_view text) override {
        SetFieldText(panel_.amount_field(row), text);
    }
    void AccountFieldChanged(int row) override { panel_.AccountFieldChanged(row); }
    void AmountFieldLeft(int row) override { panel_.AmountFieldLeft(row); }
    void TextFieldLeft() override { panel_.TextFieldLeft(); }
    // Does nothing when the panel has no widget for the requested field.
    void Focus(EntryField field) override {
        if (QWidget* w = panel_.field(field)) w->setFocus(Qt::OtherFocusReason);
    }

  private:
    EntryPanel& panel_;
};

// The range the menu loop walks, one item per template.
constexpr char kFirstLetter = QuickPostingLetter(0);
constexpr char kLastLetter = QuickPostingLetter(kQuickPostingCount - 1);

QString MenuCaption(char letter, const std::string& text_field) {
    QString caption = QStringFromCp1252(QuickPostingCaption(letter, text_field));
    // Without doubling, Qt would take an ampersand in the template text as a shortcut marker and
    // hide it.
    caption.replace('&', QStringLiteral("&&"));  // a template text is no mnemonic
    return caption;
}

void RunQuickPosting(MainWindow& window, QAction* item, char letter) {
    EntryPanel* panel = EntryPanel::Of(window);
    Ledger* ledger = window.ledger();
    // Without a panel or an open ledger the command does nothing.
    if (!panel || !ledger) return;
    PanelForm form(*panel);
    bool kontonamn = ToolOn(window.settings.tools, EntryTool::Kontonamn);
    if (!UseQuickPosting(letter, form, *ledger, window.services().ui, kontonamn)) return;
    panel->set_filled_by(PostedBy::QuickPosting);
    // Retitled only after a successful save or recall; an empty text field leaves the letter
    // itself as the caption.
    item->setText(MenuCaption(letter, form.Text()));
}

}  // namespace

bool PutVoucherInEntry(MainWindow& window, const VoucherRecord& voucher, EntryUse use) {
    EntryPanel* panel = EntryPanel::Of(window);
    Ledger* ledger = window.ledger();
    if (!panel || !ledger) return false;
    PanelForm form(*panel);
    // The question comes only when some field already holds something; a refusal leaves the fields
    // untouched.
    if (FormIsFilled(form) && window.Ask(ReplaceFilledFieldsQuestion()) != Answer::Yes)
        return false;
    // Cleared first so that rows the voucher leaves empty do not keep old amounts.
    panel->ClearVoucherRows();
    // Every row names its account, whatever the Kontonamn tool says: a
    // posted voucher's accounts all have names, and Bokför wants them.
    FillForm(voucher, form, ledger->accounts, true);
    // For Repeat the focus stays where FillForm put it.
    if (use == EntryUse::Rework) panel->text_field()->setFocus(Qt::OtherFocusReason);
    return true;
}

void BringEntryForward(MainWindow& window) {
    auto forward = [&window] {
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    };
    forward();
    // A window closing just before hands the focus to its own parent (the
    // list) once control returns; the entry window takes it back after that.
    QTimer::singleShot(0, &window, forward);
}

void InstallQuickPostingCommands(MainWindow& window) {
    QMenu* dagbok = window.menu("mnu_dagbok");
    // A separator only when Dagbok already has items.
    if (!dagbok->actions().isEmpty()) dagbok->addSeparator();
    QMenu* quick = dagbok->addMenu(QStringLiteral("Snabbkontering"));
    quick->setObjectName("mnu_snabbkontering");
    for (char letter = kFirstLetter; letter <= kLastLetter; ++letter) {
        std::string name = "mnu_autokontering_";
        name += letter;
        // The shortcut counts from Ctrl+A by the letter's offset from kFirstLetter, so the third
        // template is Ctrl+C.
        QAction* item = window.AddAction(
            quick, name.c_str(), QString(QChar(letter)),
            QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + (letter - kFirstLetter))));
        MainWindow* w = &window;
        // The window is the connection's context, so the slot goes when the window does.
        QObject::connect(item, &QAction::triggered, w,
                         [w, item, letter] { RunQuickPosting(*w, item, letter); });
    }
}

}  // namespace mivra
