#pragma once
// Test doubles for the platform seams: the user's answers are scripted in
// advance and everything the program asked is recorded for exact assertions.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "platform/services.h"

namespace mivra::test {

// How a fake reports a mistake in the test's own script: a failure of the
// running test (each test framework installs its own), else an abort.
using FaultReporter = void (*)(const std::string& message);
void SetFaultReporter(FaultReporter reporter);
void ReportFault(const std::string& message);

class ScriptedUi final : public UserInterface {
  public:
    ScriptedUi() = default;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;
    // Answers left over mean the program asked less than the test expected.
    ~ScriptedUi() override;

    // Answers for the coming message boxes, in order. A box with only Ok
    // needs none; a question nobody scripted fails the test (and gets its
    // preselected answer, so the program goes on).
    void AnswerNext(Answer a) { answers_.push_back(a); }
    // The next file dialog returns this path; nothing means "cancelled". A
    // dialog nobody scripted is cancelled.
    void ChooseNext(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    // The button (by index) the next box of named buttons is answered with;
    // nothing means "closed". Such a box nobody scripted fails the test.
    void PressNext(std::optional<std::size_t> button) { buttons_.push_back(button); }
    // The next text question gets this; nothing means "Avbryt". A text
    // question nobody scripted is cancelled.
    void TypeNext(std::optional<std::string> text) { texts_.push_back(std::move(text)); }

    Answer ShowMessage(const MessageBox& box) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    std::optional<std::size_t> ChooseButton(const MessageBox& box,
                                            const std::vector<std::string>& buttons) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                       const std::string& proposed) override;

    std::vector<MessageBox> shown;
    // The buttons of each box of named buttons, in the order they were shown.
    std::vector<std::vector<std::string>> button_sets;
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::string> text_prompts;

  private:
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> files_;
    std::deque<std::optional<std::size_t>> buttons_;
    std::deque<std::optional<std::string>> texts_;
};

class FixedClock final : public Clock {
  public:
    explicit FixedClock(CalendarDate d = {2015, 3, 15}) : date(d) {}
    CalendarDate Today() const override { return date; }
    CalendarDate date;
};

class RecordingLauncher final : public ProgramLauncher {
  public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
    };
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool OpenWithDesktop(const std::string& path_or_url) override;
    std::optional<std::string> FindProgram(const std::string& name) const override;

    bool start_succeeds = true;
    bool open_succeeds = true;
    std::vector<std::string> installed;  // names FindProgram finds
    std::vector<struct Start> started;
    std::vector<std::string> opened;
};

class RecordingTerminator final : public Terminator {
  public:
    void EndNow(int exit_code) override {
        ended = true;
        code = exit_code;
    }
    bool ended = false;
    int code = 0;
};

// The disk, except that the Nth write (counted from 1 over every handle this
// layer opens) fails, or is cut short after `short_bytes` bytes, and syncs can
// be made to fail. Opening can be refused for paths ending in `refuse_suffix`.
class FaultyFileLayer final : public FileLayer {
  public:
    std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
    bool Rename(const std::string& from, const std::string& to) override;

    int fail_write_number = 0;               // 0: no write fails
    std::optional<std::size_t> short_bytes;  // write this many bytes of the failing write
    bool fail_sync = false;
    // A crash at the failing write: nothing after it reaches the file (no
    // write, cut or sync), as when the power goes in the middle of a posting.
    bool crash = false;
    bool crashed = false;
    std::string refuse_suffix;
    // Renaming a path ending in this fails.
    std::string refuse_rename_suffix;
    int writes = 0;
    int syncs = 0;
};

}  // namespace mivra::test
