/*
 * Builds and runs the voucher entry form in the main window's entry area. The form has a date
 * field, a text field, kVoucherRows account and amount rows, the Bokför, Rensa, Guide and Underlag
 * buttons, and sunken frames drawn by EntryFrames. The panel filters the events of every field and
 * of the window itself. Key presses go through the rule for each field kind and TypeIntoField,
 * leaving a field runs its leaving rule, and dropped files join pending_. Post gathers the fields
 * into a VoucherInput, posts it, attaches the pending files to the new number and clears the rows.
 * The free functions at the end forward to the panel found by Of and do nothing when there is
 * none.
 */
#include "entry/entry_panel.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QValidator>

#include "entry/entry_frames.h"
#include "entry/entry_tools.h"
#include "entry/guide.h"
#include "entry/key_path.h"
#include "ledger/attachments.h"
#include "reports/vat_return.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_look.h"

namespace mivra {
namespace {

// Of looks the panel up by this object name among the window's direct children, so changing it
// breaks the lookup.
constexpr const char* kPanelName = "entry_panel";

// Positions and sizes of the entry window, in twips.
constexpr int kLabelLeft = 240;
constexpr int kFieldLeft = 1200;
constexpr int kLabelWidth = 855;
constexpr int kLabelHeight = 255;
constexpr int kFieldHeight = 240;
constexpr int kButtonTop = 240;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kDateTop = 600;
constexpr int kDateWidth = 755;
constexpr int kTextTop = 960;
constexpr int kTextWidth = 2895;
constexpr int kFirstRowTop = 1320;
constexpr int kRowStep = 360;
constexpr int kAccountWidth = 2295;
constexpr int kAmountLabelLeft = 3840;
constexpr int kAmountLabelWidth = 615;
constexpr int kAmountLeft = 4560;
constexpr int kAmountWidth = 1575;
constexpr int kDifferenceLabelLeft = 3480;
constexpr int kDifferenceLabelWidth = 1020;

// The labels before the rows keep the numbers they have always had.
constexpr int kFirstAccountLabel = 7;  // Label4 stands before row 0
constexpr int kFirstAmountLabel = 16;  // Label5 stands before row 0

QString RowName(const char* control, int row) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(control)).arg(row);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                  int width) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(Twips(left), Twips(top), Twips(width), Twips(kLabelHeight));
    return label;
}

}  // namespace

EntryPanel::EntryPanel(MainWindow& window) : QObject(&window), window_(window) {
    setObjectName(kPanelName);
    Build();
}

EntryPanel* EntryPanel::Of(MainWindow& window) {
    return window.findChild<EntryPanel*>(QLatin1String(kPanelName), Qt::FindDirectChildrenOnly);
}

