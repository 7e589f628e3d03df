#pragma once
// The seams between the program and the machine it runs on. Everything that
// asks the user, looks at the clock, starts another program or ends the
// process goes through these interfaces, so tests can script the answers and
// check exactly what was asked.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mivra {

enum class Icon { None, Information, Warning, Critical, Question };
// YesNoDefaultNo: "Ja" and "Nej" with "Nej" preselected, for a question whose
// "Ja" is hard to undo.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No };

// A modal message box. Texts are UTF-8; the windows turn them into QString.
struct MessageBox {
    std::string title;
    std::string text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // The button Enter presses when the box opens; nothing: the first one.
    std::optional<Answer> default_answer = std::nullopt;

    bool operator==(const MessageBox&) const = default;
};

// The common open and save dialogs. `filters` holds description|pattern pairs
// exactly as the program's texts give them ("Bokföringsbok (*.bok)|*.bok").
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string proposed_path;  // file name (or full path) filled in
    std::string folder;         // folder to start in; empty for the current one
    std::string filter;
    int filter_index = 1;
    bool confirm_overwrite = false;  // Save: the platform's own question before replacing
    bool must_exist = false;         // Open: only existing files
};

class UserInterface {
  public:
    virtual ~UserInterface() = default;
    virtual Answer ShowMessage(const MessageBox& box) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
    // A question answered with one of several named buttons (UTF-8), the
    // first one preselected: the index of the button chosen, or nothing when
    // the box was closed without one. `box.buttons` is not used.
    virtual std::optional<std::size_t> ChooseButton(const MessageBox& box,
                                                    const std::vector<std::string>& buttons) = 0;
    // A line of text the user types (UTF-8), `proposed` filled in; nothing
    // when cancelled. A program that cannot ask gets nothing.
    virtual std::optional<std::string> AskText(const std::string& /*title*/,
                                               const std::string& /*prompt*/,
                                               const std::string& /*proposed*/) {
        return std::nullopt;
    }
};

struct CalendarDate {
    int year = 2000;
    int month = 1;
    int day = 1;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual CalendarDate Today() const = 0;
};

class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    // Starts `program` with `arguments` as an argument list (never through a
    // shell) and does not wait. False when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Opens a file or web address with the desktop's default program.
    virtual bool OpenWithDesktop(const std::string& path_or_url) = 0;
    // Whether an executable of that name is found on PATH (or at that path).
    virtual std::optional<std::string> FindProgram(const std::string& name) const = 0;
};

// "End the program at once": open files are closed, no shutdown step runs.
// The production implementation never returns; test doubles record the call
// and return, so every caller returns straight after calling it.
class Terminator {
  public:
    virtual ~Terminator() = default;
    virtual void EndNow(int exit_code) = 0;
};

}  // namespace mivra
