#include "platform/install_layout.h"

#include <filesystem>

namespace mivra {
namespace {

// The installed data folder as seen from the programs' folder; the build sets
// it from the install directories it was configured with.
#ifndef MIVRA_DATA_FROM_BIN
#define MIVRA_DATA_FROM_BIN "../share/mivra"
#endif
constexpr std::string_view kDataFromProgramFolder = MIVRA_DATA_FROM_BIN;

std::string Joined(const std::string& folder, std::string_view relative) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += relative;
    return path;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

std::string ProgramFilePath(const std::string& program_folder, std::string_view relative) {
    std::string beside = Joined(program_folder, relative);
    if (Exists(beside)) return beside;
    std::string installed = Joined(Joined(program_folder, kDataFromProgramFolder), relative);
    if (Exists(installed)) {
        // Shown to the user in the manual question: no "bin/.." in it.
        return std::filesystem::path(installed).lexically_normal().string();
    }
    return beside;
}

}  // namespace mivra
