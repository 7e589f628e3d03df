/*
 * Pins the ledger file's byte layout: where each kind of record starts, where a voucher keeps its
 * account and amount rows, how text fields are cut or space-filled, and the value that marks an
 * EU-BAS chart.
 */
#include "ledger/records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/cp1252.h"

namespace mivra {
namespace {

TEST(Records, RegionOffsets) {
    // Accounts lie 29 bytes apart: 289942 - 28971 = 260971 = 8999 * 29, and the settings slot
    // follows account 9999 by one such step.
    EXPECT_EQ(AccountOffset(1000), 28971);
    EXPECT_EQ(AccountOffset(9999), 289942);
    EXPECT_EQ(AccountOffset(kSettingsSlot), 289971);
    // Quick postings start at 254 and lie 127 bytes apart: 'J' is 9 letters past 'A', and 254 + 9
    // * 127 = 1397.
    EXPECT_EQ(QuickPostingOffset('A'), 254);
    EXPECT_EQ(QuickPostingOffset('J'), 1397);
    EXPECT_EQ(RecordOffset(kVoucherView, kLastCopyPathRecord), 127);
    EXPECT_EQ(VoucherOffset(1), 290830);
    EXPECT_EQ(VoucherOffset(3), 291084);
}

TEST(Records, VoucherKeepsRowPositions) {
    VoucherRecord v;
    v.date = 150315;
    v.text = "HYRA";
    v.account[0] = 1920;
    v.amount[0] = -125;
    v.account[3] = 6900;
    v.amount[3] = 125;
    auto b = EncodeVoucher(v);
    std::int16_t account3;
    // Account rows are 2-byte integers from byte 27, so row 3 sits at 27 + 6; amounts are 8-byte
    // doubles from byte 47.
    std::memcpy(&account3, b.data() + 27 + 6, 2);
    EXPECT_EQ(account3, 6900);
    double amount0;
    std::memcpy(&amount0, b.data() + 47, 8);
    EXPECT_EQ(amount0, -125);
    auto back = DecodeVoucher(b);
    EXPECT_EQ(back.text, PadField("HYRA", 23));
    EXPECT_EQ(back.account, v.account);
    EXPECT_EQ(back.amount, v.amount);
}

TEST(Records, TextFieldsAreCutAndFilled) {
    AccountRecord a{"PERSONALKOSTNADER", 1, 2};
    auto b = EncodeAccount(a);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 13), "PERSONALKOSTN");
    LedgerProperties p{"G\xC5RDSBUTIKERNAS F\xD6RENING", 150101, 151231};
    auto pb = EncodeProperties(p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb.data()), 40),
              std::string("G\xC5RDSBUTIKERNAS F\xD6RENING") + std::string(16, ' '));
}

TEST(Records, ChartFlagThreshold) {
    EXPECT_TRUE(IsEuBas(0.6));
    // The cut-off is strict, so exactly 0.5 is not EU-BAS.
    EXPECT_FALSE(IsEuBas(0.5));
    EXPECT_TRUE(IsEuBas(1));
    EXPECT_FALSE(IsEuBas(0));
}

}  // namespace
}  // namespace mivra
