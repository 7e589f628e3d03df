// Opening a full ledger (32 766 vouchers, about 60 accounts in use) and the
// reports that read every voucher, on one core. The ledger is generated once
// in a temporary folder and removed at the end.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "bench/bench_ledger.h"
#include "entry/voucher_search.h"
#include "exchange/sie_export.h"
#include "exchange/sie_import.h"
#include "exchange/sru_fields.h"
#include "exchange/sru_file.h"
#include "ledger/create_ledger.h"
#include "ledger/open_ledger.h"
#include "reports/balance_report.h"
#include "reports/general_ledger.h"
#include "reports/income_statement.h"
#include "reports/lists.h"
#include "reports/sru_report.h"
#include "reports/tax_return_report.h"
#include "reports/vat_report.h"
#include "reports/vat_return.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

constexpr int kAccountsInUse = 60;

// Sixty accounts spread over the chart: assets, liabilities, income, costs.
std::vector<int> BenchAccounts() {
    std::vector<int> accounts;
    for (int i = 0; i < kAccountsInUse; ++i) accounts.push_back(1000 + i * 137);
    return accounts;
}

// Writes the ledger through the program's own file code; false on any error.
bool GenerateLedger(const std::string& path) {
    if (!CreateEmptyBenchLedger(path)) return false;
    auto opened = OpenLedger(DiskFiles(), path);
    if (!opened) return false;
    Ledger& ledger = opened->ledger;

    std::vector<int> accounts = BenchAccounts();
    for (int n : accounts) {
        std::string name = "KONTO " + std::to_string(n) + " \xC5\xC4\xD6";
        name.resize(kAccountNameWidth, ' ');
        ledger.accounts.at(n).name = name;
        if (n < 3000) ledger.accounts.at(n).opening_balance = (n % 7) * 1000.0;
    }
    // Opening balances need not balance here; the reports only read them.
    for (int n : accounts) ledger.accounts.at(n).balance = ledger.accounts.at(n).opening_balance;

    std::mt19937 random(20150101);
    std::uniform_int_distribution<int> pick(0, kAccountsInUse - 1);
    std::uniform_int_distribution<int> rows(2, 4);
    std::uniform_int_distribution<int> cents(1, 10000000);
    for (int v = 1; v <= kMaxVouchers; ++v) {
        VoucherRecord voucher;
        voucher.date = 150101 + (v % 12) * 100 + (v % 28);
        std::string text = "VERIFIKATION " + std::to_string(v);
        text.resize(kVoucherTextWidth, ' ');
        voucher.text = text;
        int count = rows(random);
        double sum = 0;
        for (int j = 0; j < count - 1; ++j) {
            double amount = cents(random) / 100.0 * (j % 2 ? -1 : 1);
            voucher.account[static_cast<std::size_t>(j)] =
                static_cast<std::int16_t>(accounts[static_cast<std::size_t>(pick(random))]);
            voucher.amount[static_cast<std::size_t>(j)] = amount;
            sum += amount;
        }
        voucher.account[static_cast<std::size_t>(count - 1)] =
            static_cast<std::int16_t>(accounts[static_cast<std::size_t>(pick(random))]);
        voucher.amount[static_cast<std::size_t>(count - 1)] = -std::round(sum * 100) / 100;
        for (int j = 0; j < count; ++j)
            ledger.accounts.at(voucher.account[static_cast<std::size_t>(j)]).balance +=
                voucher.amount[static_cast<std::size_t>(j)];
        if (!ledger.WriteVoucher(v, voucher)) return false;
    }
    for (int n : accounts)
        if (!ledger.WriteAccount(n)) return false;
    return ledger.Sync();
}

class BenchLedger {
  public:
    static BenchLedger& Get() {
        static BenchLedger instance;
        return instance;
    }
    const std::string& path() const { return path_; }
    ~BenchLedger() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

