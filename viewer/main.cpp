// Textvy: shows, edits, searches and prints the report files of the
// bookkeeping program, which starts it with the report's path.

#include <QApplication>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/qt_services.h"
#include "viewer/qt_text_printer.h"
#include "viewer/viewer_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Textvy"));
    mivra::InstallSwedishQtTexts();

    mivra::QtUserInterface ui;
    mivra::QtProgramLauncher launcher;
    mivra::ProcessTerminator terminator;
    const mivra::SystemFolderPaths folders = mivra::SystemFolders();
    mivra::QtTextPrinter printer(folders.documents_folder);

    mivra::ViewerWindow window({.ui = ui,
                                .launcher = launcher,
                                .terminator = terminator,
                                .printer = printer,
                                .documents_folder = folders.documents_folder});
    ui.SetParent(&window);

    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(mivra::FromQString(all[i]));
    window.Start(arguments);
    return app.exec();
}
