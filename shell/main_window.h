#pragma once
// The main window (Form1): the program's one long-lived object. It holds the
// open ledger, the settings and the folders; each subsystem adds its menu
// items and controls through its Install...Commands function.

#include <QFont>
#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/history.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"
#include "platform/services.h"
#include "shell/settings.h"
#include "widgets/twips.h"

class QLabel;
class QMenu;
class QAction;

namespace mivra {

struct OpenedLedger;

struct AppServices {
    UserInterface& ui;
    Clock& clock;
    ProgramLauncher& launcher;
    Terminator& terminator;
    FileLayer& files;
};

struct Folders {
    std::string program_folder;
    std::string documents_folder;
    std::string data_folder;
};

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(AppServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppServices& services() { return services_; }
    Folders folders;
    Settings settings;        // current values
    Settings saved_settings;  // as loaded or last saved
    // Whether the last key typed into any account field (the entry window's
    // or a dialog's) was Backspace; the account rules read and set it.
    bool last_key_was_backspace = false;
    std::string ledger_year;

    // The open ledger; nothing before start-up has opened one.
    Ledger* ledger() { return ledger_ ? &*ledger_ : nullptr; }
    std::string ledger_path() const { return ledger_ ? ledger_->ledger_path : pending_path_; }
    // Start-up and the new-ledger command name the ledger before it is open.
    void set_pending_ledger_path(const std::string& path) { pending_path_ = path; }

    // Opens `path` as the open ledger (closing any other), shows it and writes
    // the recent file. A failure shows its message and ends the program at
    // once; the result tells the caller to stop.
    bool OpenLedgerFile(const std::string& path);
    // Makes an opened ledger the open one and shows it.
    [[nodiscard]] bool AdoptLedger(OpenedLedger opened);
    // Lets go of the open ledger (before its file is replaced). The dialogs
    // that show and write its values close first.
    void CloseLedger();
    // Shows why nothing may be written into a ledger opened for reading only;
    // true when the open ledger is such a one and the caller must stop.
    bool RefuseWriteIfReadOnly();

    // Caption, voucher number, chart type, quick-posting captions and the
    // SRU items, from the open ledger.
    void ShowLedger();

    // Shows the failure's message; a fatal one ends the program at once.
    void HandleFailure(const Failure& failure);
    // Appends the events to the open ledger's history; a line that cannot be
    // written is told (what it records stands).
    void RecordInHistory(const std::vector<HistoryEvent>& events);
    Answer Ask(const MessageBox& box) { return services_.ui.ShowMessage(box); }
    // Ends the program at once: no shutdown step runs.
    void EndNow();
    bool ended() const { return ended_; }

    // The settings question and the report-file deletion of both shutdown
    // paths; true when the program may end.
    bool ShutdownRequested();

    QMenu* menu(const char* object_name) const;
    QAction* action(const char* object_name) const;
    QWidget* entry_area() const { return entry_area_; }
    QLabel* voucher_label() const { return voucher_label_; }

    // Adds an action with object name and caption to a menu.
    QAction* AddAction(QMenu* menu, const char* object_name, const QString& caption,
                       const QKeySequence& shortcut = {});
    // After every subsystem has added its items: Avsluta last, empty menus hidden.
    void FinishMenus();

  signals:
    // After a ledger was opened and shown; subsystems refresh what they show of it.
    void ledgerOpened();
    // Before the open ledger is closed or another one opened: windows holding
    // its values close, so they can never write them into the next ledger.
    void ledgerClosing();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    AppServices services_;
    std::optional<Ledger> ledger_;
    std::string pending_path_;
    bool ended_ = false;
    QWidget* entry_area_ = nullptr;
    QLabel* voucher_label_ = nullptr;
    QLabel* chart_type_label_ = nullptr;
};

// The font of labels, buttons and menus: MS Sans Serif 8.25 where installed,
// else Liberation Sans (Arial's metrics, close enough that every caption fits
// the window's fixed layout), else the desktop's own sans serif.
QFont FormFont();

}  // namespace mivra
