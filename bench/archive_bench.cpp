// Archiving a full year: the benchmark ledger (32 766 vouchers, written by
// `mivra_bench --write-ledger`) with 1 000 underlag of 100 kB, with the PDFs
// made by the Textvy built beside this program, and without them to show
// what the PDFs cost. The folder is made once and removed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "exchange/archive.h"
#include "exchange/archive_check.h"
#include "ledger/attachments.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "platform/atomic_file.h"
#include "platform/run_program.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

// Each receipt is attached to voucher i + 1, so vouchers 1 to 1 000 get one apiece. In all that is
// 1 000 × 102 400 bytes, about 102 MB of data the zip cannot shrink.
constexpr int kAttachments = 1000;
constexpr std::size_t kAttachmentSize = 100 * 1024;

// Reads the Linux /proc link to the running binary, so mivra_bench, textvy and the handbok folder
// are looked for beside the benchmark itself. It throws if the link cannot be read.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class BenchYear {
  public:
    // The year is built on the first Get, before any timing loop starts. A throw from the
    // constructor leaves through the benchmark that called Get, and the next call tries to build
    // it again.
    static BenchYear& Get() {
        static BenchYear instance;
        return instance;
    }
    const std::string& path() const { return path_; }
    // All three benchmarks share this one zip: each archiving run writes to it, and the check
    // reads whichever run wrote it last.
    std::string Target() const { return (folder_ / "arkiv.zip").string(); }
    // The error_code form keeps a failed removal from throwing while the program exits.
    ~BenchYear() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

  private:
    BenchYear() {
        // The process id keeps two runs at the same time from sharing a folder.
        folder_ = fs::temp_directory_path() / ("mivra-archive-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "kvitton");
        path_ = (folder_ / "Full.bok").string();
        // The ledger comes from the separate mivra_bench program, so the archive holds the same
        // generated year that the report benchmarks time.
        auto written = RunProgramToEnd((ProgramFolder() / "mivra_bench").string(),
                                       {"--write-ledger=" + path_});
        if (!written || written->exit_code != 0)
            throw std::runtime_error("mivra_bench could not write the ledger");
        // Settings are saved beside the ledger before anything reads them. Each VAT period is a
        // first and last date, in the six-digit form of the vouchers' dates.
        LedgerSettings settings;
        settings.org_nr = "556036-0793";
        settings.company_form = CompanyForm::Aktiebolag;
        settings.postnr = "12345";
        settings.postort = "\xD6STBY";
        settings.vat_reported = {{150101, 150331}, {150401, 150630}, {150701, 150930}};
        if (!SaveLedgerSettings(path_, settings)) throw std::runtime_error("settings");

        auto opened = OpenLedger(DiskFiles(), path_, {.read_only = true});
        if (!opened) throw std::runtime_error("the ledger does not open");
        // Receipts do not compress: random bytes, as photos and PDFs nearly are.
        std::mt19937 random(7);
        // One buffer is refilled for every file. The fixed seed gives the same bytes on each run,
        // and the cast keeps only the low 8 bits of each 32-bit draw.
        std::string bytes(kAttachmentSize, '\0');
        for (int i = 0; i < kAttachments; ++i) {
            for (char& c : bytes) c = static_cast<char>(random());
            // Odd numbers get .jpg and even numbers .pdf: kvitto0.pdf, kvitto1.jpg, and so on.
            const std::string file =
                (folder_ / "kvitton" / ("kvitto" + std::to_string(i) + (i % 2 ? ".jpg" : ".pdf")))
                    .string();
            if (!WriteFileAtomically(file, bytes))
                throw std::runtime_error("could not write a receipt");
            if (!AttachFiles(opened->ledger, i + 1, {file}))
                throw std::runtime_error("could not attach a receipt");
        }
    }
    fs::path folder_;
    std::string path_;
};

// Each iteration reopens the ledger, so opening is inside the timing. Every run is given the same
// day, 15 January 2016. The first failure skips the benchmark and stops the loop.
void ArchiveYear(benchmark::State& state, PdfMaker make_pdf) {
    BenchYear& year = BenchYear::Get();
    const std::string manual = (ProgramFolder() / "handbok" / "mivra.htm").string();
    for (auto _ : state) {
        auto opened = OpenLedger(DiskFiles(), year.path(), {.read_only = true});
        if (!opened) {
            state.SkipWithError("the ledger does not open");
            break;
        }
        auto made =
            WriteYearArchive(opened->ledger, {year.Target(), manual, make_pdf, {2016, 1, 15}});
        if (!made) {
            state.SkipWithError(made.failure().message.text.c_str());
            break;
        }
        state.counters["files"] = static_cast<double>(made->names.size());
    }
    std::error_code ec;
    // Read after the loop with the error_code form, so an archive that was never written does not
    // throw here.
    state.counters["MB"] = static_cast<double>(fs::file_size(year.Target(), ec)) / 1e6;
}

void BM_ArchiveYear(benchmark::State& state) {
    ArchiveYear(state, TextvyPdfMaker((ProgramFolder() / "textvy").string()));
}
BENCHMARK(BM_ArchiveYear)->Unit(benchmark::kSecond)->Iterations(2);

// The same without Textvy: every PDF replaced by a copy of its text.
std::optional<std::string> CopyForPdf(const std::string& text, const std::string& pdf) {
    // Has the shape a PdfMaker takes: text path and PDF path in, nothing on success or a message
    // on failure. It overwrites a file already at the PDF path.
    std::error_code ec;
    fs::copy_file(text, pdf, fs::copy_options::overwrite_existing, ec);
    return ec ? std::optional<std::string>("copy failed") : std::nullopt;
}

// Only the PDF maker differs from BM_ArchiveYear, so the gap between the two times is what Textvy
// costs.
void BM_ArchiveYearWithoutPdf(benchmark::State& state) { ArchiveYear(state, CopyForPdf); }
BENCHMARK(BM_ArchiveYearWithoutPdf)->Unit(benchmark::kSecond)->Iterations(2);

// Checking the archive again: every hash, the SIE file against the ledger
// and every underlag against its index.
void BM_CheckArchive(benchmark::State& state) {
    // Run on its own, or after the archiving benchmarks were skipped, there is no zip yet. One is
    // then made here with copied texts, outside the timing.
    BenchYear& year = BenchYear::Get();
    if (!fs::exists(year.Target())) {
        auto opened = OpenLedger(DiskFiles(), year.path(), {.read_only = true});
        const std::string manual = (ProgramFolder() / "handbok" / "mivra.htm").string();
        if (!opened ||
            !WriteYearArchive(opened->ledger, {year.Target(), manual, CopyForPdf, {2016, 1, 15}})) {
            state.SkipWithError("no archive to check");
            return;
        }
    }
    for (auto _ : state) {
        // A check that finds any problem counts as a failure, so only the check of a whole archive
        // is timed.
        auto checked = CheckYearArchive(year.Target());
        if (!checked || !checked->problems.empty()) {
            state.SkipWithError("the archive does not check whole");
            break;
        }
        state.counters["files"] = checked->files;
    }
}
BENCHMARK(BM_CheckArchive)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
}  // namespace mivra

BENCHMARK_MAIN();
