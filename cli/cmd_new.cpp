#include <ctime>
#include <filesystem>

#include "cli/commands.h"
#include "ledger/create_ledger.h"
#include "platform/file_layer.h"

namespace mivra {
namespace {

bool ParseYear(const std::string& text, int& year) {
    if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    year = std::stoi(text);
    return year >= 1999;
}

}  // namespace

Answer TerminalUi::ShowMessage(const MessageBox& box) {
    err_ << box.text << "\n";
    return box.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

CalendarDate TodayOnThisMachine() {
    CalendarDate today{2000, 1, 1};
    std::time_t now = std::time(nullptr);
    if (std::tm* local = std::localtime(&now))
        today = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
    return today;
}

int RunNew(const CliArgs& args, CliIo& io) {
    std::string path;
    int year = 0;
    bool starter_chart = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--starter-chart") {
            starter_chart = true;
        } else if (args[i] == "--year" && i + 1 < args.size()) {
            if (!ParseYear(args[++i], year)) {
                io.err << "Felaktigt år: " << args[i]
                       << " (ange fyra siffror, 1999 eller senare).\n";
                return 2;
            }
        } else if (path.empty() && !args[i].starts_with("--")) {
            path = args[i];
        } else {
            io.err << "Okänt argument: " << args[i] << "\n";
            return 2;
        }
    }
    if (path.empty()) {
        io.err << "Användning: mivra-cli new BOK [--year ÅÅÅÅ] [--starter-chart]\n";
        return 2;
    }
    if (FileExists(path)) {
        io.err << "Filen " << path << " finns redan. Mivra skriver inte över den.\n";
        return 1;
    }
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec) absolute = path;

    TerminalUi ui(io.err);
    CalendarDate today = TodayOnThisMachine();
    if (year != 0) today.year = year;

    CreateContext ctx{io.files, ui, ExecutableFolder(), "", today};
    auto created =
        CreateLedger(ctx, absolute, {.interactive = false, .starter_chart = starter_chart});
    if (!created) {
        io.err << created.failure().message.text << "\n";
        return 1;
    }
    io.out << "Bokföringsboken " << path << " är skapad för räkenskapsåret " << created->ledger_year
           << ".\n";
    return 0;
}

}  // namespace mivra
