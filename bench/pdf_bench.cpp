// Textvy's `--pdf` on the two large reports of a full year: the
// Verifikationslista and the Kontoutdrag of every account of the benchmark
// ledger (32 766 vouchers, written by `mivra_bench --write-ledger`), about
// 7 MB of text each. The texts are made once in a temporary folder; each run
// reads one, lays out its pages and saves the PDF, as the command does.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ledger/open_ledger.h"
#include "platform/atomic_file.h"
#include "platform/run_program.h"
#include "reports/general_ledger.h"
#include "reports/lists.h"
#include "viewer/pdf_command.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class BenchTexts {
  public:
    static BenchTexts& Get() {
        static BenchTexts instance;
        return instance;
    }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }
    ~BenchTexts() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

  private:
    BenchTexts() {
        folder_ = fs::temp_directory_path() / ("mivra-pdf-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const std::string ledger_path = File("Full.bok");
        auto written = RunProgramToEnd((ProgramFolder() / "mivra_bench").string(),
                                       {"--write-ledger=" + ledger_path});
        if (!written || written->exit_code != 0)
            throw std::runtime_error("mivra_bench could not write the ledger");
        auto opened = OpenLedger(DiskFiles(), ledger_path, {.read_only = true});
        if (!opened) throw std::runtime_error("the ledger does not open");
        auto vouchers = VoucherListReport(opened->ledger, 1);
        auto statements = StatementReport(opened->ledger, kAllAccounts);
        if (!vouchers || !statements || !WriteFileAtomically(File("vl.txt"), *vouchers) ||
            !WriteFileAtomically(File("ku.txt"), *statements))
            throw std::runtime_error("the reports could not be written");
    }
    fs::path folder_;
};

void BM_ReportToPdf(benchmark::State& state, const char* text) {
    BenchTexts& texts = BenchTexts::Get();
    const std::string in = texts.File(text);
    const std::string out = texts.File(std::string(text) + ".pdf");
    for (auto _ : state) {
        std::ostringstream err;
        if (RunPdfCommand({in, out}, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["text_MB"] = static_cast<double>(fs::file_size(in, ec)) / 1e6;
    state.counters["pdf_MB"] = static_cast<double>(fs::file_size(out, ec)) / 1e6;
}
BENCHMARK_CAPTURE(BM_ReportToPdf, Verifikationslista, "vl.txt")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ReportToPdf, Kontoutdrag, "ku.txt")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace mivra

int main(int argc, char** argv) {
    // As `textvy --pdf` does: no window, so no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
