/*
 * Reads the --wait option and the single ledger path from command-line words, and takes the
 * exclusive writer lock on a ledger, explaining on stderr when another process holds it.
 */
#include <charconv>

#include "cli/commands.h"
#include "ledger/ledger.h"

namespace mivra {

std::optional<int> ParseWaitSeconds(const std::string& text) {
    int seconds = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be a number from 0 to 86400: "30" gives 30, while "30s", "-1" or an
    // empty text give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || seconds < 0 || seconds > 86400) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<int> TakeWaitOption(const CliArgs& args, std::size_t& i) {
    // A valid number advances i onto it; a bad or missing number leaves i on --wait and returns
    // nothing.
    if (args[i] != "--wait" || i + 1 >= args.size()) return std::nullopt;
    auto seconds = ParseWaitSeconds(args[i + 1]);
    if (seconds) ++i;
    return seconds;
}

std::optional<std::string> TakeLedgerWord(const std::string& word, std::string& ledger_path) {
    // A lone "-" is not treated as an option and is taken as the path.
    if (word.starts_with("-") && word.size() > 1) return "Okänt argument: " + word;
    if (!ledger_path.empty()) return "Bara en bokföringsbok kan anges.";
    ledger_path = word;
    return std::nullopt;
}

std::optional<std::shared_ptr<FileLock>> TakeWriterLock(CliIo& io, const std::string& path,
                                                        int wait_seconds) {
    LockAttempt attempt = io.files.LockExclusive(path, wait_seconds);
    if (attempt.held_elsewhere) {
        io.err << LedgerInUseText(path) << " Försök igen när den har stängts"
               << (wait_seconds > 0 ? "" : ", eller vänta på den med --wait SEKUNDER") << ".\n";
        return std::nullopt;
    }
    // A file that cannot be locked at all (missing, not a file) is refused by
    // the opening that follows, with its own message.
    return std::shared_ptr<FileLock>(std::move(attempt.lock));
}

}  // namespace mivra
