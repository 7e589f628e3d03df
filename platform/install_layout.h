#pragma once
// Where the program's own files (the manual, translations) lie. In the build
// folder they sit beside the programs; an installed program finds them in
// <prefix>/share/mivra, reached from its own folder <prefix>/bin, so the same
// program works under any prefix without being told where it was installed.

#include <string>
#include <string_view>

namespace mivra {

// `relative` beside the programs when it is there, else in the installed data
// folder when it is there; when neither exists, the path beside the programs,
// so a message that names the file names the place a build keeps it.
std::string ProgramFilePath(const std::string& program_folder, std::string_view relative);

}  // namespace mivra
