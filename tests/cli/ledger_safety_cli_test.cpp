// mivra-cli and the safety of the ledger file: one writer at a time, no
// output written over a ledger, damaged vouchers found, readers that never
// hang on something that is not a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "entry/posting.h"
#include "ledger/ledger.h"
#include "ledger/open_ledger.h"
#include "support/cli_run.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

// Every test goes through this wrapper, so the exit code and both outputs of one run can be
// checked together.
test::CliRun Cli(const CliArgs& args) { return test::RunCliCaptured(args); }

// Each test starts from a ledger with 5 000 on 1920 and no vouchers.
class LedgerSafetyCli : public ::testing::Test {
  protected:
    LedgerSafetyCli() {
        raw.SetAccount(1920, "BANK", 5000, 5000);
        raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, 0);
        path = dir.File("bok.bok");
        raw.Save(path);
    }
    // Each voucher moves 10 from 3000 to 1920 on 150315. The text "nr n" is different for each n,
    // so every posting can be told apart in the file.
    CliArgs Post(int n, std::initializer_list<std::string> extra = {}) {
        CliArgs args{"post",  path,   "--date", "150315", "--text", "nr " + std::to_string(n),
                     "--row", "1920", "10",     "--row",  "3000",   "10-"};
        args.insert(args.end(), extra);
        return args;
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
};

// Two forked children post 100 vouchers each into the same ledger at the same time. Each waits up
// to 60 seconds for the lock, so the two take turns rather than failing.
TEST_F(LedgerSafetyCli, TwoProcessesPostingTogetherLoseNoVoucher) {
    constexpr int kEach = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Each process prints its voucher numbers, one a line, as a script would collect them.
            std::ofstream numbers(dir.File("nummer" + std::to_string(c)));
            int failures = 0;
            for (int i = 0; i < kEach; ++i) {
                auto r = Cli(Post(c * kEach + i, {"--wait", "60"}));
                if (r.code != 0) ++failures;
                // A successful post prints its voucher number on its own line, which is read back
                // as an int below.
                numbers << r.out;
                if (r.code != 0) std::fprintf(stderr, "%s", r.err.c_str());
            }
            numbers.close();
            // _exit ends the child at once, so the test framework's exit handling and teardown run
            // only in the parent.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::multiset<int> printed;
    for (int c = 0; c < 2; ++c) {
        std::istringstream in(test::ReadAll(dir.File("nummer" + std::to_string(c))));
        for (int n; in >> n;) printed.insert(n);
    }
    ASSERT_EQ(printed.size(), 2u * kEach);
    // Across both children, each of the numbers 1 to 200 must have been printed exactly once, so
    // no number was given twice or skipped.
    for (int n = 1; n <= 2 * kEach; ++n) EXPECT_EQ(printed.count(n), 1u) << n;

    // Every acknowledged voucher is in the file, each one once, and the balances agree.
    auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ledger.voucher_count(), 2 * kEach);
    EXPECT_TRUE(opened->repairs.empty());
    std::set<std::string> texts;
    ASSERT_TRUE(opened->ledger.ForEachVoucher(
        1, 2 * kEach, [&](int, const VoucherRecord& v) { texts.insert(v.text); }));
    // 200 distinct texts in 200 vouchers means each posting is in the file once.
    EXPECT_EQ(texts.size(), 2u * kEach);
    // The balance is 5 000 + 10 × 200 = 7 000.
    EXPECT_DOUBLE_EQ(opened->ledger.accounts.at(1920).balance, 5000 + 10.0 * 2 * kEach);
}

