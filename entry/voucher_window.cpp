/*
 * Builds the two modeless voucher windows. VoucherFinder turns its five filter fields into a
 * VoucherPager and hands it to VoucherListModel. That pager holds every voucher, or only the
 * numbers FindVouchers returns. The model formats a row only when the view asks for it, adding
 * live attachment counts. Enter, double-click or Visa passes the current row's number to
 * ShowVoucher, which reads that voucher and opens a VoucherViewWindow. Its Correct posts a
 * correction after a chain of checks and questions, then emits posted so the finder that opened it
 * searches again. The finder also searches again on activation whenever the ledger's voucher count
 * differs from listed_count_.
 */
#include "entry/voucher_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>

#include "entry/attachment_box.h"
#include "entry/correction.h"
#include "entry/posting.h"
#include "entry/quick_posting_commands.h"
#include "ledger/attachments.h"
#include "ledger/history.h"
#include "reports/vat_return.h"
#include "shell/handed_over_ledgers.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/busy_pointer.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_look.h"
#include "widgets/field_text.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {
namespace {

// True only for a key press of Return or of the keypad's Enter; key releases and every other event
// type give false.
bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Exactly one takes the singular; every other count, 0 included, takes the plural, so 0 gives "0
// verifikationer".
QString CountText(int count) {
    return count == 1 ? QStringLiteral("1 verifikation")
                      : QStringLiteral("%1 verifikationer").arg(count);
}

// After a voucher is posted outside the entry panel, the window moves on to
// the next number as Bokför does.
void ShowPosted(MainWindow& window) {
    // With no ledger open the number label keeps its old text.
    if (Ledger* ledger = window.ledger()) {
        window.voucher_label()->setText(QString::number(ledger->next_voucher_no));
    }
    // The recent-list action is enabled whether or not a ledger is open; a missing action is
    // skipped.
    if (QAction* recent = window.action("Verifikationslista_senaste")) recent->setEnabled(true);
}

}  // namespace

// Both members change inside one model reset, so attached views drop their rows and selection at
// once. The previous pager is destroyed on assignment, and a null pager leaves zero rows.
void VoucherListModel::SetPager(std::unique_ptr<VoucherPager> pager,
                                std::map<int, int> attachment_counts) {
    beginResetModel();
    pager_ = std::move(pager);
    attachment_counts_ = std::move(attachment_counts);
    endResetModel();
}

int VoucherListModel::rowCount(const QModelIndex& parent) const {
    // Flat table: child indices never have rows, and a null pager gives none.
    return parent.isValid() || !pager_ ? 0 : pager_->size();
}

int VoucherListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VoucherListModel::data(const QModelIndex& index, int role) const {
    if (!pager_ || !index.isValid()) return {};
    // Alignment is answered before the pager lookup, so asking for it reads no voucher. Number,
    // Debit and Attachments sit right, the rest left, all vertically centred.
    if (role == Qt::TextAlignmentRole) {
        bool right =
            index.column() == Number || index.column() == Debit || index.column() == Attachments;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole) return {};
    // Lines are fetched from the pager on demand. A row it cannot supply shows "?" in every column
    // instead of blank cells.
    const VoucherSummary* line = pager_->At(index.row());
    if (!line) return QStringLiteral("?");
    switch (index.column()) {
        case Number:
            return line->number;
        case Date:
            return QStringFromCp1252(FormatLedgerDate(line->date));
        case Text:
            return QStringFromCp1252(line->text);
        case Debit:
            return QStringFromCp1252(FormatMagnitude(line->debit));
        case Attachments: {
            // A voucher with no entry in the map gets an empty QVariant, so its cell stays blank
            // instead of showing 0.
            auto found = attachment_counts_.find(line->number);
            return found == attachment_counts_.end() ? QVariant() : QVariant(found->second);
        }
        case Accounts:
            return QStringFromCp1252(AccountsText(line->accounts));
        default:
            return {};
    }
}

QVariant VoucherListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical sections and every role other than display get an empty QVariant.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
        case Number:
            return QStringLiteral("Nr");
        case Date:
            return QStringLiteral("Datum");
        case Text:
            return QStringLiteral("Text");
        case Debit:
            return QStringLiteral("Debet");
        case Attachments:
            return QStringLiteral("Underlag");
        case Accounts:
            return QStringLiteral("Konton");
        default:
            return {};
    }
}

