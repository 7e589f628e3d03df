// The files a ledger keeps beside itself, which anyone may have edited or
// torn: the history ("<name>.logg"), the underlag index
// ("<name>.underlag/index.txt"), the VAT codes ("<name>.moms"), the
// income-tax return's fields ("<name>.sru") and the bank lines already posted
// ("<name>.bank"). Each must be read without harm; what the program writes
// of what it read must read back as the same, since each is rewritten on the
// next change; and the vouchers the history knows must be a sound answer.
//
//   file 0  Bok.logg
//   file 1  Bok.underlag/index.txt
//   file 2  Bok.moms
//   file 3  Bok.sru
//   file 4  Bok.bank

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "exchange/bank_seen.h"
#include "exchange/sru_fields.h"
#include "fuzz_support.h"
#include "ledger/attachments.h"
#include "ledger/history.h"
#include "reports/vat_codes.h"

using namespace mivra;
using namespace mivra::fuzz;

namespace {

// What the writers do to a field: the files have no escape for tabs and line ends.
std::string OneField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

void CheckHistory(const std::string& ledger, std::string_view bytes) {
    WriteFile(HistoryPath(ledger), bytes);
    auto read = ReadHistory(ledger);
    if (!read || *read != bytes) Fail("the history reads back otherwise");
    const auto lines = ParseHistory(*read);
    for (const HistoryLineFields& line : lines) {
        if (line.details.find('\n') != std::string::npos) Fail("a history line holds a line end");
    }
    // A line the program writes of a line read reads back as it.
    for (const HistoryLineFields& line : lines) {
        if (line.kind.empty()) continue;
        auto again = ParseHistory(HistoryLine({line.kind, line.details}, 0, line.signature));
        if (again.size() != 1 || again[0].kind != OneField(line.kind) ||
            again[0].signature != OneField(line.signature) ||
            again[0].details != OneField(line.details)) {
            Fail("a history line the program wrote reads back otherwise");
        }
    }

    const HistoryVouchers known = VouchersInHistory(lines);
    if (known.began_after < 0) Fail("a negative count of vouchers before the history");
    // The ledger's voucher count is small; the history's numbers are not.
    for (int count : {0, 1, 9, 10000}) {
        int previous = 0;
        for (int n : VouchersWithoutHistory(known, count)) {
            if (n <= known.began_after || n > count || n <= previous)
                Fail("a voucher without history out of order or range");
            if (static_cast<std::size_t>(n) < known.posted.size() &&
                known.posted[static_cast<std::size_t>(n)]) {
                Fail("a voucher the history names is said to be without history");
            }
            previous = n;
        }
    }
}

void CheckAttachmentIndex(const std::string& ledger, std::string_view bytes) {
    std::filesystem::create_directories(AttachmentFolder(ledger));
    WriteFile(AttachmentIndexPath(ledger), bytes);
    auto loaded = LoadAttachments(ledger);
    if (!loaded) Fail("a readable underlag index was refused");
    if (!(*loaded == ParseAttachmentIndex(bytes))) Fail("the loaded index is not the parsed one");
    std::vector<Attachment> written = *loaded;
    for (Attachment& a : written) {
        a.original_name = OneField(a.original_name);
        a.time = OneField(a.time);
        a.signature = OneField(a.signature);
        a.wrong_reason = OneField(a.wrong_reason);
        (void)StoredName(a);
        (void)AttachmentLine(a);
    }
    if (!(ParseAttachmentIndex(FormatAttachmentIndex(*loaded)) == written))
        Fail("the underlag index the program wrote reads back otherwise");
}

void CheckVatCodes(const std::string& ledger, std::string_view bytes) {
    WriteFile(VatCodesPath(ledger), bytes);
    LoadedVatCodes loaded = LoadVatCodes(ledger);
    if (loaded.problem) {
        if (!loaded.codes.changes.empty()) Fail("a refused VAT code file left changes");
        return;
    }
    for (bool bas : {false, true}) {
        (void)VatCodeChanges({}, loaded.codes, bas);
        for (auto [account, box] : loaded.codes.changes) {
            if (VatBoxOf(loaded.codes, account, bas) != box) Fail("a VAT code not applied");
        }
    }
    if (!SaveVatCodes(ledger, loaded.codes)) Fail("saving the VAT codes");
    LoadedVatCodes again = LoadVatCodes(ledger);
    if (again.problem || !(again.codes == loaded.codes))
        Fail("the VAT codes the program wrote read back otherwise");
}

void CheckSruSettings(const std::string& ledger, std::string_view bytes) {
    WriteFile(SruSettingsPath(ledger), bytes);
    LoadedSruSettings loaded = LoadSruSettings(ledger);
    if (loaded.problem) {
        if (!(loaded.settings == SruSettings{})) Fail("a refused SRU file left changes");
        return;
    }
    (void)SruSettingsChanges({}, loaded.settings);
    (void)NonDeductibleAccounts(loaded.settings);
    for (SruReturn kind : {SruReturn::Ink2, SruReturn::Ne}) {
        for (auto [account, field] : loaded.settings.account_fields)
            (void)SruFieldOf(kind, loaded.settings, account);
    }
    if (!SaveSruSettings(ledger, loaded.settings)) Fail("saving the SRU settings");
    LoadedSruSettings again = LoadSruSettings(ledger);
    if (again.problem || !(again.settings == loaded.settings))
        Fail("the SRU settings the program wrote read back otherwise");
}

void CheckSeenBankLines(const std::string& ledger, std::string_view bytes) {
    const std::string path = BankSeenPath(ledger);
    WriteFile(path, bytes);
    auto seen = LoadSeenBankLines(path);
    if (!seen) return;
    for (auto [key, voucher] : seen->voucher_of) {
        if (key.empty() || voucher < 1 || !seen->vouchers.contains(voucher))
            Fail("a bank line remembered without its voucher");
    }
    // The next statement's lines are added to what is there.
    const std::pair<std::string, int> next{"2026-03-14;-100,00;Hyra;1", 7};
    if (!RememberBankLines(path, {next})) Fail("remembering a bank line");
    auto grown = LoadSeenBankLines(path);
    if (!grown) Fail("a file of bank lines the program added to is refused");
    for (const auto& [key, voucher] : seen->voucher_of) {
        if (key != next.first && grown->voucher_of[key] != voucher)
            Fail("a bank line was forgotten when another was added");
    }
    if (grown->voucher_of[next.first] != next.second) Fail("the added bank line is missing");

    // Written afresh, what was read reads back as itself.
    const std::string fresh = ledger + ".ny.bank";
    std::vector<std::pair<std::string, int>> all(seen->voucher_of.begin(), seen->voucher_of.end());
    if (!RememberBankLines(fresh, all)) Fail("writing the bank lines");
    auto again = LoadSeenBankLines(fresh);
    if (!again || again->voucher_of != seen->voucher_of)
        Fail("the bank lines the program wrote read back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sections = Sections(data, size);
    Scratch& scratch = Scratch::Get();
    scratch.Clear();
    const std::string ledger = scratch.File("Bok.bok");
    CheckHistory(ledger, SectionOr(sections, 0));
    CheckAttachmentIndex(ledger, SectionOr(sections, 1));
    CheckVatCodes(ledger, SectionOr(sections, 2));
    CheckSruSettings(ledger, SectionOr(sections, 3));
    CheckSeenBankLines(ledger, SectionOr(sections, 4));
    return 0;
}