TEST_F(LedgerSafetyCli, AWritingCommandOnALockedLedgerSaysSoAndWritesNothing) {
    // Holding the exclusive lock in this process stands in for another writer.
    LockAttempt held = DiskFiles().LockExclusive(path);  // the window, say
    ASSERT_TRUE(held.lock);
    const std::string before = test::ReadAll(path);
    const std::string in_use = LedgerInUseText(path);

    const std::string sie = dir.File("kassa.si");
    test::WriteAll(
        sie, "#VER A 1 20150310 KASSA\r\n{\r\n#TRANS 1920 {} 5\r\n#TRANS 3000 {} -5\r\n}\r\n");
    for (const CliArgs& args :
         {Post(1), Post(1, {"--wait", "1"}), CliArgs{"check", path, "--repair"},
          CliArgs{"korrigera", path, "1", "--date", "150320"}, CliArgs{"bokslut", path},
          CliArgs{"moms", path, "--period", "år", "--bokför", "--wait", "1"},
          CliArgs{"sie-import", "--append", sie, path}}) {
        auto r = Cli(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_EQ(r.out, "");
        // rfind(text, 0) == 0 checks that standard error starts with the in-use message. Even with
        // --wait 1, the command gives up with that message once the wait runs out.
        EXPECT_EQ(r.err.rfind(in_use, 0), 0u) << r.err;
    }
    EXPECT_TRUE(test::ReadAll(path) == before);

    // Reading needs no lock.
    EXPECT_EQ(Cli({"check", path}).code, 0);
    EXPECT_EQ(Cli({"report", "saldolista", path}).code, 0);

    held.lock.reset();
    EXPECT_EQ(Cli(Post(1)).code, 0);
    // Once the lock is released, posting succeeds, while a --wait value that is not a number is
    // still an argument error.
    EXPECT_EQ(Cli({"post", path, "--wait", "x"}).code, 2);
}

TEST_F(LedgerSafetyCli, AWaitWithoutWholeSecondsIsAnArgumentNoWritingCommandAccepts) {
    const std::string before = test::ReadAll(path);
    const std::string sie = dir.File("kassa.si");
    test::WriteAll(
        sie, "#VER A 1 20150310 KASSA\r\n{\r\n#TRANS 1920 {} 5\r\n#TRANS 3000 {} -5\r\n}\r\n");
    // The three values cover a non-number, a negative number and a large number. Every writing
    // command must reject each of them with exit 2 and print nothing.
    for (const char* seconds : {"x", "-1", "86401"}) {
        for (const CliArgs& args :
             {Post(1, {"--wait", seconds}), CliArgs{"check", path, "--repair", "--wait", seconds},
              CliArgs{"korrigera", path, "1", "--wait", seconds},
              CliArgs{"bokslut", path, "--wait", seconds},
              CliArgs{"bank", path, dir.File("utdrag.csv"), "--wait", seconds},
              CliArgs{"sie-import", "--append", sie, path, "--wait", seconds},
              CliArgs{"underlag", path, "--wait", seconds},
              CliArgs{"arkivera", path, dir.File("arkiv"), "--wait", seconds}}) {
            auto r = Cli(args);
            EXPECT_EQ(r.code, 2) << args[0] << " " << seconds << ": " << r.err;
            EXPECT_EQ(r.out, "") << args[0];
        }
    }
    // "--wait" as the last word has no seconds either.
    EXPECT_EQ(Cli({"check", path, "--repair", "--wait"}).code, 2);
    EXPECT_TRUE(test::ReadAll(path) == before);
}

TEST_F(LedgerSafetyCli, PostingRefusesAFileThatGrewBehindItsBack) {
    // This ledger is held open in-process, the way the window keeps it, while another program
    // rewrites the file underneath it.
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened);
    Ledger& ledger = opened->ledger;
    // A program that takes no lock appends a voucher of its own.
    test::RawLedger other = raw;
    other.AddVoucher({150301, "ANNAN", {{1920, 1}, {3000, -1}}, {}});
    other.Save(path);
    const std::string before = test::ReadAll(path);

    VoucherInput in;
    in.date = "150315";
    in.text = "MIN";
    in.accounts = {"1920 BANK", "3000 F\xD6RS\xC4LJNING"};
    // Amounts are written with a trailing sign: "5,00+" is a debit and "5,00-" a credit.
    in.amounts = {"5,00+", "5,00-"};
    auto posted = PostVoucher(ledger, in, PostedBy::Window);
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(posted.failure().message.text, kLedgerChangedText);
    // The post fails with kLedgerChangedText, leaves the file as the other program wrote it, and
    // does not advance the in-memory voucher counter.
    EXPECT_TRUE(test::ReadAll(path) == before);
    EXPECT_EQ(ledger.next_voucher_no, 1);
}

