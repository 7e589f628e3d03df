#pragma once
// `textvy --pdf IN OUT`: a text file to a PDF file without a window, for
// scripts, with the pages the printout has.

#include <ostream>
#include <string>
#include <vector>

namespace mivra {

inline constexpr const char* kPdfOption = "--pdf";

// Whether the program's arguments (without its own name) ask for a PDF.
bool IsPdfCommand(const std::vector<std::string>& arguments);

// Runs the command on the arguments after "--pdf"; messages go to `err` in
// Swedish. Exit code 0 when the file is saved, 1 when it could not be read or
// written, 2 for wrong arguments. Needs a QGuiApplication.
int RunPdfCommand(const std::vector<std::string>& arguments, std::ostream& err);

}  // namespace mivra
