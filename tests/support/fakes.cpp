/*
 * Implements the test doubles. A scripted user interface records every box, dialog and prompt and
 * answers from queues filled in advance. A launcher records starts and finds only listed names. A
 * file layer wraps disk handles to inject write, sync, truncate and rename failures. Script
 * mistakes go through one replaceable reporter, which by default prints and aborts.
 */
#include "support/fakes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mivra::test {
namespace {

// The default reporter writes the message to stderr and aborts, so a script mistake stops a test
// binary that installed no reporter of its own.
void AbortOnFault(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

// One process-wide reporter; SetFaultReporter replaces it for every fake at once.
FaultReporter fault_reporter = &AbortOnFault;

}  // namespace

void SetFaultReporter(FaultReporter reporter) { fault_reporter = reporter; }
void ReportFault(const std::string& message) { fault_reporter(message); }

// At destruction each scripted queue must be used up; every non-empty queue is reported once, with
// its count.
ScriptedUi::~ScriptedUi() {
    if (!answers_.empty()) {
        ReportFault(std::to_string(answers_.size()) +
                    " scripted message box answer(s) left unused; the program asked fewer "
                    "questions than the test expected");
    }
    if (!files_.empty()) {
        ReportFault(std::to_string(files_.size()) + " scripted file dialog answer(s) left unused");
    }
    if (!texts_.empty()) {
        ReportFault(std::to_string(texts_.size()) + " scripted text answer(s) left unused");
    }
    if (!buttons_.empty()) {
        ReportFault(std::to_string(buttons_.size()) + " scripted button choice(s) left unused");
    }
}

std::optional<std::size_t> ScriptedUi::ChooseButton(const MessageBox& box,
                                                    const std::vector<std::string>& buttons) {
    // The box and its buttons are recorded before answering, so even an unscripted box appears in
    // shown.
    shown.push_back(box);
    button_sets.push_back(buttons);
    if (buttons_.empty()) {
        ReportFault("unscripted question: \"" + box.text + "\"");
        return std::nullopt;
    }
    // Choices come in first-in first-out order; a scripted nullopt stands for the box being
    // closed.
    std::optional<std::size_t> pressed = buttons_.front();
    buttons_.pop_front();
    return pressed;
}

Answer ScriptedUi::ShowMessage(const MessageBox& box) {
    shown.push_back(box);
    // A scripted answer is used for whatever box comes next, whatever its buttons, so a test's
    // answers must follow the order of the boxes.
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // Without a script, a question with a preselected answer fails the test yet returns that
    // answer, so the program goes on.
    if (box.buttons != Buttons::Ok && box.default_answer) {
        ReportFault("unscripted question: \"" + box.text + "\"");
        return *box.default_answer;
    }
    // With no preselection, an Ok-only box passes silently with Ok. Every other kind is a fault
    // and gets Ok, Yes or No according to its buttons.
    switch (box.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            ReportFault("unscripted question: \"" + box.text + "\"");
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            ReportFault("unscripted question: \"" + box.text + "\"");
            return Answer::Yes;
        case Buttons::YesNoDefaultNo:
            ReportFault("unscripted question: \"" + box.text + "\"");
            return Answer::No;
    }
    return Answer::Ok;
}

// An unscripted file dialog is cancelled without a fault, unlike an unscripted question.
std::optional<std::string> ScriptedUi::ChooseFile(const FileDialogRequest& request) {
    dialogs.push_back(request);
    if (files_.empty()) return std::nullopt;
    auto next = files_.front();
    files_.pop_front();
    return next;
}

// Title and proposed text are ignored; only the prompt is recorded.
std::optional<std::string> ScriptedUi::AskText(const std::string& /*title*/,
                                               const std::string& prompt,
                                               const std::string& /*proposed*/) {
    text_prompts.push_back(prompt);
    if (texts_.empty()) return std::nullopt;
    auto next = texts_.front();
    texts_.pop_front();
    return next;
}

bool RecordingLauncher::Start(const std::string& program,
                              const std::vector<std::string>& arguments) {
    started.push_back({program, arguments});
    return start_succeeds;
}

bool RecordingLauncher::OpenWithDesktop(const std::string& path_or_url) {
    opened.push_back(path_or_url);
    return open_succeeds;
}

// Finds a name only by exact match in installed.
std::optional<std::string> RecordingLauncher::FindProgram(const std::string& name) const {
    if (std::find(installed.begin(), installed.end(), name) != installed.end())
        return "/usr/bin/" + name;
    return std::nullopt;
}

namespace {

// Wraps a real disk handle. Reads and length pass straight through, while writes, syncs and
// truncation consult the counters and flags of the layer that opened it.
class FaultyHandle final : public FileHandle {
  public:
    FaultyHandle(std::unique_ptr<FileHandle> inner, FaultyFileLayer& layer)
        : inner_(std::move(inner)), layer_(layer) {}

    bool ReadAt(std::int64_t offset, std::span<std::byte> bytes) override {
        return inner_->ReadAt(offset, bytes);
    }
    bool WriteAt(std::int64_t offset, std::span<const std::byte> bytes) override {
        // The counter rises before any check, so writes refused after a crash still count.
        ++layer_.writes;
        if (layer_.crashed) return false;
        // Example: with fail_write_number 3, writes 1 and 2 go through and the third fails. With
        // short_bytes 5, the first five bytes of that third write still land on disk.
        if (layer_.writes == layer_.fail_write_number) {
            if (layer_.short_bytes) {
                auto n = std::min(*layer_.short_bytes, bytes.size());
                (void)inner_->WriteAt(offset, bytes.first(n));
            }
            // The crashed state is entered only when crash is set. After that, writes, syncs and
            // truncation all fail.
            layer_.crashed = layer_.crash;
            return false;
        }
        return inner_->WriteAt(offset, bytes);
    }
    bool Sync() override {
        ++layer_.syncs;
        // A sync is counted even when it fails.
        return !layer_.crashed && !layer_.fail_sync && inner_->Sync();
    }
    std::optional<std::int64_t> Length() override { return inner_->Length(); }
    bool Truncate(std::int64_t length) override {
        return !layer_.crashed && inner_->Truncate(length);
    }

  private:
    std::unique_ptr<FileHandle> inner_;
    FaultyFileLayer& layer_;
};

}  // namespace

bool FaultyFileLayer::Rename(const std::string& from, const std::string& to) {
    // The emptiness test is needed because every path ends with the empty string, so an unset
    // suffix would refuse every rename.
    if (!refuse_rename_suffix.empty() && from.ends_with(refuse_rename_suffix)) return false;
    return FileLayer::Rename(from, to);
}

std::unique_ptr<FileHandle> FaultyFileLayer::Open(const std::string& path, OpenMode mode) {
    if (!refuse_suffix.empty() && path.ends_with(refuse_suffix)) return nullptr;
    // Opens through the real disk layer, and a failed open stays null instead of being wrapped.
    auto inner = DiskFiles().Open(path, mode);
    if (!inner) return nullptr;
    return std::make_unique<FaultyHandle>(std::move(inner), *this);
}

}  // namespace mivra::test
