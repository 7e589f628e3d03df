// Reading a camt.053 statement of 10 000 lines and proposing a
// counter-account for each against a ledger of 5 000 vouchers on the bank
// account, with 20 rules, on one core. The ledger is written once in a
// temporary folder and removed at the end.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "bench/bench_ledger.h"
#include "exchange/bank_posting.h"
#include "exchange/sie_import.h"
#include "ledger/create_ledger.h"
#include "ledger/open_ledger.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

namespace fs = std::filesystem;

// The ledger holds 400 counterparty names, while the statement cycles through twice as many.
constexpr int kLines = 10000;
constexpr int kVouchers = 5000;
constexpr int kCounterparties = 400;

// These are UTF-8 bytes, as the statement's XML declares. Cp1252Name gives the same wording with a
// single byte for that letter, for the ledger's texts.
std::string Counterparty(int i) { return "Leverant\xC3\xB6r nummer " + std::to_string(i); }

std::string Statement() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n"
        "<Stmt><Acct><Id><IBAN>SE4550000000058398257466</IBAN></Id></Acct>\n";
    // Every third line (i % 3 == 0) is a credit with a Dbtr, and the rest are debits with a Cdtr.
    // For i = 13 the date is 2015-02-14 and the amount 113.50; i = 9 005 gives 105.50, since
    // amounts wrap every 9 000.
    for (int i = 0; i < kLines; ++i) {
        const bool in = i % 3 == 0;
        // Ten characters for YYYY-MM-DD plus the terminating zero.
        char date[11];
        std::snprintf(date, sizeof date, "2015-%02d-%02d", 1 + i % 12, 1 + i % 28);
        // Names cycle over 800, so lines with i % 800 of 400 or more name a counterparty that no
        // voucher text carries.
        xml += "<Ntry><Amt Ccy=\"SEK\">" + std::to_string(100 + i % 9000) + ".50</Amt><CdtDbtInd>" +
               (in ? "CRDT" : "DBIT") + "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>" + date +
               "</Dt></BookgDt><AcctSvcrRef>REF" + std::to_string(i) +
               "</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><" + (in ? "Dbtr" : "Cdtr") + "><Nm>" +
               Counterparty(i % (2 * kCounterparties)) + "</Nm></" + (in ? "Dbtr" : "Cdtr") +
               "></RltdPties><RmtInf><Ustrd>Faktura " + std::to_string(i) +
               "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    }
    return xml + "</Stmt></BkToCstmrStmt></Document>\n";
}

class BankFixture {
  public:
    // An early return leaves ok_ false, which BM_ProposeAccounts checks before timing.
    BankFixture() {
        folder_ =
            (fs::temp_directory_path() / ("mivra-bank-bench-" + std::to_string(getpid()))).string();
        fs::create_directories(folder_);
        path_ = folder_ + "/bank.bok";
        if (!CreateEmptyBenchLedger(path_)) return;
        auto opened = OpenLedger(DiskFiles(), path_);
        if (!opened) return;
        Ledger& ledger = opened->ledger;
        SieImportPlan plan;
        plan.accounts = ledger.accounts;
        // The bench ledger has no starter chart, so the accounts the vouchers and rules use get
        // names here. at() throws std::out_of_range for a number the ledger lacks.
        for (int n : {1930, 2641, 3010, 4010, 5010, 6212}) {
            plan.accounts.at(n).name = PadField("KONTO " + std::to_string(n), kAccountNameWidth);
        }
        for (int i = 0; i < kVouchers; ++i) {
            VoucherRecord v;
            // All 5 000 vouchers fall between 150101 and 150128.
            v.date = 150101 + (i % 28);
            std::string text = Cp1252Name(i % kCounterparties);
            v.text = PadField(text, kVoucherTextWidth);
            // Every voucher moves 100.5 from 1930 to 4010 (odd i) or 6212 (even i), and the plan's
            // balances follow. 1930 ends 502 500 lower, and 4010 and 6212 each end 251 250 higher.
            v.account[0] = 1930;
            v.amount[0] = -100.5;
            v.account[1] = static_cast<std::int16_t>(i % 2 ? 4010 : 6212);
            v.amount[1] = 100.5;
            plan.accounts.at(1930).balance += v.amount[0];
            plan.accounts.at(v.account[1]).balance += v.amount[1];
            plan.vouchers.push_back(v);
        }
        // The vouchers go in through the SIE import code in one append; only whether it succeeded
        // is kept.
        ok_ = AppendSieVouchers(ledger, plan).ok();
        // Twenty rule lines, Kund 0 to Kund 19, each with 3010 and 25 as its other fields. No
        // generated statement line contains the word Kund.
        for (int i = 0; i < 20; ++i) rules_ += "Kund " + std::to_string(i) + ";3010;25\n";
        statement_ = Statement();
    }
    ~BankFixture() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    static std::string Cp1252Name(int i) { return "Leverant\xF6r nummer " + std::to_string(i); }

    bool ok_ = false;
    std::string folder_, path_, rules_, statement_;
};

BankFixture& Fixture() {
    static BankFixture fixture;
    return fixture;
}

void BM_ReadCamt053(benchmark::State& state) {
    // The fixture is built on first use, before the loop, so its setup is never timed.
    auto& f = Fixture();
    for (auto _ : state) {
        auto s = ReadBankStatement(f.statement_, std::nullopt);
        if (!s || s->lines.size() != kLines) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(s);
    }
    // Reported per statement line, 10 000 for each iteration.
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadCamt053)->Unit(benchmark::kMillisecond);

void BM_ProposeAccounts(benchmark::State& state) {
    auto& f = Fixture();
    if (!f.ok_) {
        state.SkipWithError("fixture ledger could not be written");
        return;
    }
    // Opening, reading and parsing are done once outside the loop, so each iteration times only
    // the proposals for all 10 000 lines against account 1930.
    auto opened = OpenLedger(DiskFiles(), f.path_, {.read_only = true});
    auto statement = ReadBankStatement(f.statement_, std::nullopt);
    auto rules = ParseBankRules(f.rules_);
    if (!opened || !statement || !rules) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        auto p = ProposeBankLines(*statement, opened->ledger, 1930, *rules, {});
        if (!p) state.SkipWithError("proposing failed");
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ProposeAccounts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mivra

BENCHMARK_MAIN();