void EntryPanel::Build() {
    QWidget* area = window_.entry_area();
    // The frames lie under everything else.
    frames_ = new EntryFrames(area);
    frames_->lower();
    // Each repaint of the frames sets the tool actions' checks from settings.tools again.
    frames_->on_repaint = [this] {
        for (EntryTool tool : kEntryTools) {
            if (QAction* a = window_.action(ToolText(tool).object_name)) {
                a->setChecked(ToolOn(window_.settings.tools, tool));
            }
        }
    };
    const QFont field_font = FieldFont();

    auto make_button = [&](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromUtf8(caption), area);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(Twips(left), Twips(kButtonTop), Twips(kButtonWidth), Twips(kButtonHeight));
        // A button with the focus acts on Enter as well as on Space.
        b->setAutoDefault(true);
        return b;
    };
    post_ = make_button("Command1", "Bokför", 2640);
    clear_ = make_button("Command2", "Rensa", 3840);
    guide_ = make_button("Command3", "Guide", 5040);
    attach_ = make_button("cmdUnderlag", "Underlag...", kAmountLeft);
    // Beside the voucher text, above the amounts: the buttons' row is full.
    attach_->setGeometry(Twips(kAmountLeft), Twips(kTextTop - 45), Twips(kAmountWidth),
                         Twips(kButtonHeight));
    connect(attach_, &QPushButton::clicked, this, [this] { ChooseAttachment(); });
    // Files dropped anywhere on the window are underlag of the voucher in it.
    window_.setAcceptDrops(true);
    // The window's own events reach eventFilter, which hands them to Dropped when the watched
    // object is the window.
    window_.installEventFilter(this);

    auto make_field = [&](const QString& name, int left, int top, int width, int max_length) {
        auto* edit = new QLineEdit(area);
        edit->setObjectName(name);
        edit->setGeometry(Twips(left), Twips(top), Twips(width), Twips(kFieldHeight));
        edit->setMaxLength(max_length);
        edit->setFrame(false);
        edit->setFont(field_font);
        edit->setValidator(NewCp1252Validator(edit));
        // Every field's keys and focus changes pass through this panel's eventFilter.
        edit->installEventFilter(this);
        // Only the date field, Text1, gets the wide dark lines.
        frames_->Frame(edit, name == QLatin1String("Text1"));
        return edit;
    };

    MakeLabel(area, "Label2", "Datum:", kLabelLeft, kDateTop, kLabelWidth);
    date_ = make_field("Text1", kFieldLeft, kDateTop, kDateWidth, kDateFieldLength);
    MakeLabel(area, "Label3", "Text:", kLabelLeft, kTextTop, kLabelWidth);
    text_ = make_field("Text2", kFieldLeft, kTextTop, kTextWidth, kTextFieldLength);
    for (int row = 0; row < kVoucherRows; ++row) {
        const int top = kFirstRowTop + kRowStep * row;
        QString account_label =
            QStringLiteral("Label%1").arg(row == 0 ? 4 : kFirstAccountLabel + row - 1);
        QString amount_label =
            QStringLiteral("Label%1").arg(row == 0 ? 5 : kFirstAmountLabel + row - 1);
        MakeLabel(area, account_label, "Konto:", kLabelLeft, top, kLabelWidth);
        MakeLabel(area, amount_label, "Belopp:", kAmountLabelLeft, top, kAmountLabelWidth);
        auto i = static_cast<std::size_t>(row);
        accounts_[i] =
            make_field(RowName("Text3", row), kFieldLeft, top, kAccountWidth, kAccountFieldLength);
        amounts_[i] =
            make_field(RowName("Text4", row), kAmountLeft, top, kAmountWidth, kAmountFieldLength);
        amounts_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Typing stays limited to the field's length once a long normal form is edited away.
        connect(amounts_[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // AmountFieldLeft may have widened the limit; the limit goes back once the text is
            // short enough again.
            if (text.size() <= static_cast<int>(kAmountFieldLength))
                amounts_[i]->setMaxLength(static_cast<int>(kAmountFieldLength));
        });
        connect(accounts_[i], &QLineEdit::textChanged, this,
                [this, row] { AccountFieldChanged(row); });
        // Every change to an amount recomputes the difference label.
        connect(amounts_[i], &QLineEdit::textChanged, this, &EntryPanel::ShowDifference);
    }
    // Beside the date, above the amounts it sums: how far the voucher is
    // from balancing while it is typed.
    QLabel* caption = MakeLabel(area, "Label25", "Differens:", kDifferenceLabelLeft, kDateTop,
                                kDifferenceLabelWidth);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    difference_ = MakeLabel(area, "lblDifferens", {}, kAmountLeft, kDateTop, kAmountWidth);
    difference_->setFont(field_font);
    difference_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShowDifference();
    if (QLabel* number = window_.voucher_label()) {
        number->setFont(field_font);
        frames_->Frame(number);
    }

    // Tab runs from the date to the text, then through each row's account and amount, then through
    // Bokför, Rensa and Guide. The Underlag button is not in this chain.
    QWidget* previous = date_;
    auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    chain(text_);
    for (int row = 0; row < kVoucherRows; ++row) {
        chain(account_field(row));
        chain(amount_field(row));
    }
    chain(post_);
    chain(clear_);
    chain(guide_);

    connect(post_, &QPushButton::clicked, this, &EntryPanel::Post);
    connect(clear_, &QPushButton::clicked, this, &EntryPanel::Clear);
    connect(guide_, &QPushButton::clicked, this, [this] { ShowGuide(window_); });
}

QWidget* EntryPanel::field(EntryField f) const {
    switch (f.kind) {
        case FieldKind::Date:
            return date_;
        case FieldKind::Text:
            return text_;
        case FieldKind::Account:
            return account_field(f.row);
        case FieldKind::Amount:
            return amount_field(f.row);
        case FieldKind::PostButton:
            return post_;
    }
    return nullptr;
}

