#pragma once
// The commands of mivra-cli. Each takes the words after its own name and
// returns the exit code; output goes through CliIo so tests run them in
// process against string streams. Messages are UTF-8; report bytes are
// written exactly as the report file holds them (Windows-1252).

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_layer.h"

namespace mivra {

struct CliIo {
    std::ostream& out;
    std::ostream& err;
    FileLayer& files;
};

using CliArgs = std::vector<std::string>;

int RunNew(const CliArgs& args, CliIo& io);
int RunCheck(const CliArgs& args, CliIo& io);
int RunReport(const CliArgs& args, CliIo& io);
int RunPost(const CliArgs& args, CliIo& io);

// The whole command line (without the program name).
int RunCli(const CliArgs& args, CliIo& io);

// The folder of the running executable.
std::string ExecutableFolder();

}  // namespace mivra
