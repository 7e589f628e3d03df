/*
 * Runs the command line on the arguments after the program name, with disk files and whether
 * stdout and stderr are terminals.
 */
#include <unistd.h>

#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    mivra::CliArgs args(argv + 1, argv + argc);
    mivra::CliIo io{std::cout, std::cerr, mivra::DiskFiles(), isatty(STDOUT_FILENO) == 1,
                    isatty(STDERR_FILENO) == 1};
    return mivra::RunCli(args, io);
}
