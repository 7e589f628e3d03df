#pragma once
// A viewer window on scripted services and a temporary folder, for the
// window tests of Textvy.

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/temp_dir.h"
#include "viewer/text_printer.h"
#include "viewer/viewer_window.h"

namespace mivra::test {

// Takes the pages instead of printing them.
class RecordingPrinter final : public TextPrinter {
  public:
    PrintResult Print(const QList<QStringList>& pages, const QString& document_name) override {
        jobs.push_back(pages);
        names.push_back(document_name);
        return result;
    }
    PrintResult result{PrintResult::Kind::Printed, {}};
    std::vector<QList<QStringList>> jobs;
    std::vector<QString> names;
};

struct ViewerRig {
    ScriptedUi ui;
    RecordingLauncher launcher;
    RecordingTerminator terminator;
    RecordingPrinter recording_printer;
    FaultyFileLayer files;  // the disk, unless a test makes it fail
    TempDir dir;
    std::unique_ptr<ViewerWindow> window;

    ViewerWindow& Make(std::size_t capacity = kTextAreaCapacity, TextPrinter* printer = nullptr) {
        window = std::make_unique<ViewerWindow>(
            ViewerServices{.ui = ui,
                           .launcher = launcher,
                           .terminator = terminator,
                           .printer = printer != nullptr ? *printer : recording_printer,
                           .files = files,
                           .documents_folder = dir.path(),
                           .text_capacity = capacity});
        return *window;
    }
    // A window started with these arguments.
    ViewerWindow& Start(const std::vector<std::string>& arguments) {
        Make().Start(arguments);
        return *window;
    }
    // A window started with a file of these bytes.
    ViewerWindow& StartWith(const std::string& bytes, const std::string& name = "Saldo.txt") {
        WriteAll(dir.File(name), bytes);
        return Start({dir.File(name)});
    }

    QPlainTextEdit* Text() const { return window->findChild<QPlainTextEdit*>("Text1"); }
    QAction* Item(const char* name) const { return window->findChild<QAction*>(name); }
    // Opens a menu as far as its items' states go.
    void OpenMenu(const char* name) const { emit window->findChild<QMenu*>(name)->aboutToShow(); }
};

}  // namespace mivra::test
