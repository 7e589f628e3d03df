/*
 * Reads the ledger's history through the file layer, parses it into events and formats them as
 * Windows-1252 lines ending in CR LF. The text is a heading with the business name, the history
 * path, a rule, and then one line per event, or one line saying nothing is recorded. A failed read
 * becomes a refusal that names the history path.
 */
#include "reports/history_report.h"

#include "ledger/history.h"
#include "text/cp1252.h"

namespace mivra {

Outcome<std::string> HistoryReport(const Ledger& ledger, FileLayer& files) {
    auto bytes = ReadHistory(ledger.ledger_path, files);
    if (!bytes) {
        return Refusal("Felmeddelande", "Behandlingshistoriken " + HistoryPath(ledger.ledger_path) +
                                            " kunde inte läsas.");
    }
    std::string out =
        " BEHANDLINGSHISTORIK  " + std::string(TrimRight(ledger.properties.business_name)) + "\r\n";
    // The path is converted lossily, so characters that Windows-1252 cannot hold do not stop the
    // report.
    out += " " + Cp1252FromUtf8Lossy(HistoryPath(ledger.ledger_path)) + "\r\n";
    out += " " + std::string(68, '-') + "\r\n";
    const auto lines = ParseHistory(*bytes);
    if (lines.empty()) out += " Ingen h\xE4ndelse \xE4r antecknad \xE4nnu.\r\n";
    for (const auto& line : lines) {
        // "2026-03-14T10:02:11+01:00" is shown as "2026-03-14 10:02:11 +01:00".
        std::string time = line.time;
        // Times shorter than 25 characters are shown unchanged; substr(19) keeps the whole offset.
        if (time.size() >= 25)
            time = time.substr(0, 10) + " " + time.substr(11, 8) + " " + time.substr(19);
        // An event without a kind shows its details alone; otherwise it shows "kind: details".
        std::string text = line.kind.empty() ? line.details : line.kind + ": " + line.details;
        out += " " + Cp1252FromUtf8Lossy(time) + "  " + Cp1252FromUtf8Lossy(line.signature) + "  " +
               Cp1252FromUtf8Lossy(text) + "\r\n";
    }
    return out;
}

}  // namespace mivra