// A top-level window owned by the main window; WA_DeleteOnClose destroys it on close. So once it
// is closed, ShowVoucherFinder's lookup by object name finds nothing and builds a new one.
VoucherFinder::VoucherFinder(MainWindow& window)
    : QDialog(&window, Qt::Window | Qt::WindowCloseButtonHint), window_(window) {
    setObjectName("frmVerifikationer");
    setWindowTitle(QStringLiteral("Verifikationer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(kNothingToLoseProperty, true);
    setModal(false);
    resize(Twips(9600), Twips(7200));

    // The order of these five calls fixes the layout, because AddField places each field by how
    // many line edits already exist.
    text_ = AddField("txtText", QStringLiteral("Text:"), static_cast<int>(kVoucherTextWidth));
    account_ = AddField("txtKonto", QStringLiteral("Konto:"), 18);
    from_ = AddField("txtFranDatum", QString::fromUtf8("Från datum:"), 6);
    to_ = AddField("txtTillDatum", QStringLiteral("Till datum:"), 6);
    amount_ = AddField("txtBelopp", QStringLiteral("Belopp:"), 14);
    auto* search = MakeButton(this, "cmdSok", QString::fromUtf8("Sök"), 7800, 120, 1560, 375);
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    auto* all = MakeButton(this, "cmdAlla", QStringLiteral("Visa alla"), 7800, 600, 1560, 375);
    connect(all, &QPushButton::clicked, this, [this] { ShowAll(); });

    model_ = new VoucherListModel(this);
    table_ = new QTableView(this);
    table_->setObjectName("tblVerifikationer");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing needs every row measured.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Accounts, the last column, takes the remaining width, which is why it gets no explicit width
    // below.
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(VoucherListModel::Number, Twips(800));
    table_->setColumnWidth(VoucherListModel::Date, Twips(900));
    table_->setColumnWidth(VoucherListModel::Text, Twips(2900));
    table_->setColumnWidth(VoucherListModel::Debit, Twips(1500));
    table_->setColumnWidth(VoucherListModel::Attachments, Twips(900));
    table_->setGeometry(Twips(240), Twips(1800), Twips(9120), Twips(4560));
    // Routes Enter on the table through eventFilter, where it opens the current voucher.
    table_->installEventFilter(this);
    connect(table_, &QTableView::doubleClicked, this, [this] { ShowCurrent(); });

    count_ = MakeLabel(this, "lblAntal", {}, 240, 6480, 3000, 375);
    auto* show = MakeButton(this, "cmdVisa", QStringLiteral("Visa"), 6240, 6480, 1440, 375);
    connect(show, &QPushButton::clicked, this, [this] { ShowCurrent(); });
    auto* close_button =
        MakeButton(this, "cmdStang", QString::fromUtf8("Stäng"), 7920, 6480, 1440, 375);
    connect(close_button, &QPushButton::clicked, this, [this] { close(); });

    // Opening another ledger closes the finder, since its list was built from the previous ledger.
    connect(&window, &MainWindow::ledgerOpened, this, [this] { close(); });
    // Fills the list before the first show. With no ledger open Search returns early, and both the
    // list and the count label stay empty.
    ShowAll();
    FixFormSize(this);
}

QLineEdit* VoucherFinder::AddField(const char* object_name, const QString& caption,
                                   int max_length) {
    // Text and account in the left column, the dates and the amount in the right.
    const int index = static_cast<int>(findChildren<QLineEdit*>().size());
    const int column = index < 2 ? 0 : 1;
    const int row = index < 2 ? index : index - 2;
    const int x = 240 + column * 3780;
    const int y = 120 + row * 480;
    auto* label = MakeLabel(this, "", caption, x, y, 1080, 375);
    auto* field = MakeField(this, object_name, x + 1080, y, 2580, 375, max_length);
    // Each field reports to eventFilter, where Enter runs Search.
    field->installEventFilter(this);
    label->setBuddy(field);
    return field;
}

// Enter from the table opens the current voucher, and Enter from any filter field runs Search.
// Returning true consumes the key, so neither the widget nor a default button sees it. All other
// events go to the base filter.
bool VoucherFinder::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnter(event)) {
        if (watched == table_) {
            ShowCurrent();
        } else {
            Search();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool VoucherFinder::event(QEvent* event) {
    // A voucher posted while the list was in the background joins it on return.
    if (event->type() == QEvent::WindowActivate) {
        // List stores -1 when no ledger was open, so any ledger open at activation forces a
        // search. The search keeps whatever the filter fields hold.
        if (Ledger* ledger = window_.ledger(); ledger && ledger->voucher_count() != listed_count_) {
            Search();
        }
    }
    return QDialog::event(event);
}

// The fields are read afresh on each call. A parse or search failure is reported and leaves the
// current list as it was.
void VoucherFinder::Search() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    FilterFields fields{FieldText(text_), FieldText(account_), FieldText(from_), FieldText(to_),
                        FieldText(amount_)};
    auto filter = ParseFilter(fields);
    if (!filter) {
        window_.HandleFailure(filter.failure());
        return;
    }
    // An empty filter lists every voucher without running FindVouchers.
    if (filter->Empty()) {
        List(std::make_unique<VoucherPager>(*ledger));
        return;
    }
    // The optional lets the BusyPointer's scope end before any failure message, so the message
    // appears under the normal pointer.
    std::optional<Outcome<std::vector<int>>> found;
    {
        BusyPointer busy;
        found.emplace(FindVouchers(*ledger, *filter));
    }
    if (!*found) {
        window_.HandleFailure(found->failure());
        return;
    }
    List(std::make_unique<VoucherPager>(*ledger, std::move(found->value())));
}

void VoucherFinder::ShowAll() {
    // Clearing first makes Search see an empty filter and take the list-everything path.
    for (QLineEdit* field : {text_, account_, from_, to_, amount_}) field->clear();
    Search();
}

void VoucherFinder::List(std::unique_ptr<VoucherPager> pager) {
    // The count this list reflects; event compares against it on activation to notice vouchers
    // posted meanwhile.
    listed_count_ = window_.ledger() ? window_.ledger()->voucher_count() : -1;
    // Read before the pager is moved into the model below, after which pager is null.
    int count = pager->size();
    // Only the live attachments count; a wrong one is no underlag.
    std::map<int, int> attachments;
    if (Ledger* ledger = window_.ledger()) {
        // Attachments are reloaded from the ledger path on every listing. If loading fails the map
        // stays empty and the column blank, with no message.
        auto all = LoadAttachments(ledger->ledger_path, window_.services().files);
        if (all) {
            for (const auto& a : *all) {
                // Counted per voucher number; for example three live and one wrong attachment on
                // voucher 12 show 3.
                if (!a.wrong()) ++attachments[a.voucher_no];
            }
        }
    }
    model_->SetPager(std::move(pager), std::move(attachments));
    count_->setText(CountText(count));
    // With zero rows nothing is selected or scrolled.
    if (count > 0) {
        // Newest last, and the newest where the eye lands.
        table_->selectRow(count - 1);
        table_->scrollToBottom();
    }
}

// Does nothing without a current row. Otherwise this finder is the parent, which ShowVoucher uses
// to search again after a correction.
void VoucherFinder::ShowCurrent() {
    QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    ShowVoucher(window_, model_->VoucherNo(current.row()), this);
}

// Owns the ShownVoucher it was given and never rereads it, so labels and rows show the voucher as
// it was when the window opened.
VoucherViewWindow::VoucherViewWindow(MainWindow& window, ShownVoucher voucher, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint),
      window_(window),
      voucher_(std::move(voucher)) {
    setObjectName("frmVerifikation");
    setWindowTitle(QStringLiteral("Verifikation %1").arg(voucher_.number));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(kNothingToLoseProperty, true);
    setModal(false);
    setFixedSize(Twips(7200), Twips(8040));

    const VoucherRecord& record = voucher_.record;
    MakeLabel(this, "lblNummer", QStringLiteral("Verifikation %1").arg(voucher_.number), 240, 120,
              3000, 300);
    MakeLabel(this, "lblDatum",
              QStringLiteral("Datum: ") + QStringFromCp1252(FormatLedgerDate(record.date)), 3600,
              120, 3000, 300);
    MakeLabel(this, "lblText", QStringLiteral("Text: ") + QStringFromCp1252(TrimRight(record.text)),
              240, 480, 6600, 300);

    // The row count comes from voucher_.rows, so the loop below indexes it within range.
    auto* rows = new QTableWidget(static_cast<int>(voucher_.rows.size()), 3, this);
    rows->setObjectName("tblRader");
    rows->setHorizontalHeaderLabels(
        {QStringLiteral("Konto"), QStringLiteral("Namn"), QStringLiteral("Belopp")});
    rows->verticalHeader()->hide();
    rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows->setFont(FieldFont());
    for (int i = 0; i < rows->rowCount(); ++i) {
        const ShownRow& row = voucher_.rows[static_cast<std::size_t>(i)];
        rows->setItem(i, 0, new QTableWidgetItem(QString::number(row.account)));
        rows->setItem(i, 1, new QTableWidgetItem(QStringFromCp1252(row.name)));
        auto* amount = new QTableWidgetItem(QStringFromCp1252(FormatSignedAmount(row.amount)));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->setItem(i, 2, amount);
    }
    rows->setColumnWidth(0, Twips(900));
    rows->setColumnWidth(1, Twips(2700));
    rows->horizontalHeader()->setStretchLastSection(true);
    rows->setGeometry(Twips(240), Twips(840), Twips(6720), Twips(3000));

    MakeLabel(this, "lblDebet",
              QStringLiteral("Summa debet: ") + QStringFromCp1252(FormatDecimal(voucher_.debit)),
              240, 3960, 3200, 300);
    MakeLabel(this, "lblKredit",
              QStringLiteral("Summa kredit: ") + QStringFromCp1252(FormatDecimal(voucher_.credit)),
              3600, 3960, 3200, 300);

    // Who corrected it and when, or which voucher it corrects.
    QString note;
    if (Ledger* ledger = window.ledger()) {
        auto history = ReadHistory(ledger->ledger_path, window.services().files);
        // A missing or unreadable history reads as empty text. With no note, or no ledger,
        // lblKorrigering stays blank.
        auto text = CorrectionNote(*ledger, voucher_, ParseHistory(history.value_or("")));
        if (text) note = ToQString(*text);
    }
    MakeLabel(this, "lblKorrigering", note, 240, 4260, 6720, 300);

    auto* date_label = new QLabel(QStringLiteral("Korrigeringsdatum:"), this);
    date_label->setGeometry(Twips(240), Twips(4560), Twips(1800), Twips(375));
    date_ = new QLineEdit(this);
    date_->setObjectName("txtKorrDatum");
    date_->setFont(FieldFont());
    date_->setMaxLength(6);
    // Digits only, at most six; the text placed below comes from DefaultCorrectionDate applied to
    // today.
    date_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), date_));
    if (const Ledger* ledger = window.ledger()) {
        date_->setText(QStringFromCp1252(FormatLedgerDate(
            DefaultCorrectionDate(ledger->properties, window.services().clock.Today()))));
    }
    date_->setGeometry(Twips(2040), Twips(4560), Twips(1000), Twips(375));
    date_label->setBuddy(date_);

    auto* correct =
        MakeButton(this, "cmdKorrigera", QStringLiteral("Korrigera"), 3240, 4560, 1440, 375);
    connect(correct, &QPushButton::clicked, this, [this] { Correct(); });
    auto* copy = MakeButton(this, "cmdKopiera", QStringLiteral("Kopiera till inmatning"), 240, 5280,
                            2400, 375);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToEntry(); });
    auto* close_button =
        MakeButton(this, "cmdStang", QString::fromUtf8("Stäng"), 5520, 5280, 1440, 375);
    connect(close_button, &QPushButton::clicked, this, [this] { close(); });
    // As the default button, Stäng takes Enter pressed in the date field, so Enter closes the
    // window instead of posting a correction.
    close_button->setDefault(true);

    auto* attachments = new AttachmentBox(window, voucher_.number, this);
    attachments->move(Twips(240), Twips(5880));

    // Like the finder, the view closes when another ledger is opened.
    connect(&window, &MainWindow::ledgerOpened, this, [this] { close(); });
    FixFormSize(this);
}

