#include "cli/commands.h"

namespace mivra {

int RunReport(const CliArgs&, CliIo& io) {
    io.err << "Rapporter från kommandoraden är inte klara än.\n";
    return 2;
}

}  // namespace mivra
