// Reading a bank statement the user hands the program, in whatever format it
// turns out to be, with the side files that steer it: a saved column mapping
// for a CSV file no reader knows, and the user's rules. A mapping the program
// wrote must read back as itself, and every line a reader accepts must be
// keyed for "never twice" and matched against the rules without harm.
//
//   file 0  the statement
//   file 1  the column mappings ("<name>.kolumner")
//   file 2  the rules ("<name>.regler", UTF-8)

#include <cstdint>
#include <optional>

#include "exchange/bank_csv.h"
#include "exchange/bank_lines.h"
#include "exchange/bank_rules.h"
#include "exchange/bank_seen.h"
#include "fuzz_support.h"

using namespace mivra;
using namespace mivra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    std::string_view bytes = SectionOr(sections, 0);

    std::optional<CsvMapping> mapping;
    if (auto mappings = ParseCsvMappings(SectionOr(sections, 1))) {
        auto again = ParseCsvMappings(FormatCsvMappings(*mappings));
        if (!again) Fail("a column mapping the program wrote does not read back");
        if (again->size() != mappings->size()) Fail("column mappings lost on writing");
        for (std::size_t i = 0; i < again->size(); ++i) {
            if ((*again)[i].bank_account != (*mappings)[i].bank_account ||
                !((*again)[i].mapping == (*mappings)[i].mapping)) {
                Fail("a column mapping reads back changed");
            }
        }
        if (!mappings->empty()) mapping = mappings->front().mapping;
    }

    auto statement = ReadBankStatement(bytes, mapping);
    if (!statement) return 0;
    (void)BankLineKeys(*statement, 1930);
    auto rules = ParseBankRules(SectionOr(sections, 2));
    for (const BankLine& line : statement->lines) {
        (void)BankAmountText(line.ore);
        if (rules) {
            if (const BankRule* rule = MatchBankRule(*rules, line); rule && rule->vat_rate != 0) {
                std::int64_t vat = VatOfGross(line.ore, rule->vat_rate);
                if ((vat < 0) != (line.ore < 0) && vat != 0) Fail("VAT of the other sign");
            }
        }
    }
    return 0;
}