// Stops at the first failure or non-Yes answer, each before anything is posted. The order is
// prepare, check on a copy, the already-corrected question, the correction question, the
// reported-period question, then PostVoucher.
void VoucherViewWindow::Correct() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    auto prepared = PrepareCorrection(*ledger, voucher_.number, FieldText(date_));
    if (!prepared) {
        window_.HandleFailure(prepared.failure());
        return;
    }
    // A correction that cannot be posted (a date outside the year) is refused
    // before the user is asked to look it over. The checks run on a copy, as
    // they name the accounts they pass.
    AccountTable scratch = ledger->accounts;
    if (auto checked = CheckVoucher(scratch, ledger->properties, prepared->input); !checked) {
        window_.HandleFailure(checked.failure());
        return;
    }
    // A set earlier means the voucher has a prior correction, which costs one more Yes before the
    // usual question.
    if (prepared->earlier &&
        window_.Ask(AlreadyCorrectedQuestion(voucher_.number, *prepared->earlier)) != Answer::Yes) {
        return;
    }
    if (window_.Ask(CorrectionQuestion(*prepared)) != Answer::Yes) return;
    // A correction changes the VAT accounts it touches as much as any voucher does.
    auto question = ReportedPeriodQuestion(*ledger, prepared->input, window_.services().files);
    // An empty question means there is nothing to ask, and posting goes ahead.
    if (question && window_.Ask(*question) != Answer::Yes) return;
    auto correction = PostVoucher(*ledger, prepared->input, PostedBy::Correction);
    if (!correction) {
        window_.HandleFailure(correction.failure());
        return;
    }
    // The correction stays posted even when writing history failed; that failure is only shown as
    // a message.
    if (correction->history_failure)
        window_.services().ui.ShowMessage(*correction->history_failure);
    // Updates the main window's next-number label first, then signals posted, which ShowVoucher
    // links to the parent finder's Search.
    ShowPosted(window_);
    emit posted();
    MessageBox offer{"Korrigera",
                     "Verifikation " + std::to_string(correction->voucher_no) +
                         " har bokförts och korrigerar verifikation " +
                         std::to_string(voucher_.number) +
                         ". Ska den ursprungliga verifikationens rader föras in i inmatningen, så "
                         "att den rätta verifikationen kan skrivas utifrån dem?",
                     Icon::Question, Buttons::YesNo};
    // The original rows go into the entry only after Yes. The window closes only when
    // PutVoucherInEntry succeeds; otherwise it stays open on the original voucher.
    if (window_.Ask(offer) == Answer::Yes &&
        PutVoucherInEntry(window_, voucher_.record, EntryUse::Rework)) {
        close();
        BringEntryForward(window_);
    }
}

