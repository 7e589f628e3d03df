#pragma once
// Qt implementations of the platform seams, used by the real programs.

#include <QString>

#include "platform/services.h"
#include "widgets/field_text.h"

class QWidget;

namespace mivra {

// Modal QMessageBox and file dialog with Swedish texts. Each belongs to the
// window the user is in (a dialog in front of the main window, say), so that
// closing it gives the focus back there; `parent` when no window is active.
class QtUserInterface final : public UserInterface {
  public:
    explicit QtUserInterface(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    Answer ShowMessage(const MessageBox& box) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    std::optional<std::size_t> ChooseButton(const MessageBox& box,
                                            const std::vector<std::string>& buttons) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& proposed) override;

  private:
    QWidget* Owner() const;

    QWidget* parent_;
};

class SystemClock final : public Clock {
  public:
    CalendarDate Today() const override;
};

class QtProgramLauncher final : public ProgramLauncher {
  public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool OpenWithDesktop(const std::string& path_or_url) override;
    std::optional<std::string> FindProgram(const std::string& name) const override;
};

// Ends the process at once: the kernel closes open files, no Qt shutdown runs.
class ProcessTerminator final : public Terminator {
  public:
    void EndNow(int exit_code) override;
};

// The Linux homes of the folders the program works in.
struct SystemFolderPaths {
    std::string program_folder;    // folder of the running executable
    std::string documents_folder;  // the user's documents folder (XDG)
    std::string data_candidate;    // the user's data folder (XDG data home)
};
// Creates the data home when it is missing, as a fresh account has none.
SystemFolderPaths SystemFolders();

// Qt's own texts (file dialogs, standard buttons, the fields' context menus)
// in Swedish whatever the session's language: Debian's qt_sv catalogue, then
// the program's own (mivra_qt_sv.qm, beside the programs or in the installed
// data folder) for what Debian's lacks; Swedish becomes the default locale.
// The number of catalogues installed.
int InstallSwedishQtTexts();

// "Bokföringsbok (*.bok)|*.bok|Alla filer (*.*)|*.*" to Qt's ";;" filter list.
QString QtFilterFromPairs(const std::string& pairs);

}  // namespace mivra
