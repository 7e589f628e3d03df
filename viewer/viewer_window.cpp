/*
 * Runs Textvy's single main window: a non-wrapping QPlainTextEdit in the viewer font, with the
 * Arkiv, Redigera and Hjälp menus wired to handlers on the same class. Start loads the file named
 * by the arguments through LoadTextFile, which reads the lines, refuses text beyond
 * services_.text_capacity, shows the display text and widens the window to the longest line.
 * modified_ is set by every text change and cleared after each successful load or save, and
 * closing or opening another file asks before dropping edits. Saving, printing and PDF export all
 * take the document's raw text through Cp1252TextFromDisplay. Messages, file dialogs, the printer
 * and ending the program go through services_.
 */
#include "viewer/viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "ledger/output_guard.h"
#include "viewer/command_line.h"
#include "viewer/display_text.h"
#include "viewer/qt_text_printer.h"
#include "viewer/search_dialog.h"
#include "viewer/text_lines.h"
#include "viewer/text_printer.h"
#include "viewer/viewer_look.h"
#include "widgets/qt_services.h"

namespace mivra {
namespace {

constexpr qreal kTextPoints = 10;
// Used both for the text area's tab stops and by ColumnsOf, so the width that FitWidthTo computes
// matches what the screen shows.
constexpr int kTabColumns = 8;
// Client area of a window of 9030 x 5265 twips.
constexpr int kClientWidth = 594;
// The starting size. FitWidthTo never makes the window narrower than kClientWidth.
constexpr int kClientHeight = 320;
// Room for the caret after the last character, so a full line needs no scrolling.
constexpr int kCaretRoom = 4;

// Put in the text area while a file is read, and replaced by the file's text when loading
// succeeds.
const char* const kWaitText = "Öppnar fil, var god vänta....";
const char* const kTextFilter = "Text (*.txt)|*.txt";
const char* const kPdfFilter = "PDF (*.pdf)|*.pdf";

const MessageBox kStartFailure{
    .title = "Felmeddelande",
    .text =
        "Ett fel har uppkommit. Filen som programmet försöker visa är kanske inte en "
        "textfil eller för stor för att visas i detta program. Välj ett annat program att "
        "exportera till.",
    .icon = Icon::Warning,
    .buttons = Buttons::Ok};

const MessageBox kTooLarge{
    .title = "Textvy",
    .text =
        "Filen är för stor för att öppnas i Textvy. Den öppnas i stället i skrivbordets "
        "textredigerare.",
    .icon = Icon::Critical,
    .buttons = Buttons::Ok};

// The action phrase completes the question. Answer::Yes means the edits may be dropped, and any
// other answer keeps them.
MessageBox LeaveQuestion(const char* action) {
    return {.title = "Avsluta",
            .text = std::string("Du har gjort ändringar i texten. Vill Du ") + action +
                    " utan att spara Dina ändringar?",
            .icon = Icon::Question,
            .buttons = Buttons::YesNo};
}

const MessageBox kAbout{
    .title = "Information",
    .text =
        "Textvy är ett textredigeringsprogram gjort för att användas med bokföringsprogrammen "
        "Mivra eller Mivra Plus för att visa listor, utdrag och rapporter med teckensnittet "
        "Courier New, Storlek 10, och skriva ut dem med samma teckensnitt.\n\n"
        "Version 1.08. Textvy levereras i befintligt skick, utan garantier av något slag. "
        "All användning sker på egen risk!",
    .icon = Icon::Information,
    .buttons = Buttons::Ok};

// The columns a line takes on screen: a tab reaches the next tab stop.
std::size_t ColumnsOf(std::string_view line) {
    const auto tab = static_cast<std::size_t>(kTabColumns);
    std::size_t columns = 0;
    // Each tab jumps to the next multiple of 8: "ab\tc" gives 1, 2, then (2/8+1)*8 = 8, then 9. A
    // tab already at column 8 goes on to 16.
    for (char c : line) columns = c == '\t' ? (columns / tab + 1) * tab : columns + 1;
    return columns;
}

std::string InFolder(const std::string& folder, const char* name) {
    // With no folder, the bare name is proposed, which the dialog places in the current folder.
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// The selection as plain text for the clipboard: the text area's paragraph
// separators become line ends.
QString SelectedPlainText(const QTextCursor& cursor) {
    QString text = cursor.selectedText();
    // selectedText marks block breaks with U+2029 rather than a line end, so other programs would
    // otherwise get the whole selection as one line.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace

// The order matters. The text area must exist before SearchDialog, which is given it. BuildMenus
// must follow the dialog, because the find action connects to search_. textChanged is connected
// last, so setting up the area does not mark the text as modified.
ViewerWindow::ViewerWindow(ViewerServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Textvy"));
    setWindowIcon(TextvyIcon());

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Text1"));
    text_->setFont(ViewerFont(kTextPoints));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The font is set first, so one tab equals eight space advances of the font actually shown.
    text_->setTabStopDistance(QFontMetricsF(text_->font()).horizontalAdvance(u' ') * kTabColumns);
    // The text area always fills the client area.
    setCentralWidget(text_);
    resize(kClientWidth, kClientHeight);

    search_ = new SearchDialog(this, text_, services_.ui);
    // Stays hidden until the find action calls ShowForSearch.
    search_->hide();

    BuildMenus();
    connect(text_, &QPlainTextEdit::textChanged, this, &ViewerWindow::OnTextChanged);
}

ViewerWindow::~ViewerWindow() = default;

QAction* ViewerWindow::AddItem(QMenu* menu, const char* name, const QString& caption,
                               const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    // The object name lets findChild look up each action by that name.
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

void ViewerWindow::BuildMenus() {
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* arkiv = menuBar()->addMenu(QStringLiteral("&Arkiv"));
    arkiv->setObjectName(QStringLiteral("mnu_arkiv"));
    QAction* open = AddItem(arkiv, "mnuOpen", QStringLiteral("&Öppna..."), QKeySequence("Ctrl+O"));
    save_ = AddItem(arkiv, "mnuSave", QStringLiteral("&Spara som..."), QKeySequence("Ctrl+S"));
    save_pdf_ = AddItem(arkiv, "mnu_spara_pdf", QStringLiteral("Spara som &PDF..."));
    separator(arkiv, "mnu_blank1");
    print_ = AddItem(arkiv, "mnu_print", QStringLiteral("Skriv &ut..."), QKeySequence("Ctrl+P"));
    separator(arkiv, "mnu_blank2");
    QAction* exit = AddItem(arkiv, "mnu_avsluta", QStringLiteral("&Avsluta"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Redigera"));
    edit->setObjectName(QStringLiteral("mnuRedigera"));
    cut_ = AddItem(edit, "mnuKlipp", QStringLiteral("&Klipp ut"), QKeySequence("Ctrl+X"));
    copy_ = AddItem(edit, "mnuKopiera", QStringLiteral("K&opiera"), QKeySequence("Ctrl+C"));
    paste_ = AddItem(edit, "mnuKlistra", QStringLiteral("K&listra in"), QKeySequence("Ctrl+V"));
    separator(edit, "mnu_blank3");
    find_ = AddItem(edit, "mnu_search", QStringLiteral("&Sök..."), QKeySequence("Ctrl+F"));
    separator(edit, "mnu_blank4");
    select_all_ =
        AddItem(edit, "menu_SelectAll", QStringLiteral("&Markera allt"), QKeySequence("Ctrl+A"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hjälp"));
    help->setObjectName(QStringLiteral("mnu_help"));
    QAction* about = AddItem(help, "mnu_om", QStringLiteral("&Om Textvy..."));

    // Enabled states are recomputed every time a menu opens, so no other code has to keep them
    // current.
    connect(arkiv, &QMenu::aboutToShow, this, &ViewerWindow::OnArkivShown);
    connect(edit, &QMenu::aboutToShow, this, &ViewerWindow::OnRedigeraShown);
    connect(open, &QAction::triggered, this, &ViewerWindow::OnOpen);
    connect(save_, &QAction::triggered, this, &ViewerWindow::OnSaveAs);
    connect(save_pdf_, &QAction::triggered, this, &ViewerWindow::OnSavePdf);
    connect(print_, &QAction::triggered, this, &ViewerWindow::OnPrint);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(cut_, &QAction::triggered, this, &ViewerWindow::OnCut);
    connect(copy_, &QAction::triggered, this, &ViewerWindow::OnCopy);
    connect(paste_, &QAction::triggered, this, &ViewerWindow::OnPaste);
    connect(find_, &QAction::triggered, search_, &SearchDialog::ShowForSearch);
    connect(select_all_, &QAction::triggered, this, &ViewerWindow::OnSelectAll);
    connect(about, &QAction::triggered, this, &ViewerWindow::OnAbout);
}

void ViewerWindow::Start(const std::vector<std::string>& arguments) {
    // Shown before loading, so the wait text can appear while the file is read.
    show();
    current_file_ = ToQString(PathFromCommandLine(arguments));
    if (current_file_.isEmpty()) {
        text_->clear();
    } else {
        switch (LoadTextFile(current_file_)) {
            case LoadResult::Loaded:
                break;
            case LoadResult::TooLarge:
                // EndAsTooLarge has already ended the program with code 0, so the window is left
                // as it is.
                return;
            case LoadResult::Failed:
                services_.ui.ShowMessage(kStartFailure);
                // A file named on the command line that cannot be read ends the program with code
                // 1 after the warning.
                services_.terminator.EndNow(1);
                return;
        }
    }
    ShowFileName();
    // Loading called setPlainText and so fired textChanged, which this reset undoes.
    modified_ = false;
}

ViewerWindow::LoadResult ViewerWindow::LoadTextFile(const QString& path) {
    text_->setPlainText(QString::fromUtf8(kWaitText));
    // repaint paints at once, since the read that follows blocks the event loop before a queued
    // update could run.
    text_->viewport()->repaint();

    QString shown;
    try {
        std::optional<std::vector<std::string>> lines =
            ReadTextLines(FromQString(path), services_.files);
        if (!lines) return LoadResult::Failed;
        // A successful read of a non-empty file always yields at least one line, so size() - 1
        // cannot wrap. It counts one separator between each pair of lines: "ab" and "c" give 1 + 3
        // = 4, the length of "ab\nc".
        std::size_t length = lines->size() - 1;
        for (const auto& line : *lines) length += line.size();
        // Compared in bytes of the file's lines, before any conversion to display text.
        if (length > services_.text_capacity) {
            EndAsTooLarge(path);
            return LoadResult::TooLarge;
        }
        shown = QString::fromStdU16String(DisplayTextFromLines(*lines));
        std::size_t longest = 0;
        // Measured in screen columns with tabs expanded, not in bytes.
        for (const auto& line : *lines) longest = std::max(longest, ColumnsOf(line));
        FitWidthTo(longest);
    } catch (const std::bad_alloc&) {
        EndAsTooLarge(path);
        return LoadResult::TooLarge;
    }
    text_->setPlainText(shown);
    // The document counts one closing paragraph separator of its own.
    if (text_->document()->characterCount() - 1 < shown.size()) {
        EndAsTooLarge(path);
        return LoadResult::TooLarge;
    }
    text_->viewport()->update();
    return LoadResult::Loaded;
}

void ViewerWindow::FitWidthTo(std::size_t columns) {
    const qreal advance = QFontMetricsF(text_->font()).horizontalAdvance(u' ');
    // Rounded up so a fractional advance never leaves the last column cut off. For example, 100
    // columns at 7.8 pixels gives 780.
    const auto text_width = static_cast<int>(std::ceil(advance * static_cast<qreal>(columns)));
    // Frame and document margin count on both sides, plus the vertical scroll bar that is always
    // shown and kCaretRoom.
    const int margins = 2 * (text_->frameWidth() +
                             static_cast<int>(std::ceil(text_->document()->documentMargin()))) +
                        text_->verticalScrollBar()->sizeHint().width() + kCaretRoom;
    int wanted = std::max(kClientWidth, text_width + margins);
    const QScreen* screen = this->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        // The window frame's width outside the widget, subtracted so that the whole frame fits
        // within the screen's working area.
        const int frame = frameGeometry().width() - width();
        wanted = std::min(wanted, available.width() - frame);
        resize(wanted, height());
        // A window that grew past the screen's right edge moves left to show all of it.
        const int overhang = frameGeometry().right() - available.right();
        // Moves left by the overhang, but never past the working area's left edge.
        if (overhang > 0) move(std::max(available.left(), x() - overhang), y());
        return;
    }
    // Without any screen, the width is not capped.
    resize(wanted, height());
}

void ViewerWindow::ShowFileName() {
    setWindowTitle(current_file_.isEmpty()
                       ? QStringLiteral("Textvy")
                       : QStringLiteral("Textvy - ") + QFileInfo(current_file_).fileName());
}

void ViewerWindow::EndAsTooLarge(const QString& path) {
    services_.ui.ShowMessage(kTooLarge);
    (void)services_.launcher.OpenWithDesktop(FromQString(QFileInfo(path).absoluteFilePath()));
    services_.terminator.EndNow(0);
}

std::u16string ViewerWindow::RawText() const {
    // toRawText keeps the document's own separator characters, which Cp1252TextFromDisplay
    // receives when the text is saved, printed or exported.
    return text_->document()->toRawText().toStdU16String();
}

void ViewerWindow::OnTextChanged() {
    modified_ = true;
    // An emptied text leaves nothing to search, so the dialog is hidden.
    if (text_->document()->isEmpty()) search_->hide();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    // Only an explicit Yes lets a modified text close. Ignoring the event keeps the window open.
    if (modified_ && services_.ui.ShowMessage(LeaveQuestion("avsluta programmet")) != Answer::Yes) {
        event->ignore();
        return;
    }
    search_->close();
    event->accept();
}

void ViewerWindow::OnArkivShown() {
    const bool loaded = !current_file_.isEmpty();
    // Save, PDF and print depend only on whether a file name is current. A text typed into a
    // window started without a file keeps them disabled.
    save_->setEnabled(loaded);
    save_pdf_->setEnabled(loaded);
    print_->setEnabled(loaded);
}

void ViewerWindow::OnRedigeraShown() {
    // Cut and copy are enabled only with a selection, paste only when the clipboard holds text,
    // and find only when the document is not empty.
    cut_->setEnabled(false);
    copy_->setEnabled(false);
    paste_->setEnabled(true);
    find_->setEnabled(true);
    if (text_->textCursor().hasSelection()) {
        cut_->setEnabled(true);
        copy_->setEnabled(true);
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || clipboard->text().isEmpty()) paste_->setEnabled(false);
    if (text_->document()->isEmpty()) find_->setEnabled(false);
}

void ViewerWindow::OnOpen() {
    if (modified_ && services_.ui.ShowMessage(LeaveQuestion("öppna en ny fil")) != Answer::Yes) {
        return;
    }
    FileDialogRequest request{.kind = FileDialogRequest::Kind::Open,
                              .title = {},
                              .proposed_path = {},
                              .folder = services_.documents_folder,
                              .filter = kTextFilter,
                              .filter_index = 1};
    std::optional<std::string> chosen = services_.ui.ChooseFile(request);
    if (!chosen) return;
    const QString path = ToQString(*chosen);
    const MessageBox cannot_open{.title = "Felmeddelande",
                                 .text = "Filen " + *chosen + " kunde inte öppnas.",
                                 .icon = Icon::Warning,
                                 .buttons = Buttons::Ok};
    // A name that does not open leaves the shown text as it was.
    if (!TextFileOpens(*chosen, services_.files)) {
        services_.ui.ShowMessage(cannot_open);
        return;
    }
    const LoadResult loaded = LoadTextFile(path);
    if (loaded == LoadResult::Failed) {
        // Opened, but could not be read: the wait text must not stay as if it were the file.
        text_->clear();
        current_file_.clear();
        ShowFileName();
        modified_ = false;
        services_.ui.ShowMessage(cannot_open);
        return;
    }
    // TooLarge means the program is already ending, so nothing more is set.
    if (loaded != LoadResult::Loaded) return;
    // The name is taken only after a successful load, so the title and the Arkiv items follow the
    // text actually shown.
    current_file_ = path;
    ShowFileName();
    modified_ = false;
}

void ViewerWindow::OnSaveAs() {
    FileDialogRequest request{.kind = FileDialogRequest::Kind::Save,
                              .title = {},
                              .proposed_path = InFolder(services_.documents_folder, "Dokument.txt"),
                              .folder = services_.documents_folder,
                              .filter = kTextFilter,
                              .filter_index = 1,
                              .confirm_overwrite = true};
    std::optional<std::string> chosen = services_.ui.ChooseFile(request);
    if (!chosen) return;
    // Textvy knows no open ledger; a file that starts like one is refused all the same.
    if (auto refusal = OutputTargetRefusal(*chosen, std::string())) {
        services_.ui.ShowMessage({.title = "Felmeddelande",
                                  .text = *refusal,
                                  .icon = Icon::Warning,
                                  .buttons = Buttons::Ok});
        return;
    }
    if (!WriteTextFile(*chosen, Cp1252TextFromDisplay(RawText()), services_.files)) {
        services_.ui.ShowMessage({.title = "Felmeddelande",
                                  .text = "Filen " + *chosen + " kunde inte sparas.",
                                  .icon = Icon::Warning,
                                  .buttons = Buttons::Ok});
        return;
    }
    // Saving clears modified_ but keeps current_file_, so the title still names the file that was
    // opened.
    modified_ = false;
}

void ViewerWindow::OnPrint() {
    if (text_->document()->isEmpty()) {
        services_.ui.ShowMessage({.title = "Meddelande",
                                  .text = "Det finns inget att skriva ut.",
                                  .icon = Icon::Information,
                                  .buttons = Buttons::Ok});
        return;
    }
    const Answer ready = services_.ui.ShowMessage(
        {.title = "Skriv ut",
         .text =
             "Skriver till standardskrivaren. Gör skrivaren klar för utskrift. Välj därefter OK.",
         .icon = Icon::None,
         .buttons = Buttons::OkCancel});
    if (ready != Answer::Ok) return;

    // The wait cursor covers both building the pages and printing them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QStringList> pages = PrintedPages(Cp1252TextFromDisplay(RawText()));
    const PrintResult result = services_.printer.Print(pages, DocumentName());
    QApplication::restoreOverrideCursor();

    switch (result.kind) {
        case PrintResult::Kind::Printed:
            break;
        case PrintResult::Kind::SavedAsPdf:
            services_.ui.ShowMessage(
                {.title = "Meddelande",
                 .text = "Det finns ingen standardskrivare. Utskriften har sparats som PDF-fil:\n" +
                         FromQString(result.pdf_path),
                 .icon = Icon::Information,
                 .buttons = Buttons::Ok});
            break;
        case PrintResult::Kind::Failed:
            services_.ui.ShowMessage({.title = "Felmeddelande",
                                      .text = "Utskriften kunde inte göras.",
                                      .icon = Icon::Warning,
                                      .buttons = Buttons::Ok});
            break;
    }
}

QString ViewerWindow::DocumentName() const {
    return current_file_.isEmpty() ? QStringLiteral("Textvy")
                                   : QFileInfo(current_file_).completeBaseName();
}

void ViewerWindow::OnSavePdf() {
    if (text_->document()->isEmpty()) {
        services_.ui.ShowMessage({.title = "Meddelande",
                                  .text = "Det finns inget att spara som PDF.",
                                  .icon = Icon::Information,
                                  .buttons = Buttons::Ok});
        return;
    }
    // Proposes the document's name with .pdf in the documents folder, for example "Saldo.pdf" for
    // "Saldo.txt".
    const std::string proposed = FromQString(DocumentName()) + ".pdf";
    FileDialogRequest request{
        .kind = FileDialogRequest::Kind::Save,
        .title = "Spara som PDF",
        .proposed_path = InFolder(services_.documents_folder, proposed.c_str()),
        .folder = services_.documents_folder,
        .filter = kPdfFilter,
        .filter_index = 1,
        .confirm_overwrite = true};
    std::optional<std::string> chosen = services_.ui.ChooseFile(request);
    if (!chosen) return;
    if (std::optional<std::string> refusal = OutputTargetRefusal(*chosen, {})) {
        services_.ui.ShowMessage({.title = "Felmeddelande",
                                  .text = *refusal,
                                  .icon = Icon::Warning,
                                  .buttons = Buttons::Ok});
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved =
        SavePagesAsPdf(PrintedPages(Cp1252TextFromDisplay(RawText())), *chosen, DocumentName());
    QApplication::restoreOverrideCursor();
    if (!saved) {
        services_.ui.ShowMessage({.title = "Felmeddelande",
                                  .text = "PDF-filen " + *chosen + " kunde inte sparas.",
                                  .icon = Icon::Warning,
                                  .buttons = Buttons::Ok});
    }
}

void ViewerWindow::OnAbout() { services_.ui.ShowMessage(kAbout); }

void ViewerWindow::OnCut() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the selection is checked, so cutting with nothing selected
    // leaves the clipboard empty.
    clipboard->clear();
    QTextCursor cursor = text_->textCursor();
    if (!cursor.hasSelection()) return;
    clipboard->setText(SelectedPlainText(cursor));
    cursor.removeSelectedText();
    // The edited cursor is set back, so the caret stays where the removed text was.
    text_->setTextCursor(cursor);
}

void ViewerWindow::OnCopy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // As with cut, copying without a selection empties the clipboard.
    clipboard->clear();
    const QTextCursor cursor = text_->textCursor();
    if (cursor.hasSelection()) clipboard->setText(SelectedPlainText(cursor));
}

void ViewerWindow::OnPaste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    // Inserted as plain text at the text area's cursor, so clipboard formatting is dropped.
    text_->insertPlainText(clipboard->text());
}

void ViewerWindow::OnSelectAll() {
    text_->selectAll();
    // Focus goes back to the text area, so the selection is active for the keyboard.
    text_->setFocus();
}

}  // namespace mivra
