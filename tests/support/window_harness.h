#pragma once
// A main window for window tests: every seam scripted, the folders in a
// temporary folder, and a ledger opened from bytes built by RawLedger, without
// the start-up dialogs. Header only, so only the window tests need Qt.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_layer.h"
#include "shell/main_window.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra::test {

struct WindowHarness {
    WindowHarness() {
        for (const char* sub : {"program", "data", "Dokument"}) {
            std::filesystem::create_directories(dir.File(sub));
        }
        window = std::make_unique<MainWindow>(AppServices{ui, clock, launcher, terminator, files});
        window->folders.program_folder = dir.File("program");
        window->folders.documents_folder = dir.File("Dokument");
        window->folders.data_folder = dir.File("data");
    }

    // Saves the ledger under `name` in the temporary folder and opens it.
    bool Open(const RawLedger& raw, const std::string& name = "test.bok") {
        raw.Save(dir.File(name));
        return window->OpenLedgerFile(dir.File(name));
    }

    TempDir dir;
    ScriptedUi ui;
    FixedClock clock{{2015, 3, 15}};
    RecordingLauncher launcher;
    RecordingTerminator terminator;
    DiskFileLayer files;
    std::unique_ptr<MainWindow> window;
};

}  // namespace mivra::test