void VoucherViewWindow::CopyToEntry() {
    // A refusal from the entry leaves this window open.
    if (!PutVoucherInEntry(window_, voucher_.record, EntryUse::Repeat)) return;
    close();
    BringEntryForward(window_);
}

VoucherFinder* ShowVoucherFinder(MainWindow& window) {
    // Reuses a finder found by object name among the main window's children. Only when none is
    // found is a new one built, and that one starts by listing all vouchers.
    auto* finder = window.findChild<VoucherFinder*>(QStringLiteral("frmVerifikationer"));
    if (!finder) finder = new VoucherFinder(window);
    finder->show();
    finder->raise();
    finder->activateWindow();
    return finder;
}

VoucherViewWindow* ShowVoucher(MainWindow& window, int number, QWidget* parent) {
    Ledger* ledger = window.ledger();
    // Null with no ledger open, or after reporting why the voucher could not be read.
    if (!ledger) return nullptr;
    auto shown = ReadShownVoucher(*ledger, number);
    if (!shown) {
        window.HandleFailure(shown.failure());
        return nullptr;
    }
    auto* view = new VoucherViewWindow(window, std::move(*shown), parent);
    // The list it was opened from shows the correction at once.
    if (auto* finder = qobject_cast<VoucherFinder*>(parent)) {
        QObject::connect(view, &VoucherViewWindow::posted, finder, [finder] { finder->Search(); });
    }
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}

void InstallVoucherCommands(MainWindow& window) {
    QAction* item = window.AddAction(window.menu("mnu_dagbok"), "mnu_verifikationer",
                                     QStringLiteral("Verifikationer..."));
    MainWindow* w = &window;
    // The main window is both the captured target and the connection context.
    QObject::connect(item, &QAction::triggered, w, [w] { ShowVoucherFinder(*w); });
}

}  // namespace mivra
