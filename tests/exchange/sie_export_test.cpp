// The SIE 4E export of a ledger, byte by byte.
#include <gtest/gtest.h>

#include "exchange/sie_export.h"
#include "exchange/sie_import.h"
#include "exchange/sie_syntax.h"
#include "ledger/open_ledger.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"

namespace mivra {
namespace {

class SieExportTest : public ::testing::Test {
  protected:
    SieExportTest() {
        raw.SetProperties("\xC5KERI \"NORD\" AB", 990701, 630);
        raw.SetChartFlag(0);
        raw.SetAccount(1500, "KUNDFORDR", 0, 0);
        raw.SetAccount(1910, "KASSA", 1000, 0);
        raw.SetAccount(2010, "EGET KAPITAL", -1000, 0);
        raw.SetAccount(3000, "F\xD6RS\xC4LJNING", 0, 0);
        raw.SetAccount(6900, "AVGIFT \x80", 0, 0);
        raw.SetAccount(8310, "R\xC4NTA", 0, 0);
        raw.AddVoucher(
            {990705, "KONTANT \"F\xD6RS\xC4LJNING\"", {{1910, 125.5}, {3000, -125.5}}, {}});
        raw.AddVoucher({229, "", {{8310, -0.5}, {6900, 0.5}}, {0, 5}});
    }

    std::string Export(const std::string& org_nr) {
        std::string path = dir.File("bok.bok");
        raw.Save(path);
        auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
        EXPECT_TRUE(opened.ok());
        auto bytes = SieExport(opened->ledger, {{2026, 3, 4}, org_nr});
        EXPECT_TRUE(bytes.ok());
        return *bytes;
    }