EntryField EntryPanel::Locate(const QLineEdit* edit) const {
    if (edit == date_) return {FieldKind::Date};
    if (edit == text_) return {FieldKind::Text};
    for (int row = 0; row < kVoucherRows; ++row) {
        if (edit == account_field(row)) return {FieldKind::Account, row};
        if (edit == amount_field(row)) return {FieldKind::Amount, row};
    }
    return {FieldKind::PostButton};
}

void EntryPanel::FocusField(EntryField f) {
    if (QWidget* w = field(f)) w->setFocus(Qt::OtherFocusReason);
}

bool EntryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) return Dropped(event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The window's Ctrl+letter commands (the quick postings) act in
            // every field, before the field's own copy, paste and select-all.
            auto* key = static_cast<QKeyEvent*>(event);
            // Returning true keeps the override event from the line edit, so the field cannot
            // claim the key for its own copy, paste or select-all. The enabled action with the
            // same shortcut then fires instead.
            if (!(key->modifiers() & Qt::ControlModifier)) return false;
            QKeySequence pressed(key->keyCombination());
            for (QAction* a : window_.findChildren<QAction*>()) {
                if (a->isEnabled() && a->shortcut() == pressed) return true;
            }
            return false;
        }
        case QEvent::KeyPress:
            return KeyPress(edit, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            KeyRelease(edit, static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::FocusIn:
            current_ = edit;
            return false;
        case QEvent::FocusOut:
            // The leaving rule runs only for the field that last took the focus, and only when
            // LeavesField accepts the event.
            if (edit == current_ && LeavesField(event)) {
                current_ = nullptr;
                FieldLeft(edit);
            }
            return false;
        default:
            return false;
    }
}

bool EntryPanel::KeyPress(QLineEdit* edit, QKeyEvent* event) {
    const EntryField f = Locate(edit);
    // An edit that Locate does not know is given no rule, and the key passes through unchanged.
    if (f.kind == FieldKind::PostButton) return false;
    auto rule = [&](char key) {
        switch (f.kind) {
            case FieldKind::Date:
                return DateKeyPress(key);
            case FieldKind::Account:
                return AccountKeyPress(key, static_cast<std::size_t>(edit->text().size()),
                                       window_.last_key_was_backspace);
            case FieldKind::Amount:
                return AmountKeyPress(key, ToolOn(window_.settings.tools, EntryTool::Markor));
            default:
                return TextKeyPress(key);
        }
    };
    FieldKeyResult result =
        TypeIntoField(edit, event, rule, window_.services().ui, [this] { Beep(); });
    // Only an advance from an amount field moves the focus here, to the field FieldAfterAmount
    // gives.
    if (result.advance && f.kind == FieldKind::Amount) FocusField(FieldAfterAmount(f.row));
    // A key that was consumed never reaches the QLineEdit.
    return result.consumed;
}

void EntryPanel::KeyRelease(QLineEdit* edit, QKeyEvent* event) {
    ArrowKey arrow;
    if (event->key() == Qt::Key_Up) {
        arrow = ArrowKey::Up;
    } else if (event->key() == Qt::Key_Down) {
        arrow = ArrowKey::Down;
    } else {
        return;
    }
    const EntryField f = Locate(edit);
    // With Piltangenter on, Up and Down move between fields. Otherwise they only place the caret,
    // and only in an amount field.
    if (ToolOn(window_.settings.tools, EntryTool::Piltangenter)) {
        if (auto target = ArrowTarget(f, arrow)) FocusField(*target);
    } else if (f.kind == FieldKind::Amount) {
        edit->setCursorPosition(static_cast<int>(
            AmountCaretForArrow(arrow, static_cast<std::size_t>(edit->text().size()))));
    }
}

void EntryPanel::FieldLeft(QLineEdit* edit) {
    const EntryField f = Locate(edit);
    switch (f.kind) {
        case FieldKind::Text:
            TextFieldLeft();
            break;
        case FieldKind::Account: {
            std::string upper = UpperCp1252(FieldText(edit));
            // The upper-cased text is written back only when it differs from the field's text.
            if (upper != FieldText(edit)) SetFieldText(edit, upper);
            break;
        }
        case FieldKind::Amount:
            AmountFieldLeft(f.row);
            break;
        default:
            break;
    }
}

void EntryPanel::Beep() {
    ++beeps_;
    QApplication::beep();
}

