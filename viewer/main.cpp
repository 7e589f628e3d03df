// Textvy: shows, edits, searches and prints the report files of the
// bookkeeping program, which starts it with the report's path; with --pdf it
// saves a text file as PDF without a window.

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <iostream>
#include <string>
#include <vector>

#include "viewer/pdf_command.h"
#include "viewer/qt_text_printer.h"
#include "viewer/viewer_window.h"
#include "widgets/qt_services.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    if (mivra::IsPdfCommand(arguments)) {
        // No window: scripts run where there is no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return mivra::RunPdfCommand({arguments.begin() + 1, arguments.end()}, std::cerr);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Textvy"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("se.mivra.Textvy"));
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
                                .files = mivra::DiskFiles(),
                                .documents_folder = folders.documents_folder});
    ui.SetParent(&window);

    // The arguments as the file system gave them (Qt's own options taken
    // out): a file name in another encoding than UTF-8 keeps its bytes.
    arguments.assign(argv + 1, argv + argc);
    window.Start(arguments);
    return app.exec();
}
