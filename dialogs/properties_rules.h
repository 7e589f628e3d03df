#pragma once
// The rules of the properties dialog apart from any window: the checks of OK
// in their order, the values OK stores and how they reach the file. Its fields
// take keys by the entry window's rules (entry/entry_rules.h): the name as the
// voucher text, the dates as the date field.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/history.h"
#include "ledger/ledger.h"
#include "platform/outcome.h"

namespace mivra {

enum class PropertiesMode {
    Edit,       // the open ledger: its fiscal year stays in its year
    NewLedger,  // a ledger just created: the start year is free
};

// What the dialog holds when OK is pressed; texts in Windows-1252.
struct PropertiesInput {
    std::string business_name;  // Text1
    std::string start_text;     // Text2, YYMMDD
    std::string end_text;       // Text3, YYMMDD
    bool eu_bas = false;        // Option2 selected
};

// What OK stores.
struct PropertiesValues {
    LedgerProperties properties;  // business_name upper case, 40 bytes
    double chart_flag = 0;        // 0 BAS, 1 EU-BAS

    std::string ChartType() const { return chart_flag > 0.5 ? "EU-BAS" : "BAS"; }
};

// The calendar year of a YYMMDD text by the ledger rule: 99 is 1999, every
// other year 20YY.
int CalendarYearOfDate(std::string_view date_text);

// The checks of OK in order; the first one that fails gives its message.
// `ledger_year` (the open ledger's "2015") is only used in edit mode.
[[nodiscard]] Outcome<PropertiesValues> CheckProperties(const PropertiesInput& input,
                                                        PropertiesMode mode,
                                                        std::string_view ledger_year);

// Takes the values into the ledger's memory, writes LedgerProperties and the
// settings slot (its reserved fields as held in memory) and syncs. The file is
// reopened from ledger_path when it is not open. False when any of it failed.
[[nodiscard]] bool SaveProperties(Ledger& ledger, FileLayer& files, const PropertiesValues& values);

// What OK changes, as the history words it: one event per field that differs.
std::vector<HistoryEvent> PropertyChanges(const LedgerProperties& before, double chart_before,
                                          const PropertiesValues& after);

// The main window's caption (UTF-8), "Mivra - <business> - <file> -
// Räkenskapsår 150101 - 151231": the business and the file name tell two
// ledgers of one year apart. An empty business name is left out. The file
// name is the last part of `ledger_path`.
std::string LedgerCaption(const LedgerProperties& properties, std::string_view ledger_path,
                          bool read_only);

// The arrow ring Text1 -> Text2 -> Text3 -> Text1 (fields numbered 1-3): the
// field Up or Down moves to.
int PropertiesArrowTarget(int field, bool down);

}  // namespace mivra