void EntryPanel::ClearVoucherRows() {
    // The date is kept here, while Clear clears it separately. filled_by_ goes back to Window for
    // the next voucher.
    filled_by_ = PostedBy::Window;
    text_->clear();
    for (int row = 0; row < kVoucherRows; ++row) {
        account_field(row)->clear();
        amount_field(row)->clear();
    }
}

void EntryPanel::ShowDifference() {
    double sum = 0;
    for (int row = 0; row < kVoucherRows; ++row) {
        sum += ParseSignedAmount(FieldText(amount_field(row)));
    }
    // Trailing blanks of the formatted sum are dropped before it is shown.
    difference_->setText(QStringFromCp1252(std::string(TrimRight(FormatSignedAmount(sum)))));
}

bool EntryPanel::HoldsVoucher() const {
    // The date does not count: a form that has only a date holds no voucher.
    if (!text_->text().isEmpty()) return true;
    for (int row = 0; row < kVoucherRows; ++row) {
        if (!account_field(row)->text().isEmpty() || !amount_field(row)->text().isEmpty()) {
            return true;
        }
    }
    return false;
}

void EntryPanel::AccountFieldChanged(int row) {
    const Ledger* ledger = window_.ledger();
    if (!ledger) return;
    QLineEdit* edit = account_field(row);
    const EntryTools& tools = window_.settings.tools;
    CompletionTools completion{ToolOn(tools, EntryTool::Kontonamn),
                               ToolOn(tools, EntryTool::Markor), true};
    AccountChange change = AccountFieldChangeRule(FieldText(edit), ledger->accounts, completion,
                                                  window_.last_key_was_backspace);
    if (change.message) window_.services().ui.ShowMessage(*change.message);
    if (change.completed) SetFieldText(edit, *change.completed);
    // A finished account moves the focus to the amount on the same row.
    if (change.advance) FocusField({FieldKind::Amount, row});
}

void EntryPanel::AmountFieldLeft(int row) {
    std::array<std::string, kVoucherRows> texts;
    for (int r = 0; r < kVoucherRows; ++r)
        texts[static_cast<std::size_t>(r)] = FieldText(amount_field(r));
    const EntryTools& tools = window_.settings.tools;
    AmountLeft left = AmountFieldLeftRule(texts, row, ToolOn(tools, EntryTool::Belopp),
                                          ToolOn(tools, EntryTool::Bekrafta));
    // The normal form of 100 million and more has a character more than can be
    // typed; the field shows it whole, so posting refuses the amount itself
    // and not a text cut off before its sign.
    QLineEdit* field = amount_field(row);
    // When the normal form is longer than the typed limit, the limit is raised to its length so
    // SetFieldText can show it whole.
    field->setMaxLength(
        std::max(static_cast<int>(kAmountFieldLength), static_cast<int>(left.text.size())));
    SetFieldText(field, left.text);
    // With the Bekrafta rule's answer, the focus goes straight to Bokför.
    if (left.focus_to_post) post_->setFocus(Qt::OtherFocusReason);
}

void EntryPanel::TextFieldLeft() {
    std::string upper = UpperCp1252(FieldText(text_));
    if (upper != FieldText(text_)) SetFieldText(text_, upper);
}

VoucherInput EntryPanel::Input() const {
    VoucherInput input;
    input.date = FieldText(date_);
    input.text = FieldText(text_);
    for (int row = 0; row < kVoucherRows; ++row) {
        input.accounts[static_cast<std::size_t>(row)] = FieldText(account_field(row));
        input.amounts[static_cast<std::size_t>(row)] = FieldText(amount_field(row));
    }
    return input;
}

void EntryPanel::Post() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    const VoucherInput input = Input();
    auto question = ReportedPeriodQuestion(*ledger, input, window_.services().files);
    // When ReportedPeriodQuestion returns a question, posting goes on only on Yes.
    if (question && window_.Ask(*question) != Answer::Yes) return;
    // filled_by_ tells PostVoucher how the fields were filled. ClearVoucherRows resets it
    // afterwards.
    auto posted = PostVoucher(*ledger, input, filled_by_);
    if (!posted) {
        window_.HandleFailure(posted.failure());
        return;
    }
    if (posted->history_failure) window_.services().ui.ShowMessage(*posted->history_failure);
    // Pending files go to the number just posted. A failure there does not undo the posting.
    AttachPending(posted->voucher_no);
    // The voucher is on disk; only now does the window move on to the next number.
    window_.voucher_label()->setText(QString::number(ledger->next_voucher_no));
    ClearVoucherRows();
    // With the Datum tool on, the date stays for the next voucher and typing starts at the text.
    if (ToolOn(window_.settings.tools, EntryTool::Datum)) {
        text_->setFocus(Qt::OtherFocusReason);
    } else {
        date_->clear();
        date_->setFocus(Qt::OtherFocusReason);
    }
    if (QAction* recent = window_.action("Verifikationslista_senaste")) recent->setEnabled(true);
}

