/*
 * Helpers that write a refusal or failure message as one line on the error stream; the refusing
 * ones return exit status 1 for the caller to hand back.
 */
#include <filesystem>

#include "cli/commands.h"

namespace mivra {

int Refuse(CliIo& io, const std::string& text) {
    io.err << text << "\n";
    return 1;
}

int RefuseUnlessForced(CliIo& io, const MessageBox& question) {
    return Refuse(io, question.text + " Ange i så fall --force.");
}

void TellHistoryFailure(CliIo& io, const std::optional<MessageBox>& failure) {
    if (failure) io.err << failure->text << "\n";
}

bool LedgerFileMissing(CliIo& io, const std::string& path) {
    std::error_code ec;
    // An error from the check counts as not a regular file, so an unreadable path also gets the
    // message and true.
    if (std::filesystem::is_regular_file(path, ec)) return false;
    io.err << "Bokföringsboken finns inte: " << path << "\n";
    return true;
}

}  // namespace mivra
