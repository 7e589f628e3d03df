#pragma once
// The viewer's command line names one text file. The bookkeeping program
// passes the path as a single argument; a path typed in a shell without quotes
// arrives split at its blanks, and older callers put quotes around it.

#include <string>
#include <vector>

namespace mivra {

// The arguments (without the program name) joined with single blanks; then a
// double quote at the end is removed and, after that, one at the start. An
// empty result means that no file is to be loaded.
std::string PathFromCommandLine(const std::vector<std::string>& arguments);

}  // namespace mivra