void EntryPanel::Clear() {
    CloseGuide(window_);
    // Only Clear drops the pending underlag; ClearVoucherRows keeps it.
    pending_.clear();
    ShowPendingCount();
    date_->clear();
    ClearVoucherRows();
    date_->setFocus(Qt::OtherFocusReason);
}

void EntryPanel::ShowTodaysDate() {
    SetFieldText(date_, DateFieldText(window_.services().clock.Today()));
    date_->setFocus(Qt::OtherFocusReason);
    // The caret goes to the end of the date, so typing goes on after it.
    date_->setCursorPosition(static_cast<int>(kDateFieldLength));
}

void EntryPanel::AddAttachment(const std::string& path) {
    // A path already pending is not added twice, but the count is still redrawn.
    if (std::find(pending_.begin(), pending_.end(), path) == pending_.end())
        pending_.push_back(path);
    ShowPendingCount();
}

void EntryPanel::ChooseAttachment() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Underlag till verifikationen";
    request.filter =
        "Underlag (*.pdf;*.jpg;*.jpeg;*.png)|*.pdf;*.jpg;*.jpeg;*.png|Alla filer (*)|*";
    request.must_exist = true;
    if (auto path = window_.services().ui.ChooseFile(request)) AddAttachment(*path);
}

void EntryPanel::ShowPendingCount() {
    attach_->setText(pending_.empty() ? QStringLiteral("Underlag...")
                                      : QStringLiteral("Underlag (%1)...").arg(pending_.size()));
}

void EntryPanel::AttachPending(int voucher_no) {
    if (pending_.empty()) return;
    std::vector<std::string> files;
    // pending_ is emptied before the attempt. Files that fail to attach are therefore not carried
    // over to the next voucher.
    files.swap(pending_);
    ShowPendingCount();
    const Ledger* ledger = window_.ledger();
    // Without a ledger the taken files are dropped without a message.
    if (!ledger) return;
    auto attached = AttachFiles(*ledger, voucher_no, files, window_.services().files);
    if (!attached) {
        // The voucher is posted; only its underlag is missing, and can be added later.
        window_.services().ui.ShowMessage({"Underlag",
                                           "Verifikation " + std::to_string(voucher_no) +
                                               " är bokförd, men underlaget kunde "
                                               "inte sparas: " +
                                               attached.failure().message.text +
                                               " Bifoga det under Verifikationer... i Dagbok.",
                                           Icon::Warning, Buttons::Ok});
        return;
    }
    if (attached->history_failure) window_.services().ui.ShowMessage(*attached->history_failure);
}

bool EntryPanel::Dropped(QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag is taken only when it carries URLs and a ledger is open. Otherwise the event
        // passes on to the window.
        if (!drag->mimeData()->hasUrls() || !window_.ledger()) return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls() || !window_.ledger()) return false;
    for (const QUrl& url : drop->mimeData()->urls()) {
        // URLs that are not local files are skipped. A local file's path is stored as UTF-8.
        if (url.isLocalFile()) AddAttachment(url.toLocalFile().toUtf8().toStdString());
    }
    drop->acceptProposedAction();
    return true;
}

// These forwarding functions act on the panel found by Of and do nothing when the window has none.
void ClearVoucherRows(MainWindow& window) {
    if (EntryPanel* panel = EntryPanel::Of(window)) panel->ClearVoucherRows();
}

void AccountFieldChanged(MainWindow& window, int row) {
    if (EntryPanel* panel = EntryPanel::Of(window)) panel->AccountFieldChanged(row);
}

void AmountFieldLeft(MainWindow& window, int row) {
    if (EntryPanel* panel = EntryPanel::Of(window)) panel->AmountFieldLeft(row);
}

void TextFieldLeft(MainWindow& window) {
    if (EntryPanel* panel = EntryPanel::Of(window)) panel->TextFieldLeft();
}

}  // namespace mivra
