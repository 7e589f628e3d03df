/*
 * Rebuilds one file path from the arguments: pieces are rejoined with single blanks, then one
 * trailing and one leading quote stripped.
 */
#include "viewer/command_line.h"

namespace mivra {

std::string PathFromCommandLine(const std::vector<std::string>& arguments) {
    std::string path;
    for (const auto& argument : arguments) {
        if (&argument != &arguments.front()) path += ' ';
        path += argument;
    }
    if (!path.empty() && path.back() == '"') path.pop_back();
    if (!path.empty() && path.front() == '"') path.erase(0, 1);
    return path;
}

}  // namespace mivra
