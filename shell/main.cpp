#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "platform/hand_over.h"
#include "platform/instance_lock.h"
#include "shell/command_hooks.h"
#include "shell/handed_over_ledgers.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/startup_rules.h"
#include "widgets/qt_services.h"

namespace {

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Mivra already runs: the ledger this start was given goes to that instance,
// which opens it; without one, the running window comes to the front.
int HandOverAndEnd(const QString& socket_path, const std::string& command_line) {
    QString path;
    if (auto ledger = mivra::LedgerPathFromCommandLine(command_line)) {
        // The running instance has a working folder of its own.
        path = QFileInfo(mivra::ToQString(*ledger)).absoluteFilePath();
    }
    if (mivra::HandOverToRunningInstance(socket_path, path)) return 0;
    if (path.isEmpty()) return 0;
    mivra::QtUserInterface ui;
    ui.ShowMessage({"Felmeddelande",
                    "Mivra är redan igång men svarar inte, så bokföringsboken " +
                        mivra::FromQString(path) +
                        " kunde inte öppnas. Avsluta dialogrutan som är öppen i Mivra, eller "
                        "avsluta Mivra, och försök igen.",
                    mivra::Icon::Warning, mivra::Buttons::Ok});
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs(
            "Mivra behöver en bildskärm: varken DISPLAY eller WAYLAND_DISPLAY är satt.\n"
            "Starta Mivra i en grafisk miljö (eller använd mivra-cli i terminalen).\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mivra");
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("se.mivra.Mivra"));
    mivra::InstallSwedishQtTexts();

    // The arguments as the file system gave them: a file name in another
    // encoding than UTF-8 keeps its bytes.
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }

    const std::string lock_path = mivra::DefaultInstanceLockPath();
    const QString socket_path = mivra::ToQString(mivra::HandOverSocketPath(lock_path));
    mivra::InstanceLock lock(lock_path);
    if (!lock.acquired()) return HandOverAndEnd(socket_path, command_line);

    mivra::QtUserInterface ui;
    mivra::SystemClock clock;
    mivra::QtProgramLauncher launcher;
    mivra::ProcessTerminator terminator;
    mivra::MainWindow window({ui, clock, launcher, terminator, mivra::DiskFiles()});
    ui.SetParent(&window);

    mivra::SystemFolderPaths paths = mivra::SystemFolders();
    window.folders.program_folder = paths.program_folder;
    window.folders.documents_folder = paths.documents_folder;

    // Listening starts before start-up, so a double-click during its dialogs
    // waits for the window instead of finding no one. Without the socket the
    // program runs as before; only the hand-over is lost.
    mivra::HandedOverLedgers handed_over(window);
    mivra::HandOverServer server;
    QObject::connect(&server, &mivra::HandOverServer::handedOver, &handed_over,
                     &mivra::HandedOverLedgers::Receive);
    (void)server.Listen(socket_path);

    mivra::StartupOptions options;
    options.command_line = command_line;
    options.candidate_data_folder = paths.data_candidate;
    if (!mivra::RunStartup(window, options)) return 1;
    handed_over.StartupDone();
    return QApplication::exec();
}