  private:
    BenchLedger() {
        folder_ = fs::temp_directory_path() / ("mivra-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        path_ = (folder_ / "Full.bok").string();
        if (!GenerateLedger(path_)) throw std::runtime_error("could not generate the ledger");
    }
    fs::path folder_;
    std::string path_;
};

Ledger OpenForReports(benchmark::State& state) {
    auto opened = OpenLedger(DiskFiles(), BenchLedger::Get().path(), {.read_only = true});
    if (!opened) {
        state.SkipWithError("the ledger does not open");
        return Ledger();
    }
    if (opened->ledger.next_voucher_no != kMaxVouchers + 1) state.SkipWithError("short ledger");
    return std::move(opened->ledger);
}

void BM_OpenLedgerWithRebuild(benchmark::State& state) {
    const std::string& path = BenchLedger::Get().path();
    for (auto _ : state) {
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        if (!opened || !opened->repairs.empty()) state.SkipWithError("open failed or repaired");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenLedgerWithRebuild)->Unit(benchmark::kMillisecond);

// What every command that reads the whole ledger pays first: opening it
// read-only, the one pass that checks every voucher and rebuilds the balances.
void BM_OpenReadOnly(benchmark::State& state) {
    const std::string& path = BenchLedger::Get().path();
    for (auto _ : state) {
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        if (!opened || !opened->damage.empty()) state.SkipWithError("open failed or damaged");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenReadOnly)->Unit(benchmark::kMillisecond);

// mivra-cli moms --period år after the opening: the settlements looked for
// (no settings remember them), the year's movement by account from every
// voucher, and the return's report.
void BM_VatReturnYear(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    const VatPeriod year{ledger.properties.fiscal_start, ledger.properties.fiscal_end};
    for (auto _ : state) {
        LedgerSettings settings;
        auto settlements = VatSettlements(ledger, settings);
        if (!settlements) {
            state.SkipWithError("the vouchers do not read");
            break;
        }
        auto vat = ComputeVatReturn(ledger, VatCodes{}, year, *settlements);
        if (!vat) {
            state.SkipWithError("the return is refused");
            break;
        }
        std::string report = VatReturnReport(ledger, *vat, "556677-8899");
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_VatReturnYear)->Unit(benchmark::kMillisecond);

void BM_VoucherList(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    for (auto _ : state) {
        auto bytes = VoucherListReport(ledger, 1);
        if (!bytes) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes->size());
    }
}
BENCHMARK(BM_VoucherList)->Unit(benchmark::kMillisecond);

void BM_TrialBalance(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    for (auto _ : state) benchmark::DoNotOptimize(TrialBalanceReport(ledger));
}
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);

void BM_AllStatements(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    for (auto _ : state) {
        auto bytes = StatementReport(ledger, kAllAccounts);
        if (!bytes) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes->size());
    }
}
BENCHMARK(BM_AllStatements)->Unit(benchmark::kMillisecond);

// The reports that work from the balances alone, in each chart's layout; the
// SRU report rebuilds its code table on every run, as the window command does.
void BM_BalanceOnlyReport(benchmark::State& state, std::string (*report)(const Ledger&),
                          double chart_flag) {
    Ledger ledger = OpenForReports(state);
    ledger.accounts.at(kSettingsSlot).balance = chart_flag;
    for (auto _ : state) benchmark::DoNotOptimize(report(ledger));
}
BENCHMARK_CAPTURE(BM_BalanceOnlyReport, Momsrapport_BAS, &VatReport, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BalanceOnlyReport, Momsrapport_EU_BAS, &VatReport, 1.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BalanceOnlyReport, Balansrapport_BAS, &BalanceReport, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BalanceOnlyReport, Balansrapport_EU_BAS, &BalanceReport, 1.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BalanceOnlyReport, Resultatrapport_BAS, &IncomeStatement, 0.0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BalanceOnlyReport, Resultatrapport_EU_BAS, &IncomeStatement, 1.0)
    ->Unit(benchmark::kMicrosecond);

void BM_SruReport(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    ledger.accounts.at(kSettingsSlot).balance = 1;  // EU-BAS: the report refuses BAS ledgers
    for (auto _ : state) {
        std::string bytes = SruReport(ledger);
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
}
BENCHMARK(BM_SruReport)->Unit(benchmark::kMicrosecond);

// The income-tax return from the balances: every field, the report
// "Deklarationsunderlag" and BLANKETTER.SRU. `every_account`: a balance on
// each of the 9 000 accounts, the most a ledger can hold.
void BM_TaxReturn(benchmark::State& state, SruReturn kind, bool every_account) {
    Ledger ledger = OpenForReports(state);
    if (every_account) {
        for (int n = kFirstAccount; n <= kLastAccount; ++n) {
            ledger.accounts.at(n).name = "KONTO        ";
            ledger.accounts.at(n).balance = (n % 7 - 3) * 1234.56;
        }
    }
    const SruSender sender{"165560360793", "BENCH AB", "12345", "ORT"};
    const SruStamp stamp{20260101, 120000, "Mivra"};
    for (auto _ : state) {
        SruValues values = ComputeSru(ledger, kind, {}, {});
        std::string report = TaxReturnReport(ledger, values, "556036-0793");
        std::string file = BlanketterSruFile(values, sender, ledger.properties, stamp);
        benchmark::DoNotOptimize(file);
        state.counters["bytes"] = static_cast<double>(report.size());
    }
}
BENCHMARK_CAPTURE(BM_TaxReturn, INK2, SruReturn::Ink2, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TaxReturn, NE, SruReturn::Ne, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TaxReturn, INK2_every_account, SruReturn::Ink2, true)
    ->Unit(benchmark::kMicrosecond);

// The filter of the "Verifikationer" window and mivra-cli sök: one pass over
// every voucher, whatever the fields ask for.
void BM_VoucherFilter(benchmark::State& state, FilterFields fields) {
    Ledger ledger = OpenForReports(state);
    auto filter = ParseFilter(fields);
    if (!filter) state.SkipWithError("filter refused");
    for (auto _ : state) {
        auto found = FindVouchers(ledger, *filter);
        if (!found) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(found);
        state.counters["found"] = static_cast<double>(found->size());
    }
}
BENCHMARK_CAPTURE(BM_VoucherFilter, Text, FilterFields{.text = "verifikation 327"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VoucherFilter, Account, FilterFields{.account = "1137"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VoucherFilter, DatesAndAmount,
                  FilterFields{.from = "150301", .to = "150331", .amount = "5000,00"})
    ->Unit(benchmark::kMillisecond);

// What opening the list costs: the last screenful of a fresh list of every voucher.
void BM_VoucherListScreen(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    for (auto _ : state) {
        VoucherPager pager(ledger);
        for (int i = pager.size() - 40; i < pager.size(); ++i)
            benchmark::DoNotOptimize(pager.At(i));
    }
}
BENCHMARK(BM_VoucherListScreen)->Unit(benchmark::kMicrosecond);

// Handing the year to an accountant: the whole SIE 4 file of the full ledger.
void BM_SieExport(benchmark::State& state) {
    Ledger ledger = OpenForReports(state);
    for (auto _ : state) {
        auto bytes = SieExport(ledger, {.today = {2016, 1, 15}, .org_nr = "556677-8899"});
        if (!bytes) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes->size());
    }
}
BENCHMARK(BM_SieExport)->Unit(benchmark::kMillisecond);

// Moving the year in: reading that file, checking every voucher, and writing
// the new ledger (created, filled and synced, then removed for the next run).
void BM_SieImport(benchmark::State& state) {
    std::string bytes;
    {
        Ledger ledger = OpenForReports(state);
        auto exported = SieExport(ledger, {.today = {2016, 1, 15}, .org_nr = ""});
        if (!exported)
            state.SkipWithError("export failed");
        else
            bytes = std::move(*exported);
    }
    const fs::path target = fs::path(BenchLedger::Get().path()).parent_path() / "Import.bok";
    SilentUi ui;
    CreateContext ctx{DiskFiles(), ui, "/nonexistent-program-folder", "", {2016, 1, 15}};
    for (auto _ : state) {
        auto file = ParseSie(bytes);
        if (!file) {
            state.SkipWithError("the file does not read");
            break;
        }
        auto plan = PlanSieImport(*file, {});
        if (!plan) {
            state.SkipWithError("the import is refused");
            break;
        }
        if (!CreateLedgerFromSie(ctx, target.string(), *plan)) state.SkipWithError("write failed");
        state.PauseTiming();
        std::error_code ec;
        fs::remove(target, ec);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SieImport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mivra

// `mivra_bench --write-ledger=PATH` only writes the benchmark's ledger to
// PATH, so whole commands can be timed on the same ledger.
int main(int argc, char** argv) {
    constexpr std::string_view kWrite = "--write-ledger=";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with(kWrite))
            return mivra::GenerateLedger(std::string(arg.substr(kWrite.size()))) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
