/*
 * Builds the main window: a fixed-size entry area with the voucher-number label, a status-bar
 * label for the chart type, and seven empty top menus. Each subsystem's install hook fills these
 * menus in a fixed order, and then FinishMenus appends Avsluta and hides empty menus. The window
 * holds the open ledger: OpenLedgerFile takes or reuses the file lock, closes the current ledger,
 * opens the new one and passes it to AdoptLedger, which shows it, writes it as the recent file and
 * reports any damage. Both Avsluta and the close button go through ShutdownRequested, and ended_
 * records that the window is finishing.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "dialogs/properties_rules.h"
#include "ledger/ledger_paths.h"
#include "ledger/open_ledger.h"
#include "shell/command_hooks.h"
#include "shell/signature_commands.h"
#include "shell/startup_rules.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"
#include "widgets/fit_captions.h"
#include "widgets/qt_services.h"

namespace mivra {

MainWindow::MainWindow(AppServices services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setObjectName("Form1");
    setWindowTitle("Mivra");
    setFont(FormFont());

    entry_area_ = new QWidget(this);
    entry_area_->setObjectName("entry_area");
    // The children below sit at absolute positions inside this fixed area, so moving one means
    // changing its geometry values.
    entry_area_->setFixedSize(Twips(6300), Twips(5100));
    setCentralWidget(entry_area_);

    auto* label1 = new QLabel(QStringLiteral("Verifikation:"), entry_area_);
    label1->setObjectName("Label1");
    label1->setGeometry(Twips(240), Twips(240), Twips(1335), Twips(255));
    voucher_label_ = new QLabel(entry_area_);
    voucher_label_->setObjectName("Label6");
    voucher_label_->setGeometry(Twips(1200), Twips(240), Twips(755), Twips(240));
    voucher_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The text stays until ShowLedger replaces it with the open ledger's chart type.
    chart_type_label_ = new QLabel(this);
    chart_type_label_->setObjectName("ChartType");
    chart_type_label_->setText(QStringLiteral("EU-BAS"));
    statusBar()->addPermanentWidget(chart_type_label_);
    statusBar()->setSizeGripEnabled(false);

    struct TopMenu {
        const char* name;
        const char* caption;
    } const menus[] = {
        {"mnu_arkiv", "&Arkiv"},       {"mnu_dagbok", "&Dagbok"},
        {"mnu_huvudbok", "H&uvudbok"}, {"mnu_rapporter", "&Rapporter"},
        {"Egenskaper", "&Egenskaper"}, {"mnu_verktyg", "&Verktyg"},
        {"mnu_hjalp", "&Hjälp"},
    };
    // The menus are created empty and found later by object name through menu(), so every install
    // hook depends on these names. The array order is the order of the menu bar.
    for (const auto& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(m.name);
    }

    // Items in a shared menu appear in call order; for example, Arkiv gets the ledger commands
    // before the help commands' Skriv ut. FinishMenus must run last so that Avsluta ends Arkiv and
    // visibility is judged on filled menus.
    InstallLedgerCommands(*this);
    InstallReportCommands(*this);
    InstallDialogCommands(*this);
    InstallEntryCommands(*this);
    InstallSignatureCommand(*this);
    InstallHelpCommands(*this);
    FinishMenus();
    FixFormSize(this);
}

MainWindow::~MainWindow() = default;

// Takes the first of the two families that is installed, otherwise the default font. It always
// uses 8.25 points with a sans-serif hint.
QFont FormFont() {
    const QStringList families = QFontDatabase::families();
    QFont f;
    for (const char* family : {"MS Sans Serif", "Liberation Sans"}) {
        if (families.contains(QString::fromLatin1(family))) {
            f = QFont(QString::fromLatin1(family));
            break;
        }
    }
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    return f;
}

// findChild searches all descendants, including menus under the menu bar, and returns null when no
// object has that name.
QMenu* MainWindow::menu(const char* object_name) const {
    return findChild<QMenu*>(QString::fromLatin1(object_name));
}

QAction* MainWindow::action(const char* object_name) const {
    return findChild<QAction*>(QString::fromLatin1(object_name));
}

// The menu becomes the action's parent, so action() finds the action through the menu. Only
// actions with a shortcut are also added to the window itself.
QAction* MainWindow::AddAction(QMenu* menu, const char* object_name, const QString& caption,
                               const QKeySequence& shortcut) {
    auto* a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(object_name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // Shortcuts work in every field of the window, also when the
        // action's menu is hidden.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    menu->addAction(a);
    return a;
}

void MainWindow::FinishMenus() {
    QMenu* arkiv = menu("mnu_arkiv");
    // The separator is added only when Arkiv already holds items, so an empty Arkiv does not begin
    // with one.
    if (!arkiv->actions().isEmpty()) arkiv->addSeparator();
    QAction* avsluta = AddAction(arkiv, "Avsluta", QStringLiteral("&Avsluta"));
    // The event loop ends only after ShutdownRequested agrees. ended_ is set first so that
    // closeEvent then accepts without asking again.
    connect(avsluta, &QAction::triggered, this, [this] {
        if (ShutdownRequested()) {
            ended_ = true;
            QCoreApplication::exit(0);
        }
    });
    // The direct child menus of the menu bar are the top menus. Any top menu that no hook filled
    // is hidden.
    for (QMenu* m : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        m->menuAction()->setVisible(!m->actions().isEmpty());
    }
}

// A non-fatal failure only shows its message. A fatal one ends the process with code 1 after the
// message.
void MainWindow::HandleFailure(const Failure& failure) {
    services_.ui.ShowMessage(failure.message);
    if (failure.fatal) EndNow();
}

void MainWindow::EndNow() {
    ended_ = true;
    services_.terminator.EndNow(1);
}

// ledgerClosing is emitted before Close, so connected code runs while the old ledger is still
// open.
void MainWindow::CloseLedger() {
    emit ledgerClosing();
    if (ledger_) ledger_->Close();
}

// Returns true only after telling the user. It returns false when no ledger is open or the ledger
// is writable, so the caller may go on.
bool MainWindow::RefuseWriteIfReadOnly() {
    if (!ledger_ || !ledger_->read_only()) return false;
    services_.ui.ShowMessage(
        {"Meddelande", ReadOnlyLedgerText(ledger_->ledger_path), Icon::Information, Buttons::Ok});
    return true;
}

// Reopening the ledger already held keeps its own lock instead of locking the file again. A lock
// held elsewhere offers a read-only open. Cancel returns false with the current ledger untouched,
// because nothing has been closed yet.
bool MainWindow::OpenLedgerFile(const std::string& path) {
    OpenOptions options;
    if (ledger_ && ledger_->lock() && SameFile(ledger_->ledger_path, path)) {
        options.lock = ledger_->lock();  // our own ledger opened again
    } else {
        LockAttempt attempt = services_.files.LockExclusive(path);
        if (attempt.held_elsewhere) {
            Answer a = services_.ui.ShowMessage(
                {"Meddelande", LedgerInUseText(path) + " Den öppnas nu endast för läsning.",
                 Icon::Information, Buttons::OkCancel});
            if (a != Answer::Ok) return false;
            options.read_only = true;
        } else {
            options.lock = std::move(attempt.lock);
        }
    }
    // The current ledger is closed before the new one is read, so a failed open does not go back
    // to it. pending_path_ holds the path being tried.
    CloseLedger();
    pending_path_ = path;
    auto opened = OpenLedger(services_.files, path, options);
    if (!opened) {
        HandleFailure(opened.failure());
        return false;
    }
    return AdoptLedger(std::move(opened.value()));
}

// Does nothing without a ledger or events. A failure to record is shown but does not stop the
// caller.
void MainWindow::RecordInHistory(const std::vector<HistoryEvent>& events) {
    if (!ledger_ || events.empty()) return;
    if (auto failed =
            RecordHistory(ledger_->ledger_path, events, services_.files, ledger_->voucher_count()))
        services_.ui.ShowMessage(*failed);
}

// The new ledger is adopted and shown before the recent file is written. So when that write fails,
// it stays displayed while false is returned. Notices for a torn tail, damage and history follow,
// and ledgerOpened is emitted only when every step succeeds.
bool MainWindow::AdoptLedger(OpenedLedger opened) {
    ledger_.emplace(std::move(opened.ledger));
    pending_path_ = ledger_->ledger_path;
    ledger_year = ledger_->ledger_year;
    ShowLedger();
    if (!WriteRecentFile(folders.data_folder, ledger_->ledger_path)) {
        HandleFailure(LedgerReadWriteFailure());
        return false;
    }
    if (opened.torn_tail) {
        services_.ui.ShowMessage(
            {"Viktigt meddelande", TornTailNotice(*opened.torn_tail), Icon::Warning, Buttons::Ok});
    }
    if (!opened.damage.empty()) {
        services_.ui.ShowMessage({"Viktigt meddelande",
                                  DamageNotice(ledger_->ledger_path, opened.damage), Icon::Warning,
                                  Buttons::Ok});
    }
    if (opened.history_failure) services_.ui.ShowMessage(*opened.history_failure);
    emit ledgerOpened();
    return true;
}

void MainWindow::ShowLedger() {
    if (!ledger_) return;
    const Ledger& l = *ledger_;
    // Each quick-posting action is found by the name mnu_autokontering_ followed by its letter. It
    // takes the trimmed template name, or the letter alone when that name is blank.
    for (int i = 0; i < kQuickPostingCount; ++i) {
        std::string name = "mnu_autokontering_";
        name += QuickPostingLetter(i);
        if (QAction* a = action(name.c_str())) {
            std::string text(Trim(l.quick_posting_names[static_cast<std::size_t>(i)]));
            QString caption =
                text.empty() ? QString(QChar(QuickPostingLetter(i))) : QStringFromCp1252(text);
            a->setText(
                caption.replace('&', QStringLiteral("&&")));  // a template text is no mnemonic
        }
    }
    // The SRU item and its separator are set visible again here when fiscal_end is at or below
    // this constant. The Rapporter menu handler only hides them, so opening a ledger is the only
    // place they reappear.
    bool sru = l.properties.fiscal_end <= 61231;
    if (QAction* a = action("mnu_sru")) a->setVisible(sru);
    if (QAction* a = action("separator3459")) a->setVisible(sru);
    setWindowTitle(ToQString(LedgerCaption(l.properties, l.ledger_path, l.read_only())));
    chart_type_label_->setText(ToQString(l.ChartType()));
    voucher_label_->setText(QString::number(l.next_voucher_no));
}

// When settings have changed, the user is asked first. Yes saves the settings, or reports a
// failure, and returns false either way, so the user must choose Avsluta again. No, or unchanged
// settings, deletes the report files and allows the end.
bool MainWindow::ShutdownRequested() {
    if (settings != saved_settings) {
        Answer a = services_.ui.ShowMessage(
            {"Inställningar",
             "Du har bytt program att exportera till och/eller ändrat i Verktyg. Vill Du spara "
             "ändringarna innan Du avslutar programmet?",
             Icon::Question, Buttons::YesNo});
        if (a == Answer::Yes) {
            if (SaveSettingsFile(folders.data_folder, settings)) {
                services_.ui.ShowMessage({"Meddelande.",
                                          "Inställningarna har sparats. Nu kan Du avsluta Mivra.",
                                          Icon::Information, Buttons::Ok});
                saved_settings = settings;
            } else {
                services_.ui.ShowMessage({"Felmeddelande",
                                          "Inställningarna kunde inte sparas i " +
                                              folders.data_folder +
                                              ". Ändringarna finns kvar så länge Mivra är öppet.",
                                          Icon::Warning, Buttons::Ok});
            }
            return false;
        }
    }
    DeleteReportFiles(folders.data_folder, folders.program_folder);
    return true;
}

// Closing the window takes the same path as Avsluta unless ended_ is already set. In that case it
// closes without asking.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (ended_ || ShutdownRequested()) {
        ended_ = true;
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace mivra
