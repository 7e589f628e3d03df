/*
 * Shows a read bank statement as the "Bankhändelser" dialog and lets the user post its lines.
 * ReadStatementCommand, installed in the menu, reads the chosen file, asking for a CSV column
 * mapping when no reader knows the format. It then opens a BankWindow that holds the bytes, the
 * reading and the bank account. The window fills a table from the reading's lines and proposals;
 * edits to counter-account and VAT change the proposals and are also kept in chosen_by_user_ by
 * row. Posting, saving a rule and editing the rules all end in Reread, which reads the kept bytes
 * again and puts the user's choices back on unposted rows.
 */
#include "exchange/bank_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "exchange/bank_csv.h"
#include "ledger/ledger_file_dialog.h"
#include "ledger/ledger_settings.h"
#include "platform/atomic_file.h"
#include "reports/vat_return.h"
#include "shell/main_window.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/busy_pointer.h"
#include "widgets/dialog_fields.h"
#include "widgets/field_text.h"
#include "widgets/fit_captions.h"

namespace mivra {
namespace {

constexpr const char* kTitle = "Bankhändelser";
constexpr const char* kObjectName = "FormBankhandelser";
// A description and its patterns separated by '|': one pair for statements and one for all files.
constexpr const char* kFilter =
    "Kontoutdrag (*.xml *.csv *.txt *.xlsx)|*.xml;*.csv;*.txt;*.xlsx|Alla filer (*)|*";
// The table's column order; kColumns is the column count the table is created with.
enum Column { kDate, kAmount, kText, kAccount, kVat, kStatus, kColumns };
// Fill advances the progress bar and repaints once per this many rows.
constexpr int kProgressStep = 500;

void Tell(MainWindow& window, const std::string& text, Icon icon = Icon::Warning) {
    // Warnings get the title "Felmeddelande" and other icons get "Meddelande"; there is only ever
    // an OK button.
    window.Ask({icon == Icon::Warning ? "Felmeddelande" : "Meddelande", text, icon, Buttons::Ok});
}

// Takes the account number at the start of a field's text. "1930" and "1930 Bank" give 1930, while
// "193", "19300" and "1930x" give nothing. A completed "NNNN name" field therefore reads back as
// its number.
std::optional<int> LeadingAccount(const std::string& text) {
    std::string_view t = Trim(text);
    if (t.size() < 4 || t.substr(0, 4).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    if (t.size() > 4 && t[4] != ' ') return std::nullopt;
    return std::stoi(std::string(t.substr(0, 4)));
}

// OK and Avbryt at the right, answering `dialog`.
QHBoxLayout* OkCancelRow(QDialog* dialog) {
    // The buttons belong to the dialog. The returned layout has no parent until the caller adds
    // it.
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName("cmdOK");
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
    cancel->setObjectName("cmdAvbryt");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// The rules file as text, edited whole and checked before it is saved.
class RulesDialog final : public QDialog {
  public:
    RulesDialog(QWidget* parent, const std::string& text) : QDialog(parent) {
        setObjectName("FormRegler");
        setWindowTitle(QStringLiteral("Regler för bankhändelser"));
        auto* help = new QLabel(
            QString::fromUtf8("En regel per rad: TEXT;KONTO eller TEXT;KONTO;MOMS (25, 12 "
                              "eller 6). Första regel vars text finns i raden gäller; * "
                              "gäller alla rader."),
            this);
        help->setWordWrap(true);
        edit_ = new QPlainTextEdit(this);
        edit_->setObjectName("txtRegler");
        edit_->setPlainText(ToQString(text));
        edit_->setMinimumSize(480, 300);
        QHBoxLayout* buttons = OkCancelRow(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(help);
        layout->addWidget(edit_);
        layout->addLayout(buttons);
        FixFormSize(this);
    }
    std::string text() const {
        std::string t = FromQString(edit_->toPlainText());
        // The saved text always ends with a line end, just as AppendBankRule leaves the file.
        if (!t.empty() && !t.ends_with('\n')) t += '\n';
        return t;
    }

  private:
    QPlainTextEdit* edit_;
};

// How a CSV file no reader knows is laid out, saved once for the bank
// account. The file's first lines are shown to count the columns by.
class CsvMappingDialog final : public QDialog {
  public:
    CsvMappingDialog(QWidget* parent, std::string_view bytes, int bank_account) : QDialog(parent) {
        setObjectName("FormKolumner");
        setWindowTitle(QStringLiteral("Kolumner i kontoutdraget"));
        auto* preview = new QPlainTextEdit(this);
        preview->setObjectName("txtForhandsvisning");
        preview->setReadOnly(true);
        preview->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Only the first 2000 bytes are previewed, shown as UTF-8 when valid and otherwise as
        // Windows-1252.
        std::string head(bytes.substr(0, 2000));
        preview->setPlainText(IsValidUtf8(head) ? ToQString(head) : QStringFromCp1252(head));
        preview->setMinimumSize(520, 120);
        // Column spin boxes run from 0 to 200; 0 means no column and is shown as "ingen".
        auto column = [this](const char* name, int value) {
            auto* box = new QSpinBox(this);
            box->setObjectName(name);
            box->setRange(0, 200);
            box->setSpecialValueText(QStringLiteral("ingen"));
            box->setValue(value);
            return box;
        };
        auto choice = [this](const char* name, QStringList items) {
            auto* box = new QComboBox(this);
            box->setObjectName(name);
            box->addItems(items);
            return box;
        };
        // Defaults: date in column 1, amount in column 2, text in column 3 and one header line.
        date_ = column("spnDatum", 1);
        amount_ = column("spnBelopp", 2);
        debit_ = column("spnDebet", 0);
        credit_ = column("spnKredit", 0);
        texts_ = new QLineEdit(QStringLiteral("3"), this);
        texts_->setObjectName("txtTextkolumner");
        separator_ = choice("cboAvgransare", {";", ",", "Tab"});
        decimal_ = choice("cboDecimaltecken", {",", "."});
        format_ = choice("cboDatumformat", {"ÅÅÅÅ-MM-DD", "ÅÅÅÅ/MM/DD", "ÅÅÅÅMMDD", "ÅÅMMDD",
                                            "DD.MM.ÅÅÅÅ", "DD/MM/ÅÅÅÅ"});
        encoding_ = choice("cboTeckenkodning", {"UTF-8", "Windows-1252"});
        // The encoding is preselected from the whole file: UTF-8 when every byte is valid UTF-8,
        // otherwise Windows-1252.
        encoding_->setCurrentIndex(IsValidUtf8(bytes) ? 0 : 1);
        headers_ = column("spnRubrikrader", 1);
        // For header lines, 0 is shown as a plain number rather than "ingen".
        headers_->setSpecialValueText(QString());
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Datumkolumn:"), date_);
        form->addRow(QStringLiteral("Beloppskolumn:"), amount_);
        form->addRow(QStringLiteral("eller debetkolumn (ut):"), debit_);
        form->addRow(QStringLiteral("och kreditkolumn (in):"), credit_);
        form->addRow(QStringLiteral("Textkolumner (t.ex. 3,4):"), texts_);
        form->addRow(QStringLiteral("Avgränsare:"), separator_);
        form->addRow(QStringLiteral("Decimaltecken:"), decimal_);
        form->addRow(QStringLiteral("Datumformat:"), format_);
        form->addRow(QStringLiteral("Teckenkodning:"), encoding_);
        form->addRow(QStringLiteral("Rubrikrader att hoppa över:"), headers_);
        QHBoxLayout* buttons = OkCancelRow(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(
            QStringLiteral("Kolumnerna räknas från 1. Beskrivningen sparas för bankkonto %1.")
                .arg(bank_account),
            this));
        layout->addWidget(preview);
        layout->addLayout(form);
        layout->addLayout(buttons);
        FixFormSize(this);
    }

    // Nothing, with the reason, when the columns do not describe a table.
    std::optional<CsvMapping> mapping(std::string& why) const {
        CsvMapping m;
        m.date_column = date_->value();
        m.amount_column = amount_->value();
        m.debit_column = debit_->value();
        m.credit_column = credit_->value();
        // "3, 4" gives text columns 3 and 4. Empty parts are skipped, so "3,,4" still gives 3 and
        // 4, and an empty field gives no text columns.
        for (const QString& part : texts_->text().split(',', Qt::SkipEmptyParts)) {
            bool number = false;
            int c = part.trimmed().toInt(&number);
            if (!number || c < 1 || c > 200) {
                why = "Textkolumnerna anges som nummer med komma emellan, t.ex. 3,4.";
                return std::nullopt;
            }
            m.text_columns.push_back(c);
        }
        const QString separator = separator_->currentText();
        // Separator and decimal mark are the first Latin-1 byte of the chosen item; "Tab" is the
        // only one given by name.
        m.separator = separator == "Tab" ? '\t' : separator.toLatin1().at(0);
        m.decimal_mark = decimal_->currentText().toLatin1().at(0);
        m.date_format = FromQString(format_->currentText());
        m.utf8 = encoding_->currentIndex() == 0;
        m.header_lines = headers_->value();
        // A date column is required, plus either an amount column or both debit and credit. Amount
        // 0 with debit 4 and credit 5 passes; amount 0 with debit 4 alone is refused.
        if (m.date_column == 0 ||
            (m.amount_column == 0 && (m.debit_column == 0 || m.credit_column == 0))) {
            why = "Ange datumkolumnen och beloppskolumnen, eller både debet- och kreditkolumnen.";
            return std::nullopt;
        }
        return m;
    }

  private:
    QSpinBox *date_, *amount_, *debit_, *credit_, *headers_;
    QLineEdit* texts_;
    QComboBox *separator_, *decimal_, *format_, *encoding_;
};

}  // namespace

BankWindow::BankWindow(MainWindow& window, std::string statement_bytes, BankReading reading,
                       int bank_account)
    : QDialog(&window),
      window_(window),
      bytes_(std::move(statement_bytes)),
      reading_(std::move(reading)),
      bank_account_(bank_account) {
    setObjectName(kObjectName);
    setWindowTitle(QString::fromUtf8(kTitle));
    // The window deletes itself when closed. ReadStatementCommand finds an open one by kObjectName
    // and closes it before opening a new one.
    setAttribute(Qt::WA_DeleteOnClose);

    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName("tblBank");
    table_->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Belopp"),
                                       QStringLiteral("Text"), QStringLiteral("Motkonto"),
                                       QStringLiteral("Moms"), QStringLiteral("Status")});
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected, and PostSelected posts all of them.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setMinimumSize(820, 420);
    table_->setColumnWidth(kDate, 90);
    table_->setColumnWidth(kAmount, 110);
    table_->setColumnWidth(kText, 200);
    table_->setColumnWidth(kAccount, 150);
    table_->setColumnWidth(kVat, 50);

    balance_ = new QLabel(this);
    balance_->setObjectName("lblSaldo");
    balance_->setWordWrap(true);
    balance_->setMinimumHeight(48);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("prgLas");
    progress_->setTextVisible(false);

    QPushButton* post = MakeLayoutButton(this, "cmdBokfor", "Bokför markerade");
    QPushButton* rule = MakeLayoutButton(this, "cmdRegel", "Spara som regel");
    QPushButton* rules = MakeLayoutButton(this, "cmdRegler", "Regler...");
    QPushButton* close_button = MakeLayoutButton(this, "cmdStang", "Stäng");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(post);
    buttons->addWidget(rule);
    buttons->addWidget(rules);
    buttons->addStretch();
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(progress_);
    layout->addWidget(balance_);
    layout->addLayout(buttons);

    connect(post, &QPushButton::clicked, this, [this] { PostSelected(); });
    connect(rule, &QPushButton::clicked, this, [this] { SaveAsRule(); });
    connect(rules, &QPushButton::clicked, this, [this] { EditRules(); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    // Fill and the edit handlers run their own changes with filling_ set. Only the user's edits
    // reach AccountEdited and VatEdited, and their own setText calls do not re-enter them.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        if (item->column() == kAccount) AccountEdited(item->row());
        if (item->column() == kVat) VatEdited(item->row());
    });
    Fill();
    FixFormSize(this);
}

void BankWindow::Fill() {
    // Held for the whole refill so that setItem does not fire the edit handlers.
    filling_ = true;
    const Ledger* ledger = window_.ledger();
    const auto& lines = reading_.statement.lines;
    table_->clearSelection();
    table_->setRowCount(static_cast<int>(lines.size()));
    progress_->setRange(0, static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BankLine& line = lines[i];
        const BankProposal& p = reading_.proposals[i];
        const int row = static_cast<int>(i);
        std::string amount = BankAmountText(line.ore);
        // The currency is shown only when it is not SEK.
        if (line.currency != "SEK") amount += " " + Utf8FromCp1252(line.currency);
        auto* amount_item = MakeFixedItem(ToQString(amount));
        amount_item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, kDate, MakeFixedItem(ToQString(BankDateText(line.date))));
        table_->setItem(row, kAmount, amount_item);
        table_->setItem(row, kText, MakeFixedItem(QStringFromCp1252(BankVoucherText(line))));
        std::string account;
        if (p.counter_account != 0) {
            // With a ledger open and the account in use, the cell shows number and name; otherwise
            // it shows the bare number, for example a rule's account that is not in the chart.
            account = ledger && ledger->accounts.at(p.counter_account).InUse()
                          ? AccountFieldText(p.counter_account,
                                             ledger->accounts.at(p.counter_account).name)
                          : std::to_string(p.counter_account);
        }
        // Posted or blocked rows get read-only account and VAT cells.
        const bool editable = p.posted_voucher == 0 && p.blocked.empty();
        auto* account_item = new QTableWidgetItem(QStringFromCp1252(account));
        auto* vat_item = new QTableWidgetItem(p.vat_rate ? QString::number(p.vat_rate) : QString());
        if (!editable) {
            account_item->setFlags(account_item->flags() & ~Qt::ItemIsEditable);
            vat_item->setFlags(vat_item->flags() & ~Qt::ItemIsEditable);
        }
        table_->setItem(row, kAccount, account_item);
        table_->setItem(row, kVat, vat_item);
        table_->setItem(row, kStatus, MakeFixedItem(ToQString(BankStatusText(p))));
        // Rows that can be posted start out selected, except "finns redan?" rows, which the user
        // must choose by hand.
        if (CanPost(p) && !p.maybe_posted) {
            table_->selectionModel()->select(
                table_->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Every 500 rows the bar advances and paint events run. User input is excluded, so no
        // click or edit arrives mid-fill. For example, 1 200 lines repaint at rows 500 and 1 000,
        // then the bar is set to 1 200 after the loop.
        if ((i + 1) % kProgressStep == 0) {
            progress_->setValue(row + 1);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    progress_->setValue(static_cast<int>(lines.size()));
    filling_ = false;
    // The balance is worked out again on every fill, so after posting it includes the new
    // vouchers.
    ShowBalance();
}

void BankWindow::ShowBalance() {
    Ledger* ledger = window_.ledger();
    std::string text;
    if (ledger) {
        auto check = CheckBankBalance(reading_.statement, *ledger, bank_account_);
        // A failed check shows its message in the label rather than in a dialog.
        text = check ? BankBalanceText(*check, bank_account_) : check.failure().message.text;
    }
    // The statement's notes are shown even when no ledger is open.
    for (const std::string& note : reading_.statement.notes) text += "\nObs: " + note;
    balance_->setText(ToQString(text));
}

void BankWindow::AccountEdited(int row) {
    const Ledger* ledger = window_.ledger();
    auto index = static_cast<std::size_t>(row);
    BankProposal& p = reading_.proposals[index];
    QTableWidgetItem* item = table_->item(row, kAccount);
    std::string text = Cp1252FromQString(item->text());
    // Set so that the setText calls below do not re-enter this handler.
    filling_ = true;
    if (Trim(text).empty()) {
        // Clearing the field removes the counter-account; CanPost then refuses the line until one
        // is given.
        p.counter_account = 0;
        p.source = ProposalSource::User;
    } else if (auto n = LeadingAccount(text);
               n && ledger && AccountTable::IsAccount(*n) && ledger->accounts.at(*n).InUse()) {
        p.counter_account = *n;
        p.source = ProposalSource::User;
        // Completed as every account field completes the number.
        item->setText(QStringFromCp1252(AccountFieldText(*n, ledger->accounts.at(*n).name)));
    } else {
        // Anything else is refused, and the cell shows the previous account again, or stays empty
        // if there was none.
        Tell(window_, "Konto saknas eller felaktigt!");
        item->setText(p.counter_account && ledger
                          ? QStringFromCp1252(AccountFieldText(
                                p.counter_account, ledger->accounts.at(p.counter_account).name))
                          : QString());
    }
    // Recorded in every branch, so Reread restores exactly what the row now shows.
    chosen_by_user_[index] = {p.counter_account, p.vat_rate};
    // The status is refreshed because it depends on the proposal's account and source.
    table_->item(row, kStatus)->setText(ToQString(BankStatusText(p)));
    filling_ = false;
}

void BankWindow::VatEdited(int row) {
    auto index = static_cast<std::size_t>(row);
    BankProposal& p = reading_.proposals[index];
    QString text = table_->item(row, kVat)->text().trimmed();
    filling_ = true;
    // An empty field and "0" both mean no VAT; toInt of an empty string gives 0.
    if (text.isEmpty() || text == "0" || text == "6" || text == "12" || text == "25") {
        p.vat_rate = text.toInt();
        chosen_by_user_[index] = {p.counter_account, p.vat_rate};
    } else {
        Tell(window_, "Momsen anges som 25, 12 eller 6, eller lämnas tom.");
    }
    // The cell is rewritten in both cases: a valid entry is shown normalised (" 25 " becomes
    // "25"), and a refused one shows the previous rate.
    table_->item(row, kVat)->setText(p.vat_rate ? QString::number(p.vat_rate) : QString());
    filling_ = false;
}

void BankWindow::PostSelected() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    // A set gives each row once, in ascending order, so the vouchers follow statement order.
    std::set<std::size_t> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.insert(static_cast<std::size_t>(index.row()));
    // Lines already posted or that can never be are passed over: their status says why.
    std::vector<std::size_t> chosen;
    for (std::size_t i : rows) {
        const BankProposal& p = reading_.proposals[i];
        // Uses the same test as Fill's read-only cells. A row with no counter-account stays in,
        // and PlanBankPosting then refuses the whole plan, naming that line.
        if (p.posted_voucher == 0 && p.blocked.empty()) chosen.push_back(i);
    }
    if (chosen.empty()) {
        Tell(window_, "Markera de rader som ska bokföras.", Icon::Information);
        return;
    }
    // The plan checks every voucher before anything is written, so a refusal leaves the ledger
    // untouched.
    auto plan = PlanBankPosting(reading_, chosen, *ledger, bank_account_);
    if (!plan) {
        window_.Ask(plan.failure().message);
        return;
    }
    AppServices& s = window_.services();
    // Any question the vouchers raise about their period is asked first; any answer but Yes stops
    // before posting.
    auto question = ReportedPeriodQuestion(ledger->ledger_path, plan->vouchers, s.files);
    if (question && window_.Ask(*question) != Answer::Yes) return;
    auto posted = [&] {
        BusyPointer busy;
        return PostBankPlan(*ledger, *plan, s.files);
    }();
    if (!posted) {
        window_.Ask(posted.failure().message);
        return;
    }
    // The ledger view is refreshed before the warning, so the new vouchers show even when the
    // .bank file could not be written.
    window_.ShowLedger();
    if (!posted->warning.empty()) {
        window_.Ask({"Varningsmeddelande", posted->warning, Icon::Warning, Buttons::Ok});
    }
    // Posted rows drop their user choices, and Reread then shows them as already posted.
    for (std::size_t i : chosen) chosen_by_user_.erase(i);
    Reread();
    // With first voucher 57 and count 3 the message reads "57–59"; a single voucher shows just its
    // number.
    std::string numbers = std::to_string(posted->first_voucher);
    if (posted->count > 1)
        numbers += "–" + std::to_string(posted->first_voucher + posted->count - 1);
    Tell(window_, "Bokförda verifikationer: " + numbers + ".", Icon::Information);
}

void BankWindow::SaveAsRule() {
    Ledger* ledger = window_.ledger();
    // Uses the current row, not the whole selection.
    int row = table_->currentRow();
    if (!ledger || row < 0) {
        Tell(window_, "Markera den rad som regeln ska göras av.", Icon::Information);
        return;
    }
    const auto index = static_cast<std::size_t>(row);
    const BankLine& line = reading_.statement.lines[index];
    const BankProposal& p = reading_.proposals[index];
    if (p.counter_account == 0) {
        Tell(window_, "Ange först ett motkonto på raden.");
        return;
    }
    // The rule's text is the line's voucher text, at most 23 characters.
    std::string text = std::string(Trim(BankVoucherText(line)));
    // Cut at the first ';', the field separator of the rules file: "ICA;KVANTUM" becomes "ICA".
    if (text.find(';') != std::string::npos) text.resize(text.find(';'));
    const std::string path = BankRulesPath(ledger->ledger_path);
    BankRule rule{UpperCp1252(text), p.counter_account, p.vat_rate, 0};
    if (!AppendBankRule(path, rule, window_.services().files)) {
        Tell(window_, "Regeln kunde inte sparas i " + path + ".");
        return;
    }
    // The row's own choice is dropped, so after Reread its proposal comes from the rules, which
    // now include the new one.
    chosen_by_user_.erase(index);
    Reread();
}

void BankWindow::EditRules() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    AppServices& s = window_.services();
    const std::string path = BankRulesPath(ledger->ledger_path);
    std::string text;
    // A missing rules file opens an empty editor.
    if (FileExists(path)) {
        auto bytes = ReadWholeFile(s.files, path);
        if (!bytes) {
            Tell(window_, "Regelfilen " + path + " kunde inte läsas.");
            return;
        }
        text = std::move(*bytes);
    }
    RulesDialog dialog(this, text);
    // After a parse or write failure the dialog reopens with the user's text still in it; Avbryt
    // leaves the file as it was.
    while (dialog.exec() == QDialog::Accepted) {
        auto parsed = ParseBankRules(dialog.text());
        if (!parsed) {
            window_.Ask(parsed.failure().message);
            continue;
        }
        // Saves exactly the text that parsed, comments and blank lines included.
        if (!WriteFileAtomically(path, dialog.text(), s.files)) {
            Tell(window_, "Reglerna kunde inte sparas i " + path + ".");
            continue;
        }
        Reread();
        return;
    }
}

void BankWindow::Reread() {
    Ledger* ledger = window_.ledger();
    if (!ledger) return;
    // Reads the kept statement bytes again, so new rules, the .bank file and the ledger's new
    // vouchers all count.
    auto again = ReadBankFile(bytes_, *ledger, bank_account_, BankRulesPath(ledger->ledger_path),
                              window_.services().files);
    // On failure the old reading and table stay as they were.
    if (!again) {
        window_.Ask(again.failure().message);
        return;
    }
    reading_ = std::move(*again);
    // Choices are put back by row index, which relies on the same bytes giving the same lines in
    // the same order. Rows posted in the meantime keep their posted status.
    for (const auto& [index, choice] : chosen_by_user_) {
        BankProposal& p = reading_.proposals[index];
        if (p.posted_voucher != 0) continue;
        p.counter_account = choice.first;
        p.vat_rate = choice.second;
        p.source = ProposalSource::User;
    }
    Fill();
}

namespace {

void ReadStatementCommand(MainWindow& window) {
    Ledger* ledger = window.ledger();
    if (!ledger) return;
    AppServices& s = window.services();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Läs in kontoutdrag";
    request.filter = kFilter;
    request.must_exist = true;
    auto chosen = ChooseLedgerFile(window, request);
    if (!chosen) return;
    auto bytes = ReadWholeFile(s.files, *chosen);
    if (!bytes) {
        Tell(window, "Filen " + *chosen + " kunde inte läsas.");
        return;
    }
    // The settings supply the remembered bank account; if they cannot be read, the command stops.
    auto settings = LoadLedgerSettings(ledger->ledger_path, s.files);
    if (!settings) {
        Tell(window, "Inställningarna för bokföringsboken (" +
                         LedgerSettingsPath(ledger->ledger_path) + ") kunde inte läsas.");
        return;
    }
    const int bank_account = RememberedBankAccount(*settings);
    // Wrapped in a lambda so the same read can run again after a mapping is saved.
    auto read = [&] {
        BusyPointer busy;
        return ReadBankFile(*bytes, *ledger, bank_account, BankRulesPath(ledger->ledger_path),
                            s.files);
    };
    auto reading = read();
    // A CSV file of a bank Mivra has no reader for: its columns are described
    // once, saved for the bank account, and the file read again.
    while (!reading && reading.failure().message.text.starts_with(kUnknownBankFileText) &&
           LooksLikeText(*bytes)) {
        if (window.Ask({"Läs in kontoutdrag",
                        std::string(kUnknownBankFileText) +
                            " Är det en CSV-fil kan Du beskriva dess kolumner. Vill Du göra det?",
                        Icon::Question, Buttons::YesNo}) != Answer::Yes)
            return;
        CsvMappingDialog dialog(&window, *bytes, bank_account);
        if (dialog.exec() != QDialog::Accepted) return;
        std::string why;
        auto mapping = dialog.mapping(why);
        // A mapping that describes no table is reported, and the loop asks again because the
        // reading is unchanged.
        if (!mapping) {
            Tell(window, why);
            continue;
        }
        const std::string path = CsvMappingsPath(ledger->ledger_path);
        if (!SaveCsvMapping(path, {bank_account, *mapping}, s.files)) {
            Tell(window, "Kolumnbeskrivningen kunde inte sparas i " + path + ".");
            return;
        }
        // The new mapping is saved before this read, so the CSV reader can find it for the bank
        // account.
        reading = read();
    }
    if (!reading) {
        window.Ask(reading.failure().message);
        return;
    }
    // Only one bank window per main window: an open one is closed, which also deletes it, before
    // the new one is made.
    if (auto* old = window.findChild<BankWindow*>(kObjectName, Qt::FindDirectChildrenOnly))
        old->close();
    // The bytes move into the window so that Reread can read the same statement again.
    auto* bank = new BankWindow(window, std::move(*bytes), std::move(*reading), bank_account);
    bank->show();
    bank->raise();
    bank->activateWindow();
}

}  // namespace

void InstallBankCommands(MainWindow& window, QMenu* arkiv) {
    MainWindow* w = &window;
    // Adds the menu item to the given menu; each trigger reads a new statement from scratch.
    QObject::connect(
        window.AddAction(arkiv, "mnu_las_kontoutdrag", QStringLiteral("Läs in kontoutdrag...")),
        &QAction::triggered, w, [w] { ReadStatementCommand(*w); });
}

}  // namespace mivra