TEST_F(LedgerSafetyCli, ReportOutputNeverReplacesALedger) {
    const std::string other = dir.File("annan.BOK");
    raw.Save(other);
    const std::string before = test::ReadAll(path);
    // The -o target is refused in three forms: the ledger itself, the same ledger through "./",
    // and another ledger whose extension is in upper case. An ordinary .txt target still works.
    for (const std::string& target : {path, dir.path() + "/./bok.bok", other}) {
        auto r = Cli({"report", "kontolista", path, "-o", target});
        EXPECT_EQ(r.code, 2) << target;
        EXPECT_NE(r.err.find("är en bokföringsbok och skrivs inte över"), std::string::npos);
    }
    EXPECT_TRUE(test::ReadAll(path) == before);
    EXPECT_TRUE(test::ReadAll(other) == before);
    EXPECT_EQ(Cli({"report", "kontolista", path, "-o", dir.File("lista.txt")}).code, 0);
}

TEST_F(LedgerSafetyCli, CheckListsDamagedVouchersAndRepairChangesNothing) {
    // The stored balance disagrees with the vouchers, which on a sound ledger would be offered as
    // a repair.
    raw.SetAccount(1920, "BANK", 5000, 4000);  // would be a repair on a sound ledger
    raw.AddVoucher({150101, "BRA", {{1920, 10}, {3000, -10}}, {}});
    // The date 151301 has month 13.
    raw.AddVoucher({151301, "M\xC5NAD 13", {{1920, 10}, {3000, -10}}, {}});
    raw.AddVoucher(
        {150101, "NAN", {{1920, std::numeric_limits<double>::quiet_NaN()}, {3000, -10}}, {}});
    raw.Save(path);
    const std::string before = test::ReadAll(path);

    // Damaged vouchers turn the whole check into a report: no repairs are claimed, even --repair
    // writes nothing, and the NaN amount never appears as "nan".
    for (bool repair : {false, true}) {
        CliArgs args{"check", path};
        if (repair) args.push_back("--repair");
        auto r = Cli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("Verifikation 2 är skadad: datumet 151301 finns inte.\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Verifikation 3 är skadad: rad 1: beloppet är inget tal.\n"),
                  std::string::npos);
        EXPECT_NE(r.out.find("Konto 1920 är skadat"), std::string::npos);
        EXPECT_NE(r.out.find("återställ den från en säkerhetskopia"), std::string::npos);
        EXPECT_EQ(r.out.find("Inga rättelser behövs"), std::string::npos);
        EXPECT_EQ(r.out.find("nan"), std::string::npos);
        EXPECT_TRUE(test::ReadAll(path) == before) << "repair=" << repair;
    }
    // Reports show the damaged amount as a question mark, never "nan".
    auto list = Cli({"report", "verifikationslista", path});
    EXPECT_EQ(list.out.find("nan"), std::string::npos);
    EXPECT_NE(list.out.find('?'), std::string::npos);
}

TEST_F(LedgerSafetyCli, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string pipe = dir.File("ror.bok");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opened blocking, any of these would wait for a writer for ever.
    EXPECT_EQ(Cli({"check", pipe}).code, 2);
    EXPECT_EQ(Cli({"report", "saldolista", pipe}).code, 2);
    EXPECT_EQ(Cli({"check", dir.path()}).code, 2);
    EXPECT_EQ(Cli({"check", "/dev/null"}).code, 2);
    EXPECT_NE(Cli({"post", pipe, "--date", "150315", "--text", "x", "--row", "1920", "1"}).code, 0);
    // The file layer itself refuses to open or lock the FIFO.
    EXPECT_FALSE(DiskFiles().Open(pipe, OpenMode::Read));
    EXPECT_FALSE(DiskFiles().LockExclusive(pipe).lock);
}

TEST_F(LedgerSafetyCli, APostWhoseNumberCannotBePrintedFails) {
    std::ostringstream out, err;
    // A stream with badbit set acts like a closed or full standard output, so the voucher number
    // cannot be printed.
    out.setstate(std::ios::badbit);  // stdout closed or full
    CliIo io{out, err, DiskFiles()};
    // The posting itself goes through as voucher 1, but the run still exits 1 and says on standard
    // error that the voucher was posted.
    EXPECT_EQ(RunCli(Post(1), io), 1);
    EXPECT_NE(err.str().find("Verifikation 1 är bokförd, men numret kunde inte skrivas ut"),
              std::string::npos);
}

}  // namespace
}  // namespace mivra
