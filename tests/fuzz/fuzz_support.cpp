#include "fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ledger/create_ledger.h"
#include "ledger/open_ledger.h"
#include "reports/balance_report.h"
#include "reports/custom_report.h"
#include "reports/general_ledger.h"
#include "reports/income_statement.h"
#include "reports/lists.h"
#include "reports/report_frame.h"
#include "reports/sru_report.h"
#include "reports/vat_report.h"
#include "support/fakes.h"

namespace mivra::fuzz {
namespace {

// A fuzzer feeds inputs no one scripted: whatever the program asks gets the
// scripted fakes' default answer instead of failing the run.
[[maybe_unused]] const bool kLenientFakes = [] {
    test::SetFaultReporter([](const std::string&) {});
    return true;
}();

}  // namespace

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

std::vector<std::string_view> Sections(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> sections;
    for (;;) {
        std::size_t at = rest.find(kSectionSeparator);
        sections.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) return sections;
        rest.remove_prefix(at + kSectionSeparator.size());
    }
}

std::string_view SectionOr(const std::vector<std::string_view>& sections, std::size_t index) {
    return index < sections.size() ? sections[index] : std::string_view();
}

Scratch::Scratch() {
    std::error_code ec;
    fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // A run that crashed or was ended at its time limit leaves its folder
    // behind; those of processes that are gone are removed here.
    constexpr std::string_view kPrefix = "mivra-fuzz-";
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix)) continue;
        const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
            fs::remove_all(entry.path(), ec);
    }
    path_ = (base / (std::string(kPrefix) + std::to_string(::getpid()))).string();
    fs::create_directories(path_);
}

Scratch& Scratch::Get() {
    static Scratch* scratch = [] {
        auto* s = new Scratch;
        // libFuzzer leaves through exit(); the folder should not outlive the process.
        std::atexit([] { fs::remove_all(Scratch::Get().path()); });
        return s;
    }();
    return *scratch;
}

void Scratch::Clear() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) fs::remove_all(entry.path(), ec);
}

std::string Scratch::File(std::string_view name) const { return path_ + "/" + std::string(name); }

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("writing a scratch file");
}

const std::string& TemplateLedger() {
    static const std::string bytes = [] {
        const std::string folder = Scratch::Get().File("template");
        fs::create_directories(folder);
        test::ScriptedUi ui;
        CreateContext ctx{DiskFiles(), ui, folder + "/program", folder, {2015, 3, 15}};
        const std::string path = folder + "/Mall.bok";
        auto created = CreateLedger(ctx, path, {.interactive = false, .starter_chart = true});
        if (!created) Fail("creating the template ledger");
        std::string image = ReadFile(path);
        fs::remove_all(folder);
        if (image.size() != static_cast<std::size_t>(kEmptyLedgerLength))
            Fail("template ledger length");
        return image;
    }();
    return bytes;
}

void PatchAccounts(std::string& image, std::string_view patches) {
    constexpr std::size_t kPatch = 2 + kAccountView;
    for (std::size_t at = 0; at + 2 < patches.size(); at += kPatch) {
        auto lo = static_cast<unsigned char>(patches[at]);
        auto hi = static_cast<unsigned char>(patches[at + 1]);
        int slot = kFirstAccount + (lo | hi << 8) % kSlotCount;
        std::string_view record = patches.substr(at + 2, kAccountView);
        image.replace(static_cast<std::size_t>(AccountOffset(slot)), record.size(), record);
    }
}

void OpenAndWriteEveryReport(const std::string& ledger_path, bool read_only) {
    auto opened = OpenLedger(DiskFiles(), ledger_path, {.read_only = read_only});
    if (!opened) return;
    Ledger& ledger = opened->ledger;

    // The menus' reports, each behind the refusal the window and mivra-cli
    // give first; the output itself is not judged here, only that producing
    // it stays within the program's memory and arithmetic.
    (void)AccountListReport(ledger);
    (void)TrialBalanceReport(ledger);
    (void)StatementReport(ledger, kAllAccounts);
    for (int a = kFirstAccount; a <= kLastAccount; ++a) {
        if (!ledger.accounts.at(a).InUse()) continue;
        (void)StatementReport(ledger, a);
        break;
    }
    if (!ReportVoucherGuard(ledger.next_voucher_no)) {
        (void)VoucherListReport(ledger, 1);
        (void)VoucherListReport(ledger, ledger.next_voucher_no - 1);
        (void)VatReport(ledger);
        (void)BalanceReport(ledger);
        (void)IncomeStatement(ledger);
        if (!CustomReportSemicolonRefusal(ledger.accounts)) (void)CustomReportText(ledger.accounts);
    }
    if (!SruReportRefusal(ledger)) (void)SruReport(ledger);

    if (read_only) return;
    // A writable open repairs in place: the file it leaves must open again
    // whole, with nothing more to repair. A sum that is not a number stays
    // one and is found again each time; that is damage, not a failed repair.
    // A ledger with damaged vouchers gets no repair written at all (it must be
    // restored from a copy), so the same repairs are found again.
    const int vouchers = ledger.voucher_count();
    const bool damaged = !opened->damage.empty();
    ledger.Close();
    auto again = OpenLedger(DiskFiles(), ledger_path, {.read_only = true});
    if (!again) Fail("a repaired ledger no longer opens");
    if (again->torn_tail) Fail("a repaired ledger still ends in a torn voucher");
    if (again->ledger.voucher_count() != vouchers) Fail("the voucher count changed on reopening");
    if (damaged) {
        if (again->damage.empty()) Fail("damage vanished on reopening");
        return;
    }
    for (const auto& r : again->repairs) {
        if (r.kind == BalanceRepair::Kind::Named)
            Fail("an account named by the repair lost its name");
        if (!std::isnan(r.to)) Fail("a repaired balance needs repairing again");
    }
}

}  // namespace mivra::fuzz
