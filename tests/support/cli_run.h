#pragma once
// Runs mivra-cli in process with its streams pointed at strings.

#include <sstream>
#include <string>

#include "cli/commands.h"

namespace mivra::test {

struct CliRun {
    int code = 0;
    std::string out;
    std::string err;
};

inline CliRun RunCliCaptured(const CliArgs& args, FileLayer& files = DiskFiles(),
                             bool on_terminal = false) {
    std::ostringstream out, err;
    CliIo io{out, err, files, on_terminal};
    int code = RunCli(args, io);
    return {code, out.str(), err.str()};
}

// As if standard output were a terminal.
inline CliRun RunCliOnTerminal(const CliArgs& args) {
    return RunCliCaptured(args, DiskFiles(), true);
}

// `mivra-cli report ARGS...`
inline CliRun RunReportCaptured(const CliArgs& args) {
    CliArgs all{"report"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCliCaptured(all);
}

}  // namespace mivra::test
