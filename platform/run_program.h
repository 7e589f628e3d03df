#pragma once
// Runs another program to its end, for a step whose result the caller needs
// (a PDF made by Textvy) rather than a window left open for the user, which
// ProgramLauncher starts.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mivra {

struct ProgramRun {
    int exit_code = 0;   // -1 when the program was ended by a signal
    std::string output;  // what it wrote on stdout and stderr
};

// Starts `program` with `arguments` as an argument list (never through a
// shell), with `environment` set on top of this process's own environment,
// and waits for it to end. Nothing when it could not be started at all.
std::optional<ProgramRun> RunProgramToEnd(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace mivra
