// A crash at every write of a posting: the file layer cuts the write short at
// a chosen byte and nothing more reaches the file. The next opening must hold
// every acknowledged voucher, count no half-written one, and show the
// balances the vouchers give.
#include <gtest/gtest.h>

#include <map>

#include "entry/posting.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

VoucherInput Voucher(const std::string& text, const std::string& bank, const std::string& vat,
                     const std::string& sale) {
    VoucherInput in;
    in.date = "150315";
    in.text = text;
    in.accounts = {"1920 BANK", "2610 MOMS", "3000 F\xD6RS\xC4LJNING"};
    in.amounts = {bank, vat, sale};
    return in;
}

TEST(CrashConsistency, EveryAcknowledgedVoucherSurvivesACrashAtAnyWrite) {
    // Writes of one posting: three account records (29 bytes), then the voucher (127).
    struct Write {
        int number;
        std::size_t size;
    };
    const Write writes[] = {{1, 29}, {2, 29}, {3, 29}, {4, 127}};
    test::TempDir dir;
    const std::string path = dir.File("bok.bok");

    for (const Write& w : writes) {
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, w.size / 2, w.size - 1}) {
            SCOPED_TRACE("write " + std::to_string(w.number) + " cut at " + std::to_string(cut));
            test::RawLedger raw;
            raw.SetAccount(1920, "BANK", 1000, 1000);
            raw.SetAccount(2610, "MOMS", 0, 0);
            raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, 0);
            raw.Save(path);

            test::FaultyFileLayer files;
            {
                auto opened = OpenLedger(files, path);
                ASSERT_TRUE(opened);
                Ledger& ledger = opened->ledger;
                // Two acknowledged vouchers, then the crash in the third.
                ASSERT_TRUE(PostVoucher(ledger, Voucher("ETT", "125,00+", "25,00-", "100,00-"),
                                        PostedBy::Window)
                                .ok());
                ASSERT_TRUE(PostVoucher(ledger, Voucher("TV\xC5", "250,00+", "50,00-", "200,00-"),
                                        PostedBy::Window)
                                .ok());
                files.writes = 0;
                files.fail_write_number = w.number;
                files.short_bytes = cut;
                files.crash = true;
                auto lost = PostVoucher(ledger, Voucher("TRE", "500,00+", "100,00-", "400,00-"),
                                        PostedBy::Window);
                ASSERT_FALSE(lost.ok());
            }

            auto after = OpenLedger(DiskFiles(), path);
            ASSERT_TRUE(after);
            Ledger& l = after->ledger;
            EXPECT_TRUE(after->damage.empty());
            ASSERT_EQ(l.voucher_count(), 2);
            std::map<int, double> sums{{1920, 1000}, {2610, 0}, {3000, 0}};
            std::vector<std::string> texts;
            ASSERT_TRUE(l.ForEachVoucher(1, 2, [&](int, const VoucherRecord& v) {
                texts.push_back(v.text.substr(0, 3));
                for (int i = 0; i < kVoucherRows; ++i) {
                    if (v.account[static_cast<std::size_t>(i)] != 0)
                        sums[v.account[static_cast<std::size_t>(i)]] +=
                            v.amount[static_cast<std::size_t>(i)];
                }
            }));
            EXPECT_EQ(texts, (std::vector<std::string>{"ETT", "TV\xC5"}));
            EXPECT_DOUBLE_EQ(sums[1920], 1375);
            for (const auto& [account, sum] : sums) {
                EXPECT_DOUBLE_EQ(l.accounts.at(account).balance, sum) << account;
            }
            // The opening put the file right: a second one finds nothing to do.
            after->ledger.set_lock(nullptr);
            auto again = OpenLedger(DiskFiles(), path, {.read_only = true});
            ASSERT_TRUE(again);
            EXPECT_FALSE(again->torn_tail);
            EXPECT_TRUE(again->repairs.empty());
        }
    }
}

}  // namespace
}  // namespace mivra
