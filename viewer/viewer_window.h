#pragma once
// Textvy's one window: a report text in a fixed-pitch font that the user can
// edit, search, save under another name, print and save as PDF.

#include <QMainWindow>
#include <QString>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "platform/services.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace mivra {

class SearchDialog;
class TextPrinter;

// The text area addresses its characters with int positions.
inline constexpr std::size_t kTextAreaCapacity = INT_MAX - 1;

struct ViewerServices {
    UserInterface& ui;
    ProgramLauncher& launcher;
    Terminator& terminator;
    TextPrinter& printer;
    FileLayer& files;              // the text files the viewer opens and saves
    std::string documents_folder;  // where the file dialogs start; empty: the current folder
    std::size_t text_capacity = kTextAreaCapacity;  // characters the text area takes
};

class ViewerWindow final : public QMainWindow {
    Q_OBJECT

  public:
    explicit ViewerWindow(ViewerServices services, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Shows the window and loads the file the program's arguments name (the
    // arguments without the program's own name). A file that cannot be shown
    // ends the program.
    void Start(const std::vector<std::string>& arguments);

    const QString& current_file() const { return current_file_; }
    bool modified() const { return modified_; }
    SearchDialog* search_dialog() const { return search_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class LoadResult { Loaded, Failed, TooLarge };

    void BuildMenus();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                     const QKeySequence& shortcut = {});
    LoadResult LoadTextFile(const QString& path);
    // Widens the window to show a line of `columns` characters whole, up to
    // the screen's width; never narrower than it starts.
    void FitWidthTo(std::size_t columns);
    // "Textvy - Saldo.txt": with several reports open, each window says which.
    void ShowFileName();
    void EndAsTooLarge(const QString& path);
    std::u16string RawText() const;

    void OnTextChanged();
    void OnArkivShown();
    void OnRedigeraShown();
    void OnOpen();
    void OnSaveAs();
    void OnSavePdf();
    void OnPrint();
    // The text file's name without its extension, naming the printout and the PDF.
    QString DocumentName() const;
    void OnAbout();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnSelectAll();

    ViewerServices services_;
    QPlainTextEdit* text_ = nullptr;
    SearchDialog* search_ = nullptr;
    QAction* save_ = nullptr;
    QAction* save_pdf_ = nullptr;
    QAction* print_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* find_ = nullptr;
    QAction* select_all_ = nullptr;
    QString current_file_;
    bool modified_ = false;
};

}  // namespace mivra
