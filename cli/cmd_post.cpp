#include "cli/commands.h"

namespace mivra {

int RunPost(const CliArgs&, CliIo& io) {
    io.err << "Bokföring från kommandoraden är inte klar än.\n";
    return 2;
}

}  // namespace mivra
