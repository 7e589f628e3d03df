#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "platform/instance_lock.h"
#include "platform/qt_services.h"
#include "shell/command_hooks.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs("Mivra behöver en bildskärm: varken DISPLAY eller WAYLAND_DISPLAY är satt.\n"
                   "Starta Mivra i en grafisk miljö (eller använd mivra-cli i terminalen).\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mivra");
    mivra::InstallSwedishQtTexts();

    // A second start ends without a window or a message.
    mivra::InstanceLock lock(mivra::DefaultInstanceLockPath());
    if (!lock.acquired()) return 0;

    mivra::QtUserInterface ui;
    mivra::SystemClock clock;
    mivra::QtProgramLauncher launcher;
    mivra::ProcessTerminator terminator;
    mivra::MainWindow window({ui, clock, launcher, terminator, mivra::DiskFiles()});
    ui.SetParent(&window);

    mivra::SystemFolderPaths paths = mivra::SystemFolders();
    window.folders.program_folder = paths.program_folder;
    window.folders.documents_folder = paths.documents_folder;

    QStringList args = QApplication::arguments();
    args.removeFirst();
    mivra::StartupOptions options;
    options.command_line = args.join(' ').toStdString();
    options.candidate_data_folder = paths.data_candidate;
    if (!mivra::RunStartup(window, options)) return 1;
    return QApplication::exec();
}