    test::TempDir dir;
    test::RawLedger raw;
};

TEST_F(SieExportTest, WritesTheYearAsType4E) {
    const std::string expected =
        "#FLAGGA 0\r\n"
        "#KSUMMA\r\n"
        "#PROGRAM Mivra 15.03\r\n"
        "#FORMAT PC8\r\n"
        "#GEN 20260304\r\n"
        "#SIETYP 4\r\n"
        "#FNAMN \"\x8FKERI \\\"NORD\\\" AB\"\r\n"
        "#ORGNR 556677-8899\r\n"
        "#RAR 0 19990701 20000630\r\n"
        "#KPTYP BAS96\r\n"
        "#VALUTA SEK\r\n"
        "#KONTO 1500 KUNDFORDR\r\n"
        "#KONTO 1910 KASSA\r\n"
        "#KONTO 2010 \"EGET KAPITAL\"\r\n"
        "#KONTO 3000 F\x99RS\x8ELJNING\r\n"
        "#KONTO 6900 \"AVGIFT ?\"\r\n"
        "#KONTO 8310 R\x8ENTA\r\n"
        "#KTYP 1500 T\r\n"
        "#KTYP 1910 T\r\n"
        "#KTYP 2010 S\r\n"
        "#KTYP 3000 I\r\n"
        "#KTYP 6900 K\r\n"
        "#KTYP 8310 I\r\n"
        "#IB 0 1910 1000.00\r\n"
        "#IB 0 2010 -1000.00\r\n"
        "#UB 0 1910 1125.50\r\n"
        "#UB 0 2010 -1000.00\r\n"
        "#RES 0 3000 -125.50\r\n"
        "#RES 0 6900 0.50\r\n"
        "#RES 0 8310 -0.50\r\n"
        "#VER A 1 19990705 \"KONTANT \\\"F\x99RS\x8ELJNING\\\"\"\r\n"
        "{\r\n"
        "#TRANS 1910 {} 125.50\r\n"
        "#TRANS 3000 {} -125.50\r\n"
        "}\r\n"
        "#VER A 2 20000229 \"\"\r\n"
        "{\r\n"
        "#TRANS 8310 {} -0.50\r\n"
        "#TRANS 6900 {} 0.50\r\n"
        "}\r\n";
    std::string bytes = Export("556677-8899");
    ASSERT_TRUE(bytes.starts_with(expected)) << bytes;
    // The closing sum is the one the reader checks.
    EXPECT_TRUE(bytes.substr(expected.size()).starts_with("#KSUMMA "));
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    auto read = ParseSie(bytes);
    ASSERT_TRUE(read.ok()) << read.failure().message.text;
    EXPECT_TRUE(read->has_checksum);
}

// Writer and reader sum the checksum in large pieces; over a file far
// longer than one piece it is still the sum of every record in turn.
TEST_F(SieExportTest, TheChecksumOfALongFileIsTheSumOfItsRecords) {
    for (int i = 0; i < 2000; ++i)
        raw.AddVoucher(
            {990801, "RAD " + std::to_string(i), {{1910, i + 0.25}, {3000, -i - 0.25}}, {}});
    const std::string bytes = Export("");
    ASSERT_GT(bytes.size(), 150000u);  // more than two pieces
    std::uint32_t crc = 0;
    bool summing = false;
    std::string closing;
    for (const SieRecord& r : SplitSieRecords(bytes)) {
        if (r.label == "#KSUMMA") {
            if (summing) closing = r.fields.at(0).text;
            summing = !summing;
        } else if (summing && r.label != "{" && r.label != "}") {
            crc = SieCrc(crc, SieChecksumBytes(r));
        }
    }
    EXPECT_EQ(closing, std::to_string(crc));
    auto read = ParseSie(bytes);
    ASSERT_TRUE(read.ok()) << read.failure().message.text;
    EXPECT_EQ(read->vouchers.size(), 2002u);
}

TEST_F(SieExportTest, NoOrgNrRecordWithoutOne) {
    std::string bytes = Export("");
    EXPECT_EQ(bytes.find("#ORGNR"), std::string::npos);
    EXPECT_NE(bytes.find("#FNAMN \"\x8FKERI \\\"NORD\\\" AB\"\r\n#RAR 0"), std::string::npos);
}

// Every account gets a type, so the receiving program sorts 8000-9999 right.
TEST_F(SieExportTest, EveryAccountHasAType) {
    const struct {
        int account;
        double balance;  // moved by a voucher against 1910
        const char* type;
    } cases[] = {
        {8010, -5, "I"},  // a credit share of profit: income
        {8070, 3, "K"},   // a debit sale of shares: a cost
        {8050, 0, "K"},  {8310, -0.5, "I"}, {8390, 2, "I"},  {8410, 4, "K"},
        {8490, -1, "K"}, {8910, 7, "K"},    {8999, -9, "K"}, {9100, 1, "K"},
    };
    int day = 1;
    for (const auto& c : cases) {
        if (c.account != 8310) raw.SetAccount(c.account, "KONTO", 0, 0);
        if (c.balance != 0 && c.account != 8310)
            raw.AddVoucher({990800 + day++, "X", {{c.account, c.balance}, {1910, -c.balance}}, {}});
    }
    raw.SetAccount(1930, " BANK", 0, 0);  // a leading blank survives the trip
    const std::string bytes = Export("");
    for (const auto& c : cases) {
        const std::string line = "#KTYP " + std::to_string(c.account) + " " + c.type + "\r\n";
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    }
    EXPECT_NE(bytes.find("#KONTO 1930 \" BANK\"\r\n"), std::string::npos);
    auto read = ParseSie(bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->accounts.at(1930).name, " BANK");
}

// PC8 has no euro sign and no Ø or È: such a text goes out with a "?", and
// the user is told which texts, so that nothing is lost unseen.
TEST_F(SieExportTest, TellsWhichTextsPc8CannotHold) {
    raw.AddVoucher({990810, "BJ\xD8RN \x80 \xC9VA \xC5\xC4\xD6", {{1910, 1}, {3000, -1}}, {}});
    std::string path = dir.File("bok.bok");
    raw.Save(path);
    auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(opened.ok());
    std::vector<std::string> unwritable;
    auto bytes = SieExport(opened->ledger, {{2026, 3, 4}, "", &unwritable});
    ASSERT_TRUE(bytes.ok());
    EXPECT_NE(bytes->find("#VER A 3 19990810 \"BJ?RN ? \x90VA \x8F\x8E\x99\""), std::string::npos);
    // Å, Ä, Ö and É are in PC8; the company name and voucher 1 are whole.
    EXPECT_EQ(unwritable, (std::vector<std::string>{"konto 6900 (AVGIFT \xE2\x82\xAC)",
                                                    "verifikation 3 (BJ\xC3\x98RN \xE2\x82\xAC "
                                                    "\xC3\x89VA \xC3\x85\xC3\x84\xC3\x96)"}));
    EXPECT_EQ(SieUnwritableText(unwritable),
              "PC8, SIE-filens teckenkod, saknar n\xC3\xA5gra tecken, som d\xC3\xA4rf\xC3\xB6r "
              "har skrivits som ? i: konto 6900 (AVGIFT \xE2\x82\xAC), verifikation 3 "
              "(BJ\xC3\x98RN \xE2\x82\xAC \xC3\x89VA \xC3\x85\xC3\x84\xC3\x96).");
    std::vector<std::string> many(12, "verifikation 1 (X)");
    EXPECT_TRUE(SieUnwritableText(many).ends_with("verifikation 1 (X) och 2 till."));
}

TEST(SieExportNames, ProposedFile) {
    EXPECT_EQ(ProposedSieExportPath("/hem/Bok 2026.bok"), "/hem/Bok 2026.se");
}

}  // namespace
}  // namespace mivra
