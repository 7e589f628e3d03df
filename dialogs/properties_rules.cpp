/*
 * Checks the properties dialog's input in a fixed order and turns it into the values OK stores,
 * then writes those values to the ledger, words the changes as history events and builds the main
 * window's caption and the arrow-key ring. CheckProperties must run first: its PropertiesValues
 * are what SaveProperties copies into memory and writes, and what PropertyChanges compares with
 * the ledger's earlier properties and chart flag. Dates are six-digit YYMMDD texts, and
 * CalendarYearOfDate turns them into full years.
 */
#include "dialogs/properties_rules.h"

#include <algorithm>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

constexpr const char* kErrorTitle = "Felmeddelande";
// Compared on calendar years only, so months do not count: 150101 to 161231 gives 2016 - 2015 = 1
// and passes, while an end of 170101 gives 2 and is refused.
constexpr int kMaxYearsSpanned = 1;  // the end may lie in the year after the start

// An empty text passes here, so whether it is a date is left to CheckDate.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only six digits make a date here: CheckDate alone reads " 50101" as a date,
// and pasted text is not filtered by the key rules.
bool IsDateText(std::string_view text) { return AllDigits(text) && CheckDate(text); }

// The leading number, as the ledger stores dates: "050301" gives 50301.
std::int32_t DateValue(std::string_view text) {
    return static_cast<std::int32_t>(LeadingNumber(text));
}

// A date as YYYYMMDD, so that dates on both sides of 2000 compare correctly.
long FullDate(std::string_view text) {
    // Year first, then MMDD: "991231" gives 19991231 and "000101" gives 20000101, so the 2000 date
    // sorts after, where the raw values 991231 and 101 would not.
    return CalendarYearOfDate(text) * 10000L + DateValue(text) % 10000;
}

}  // namespace

int CalendarYearOfDate(std::string_view date_text) {
    // Reads only the first two characters: "991231" gives 1999, "150101" gives 2015.
    int yy = static_cast<int>(LeadingNumber(date_text.substr(0, 2)));
    return yy == 99 ? 1999 : 2000 + yy;
}

Outcome<PropertiesValues> CheckProperties(const PropertiesInput& input, PropertiesMode mode,
                                          std::string_view ledger_year) {
    // The date checks come first, so the year checks below only ever see six-digit texts.
    if (!IsDateText(input.start_text) || !IsDateText(input.end_text)) {
        return Refusal(kErrorTitle, "Datum felaktigt angivet!");
    }
    int start_year = CalendarYearOfDate(input.start_text);
    int end_year = CalendarYearOfDate(input.end_text);
    // A ledger holds one fiscal year; moving its start to another year would
    // leave every posted voucher outside it.
    if (mode == PropertiesMode::Edit && std::to_string(start_year) != ledger_year) {
        return Refusal(kErrorTitle,
                       "Om räkenskapsåret skall börja år " + std::to_string(start_year) +
                           " välj att öppna bokföringsbok för detta år under Arkiv i menyn.");
    }
    if (end_year - start_year > kMaxYearsSpanned) {
        return Refusal(kErrorTitle,
                       "Verksamhetsåret kan inte sträcka sig över mer än två kalenderår.",
                       Icon::Critical);
    }
    // An end before the start would make every voucher date fall outside the year.
    if (FullDate(input.end_text) < FullDate(input.start_text)) {
        return Refusal(kErrorTitle,
                       "Räkenskapsårets slut (t o m) kan inte ligga före dess början (fr o m).");
    }

    PropertiesValues values;
    // Upper-cased in Windows-1252 and padded to the stored width before it reaches
    // LedgerProperties.
    values.properties.business_name =
        PadField(UpperCp1252(input.business_name), kBusinessNameWidth);
    values.properties.fiscal_start = DateValue(input.start_text);
    values.properties.fiscal_end = DateValue(input.end_text);
    // ChartType reads the flag back with a 0.5 threshold.
    values.chart_flag = input.eu_bas ? 1.0 : 0.0;
    return values;
}

bool SaveProperties(Ledger& ledger, FileLayer& files, const PropertiesValues& values) {
    // Memory changes first and is not rolled back, so after a false return the ledger in memory
    // already holds the new values.
    ledger.properties = values.properties;
    ledger.accounts.at(kSettingsSlot).balance = values.chart_flag;
    if (!ledger.is_open() && !ledger.Reopen(files)) return false;
    // The && chain stops at the first failed write, so the later writes and the sync are skipped.
    return ledger.WriteProperties() && ledger.WriteAccount(kSettingsSlot) && ledger.Sync();
}

std::vector<HistoryEvent> PropertyChanges(const LedgerProperties& before, double chart_before,
                                          const PropertiesValues& after) {
    std::vector<HistoryEvent> events;
    auto field = [&](const char* name, const std::string& from, const std::string& to) {
        // Only texts that differ give an event, so unchanged fields stay out of the history.
        if (from != to) events.push_back(PropertyChangedEvent(name, from, to));
    };
    // Trimmed before comparing, so a difference only in padding is no change.
    field("Företagets namn", Utf8FromCp1252(Trim(before.business_name)),
          Utf8FromCp1252(Trim(after.properties.business_name)));
    field("Räkenskapsår fr o m", FormatLedgerDate(before.fiscal_start),
          FormatLedgerDate(after.properties.fiscal_start));
    field("Räkenskapsår t o m", FormatLedgerDate(before.fiscal_end),
          FormatLedgerDate(after.properties.fiscal_end));
    // Wraps the old flag in a PropertiesValues so both sides go through ChartType; flags of 0 and
    // 0.3 both read "BAS" and give no event.
    field("Kontoplan", PropertiesValues{before, chart_before}.ChartType(), after.ChartType());
    return events;
}

std::string LedgerCaption(const LedgerProperties& properties, std::string_view ledger_path,
                          bool read_only) {
    std::string caption = "Mivra - ";
    const std::string business = Utf8FromCp1252(Trim(properties.business_name));
    if (!business.empty()) caption += business + " - ";
    // Both separators count: "C:\bok\a.dat" and "/bok/a.dat" both give "a.dat". A path ending in a
    // separator gives an empty file name, which is then left out.
    const auto slash = ledger_path.find_last_of("/\\");
    const std::string_view file =
        slash == std::string_view::npos ? ledger_path : ledger_path.substr(slash + 1);
    if (!file.empty()) caption += std::string(file) + " - ";
    caption += "Räkenskapsår " + FormatLedgerDate(properties.fiscal_start) + " - " +
               FormatLedgerDate(properties.fiscal_end);
    if (read_only) caption += " (endast läsning)";
    return caption;
}

int PropertiesArrowTarget(int field, bool down) {
    constexpr int kFields = 3;
    // Down: 1 to 2, 2 to 3, 3 to 1. Up: (1 + 1) % 3 + 1 = 3, (2 + 1) % 3 + 1 = 1, (3 + 1) % 3 + 1
    // = 2.
    return down ? field % kFields + 1 : (field + kFields - 2) % kFields + 1;
}

}  // namespace mivra
