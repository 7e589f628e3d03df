/*
 * Reads a BgMax file record by record into a BankStatement and refuses the whole file, naming the
 * record's line, at the first record it cannot take. Payments (20) and deductions (21) wait in a
 * list with signed öre until their deposit record (15). Records 25 and 26 add text or a name to
 * the newest waiting payment. The deposit record gives every waiting line its date and currency
 * and moves it to the output. The end record (70) turns on the check that no record follows, and
 * its counts, like the deposit sums, only add notes when they disagree.
 */
#include "exchange/bgmax.h"

#include <string>
#include <vector>

#include "text/cp1252.h"

namespace mivra {
namespace {

constexpr std::size_t kRecordLength = 80;

// Columns as Bankgirot counts them, from 1.
std::string_view Field(std::string_view record, std::size_t first, std::size_t last) {
    // Columns are inclusive, so Field(record, 38, 55) is substr(37, 18), eighteen characters. Each
    // record is exactly 80 long, so no field used here runs past its end.
    return record.substr(first - 1, last - first + 1);
}

std::optional<std::int64_t> Number(std::string_view digits) {
    // A space or sign anywhere refuses the field. The widest field read is 18 digits, which stays
    // below the int64 limit, so the loop cannot overflow.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

std::string Text(std::string_view field) {
    // ISO-8859-1 and Windows-1252 agree on every letter a Swedish name uses.
    return std::string(Trim(field));
}

}  // namespace

Outcome<BankStatement> ReadBgMax(std::string_view bytes) {
    BankStatement out;
    out.format = "BgMax";
    // Payments are held here because their date only arrives with the deposit record that closes
    // them.
    std::vector<BankLine> waiting;  // payments of the deposit not yet closed
    std::int64_t waiting_sum = 0;
    int payments = 0, deductions = 0, references = 0, deposits = 0;
    bool ended = false;
    // Counts physical lines from 1, so refusals point at the line in the file.
    int number = 0;
    while (!bytes.empty()) {
        auto end = bytes.find('\n');
        std::string_view record = bytes.substr(0, end);
        // With no newline left, the record is the rest of the input and the loop ends after it.
        bytes = end == std::string_view::npos ? "" : bytes.substr(end + 1);
        ++number;
        if (record.ends_with('\r')) record.remove_suffix(1);
        // Only one blank last line is tolerated, as when the file ends in "\n\n"; a blank line
        // anywhere else fails the 80-character check.
        if (record.empty() && bytes.empty()) break;
        if (record.size() != kRecordLength) {
            return BankRefusalAt(number, "Posten har " + std::to_string(record.size()) +
                                             " tecken, inte 80. Ingenting har lästs in.");
        }
        if (ended) return BankRefusalAt(number, "Poster efter slutposten (70).");
        std::string_view kind = record.substr(0, 2);
        auto amount_of = [&](std::size_t first, std::size_t last) {
            return Number(Field(record, first, last));
        };
        // These kinds are passed over without any check of their content.
        if (kind == "01" || kind == "27" || kind == "28" || kind == "29") {
            continue;
        } else if (kind == "05") {
            // An opening record while payments still wait means the previous deposit was never
            // closed.
            if (!waiting.empty())
                return BankRefusalAt(number, "Öppningspost (05) före insättningsposten (15).");
        } else if (kind == "20" || kind == "21") {
            auto ore = amount_of(38, 55);
            if (!ore) return BankRefusalAt(number, "Felaktigt belopp i betalningsposten.");
            BankLine line;
            line.line = number;
            // Amounts are in öre. A deduction of 000000000000012550 becomes -12550.
            line.ore = kind == "20" ? *ore : -*ore;
            line.reference = Text(Field(record, 13, 37));
            std::string serial = Text(Field(record, 58, 69));
            if (!serial.empty()) line.bank_ref = "BGC " + serial;
            std::string sender = Text(Field(record, 3, 12));
            // Leading zeros are stripped, so a sender of "0000123456" gives "BG 123456"; an
            // all-zero field leaves the counterparty empty.
            if (!sender.empty() && sender.find_first_not_of('0') != std::string::npos)
                line.counterparty =
                    "BG " + std::string(Trim(sender.substr(sender.find_first_not_of('0'))));
            // The signed running sum is compared with the deposit's own sum, so deductions reduce
            // it.
            waiting_sum += line.ore;
            (kind == "20" ? payments : deductions)++;
            waiting.push_back(std::move(line));
        } else if (kind == "22" || kind == "23") {
            ++references;
        } else if (kind == "25" || kind == "26") {
            if (waiting.empty())
                return BankRefusalAt(number,
                                     "Post " + std::string(kind) + " utan betalningspost före.");
            // Both kinds attach to the newest payment. A 26 replaces any "BG" name set from the
            // payment record, and each 25 appends with a single space between.
            BankLine& line = waiting.back();
            if (kind == "26") {
                line.counterparty = Text(Field(record, 3, 37));
            } else {
                std::string info = Text(Field(record, 3, 52));
                if (!line.message.empty() && !info.empty()) line.message += ' ';
                line.message += info;
            }
        } else if (kind == "15") {
            auto date =
                ParseBankDate(Field(record, 38, 45), "\xC3\x85\xC3\x85\xC3\x85\xC3\x85MMDD");
            auto sum = amount_of(51, 68);
            auto count = amount_of(72, 79);
            if (!date || !sum || !count)
                return BankRefusalAt(number, "Felaktig insättningspost (15).");
            ++deposits;
            std::string serial = Text(Field(record, 46, 50));
            // A mismatch only adds a note; the lines are taken anyway. Payments of 10000 and -2000
            // öre give 8000, which must equal the sum field.
            if (waiting_sum != *sum || *count != static_cast<std::int64_t>(waiting.size())) {
                out.notes.push_back("Insättning " + serial + " den " + BankDateText(*date) + ": " +
                                    std::to_string(waiting.size()) + " betalningar på " +
                                    BankAmountText(waiting_sum) + ", insättningsposten säger " +
                                    std::to_string(*count) + " på " + BankAmountText(*sum) + ".");
            }
            for (BankLine& line : waiting) {
                line.date = *date;
                // The currency comes from the deposit record and is the same for all its payments.
                line.currency = Text(Field(record, 69, 71));
                out.lines.push_back(std::move(line));
            }
            // Resets so the next deposit starts from an empty list and zero.
            waiting.clear();
            waiting_sum = 0;
        } else if (kind == "70") {
            ended = true;
            auto p = amount_of(3, 10), d = amount_of(11, 18), r = amount_of(19, 26),
                 s = amount_of(27, 34);
            if (!p || !d || !r || !s) return BankRefusalAt(number, "Felaktig slutpost (70).");
            // Compares the file's own counts against the tallies; the references count is checked
            // but does not appear in the note.
            if (*p != payments || *d != deductions || *r != references || *s != deposits) {
                out.notes.push_back("Slutposten räknar " + std::to_string(*p) + " betalningar, " +
                                    std::to_string(*d) + " avdrag och " + std::to_string(*s) +
                                    " insättningar; filen har " + std::to_string(payments) + ", " +
                                    std::to_string(deductions) + " och " +
                                    std::to_string(deposits) + ".");
            }
        } else {
            // The two characters are shown converted from Windows-1252 so that any byte prints.
            return BankRefusalAt(number, "Okänd posttyp \"" + Utf8FromCp1252(kind) + "\".");
        }
    }
    // Payments left over at the end of the file refuse it at the line of the first one.
    if (!waiting.empty()) {
        return BankRefusalAt(waiting.front().line,
                             "Betalningen hör inte till någon insättning (post 15 saknas).");
    }
    // A missing end record is only a note, and the lines read are kept.
    if (!ended) out.notes.push_back("Slutposten (70) saknas.");
    return out;
}

}  // namespace mivra
