#pragma once
// The commands of mivra-cli. Each takes the words after its own name and
// returns the exit code; output goes through CliIo so tests run them in
// process against string streams. Messages are UTF-8; report bytes are
// written exactly as the report file holds them (Windows-1252), except on a
// terminal, which gets them in UTF-8.

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry/posting.h"
#include "ledger/open_ledger.h"
#include "platform/file_layer.h"
#include "platform/services.h"

namespace mivra {

struct CliIo {
    std::ostream& out;
    std::ostream& err;
    FileLayer& files;
    // Standard output is a terminal: texts a person reads are written for it
    // (reports in UTF-8, sentences instead of bare numbers).
    bool out_is_terminal = false;
    // Standard error is a terminal: a long command may show how far it has come.
    bool err_is_terminal = false;
};

using CliArgs = std::vector<std::string>;

int RunNew(const CliArgs& args, CliIo& io);
int RunCheck(const CliArgs& args, CliIo& io);
int RunReport(const CliArgs& args, CliIo& io);
int RunPost(const CliArgs& args, CliIo& io);
int RunSieExport(const CliArgs& args, CliIo& io);
int RunSieImport(const CliArgs& args, CliIo& io);
int RunBokslut(const CliArgs& args, CliIo& io);
int RunVisa(const CliArgs& args, CliIo& io);
int RunSok(const CliArgs& args, CliIo& io);
int RunKorrigera(const CliArgs& args, CliIo& io);

// Shared by the commands: a voucher number as a whole word; a ledger opened
// read-only (nothing, with the reason on err, when it cannot be); the
// notices of a writable opening that repaired the file.
std::optional<int> ParseVoucherNo(const std::string& word);
std::optional<Ledger> OpenForReading(const std::string& path, CliIo& io);
void PrintOpeningRepairs(const OpenedLedger& opened, CliIo& io);
// A refusal: the text on err, exit code 1 (nothing has been written).
int Refuse(CliIo& io, const std::string& text);
// mivra-cli asks no question: one the window would ask before posting is a
// refusal that names --force.
int RefuseUnlessForced(CliIo& io, const MessageBox& question);
// What posting `input` would refuse, checked on the read-only `preview` of
// the ledger, and the reported-period question unless `force`: the exit code
// of the refusal (said on err), or nothing when the voucher may be posted.
std::optional<int> RefusalBeforePosting(CliIo& io, Ledger& preview, const VoucherInput& input,
                                        bool force);
// The history line of a posting that could not be written, said on err; the
// voucher stands, so the command's exit code does not change.
void TellHistoryFailure(CliIo& io, const std::optional<MessageBox>& failure);
// Whether `path` is no regular file, saying so on err; the command then exits 1.
bool LedgerFileMissing(CliIo& io, const std::string& path);
int RunMoms(const CliArgs& args, CliIo& io);
int RunBank(const CliArgs& args, CliIo& io);
int RunSru(const CliArgs& args, CliIo& io);

// A command of mivra-cli: its Swedish name, the other names it answers to,
// the arguments and the description --hjälp shows (lines without indent).
struct CliCommand {
    const char* name;
    std::vector<std::string_view> aliases;
    const char* arguments;
    const char* help;
    int (*run)(const CliArgs& args, CliIo& io);
};

// Every command, in the order --hjälp lists them.
std::span<const CliCommand> CliCommands();
// The command a word names (its name or an alias), or nothing.
const CliCommand* FindCliCommand(std::string_view word);
int RunUnderlag(const CliArgs& args, CliIo& io);
int RunLogg(const CliArgs& args, CliIo& io);
int RunArkivera(const CliArgs& args, CliIo& io);
int RunArkivKontroll(const CliArgs& args, CliIo& io);

// The whole command line (without the program name).
int RunCli(const CliArgs& args, CliIo& io);

// mivra-cli asks nothing; a message the core would show goes to stderr and a
// question is answered No.
class TerminalUi final : public UserInterface {
  public:
    explicit TerminalUi(std::ostream& err) : err_(err) {}
    Answer ShowMessage(const MessageBox& box) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> ChooseButton(const MessageBox& box,
                                            const std::vector<std::string>&) override {
        err_ << box.text << "\n";
        return std::nullopt;
    }

  private:
    std::ostream& err_;
};

// The local calendar date.
CalendarDate TodayOnThisMachine();

// "--wait SECONDS" of the writing commands: whole seconds, 0 to 86400.
std::optional<int> ParseWaitSeconds(const std::string& text);
// "--wait SECONDS" at args[i]: the seconds, with i moved onto them. Nothing,
// and i left alone, for any other word or when no valid seconds follow, so
// the command reports the word as it reports any it does not know.
std::optional<int> TakeWaitOption(const CliArgs& args, std::size_t& i);

// A word that is no option of the command: the ledger, which it sets. Why
// not, when it looks like an option or a ledger is named already.
std::optional<std::string> TakeLedgerWord(const std::string& word, std::string& ledger_path);

// The one writer's lock on `path` for the rest of the command. When another
// program holds the ledger this says so on stderr and gives nothing; the
// command then exits 1 with nothing written.
std::optional<std::shared_ptr<FileLock>> TakeWriterLock(CliIo& io, const std::string& path,
                                                        int wait_seconds);

// The folder of the running executable.
std::string ExecutableFolder();

}  // namespace mivra
