/*
 * Holds the fixed table of VAT-return boxes and the built-in ranges that give each account its
 * box, and layers the user's changes over them. VatBoxOf looks an account up in the changes first
 * and falls back to DefaultVatBox, while VatCodesFor keeps only the boxes that differ from that
 * default. FormatVatCodes writes the changes as "account box" lines, and ParseVatCodes reads them
 * back, rejecting the whole text at its first bad line. LoadVatCodes and SaveVatCodes apply these
 * to the file beside the ledger, and VatCodeChanges words the effective difference between two
 * sets.
 */
#include "reports/vat_codes.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <set>
#include <system_error>

#include "ledger/records.h"
#include "ledger/settings_file.h"
#include "platform/atomic_file.h"

namespace mivra {

namespace {

// Short names so that each table entry fits on one line.
constexpr auto C = BoxSide::Credit;
constexpr auto D = BoxSide::Debit;

// 29 boxes, each with its number, name as on the form, element name and counting side, in upload
// order with 49 last. FindVatBox searches this array linearly.
constexpr std::array<VatBox, 29> kBoxes = {{
    {5, "Momspliktig försäljning som inte ingår i ruta 06, 07 eller 08", "ForsMomsEjAnnan", C},
    {6, "Momspliktiga uttag", "UttagMoms", C},
    {7, "Beskattningsunderlag vid vinstmarginalbeskattning", "UlagMargbesk", C},
    {8, "Hyresinkomster vid frivillig skattskyldighet", "HyrinkomstFriv", C},
    {20, "Inköp av varor från ett annat EU-land", "InkopVaruAnnatEg", D},
    {21, "Inköp av tjänster från ett annat EU-land enligt huvudregeln", "InkopTjanstAnnatEg", D},
    {22, "Inköp av tjänster från ett land utanför EU", "InkopTjanstUtomEg", D},
    {23, "Inköp av varor i Sverige som köparen är skattskyldig för", "InkopVaruSverige", D},
    {24, "Övriga inköp av tjänster", "InkopTjanstSverige", D},
    {50, "Beskattningsunderlag vid import", "MomsUlagImport", D},
    {35, "Försäljning av varor till ett annat EU-land", "ForsVaruAnnatEg", C},
    {36, "Försäljning av varor utanför EU", "ForsVaruUtomEg", C},
    {37, "Mellanmans inköp av varor vid trepartshandel", "InkopVaruMellan3p", D},
    {38, "Mellanmans försäljning av varor vid trepartshandel", "ForsVaruMellan3p", C},
    {39, "Försäljning av tjänster till näringsidkare i annat EU-land enligt huvudregeln",
     "ForsTjSkskAnnatEg", C},
    {40, "Övrig försäljning av tjänster omsatta utomlands", "ForsTjOvrUtomEg", C},
    {41, "Försäljning när köparen är skattskyldig i Sverige", "ForsKopareSkskSverige", C},
    {42, "Övrig försäljning m.m.", "ForsOvrigt", C},
    {10, "Utgående moms 25 %", "MomsUtgHog", C},
    {11, "Utgående moms 12 %", "MomsUtgMedel", C},
    {12, "Utgående moms 6 %", "MomsUtgLag", C},
    {30, "Utgående moms 25 % på inköp i ruta 20-24", "MomsInkopUtgHog", C},
    {31, "Utgående moms 12 % på inköp i ruta 20-24", "MomsInkopUtgMedel", C},
    {32, "Utgående moms 6 % på inköp i ruta 20-24", "MomsInkopUtgLag", C},
    {60, "Utgående moms 25 % på import i ruta 50", "MomsImportUtgHog", C},
    {61, "Utgående moms 12 % på import i ruta 50", "MomsImportUtgMedel", C},
    {62, "Utgående moms 6 % på import i ruta 50", "MomsImportUtgLag", C},
    {48, "Ingående moms att dra av", "MomsIngAvdr", D},
    {49, "Moms att betala eller få tillbaka", "MomsBetala", C},
}};

// An inclusive span of account numbers, first through last, that reports in `box`.
struct Range {
    int first;
    int last;
    int box;
};

// The account ranges of the defaults; the first range holding an account wins.
constexpr Range kDefaultRanges[] = {
    {3000, 3003, 5},  {3004, 3004, 42}, {3010, 3099, 5},  {3100, 3100, 42}, {3105, 3105, 36},
    {3106, 3106, 5},  {3108, 3108, 35}, {3200, 3200, 6},  {3211, 3211, 7},  {3231, 3231, 41},
    {3305, 3305, 40}, {3308, 3308, 39}, {3401, 3403, 6},  {3404, 3404, 42}, {3500, 3699, 5},
    {3913, 3913, 8},  {2610, 2613, 10}, {2614, 2614, 30}, {2615, 2615, 60}, {2616, 2616, 10},
    {2617, 2617, 30}, {2620, 2623, 11}, {2624, 2624, 31}, {2625, 2625, 61}, {2626, 2626, 11},
    {2627, 2627, 31}, {2630, 2633, 12}, {2634, 2634, 32}, {2635, 2635, 62}, {2636, 2636, 12},
    {2637, 2637, 32}, {2640, 2647, 48}, {2649, 2649, 48}, {4415, 4417, 23}, {4425, 4427, 24},
    {4515, 4517, 20}, {4531, 4533, 22}, {4535, 4537, 21}, {4545, 4547, 50},
};
// Searched only for BAS-chart ledgers and only after the defaults: 1475 gives box 48 with
// bas_chart and 0 without. These spans do not overlap any default range.
constexpr Range kBasRanges[] = {{1470, 1479, 48}, {2410, 2439, 10}};

// Far beyond any list of changes the dialog can make.
constexpr std::int64_t kLargestCodesFile = 1'000'000;

// The whole text must be one number: empty text, trailing characters, a leading space or plus, or
// a value too big for int all give nothing. A leading minus is accepted by from_chars.
std::optional<int> Number(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const VatBox> VatBoxes() { return kBoxes; }

const VatBox* FindVatBox(int number) {
    for (const VatBox& b : kBoxes)
        if (b.number == number) return &b;
    return nullptr;
}

// Box 49 is in the table but excluded here; an unknown number finds no box and is also false.
bool IsAssignableBox(int number) { return number != kPayableBox && FindVatBox(number); }

bool IsOutputVatBox(int number) {
    return (number >= 10 && number <= 12) || (number >= 30 && number <= 32) ||
           (number >= 60 && number <= 62);
}

// The default ranges come first and the first span holding the account wins, so 3004 gives 42 even
// though 3000-3003 gives 5. An account in no span gives 0.
int DefaultVatBox(int account, bool bas_chart) {
    for (const Range& r : kDefaultRanges)
        if (account >= r.first && account <= r.last) return r.box;
    if (bas_chart) {
        for (const Range& r : kBasRanges)
            if (account >= r.first && account <= r.last) return r.box;
    }
    return 0;
}

// An explicit change wins even when it is 0, which removes a default box.
int VatBoxOf(const VatCodes& codes, int account, bool bas_chart) {
    auto it = codes.changes.find(account);
    return it != codes.changes.end() ? it->second : DefaultVatBox(account, bas_chart);
}

// With boxes {3000: 5, 3001: 0}, where both defaults are 5, only {3001: 0} is kept. An account
// without a default that is given 0 is dropped.
VatCodes VatCodesFor(const std::map<int, int>& boxes, bool bas_chart) {
    VatCodes codes;
    for (auto [account, box] : boxes)
        if (box != DefaultVatBox(account, bas_chart)) codes.changes[account] = box;
    return codes;
}

// Boxes 1-9 get a leading zero ("3000 05"), box 0 is written as "0", and lines follow the map's
// ascending account order. No changes give an empty string.
std::string FormatVatCodes(const VatCodes& codes) {
    std::string out;
    for (auto [account, box] : codes.changes) {
        out += std::to_string(account) + " " + (box < 10 && box > 0 ? "0" : "") +
               std::to_string(box) + "\r\n";
    }
    return out;
}

std::optional<VatCodes> ParseVatCodes(std::string_view bytes, int* bad_line) {
    VatCodes codes;
    int line_no = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Lines end at LF; a last line without one runs to the end of the text.
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // The CR and trailing spaces are removed before the test for an empty line. Blank lines
        // are skipped but still counted, so `bad_line` matches the file's own line numbers.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (line.empty()) continue;
        // The first space separates the account from the box, and further spaces before the box
        // are skipped. A line with no space leaves both unset and fails.
        std::size_t blank = line.find(' ');
        std::optional<int> account, box;
        if (blank != std::string_view::npos) {
            account = Number(line.substr(0, blank));
            std::string_view rest = line.substr(blank + 1);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            box = Number(rest);
        }
        // The account must lie in kFirstAccount..kLastAccount, and the box must be 0 or an
        // assignable box, so 49 is refused.
        if (!account || !box || *account < kFirstAccount || *account > kLastAccount ||
            (*box != 0 && !IsAssignableBox(*box))) {
            if (bad_line) *bad_line = line_no;
            return std::nullopt;
        }
        // When an account appears twice, the later line wins.
        codes.changes[*account] = *box;
    }
    return codes;
}

LoadedVatCodes LoadVatCodes(const std::string& ledger_path, FileLayer& files) {
    // The size limit, the two Swedish texts and ParseVatCodes go to the shared settings loader,
    // which reads the file beside the ledger.
    const std::string path = VatCodesPath(ledger_path);
    return LoadSettingsFile<LoadedVatCodes>(
        files, path, kLargestCodesFile,
        "Momskoderna i " + path + " kunde inte läsas, så standardkoderna används. ",
        "\"konto ruta\" med ett konto 1000-9999 och en momsruta.", ParseVatCodes);
}

// The accounts of both sets are compared by effective box, so moving an account between an
// explicit default and no entry is not reported. With before {3000: 0} and after {}, where the
// default is 5, the text is "konto 3000: ingen → ruta 05".
std::string VatCodeChanges(const VatCodes& before, const VatCodes& after, bool bas_chart) {
    std::set<int> accounts;
    for (const auto& [account, box] : before.changes) accounts.insert(account);
    for (const auto& [account, box] : after.changes) accounts.insert(account);
    // Single-digit boxes are padded to match the form: box 5 becomes "ruta 05".
    auto box_text = [](int box) {
        if (box == 0) return std::string("ingen");
        return (box < 10 ? "ruta 0" : "ruta ") + std::to_string(box);
    };
    std::string text;
    for (int account : accounts) {
        int from = VatBoxOf(before, account, bas_chart);
        int to = VatBoxOf(after, account, bas_chart);
        if (from == to) continue;
        if (!text.empty()) text += "; ";
        text += "konto " + std::to_string(account) + ": " + box_text(from) + " → " + box_text(to);
    }
    return text;
}

// Removing a file that does not exist sets no error code, so clearing all changes with no file
// present returns true.
bool SaveVatCodes(const std::string& ledger_path, const VatCodes& codes, FileLayer& files) {
    const std::string path = VatCodesPath(ledger_path);
    if (codes.changes.empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return !ec;
    }
    return WriteFileAtomically(path, FormatVatCodes(codes), files);
}

}  // namespace mivra
