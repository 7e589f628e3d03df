/*
 * Implements the platform services with Qt: message boxes, button choices, text prompts and file
 * dialogs, today's date, starting programs and opening files, ending the process, the user's
 * folders and the Swedish Qt catalogues. Message and file dialogs take their owner from Owner()
 * and hold it in a QPointer, so an owner destroyed while the box is open reads as null. They run
 * modally and then hand the focus back through ReturnTo. Texts cross with ToQString and
 * FromQString, so a path's invalid UTF-8 bytes survive the round trip.
 */
#include "widgets/qt_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTranslator>
#include <QUrl>
#include <cstdlib>

#include "platform/install_layout.h"

namespace mivra {
namespace {

constexpr const char* kOwnQtTextsFile = "mivra_qt_sv.qm";

// Back to the window the user was in: not every window manager gives the
// focus back to the owner of a closed box, and some give it to the main window.
void ReturnTo(const QPointer<QWidget>& owner) {
    if (owner && owner->isVisible()) owner->activateWindow();
}

}  // namespace

// The order matters. An open modal dialog wins over the active window, so a box raised from a
// dialog belongs to that dialog and not to the main window behind it. parent_ is used only when Qt
// reports neither.
QWidget* QtUserInterface::Owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return parent_;
}

Answer QtUserInterface::ShowMessage(const MessageBox& box) {
    const QPointer<QWidget> owner = Owner();
    QMessageBox mb(owner);
    mb.setWindowTitle(ToQString(box.title));
    mb.setText(ToQString(box.text));
    switch (box.icon) {
        case Icon::Information:
            mb.setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            mb.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            mb.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            mb.setIcon(QMessageBox::Question);
            break;
        case Icon::None:
            mb.setIcon(QMessageBox::NoIcon);
            break;
    }
    struct Choice {
        QAbstractButton* button;
        Answer answer;
    };
    std::vector<Choice> choices;
    // The returned buttons are kept with their answers, because clickedButton is later matched by
    // identity.
    auto add = [&](const char* text, QMessageBox::ButtonRole role, Answer a) {
        choices.push_back({mb.addButton(QString::fromUtf8(text), role), a});
    };
    switch (box.buttons) {
        case Buttons::Ok:
            add("OK", QMessageBox::AcceptRole, Answer::Ok);
            break;
        case Buttons::OkCancel:
            add("OK", QMessageBox::AcceptRole, Answer::Ok);
            add("Avbryt", QMessageBox::RejectRole, Answer::Cancel);
            break;
        case Buttons::YesNo:
            add("Ja", QMessageBox::YesRole, Answer::Yes);
            add("Nej", QMessageBox::NoRole, Answer::No);
            break;
        case Buttons::YesNoDefaultNo:
            // Nej is added first, so it is also the fallback preselection below when
            // default_answer matches neither button.
            add("Nej", QMessageBox::NoRole, Answer::No);
            add("Ja", QMessageBox::YesRole, Answer::Yes);
            break;
        case Buttons::YesNoCancel:
            add("Ja", QMessageBox::YesRole, Answer::Yes);
            add("Nej", QMessageBox::NoRole, Answer::No);
            add("Avbryt", QMessageBox::RejectRole, Answer::Cancel);
            break;
    }
    // The first added button is preselected unless a choice carries default_answer. If several
    // choices matched, the last one would win.
    QAbstractButton* preselected = choices.front().button;
    for (const auto& c : choices) {
        if (box.default_answer == c.answer) preselected = c.button;
    }
    // addButton returns a QAbstractButton, but setDefaultButton takes a QPushButton, hence the
    // cast.
    mb.setDefaultButton(qobject_cast<QPushButton*>(preselected));
    mb.exec();
    ReturnTo(owner);
    for (const auto& c : choices) {
        if (mb.clickedButton() == c.button) return c.answer;
    }
    // Closed with Escape or the close box: the safe answer.
    switch (box.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoDefaultNo:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

std::optional<std::size_t> QtUserInterface::ChooseButton(const MessageBox& box,
                                                         const std::vector<std::string>& buttons) {
    const QPointer<QWidget> owner = Owner();
    QMessageBox mb(owner);
    mb.setWindowTitle(ToQString(box.title));
    mb.setText(ToQString(box.text));
    // Only Question keeps its icon here; every other icon shows as Information.
    mb.setIcon(box.icon == Icon::Question ? QMessageBox::Question : QMessageBox::Information);
    std::vector<QAbstractButton*> added;
    for (const std::string& text : buttons)
        added.push_back(mb.addButton(ToQString(text), QMessageBox::AcceptRole));
    if (added.empty()) return std::nullopt;
    mb.setDefaultButton(qobject_cast<QPushButton*>(added.front()));
    mb.exec();
    ReturnTo(owner);
    for (std::size_t i = 0; i < added.size(); ++i)
        if (mb.clickedButton() == added[i]) return i;
    // The box was closed without any of the given buttons being pressed.
    return std::nullopt;
}

// "Bokföringsbok (*.bok)|*.bok|Alla filer (*.*)|*.*" splits into four parts. Each name is cut
// before " (" and rebuilt with its patterns, giving "Bokföringsbok (*.bok);;Alla filer (*.*)".
// Semicolons between patterns become spaces, so "*.txt;*.csv" becomes "*.txt *.csv". A trailing
// name without patterns is dropped.
QString QtFilterFromPairs(const std::string& pairs) {
    QStringList parts = ToQString(pairs).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i].section(" (", 0, 0), patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtUserInterface::AskText(const std::string& title,
                                                    const std::string& prompt,
                                                    const std::string& proposed) {
    bool ok = false;
    // This prompt uses parent_ directly, not Owner(), and is followed by no ReturnTo.
    QString text = QInputDialog::getText(parent_, ToQString(title), ToQString(prompt),
                                         QLineEdit::Normal, ToQString(proposed), &ok);
    if (!ok) return std::nullopt;
    return text.toUtf8().toStdString();
}

std::optional<std::string> QtUserInterface::ChooseFile(const FileDialogRequest& request) {
    const QPointer<QWidget> owner = Owner();
    QFileDialog dialog(owner, ToQString(request.title));
    // Qt's own dialog, the same on every desktop, speaks the Swedish of the
    // installed catalogues; a desktop's dialog speaks the session's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList filters =
        QtFilterFromPairs(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filter_index counts from 1 and is clamped. With two filters, 0 selects the first and 5
        // selects the second.
        int index = std::clamp(request.filter_index, 1, static_cast<int>(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    if (!request.folder.empty()) dialog.setDirectory(ToQString(request.folder));
    if (request.kind == FileDialogRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    // An absolute proposed path replaces the folder set above. A relative one only preselects its
    // file name in that folder.
    if (!request.proposed_path.empty()) {
        QFileInfo proposed(ToQString(request.proposed_path));
        if (proposed.isAbsolute()) dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    // The dialog counts as chosen only when it was accepted and yields at least one file.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    ReturnTo(owner);
    if (!chosen) return std::nullopt;
    return FromQString(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

CalendarDate SystemClock::Today() const {
    QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day()};
}

bool QtProgramLauncher::Start(const std::string& program,
                              const std::vector<std::string>& arguments) {
    QStringList args;
    for (const auto& a : arguments) args << ToQString(a);
    return QProcess::startDetached(ToQString(program), args);
}

bool QtProgramLauncher::OpenWithDesktop(const std::string& path_or_url) {
    QString target = ToQString(path_or_url);
    QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}

std::optional<std::string> QtProgramLauncher::FindProgram(const std::string& name) const {
    QString q = ToQString(name);
    // A name containing '/' is checked as a path and returned unchanged. A bare name is searched
    // for on PATH through findExecutable.
    if (q.contains('/')) {
        QFileInfo info(q);
        if (info.isFile() && info.isExecutable()) return name;
        return std::nullopt;
    }
    QString found = QStandardPaths::findExecutable(q);
    if (found.isEmpty()) return std::nullopt;
    return FromQString(found);
}

// std::_Exit runs no atexit handlers or static destructors and does not flush C stdio buffers.
void ProcessTerminator::EndNow(int exit_code) { std::_Exit(exit_code); }

SystemFolderPaths SystemFolders() {
    SystemFolderPaths f;
    f.program_folder =
        FromQString(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    f.documents_folder =
        FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // mkpath also succeeds when the folder already exists. Its result is not checked, so the path
    // is returned either way.
    QDir().mkpath(data);
    f.data_candidate = FromQString(data);
    return f;
}

int InstallSwedishQtTexts() {
    int installed = 0;
    auto install = [&installed](const QString& file, const QString& folder) {
        // The translator is parented to the application so it lives as long as the application. On
        // a failed load or install it is deleted at once.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(file, folder) && QCoreApplication::installTranslator(translator)) {
            ++installed;
        } else {
            delete translator;
        }
    };
    // Debian's catalogue is older than this Qt: it lacks the standard
    // buttons and much of today's file dialog. Ours completes it and, being
    // installed last, is asked first.
    install(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    const std::string own =
        ProgramFilePath(FromQString(QCoreApplication::applicationDirPath()), kOwnQtTextsFile);
    // With an empty folder, QTranslator::load takes the file name as it stands.
    install(ToQString(own), QString());
    // The file types the file dialog names follow the default locale; its
    // dates and sizes keep the session's.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The count is 0, 1 or 2, one for each catalogue that loaded and installed.
    return installed;
}

}  // namespace mivra
