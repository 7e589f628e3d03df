// Reading SIE files: what real programs write, what Mivra refuses, the plan
// for a new ledger or an append, and marking a file as read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "exchange/sie_import.h"
#include "exchange/sie_syntax.h"
#include "ledger/open_ledger.h"
#include "support/fakes.h"
#include "support/ledger_fixture.h"
#include "support/temp_dir.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

// Every line, the last one included, ends with the given terminator.
std::string Lines(std::initializer_list<std::string> lines, const std::string& end = "\r\n") {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// A small type 4 file around the given records.
std::string File(std::initializer_list<std::string> records) {
    std::string head = Lines({"#FLAGGA 0", "#SIETYP 4", "#FNAMN \"Testbolaget AB\"",
                              "#RAR 0 20250101 20251231", "#KONTO 1910 Kassa",
                              "#KONTO 2010 \"Eget kapital\"", "#KONTO 3000 F\x94rs\x84ljning"});
    return head + Lines(records);
}

// The closing brace has no line end of its own; Lines adds one when the voucher is passed to File.
std::string Voucher(const std::string& head, std::initializer_list<std::string> rows) {
    std::string out = head + "\r\n{\r\n";
    for (const auto& r : rows) out += r + "\r\n";
    return out + "}";
}

// The bytes with the closing checksum the writer would give.
std::string WithChecksum(const std::string& body) {
    std::uint32_t crc = 0;
    for (const SieRecord& r : SplitSieRecords(body))
        if (r.label != "{" && r.label != "}") crc = SieCrc(crc, SieChecksumBytes(r));
    // #FLAGGA stands before the opening #KSUMMA and is therefore left out of the sum.
    return "#FLAGGA 0\r\n#KSUMMA\r\n" + body + "#KSUMMA " + std::to_string(crc) + "\r\n";
}

// On failure the check is marked as failed but the test goes on with an empty SieFile, so the
// remaining cases in a table still run.
SieFile Parsed(const std::string& bytes) {
    auto f = ParseSie(bytes);
    EXPECT_TRUE(f.ok()) << f.failure().message.text;
    return f.ok() ? *f : SieFile{};
}

TEST(SieRead, ToleratesWhatRealProgramsWrite) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(const SieFile&)> check;
    } cases[] = {
        {"LF, TABs, blank lines, no #FORMAT #SIETYP #KPTYP, unknown records, extra fields",
         Lines({"#FNAMN\tBolaget", "", "  #RAR\t0\t20250101\t20251231\textra", "#OKAND 1 2",
                "#KONTO 1910 Kassa extra", "#VER A 1 20250105 text 20250106 sign extra", "{",
                "#TRANS\t1910\t{}\t100\t20250105 \"\" 1 sign", "#TRANS 3000 {} -100", "}"},
               "\n"),
         [](const SieFile& f) {
             EXPECT_EQ(f.business_name, "Bolaget");
             // The fiscal start is kept as six digits, YYMMDD, so 20250101 becomes 250101.
             EXPECT_EQ(f.fiscal_start, 250101);
             EXPECT_FALSE(f.EuBas());
             ASSERT_EQ(f.vouchers.size(), 1u);
             EXPECT_EQ(f.vouchers[0].text, "text");
             ASSERT_EQ(f.vouchers[0].rows.size(), 2u);
             // The amount is held in hundredths, so "100" is 10000.
             EXPECT_EQ(f.vouchers[0].rows[0].ore, 10000);
             EXPECT_EQ(f.vouchers[0].rows[0].line, 8);
         }},
        {"object lists with quoted numbers and TABs, amounts with one decimal, no list at all",
         File({Voucher("#VER \"B\" \"7\" 20250105 \"\"",
                       {"#TRANS 1910 {1 \"100\"\t6 \"7\"} 12.5", "#TRANS 3000 -12.5",
                        "#TRANS 2010 {} 0.00"})}),
         [](const SieFile& f) {
             ASSERT_EQ(f.vouchers.size(), 1u);
             const SieVoucher& v = f.vouchers[0];
             EXPECT_EQ(v.series + " " + v.number, "B 7");
             // The zero row carries nothing and is left out.
             ASSERT_EQ(v.rows.size(), 2u);
             // 12.5 with one decimal becomes 1250 hundredths.
             EXPECT_EQ(v.rows[0].ore, 1250);
             // The row with no object list at all is still read as account 3000.
             EXPECT_EQ(v.rows[1].account, 3000);
             EXPECT_EQ(v.rows[1].ore, -1250);
         }},
        {"#RTRANS and #BTRANS are skipped; the #TRANS that follows counts",
         File({Voucher("#VER A 1 20250105 x", {"#RTRANS 1910 {} 50", "#TRANS 1910 {} 50",
                                               "#BTRANS 1910 {} 40", "#TRANS 3000 {} -50"})}),
         [](const SieFile& f) { EXPECT_EQ(f.vouchers.at(0).rows.size(), 2u); }},
        {"escapes: only \\\" is one", Lines({"#FNAMN \"C:\\data \\\"AB\\\"\""}),
         [](const SieFile& f) { EXPECT_EQ(f.business_name, "C:\\data \"AB\""); }},
        {"chart type from #KPTYP", Lines({"#KPTYP BAS2014"}),
         [](const SieFile& f) { EXPECT_TRUE(f.EuBas()); }},
        {"a checksum that matches", WithChecksum(Lines({"#FNAMN \"A B\"", "#KONTO 1910 Kassa"})),
         [](const SieFile& f) {
             EXPECT_TRUE(f.has_checksum);
             EXPECT_EQ(f.accounts.at(1910).name, "Kassa");
         }},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + Lines({"#FNAMN G\xC3\xA5rd"}),
         [](const SieFile& f) { EXPECT_EQ(f.business_name, "G\xE5rd"); }},
    };
    // Each case is labelled by its description, so a failure names the case it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(Parsed(c.bytes));
    }
}

// All three files declare PC8, but each writes the same name in a different encoding; the reader
// must recognise the encoding from the bytes and decode all three to the same text.
TEST(SieRead, DecodesTheCharacterSetTheFileReallyUses) {
    struct Case {
        std::string name;  // #FNAMN as in the file
        SieEncoding encoding;
    } cases[] = {
        {"G\x86rd \x8E\x99", SieEncoding::Cp437},
        {"G\xE5rd \xC4\xD6", SieEncoding::Windows1252},
        {"G\xC3\xA5rd \xC3\x84\xC3\x96", SieEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SieFile f = Parsed(Lines({"#FORMAT PC8", "#FNAMN \"" + c.name + "\""}));
        EXPECT_EQ(f.encoding, c.encoding) << c.name;
        EXPECT_EQ(f.business_name, "G\xE5rd \xC4\xD6") << c.name;
    }
}

TEST(SieRead, RefusesWithTheLine) {
    struct Case {
        std::string bytes;
        std::string message;  // a part of the refusal
    } cases[] = {
        {"<!DOCTYPE html>\n<html><body>#KONTO</body></html>\n", "Filen är ingen SIE-fil"},
        {std::string("#FLAGGA 0\r\n\0\x01\x02", 14), "Filen är ingen SIE-fil"},
        {"", "Filen är ingen SIE-fil"},
        {WithChecksum(Lines({"#FNAMN A"})) + "", "stämmer"},  // placeholder replaced below
        {"#FLAGGA 0\r\n#KSUMMA\r\n#FNAMN A\r\n", "avslutande kontrollsumma"},
        {"#FNAMN A\r\n#KSUMMA 12345\r\n", "kontrollsumma (#KSUMMA) stämmer inte"},
        {File({"#KONTO 999 Fel"}), "Rad 8: Kontonumret 999 ligger utanför"},
        {File({"#KONTO 10000 Fel"}), "Rad 8: Kontonumret 10000"},
        {File({"#IB 0 1910 1.005"}), "Rad 8: Beloppet \"1.005\""},
        {File({"#UB 0 1910 1e3"}), "Rad 8: Beloppet \"1e3\""},
        {File({Voucher("#VER A 1 20250105 x", {"#TRANS 1910 {} 1,50"})}), "Rad 10: Beloppet"},
        {File({Voucher("#VER A 1 20250105 x", {"#TRANS 1910 {}"})}),
         "Rad 10: #TRANS saknar belopp"},
        {File({Voucher("#VER A 1 2025-01-05 x", {})}), "Rad 8: Verifikationens datum"},
        {File({"#VER A 1 20250105 x", "{", "#TRANS 1910 {} 1"}),
         "Rad 8: Verifikationen avslutas aldrig"},
        {File({"#TRANS 1910 {} 1"}), "Rad 8: #TRANS står utanför"},
        {File({"#SIETYP 5"}), "Rad 8: SIE-typ 5"},
        {Lines({"#RAR 0 20250101 21000101"}), "Rad 1: Räkenskapsårets datum"},
    };
    // A checksum that does not match the content.
    std::string damaged = WithChecksum(Lines({"#FNAMN A", "#KONTO 1910 Kassa"}));
    // Changing one byte inside the summed body means the closing #KSUMMA no longer matches.
    damaged.replace(damaged.find("Kassa"), 5, "Kasse");
    // Case 3 is replaced here because the damaged bytes are built after the table.
    cases[3] = {damaged, "kontrollsumma (#KSUMMA) stämmer inte"};
    for (const Case& c : cases) {
        auto f = ParseSie(c.bytes);
        ASSERT_FALSE(f.ok()) << c.message;
        EXPECT_NE(f.failure().message.text.find(c.message), std::string::npos)
            << f.failure().message.text;
    }
    // A damaged file is said to be damaged before any record in it is refused,
    // even one that comes first.
    for (std::string record : {"#KONTO 999 Fel", "#TRANS 1910 {} 1"}) {
        // Both records would be refused on their own, one for its account number and one for a
        // #TRANS outside a voucher, yet a wrong checksum must be reported first.
        std::string both = WithChecksum(Lines({record, "#KONTO 1910 Kassa"}));
        both.replace(both.find("Kassa"), 5, "Kasse");
        auto f = ParseSie(both);
        ASSERT_FALSE(f.ok());
        EXPECT_NE(f.failure().message.text.find("kontrollsumma (#KSUMMA) stämmer inte"),
                  std::string::npos)
            << f.failure().message.text;
        std::string cut = WithChecksum(Lines({record}));
        // Cutting at the last #KSUMMA removes the closing sum while the opening one stays, and
        // that has to be reported before the record is.
        cut.resize(cut.rfind("#KSUMMA"));
        f = ParseSie(cut);
        ASSERT_FALSE(f.ok());
        EXPECT_NE(f.failure().message.text.find("avslutande kontrollsumma"), std::string::npos)
            << f.failure().message.text;
    }
}

// Every voucher's rows and text are its own, in a copy of the file too, and
// a refusal in a later voucher still names its line.
TEST(SieRead, EachVoucherKeepsItsRowsTextAndLines) {
    // Ten rows of 1 to 10 sum to 55, balanced by the last row of -55: eleven rows in all.
    std::initializer_list<std::string> many = {
        "#TRANS 1910 {} 1", "#TRANS 1910 {} 2",  "#TRANS 1910 {} 3",  "#TRANS 1910 {} 4",
        "#TRANS 1910 {} 5", "#TRANS 1910 {} 6",  "#TRANS 1910 {} 7",  "#TRANS 1910 {} 8",
        "#TRANS 1910 {} 9", "#TRANS 1910 {} 10", "#TRANS 3000 {} -55"};
    const std::string bytes = File({Voucher("#VER A 1 20250105 \"F\x94rsta verifikationen\"",
                                            {"#TRANS 1910 {} 100", "#TRANS 3000 {} -100"}),
                                    Voucher("#VER A 2 20250106 Tom", {"#TRANS 1910 {} 0"}),
                                    Voucher("#VER B 3 20250107 \"\"", many)});
    SieFile parsed = Parsed(bytes);
    // Covers both the copy constructor and copy assignment.
    SieFile copied = parsed;
    SieFile assigned;
    assigned = copied;
    // The copies must not look into the original.
    std::fill(parsed.row_store.begin(), parsed.row_store.end(), SieRow{});
    std::fill(parsed.text_store.begin(), parsed.text_store.end(), 'x');
    for (const SieFile* f : {&copied, &assigned}) {
        ASSERT_EQ(f->vouchers.size(), 3u);
        const SieVoucher& first = f->vouchers[0];
        EXPECT_EQ(first.text, "F\xF6rsta verifikationen");
        ASSERT_EQ(first.rows.size(), 2u);
        EXPECT_EQ(first.rows[1].account, 3000);
        EXPECT_EQ(first.rows[1].line, 11);
        EXPECT_EQ(f->vouchers[1].text, "Tom");
        // The only row is zero and is dropped, which leaves the voucher without rows.
        EXPECT_TRUE(f->vouchers[1].rows.empty());
        const SieVoucher& third = f->vouchers[2];
        EXPECT_EQ(third.series + " " + third.number, "B 3");
        EXPECT_EQ(third.text, "");
        ASSERT_EQ(third.rows.size(), 11u);
        EXPECT_EQ(third.rows[0].ore, 100);
        EXPECT_EQ(third.rows[10].ore, -5500);
        EXPECT_EQ(third.rows[10].line, 29);
        // Eleven rows are too many for one voucher; the voucher is named by its series, its number
        // and the line of its #VER.
        EXPECT_EQ(OversizedSieVouchers(*f), std::vector<std::string>{"B 3 (rad 17): 11 rader"});
    }

    // Refusals deep in the file: the record's own line, its text as the file's
    // character set gives it.
    std::string late = bytes;
    late.replace(late.find("#TRANS 1910 {} 7"), 16,
                 "#TRANS 19\x8E"
                 "0 {} 7");
    auto refused = ParseSie(late);
    ASSERT_FALSE(refused.ok());
    // The message shows the account number as the file's character set decodes it.
    EXPECT_NE(refused.failure().message.text.find("Rad 25: Kontonumret 19Ä0 ligger utanför"),
              std::string::npos)
        << refused.failure().message.text;
    // Cutting at the last closing brace leaves voucher 3 open; the refusal names its #VER line,
    // 17.
    std::string unclosed = bytes.substr(0, bytes.rfind("}"));
    refused = ParseSie(unclosed);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.failure().message.text.find("Rad 17: Verifikationen avslutas aldrig"),
              std::string::npos)
        << refused.failure().message.text;
}

// A parse failure is passed on unchanged, so callers see either refusal through the same Outcome.
Outcome<SieImportPlan> PlanNew(const std::string& bytes, SieImportOptions options = {}) {
    auto f = ParseSie(bytes);
    if (!f) return f.failure();
    return PlanSieImport(*f, options);
}

TEST(SieImportPlan, NewLedgerFromTheFile) {
    auto plan = PlanNew(File(
        {"#KPTYP EUBAS97", "#KONTO 3010 \"F\x94rs\x84ljning varor 25 procent\"",
         "#KONTO 1118 \"Ackumulerade nedskrivningar p\x86 byggnader\"",
         "#KONTO 1218 \"Ackumulerade nedskrivningar p\x86 maskiner\"",
         "#KONTO 1219 \"Ackumulerade nedskrivningar p\x86 maskinparken\"", "#IB 0 1910 1000.00",
         "#IB 0 2010 -1000", "#IB 0 3000 5", "#UB -1 1910 77", "#UB 0 1910 1100", "#RES 0 3000 -90",
         Voucher("#VER A 1 20250105 \"En mycket l\x86ng verifikationstext\"",
                 {"#TRANS 1910 {} 100", "#TRANS 3000 {} -100"})}));
    ASSERT_TRUE(plan.ok()) << plan.failure().message.text;
    // The business name is upper-cased and padded to 40 characters: 14 of text and 26 blanks.
    EXPECT_EQ(plan->properties.business_name, "TESTBOLAGET AB" + std::string(26, ' '));
    EXPECT_EQ(plan->properties.fiscal_start, 250101);
    EXPECT_EQ(plan->properties.fiscal_end, 251231);
    // EUBAS97 in #KPTYP gives chart flag 1.
    EXPECT_EQ(plan->chart_flag, 1.0);
    // Shortened word by word, so names that differ at the end stay apart.
    EXPECT_EQ(plan->accounts.at(3010).name, "F\xD6R VAR 25 PR");
    EXPECT_EQ(plan->accounts.at(1118).name, "ACK NED P BYG");
    EXPECT_EQ(plan->accounts.at(1218).name, "ACK NED P MAS");
    EXPECT_EQ(plan->accounts.at(1910).opening_balance, 1000);
    // The opening 1000 plus the voucher's 100 gives 1100.
    EXPECT_EQ(plan->accounts.at(1910).balance, 1100);
    // The #IB of 5 on 3000 is ignored.
    EXPECT_EQ(plan->accounts.at(3000).opening_balance, 0);  // only 1000-2999 open the year
    // The balance comes only from the voucher's -100.
    EXPECT_EQ(plan->accounts.at(3000).balance, -100);
    ASSERT_EQ(plan->vouchers.size(), 1u);
    // Texts keep their letter case; only account names are upper case in a ledger.
    EXPECT_EQ(plan->vouchers[0].text, "En mycket l\xE5ng verifika");
    EXPECT_EQ(plan->vouchers[0].date, 250105);
    const std::string& log = plan->log;
    EXPECT_NE(log.find("Teckenkodning: CP437 (PC8)\r\n"), std::string::npos) << log;
    // The counted opening balances are the two on 1910 and 2010.
    EXPECT_NE(log.find("Ing\xE5"
                       "ende balanser: 2\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Verifikationstexter avkortade till 23 tecken: 1\r\n"), std::string::npos);
    EXPECT_NE(log.find("  3010 F\xD6RS\xC4LJNING VAROR 25 PROCENT -> F\xD6R VAR 25 PR\r\n"),
              std::string::npos)
        << log;
    // Where shortening still gives two accounts one name, the log says so.
    EXPECT_NE(log.find("  Samma namn ACK NED P MAS: 1218 1219\r\n"), std::string::npos) << log;
    // 1118 shortens to a name no other account has, so it is not listed.
    EXPECT_EQ(log.find("Samma namn ACK NED P BYG"), std::string::npos) << log;
    // #UB 0 1910 agrees; #RES 0 3000 does not, and 2010 has no closing balance in the file.
    EXPECT_EQ(log.find("  1910  filen"), std::string::npos) << log;
    // 2010 has no #UB 0 in the file, so the file side is 0.00 against the computed -1000.00.
    EXPECT_NE(log.find("  2010  filen: 0.00  ber\xE4knat: -1000.00\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  3000  filen: -90.00  ber\xE4knat: -100.00\r\n"), std::string::npos)
        << log;
}

TEST(SieImportPlan, OpeningBalancesFromLastYearsClosingWhenNoIb) {
    // Without any #IB, the year's opening balances come from the previous year's #UB -1; #UB 0
    // does not affect them.
    auto plan = PlanNew(File({"#UB -1 1910 250.5", "#UB -1 2010 -250.5", "#UB 0 1910 7"}));
    ASSERT_TRUE(plan.ok()) << plan.failure().message.text;
    EXPECT_EQ(plan->accounts.at(1910).opening_balance, 250.5);
    EXPECT_EQ(plan->accounts.at(2010).opening_balance, -250.5);
    EXPECT_NE(plan->log.find("(fr\xE5n f\xF6reg\xE5"
                             "ende \xE5rs"),
              std::string::npos);
}

TEST(SieImportPlan, RefusesWhatDoesNotFit) {
    std::string eleven = Voucher("#VER A 4 20250105 x", {});
    std::string rows;
    for (int i = 0; i < 10; ++i) rows += "#TRANS 1910 {} 1\r\n";
    // Ten rows of 1 plus the balancing -10 make eleven rows, one more than a ledger voucher holds.
    eleven = "#VER A 4 20250105 x\r\n{\r\n" + rows + "#TRANS 3000 {} -10\r\n}";
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {Lines({"#FNAMN A", "#KONTO 1910 Kassa"}), "inget räkenskapsår (#RAR 0)"},
        {Lines({"#RAR 0 20250101 20271231"}), "två kalenderår"},
        {File({Voucher("#VER A 1 20260105 x", {"#TRANS 1910 {} 1", "#TRANS 3000 {} -1"})}),
         "Rad 8: Verifikation A 1 har datum 20260105, utanför räkenskapsåret 20250101–20251231"},
        {File({Voucher("#VER A 1 20250105 x", {"#TRANS 1910 {} 1", "#TRANS 3000 {} -2"})}),
         "Rad 8: Verifikation A 1 kan inte bokföras: Debetsumman är ej lika med kreditsumman!"},
        {File({Voucher("#VER A 1 20250105 x", {"#TRANS 1910 {} 1", "#TRANS 4000 {} -1"})}),
         "Rad 11: Konto 4000 finns inte i kontoplanen"},
        {File({"#IB 0 1910 1000000000.00"}), "Rad 8: Felaktig beloppangivelse! Saldon < 1 miljard"},
        {File({"#IB 0 1930 5"}), "Rad 8: Konto 1930 har ingående balans men namnges inte"},
        {File({"#IB 0 1910 999999999.99",
               Voucher("#VER A 1 20250105 x", {"#TRANS 1910 {} 0.01", "#TRANS 3000 {} -0.01"})}),
         "Rad 9: Verifikation A 1 kan inte bokföras: Felaktig beloppangivelse! Saldon < 1 miljard"},
        {File({eleven, eleven}),
         "har fler:\n  A 4 (rad 8): 11 rader\n  A 4 (rad 22): 11 rader\nAnge ett avräkningskonto"},
    };
    for (const Case& c : cases) {
        auto plan = PlanNew(c.bytes);
        ASSERT_FALSE(plan.ok()) << c.message;
        EXPECT_NE(plan.failure().message.text.find(c.message), std::string::npos)
            << plan.failure().message.text;
    }
    // A clearing account has to be in the chart; here the file names no 1999.
    auto unknown_clearing = PlanNew(File({eleven}), {.split_via = 1999});
    ASSERT_FALSE(unknown_clearing.ok());
    EXPECT_EQ(unknown_clearing.failure().message.text,
              "Avräkningskontot 1999 finns inte i kontoplanen.");
}

TEST(SieImportPlan, SplitsALongVoucherThroughTheClearingAccount) {
    std::string rows;
    for (int i = 1; i <= 19; ++i)
        rows +=
            "#TRANS " + std::to_string(i % 2 ? 1910 : 2010) + " {} " + std::to_string(i) + "\r\n";
    std::string body = "#VER A 9 20250105 \"L\x94n\"\r\n{\r\n" + rows + "#TRANS 3000 {} -190\r\n}";
    auto plan = PlanNew(File({"#KONTO 1999 Avr\x84kning", body}), {.split_via = 1999});
    ASSERT_TRUE(plan.ok()) << plan.failure().message.text;
    // Each part holds at most nine rows of its own plus one clearing row, so 20 rows split as 9 +
    // 9 + 2.
    ASSERT_EQ(plan->vouchers.size(), 3u);  // 9 + 9 + 2 rows of its own
    double clearing = 0;
    int own_rows = 0;
    for (const VoucherRecord& v : plan->vouchers) {
        double sum = 0;
        int used = 0;
        for (std::size_t i = 0; i < kVoucherRows; ++i) {
            // An unused row has account 0.
            if (v.account[i] == 0) continue;
            sum += v.amount[i];
            ++used;
            if (v.account[i] == 1999)
                clearing += v.amount[i];
            else
                ++own_rows;
        }
        EXPECT_LE(used, 10);
        EXPECT_NEAR(sum, 0, 1e-9);
        // The clearing row is the last used row of every part.
        EXPECT_EQ(v.account[static_cast<std::size_t>(used - 1)], 1999);
    }
    EXPECT_EQ(own_rows, 20);
    // What one part moves through the clearing account the others move back, so the total is zero.
    EXPECT_NEAR(clearing, 0, 1e-9);
    EXPECT_EQ(plan->accounts.at(1999).balance, 0);
    EXPECT_NE(
        plan->log.find("Uppdelade verifikationer (via konto 1999): 1, i sammanlagt 3 delar\r\n"
                       "  A 9 (20 rader) blev "
                       "verifikation 1\x96"
                       "3\r\n"),
        std::string::npos)
        << plan->log;
}

// The chart is taken from #KPTYP when the file has one; otherwise from whether VAT accounts
// 2610–2649 appear, whether named in #KONTO or used in a voucher.
TEST(SieImportPlan, WithoutKptypTheChartFollowsTheVatAccountsInUse) {
    const struct {
        const char* what;
        std::string records;
        bool eu_bas;
        const char* log;
    } cases[] = {
        {"an output VAT account named", "#KONTO 2611 \"Utg moms 25\"", true,
         "Kontoplan: EU-BAS (filen anger ingen #KPTYP men anv\xE4nder momskontona 2610-2649)"},
        {"input VAT only in a voucher",
         "#KONTO 2641 Moms\r\n" +
             Voucher("#VER A 1 20250105 x",
                     {"#TRANS 1910 {} -125", "#TRANS 3000 {} 100", "#TRANS 2641 {} 25"}),
         true, "Kontoplan: EU-BAS"},
        // A customer's advance and work in progress are no VAT in today's chart.
        {"no VAT accounts", "#KONTO 2420 \"F\x94rskott fr\x86n kunder\"\r\n#KONTO 1470 PIA", false,
         "Kontoplan: BAS (filen anger ingen #KPTYP och anv\xE4nder inga momskonton 2610-2649)"},
        {"#KPTYP decides", "#KPTYP BAS96\r\n#KONTO 2611 Moms", false,
         "Kontoplan: BAS (enligt filens #KPTYP BAS96)"},
        {"#KPTYP EUBAS97", "#KPTYP EUBAS97", true,
         "Kontoplan: EU-BAS (enligt filens #KPTYP EUBAS97)"},
    };
    for (const auto& c : cases) {
        auto plan = PlanNew(File({c.records}));
        ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.failure().message.text;
        EXPECT_EQ(plan->chart_flag > 0.5, c.eu_bas) << c.what;
        EXPECT_NE(plan->log.find(c.log), std::string::npos) << c.what << "\n" << plan->log;
    }
}

TEST(SieImportPlan, TheLogComparesOnlyWhatTheFileStatesAndCountsSplits) {
    // #UB 0 without #RES: the result accounts are not listed as differing.
    auto no_res = PlanNew(
        File({"#IB 0 1910 100", "#IB 0 2010 -100", "#UB 0 1910 150", "#UB 0 2010 -100",
              Voucher("#VER A 1 20250105 x", {"#TRANS 1910 {} 50", "#TRANS 3000 {} -50"})}));
    ASSERT_TRUE(no_res.ok()) << no_res.failure().message.text;
    EXPECT_EQ(no_res->log.find("3000  filen"), std::string::npos) << no_res->log;
    EXPECT_EQ(no_res->log.find("skiljer sig"), std::string::npos) << no_res->log;
    const std::string said =
        "Filen har inga resultat (#RES 0); resultatkontona j\xE4mf\xF6rs inte.\r\n";
    ASSERT_NE(no_res->log.find(said), std::string::npos) << no_res->log;
    // The note about missing #RES appears only once.
    EXPECT_EQ(no_res->log.find(said, no_res->log.find(said) + 1), std::string::npos);

    // A row of 150 000 000 takes two rows; eleven rows through the clearing account two parts.
    std::string rows;
    for (int i = 0; i < 10; ++i) rows += "#TRANS 1910 {} 1\r\n";
    // 150000000 is more than one row can hold, so each side takes two rows; the eleven-row voucher
    // splits into two parts through 1999.
    auto split =
        PlanNew(File({"#KONTO 1999 Avr\x84kning", "#ORGNR 5566778899",
                      Voucher("#VER A 1 20250105 stor",
                              {"#TRANS 1910 {} 150000000", "#TRANS 3000 {} -150000000"}),
                      "#VER A 2 20250106 l\x86ng\r\n{\r\n" + rows + "#TRANS 3000 {} -10\r\n}"}),
                {.split_via = 1999});
    ASSERT_TRUE(split.ok()) << split.failure().message.text;
    ASSERT_EQ(split->vouchers.size(), 3u);
    EXPECT_EQ(split->vouchers[0].account,
              (std::array<std::int16_t, kVoucherRows>{1910, 1910, 3000, 3000}));
    // The first row takes the most a row holds, 99999999.99, and the second the remaining
    // 50000000.01.
    EXPECT_EQ(split->vouchers[0].amount[0], 99999999.99);
    EXPECT_EQ(split->vouchers[0].amount[1], 50000000.01);
    // Ten digits are written with a hyphen after the sixth.
    EXPECT_EQ(split->org_nr, "556677-8899");
    // A leading blank is part of the name; a trailing one is not.
    auto blank = PlanNew(File({"#KONTO 1930 \" Bank \""}));
    ASSERT_TRUE(blank.ok());
    // The name is upper-cased and padded to the account name width, with its leading blank kept.
    EXPECT_EQ(blank->accounts.at(1930).name, PadField(" BANK", kAccountNameWidth));
    for (const char* line :
         {"Verifikationer med belopp \xF6ver 100 miljoner, delade p\xE5 flera rader: 1\r\n",
          "Uppdelade verifikationer (via konto 1999): 1, i sammanlagt 2 delar\r\n",
          "Organisationsnummer: 556677-8899\r\n"}) {
        EXPECT_NE(split->log.find(line), std::string::npos) << line << "\n" << split->log;
    }
}

// The new ledger reaches the disk in one piece: one write, one sync, and a
// failed write leaves neither the ledger nor a file beside it.
TEST(SieImportNew, WritesTheLedgerOnceOrNotAtAll) {
    auto plan = PlanNew(File(
        {"#ORGNR 556677-8899", "#SRU 1910 7281",
         Voucher("#VER A 1 20250105 Kontant", {"#TRANS 1910 {} 100", "#TRANS 3000 {} -100"})}));
    ASSERT_TRUE(plan.ok()) << plan.failure().message.text;
    test::TempDir dir;
    const std::string path = dir.File("ny.bok");
    test::ScriptedUi ui;
    test::FaultyFileLayer files;
    // The program folder does not exist, so nothing from such a folder can be part of the result.
    CreateContext ctx{files, ui, "/nonexistent-program-folder", "", {2025, 1, 1}};
    ASSERT_TRUE(CreateLedgerFromSie(ctx, path, *plan).ok());
    // The ledger, its settings and its history beside it: one sync each.
    EXPECT_EQ(files.syncs, 3);
    auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->ledger.voucher_count(), 1);
    EXPECT_EQ(opened->ledger.accounts.at(1910).balance, 100);
    EXPECT_EQ(opened->ledger.accounts.chart_flag(), plan->chart_flag);

    for (int failing = 1; failing <= 2; ++failing) {
        test::TempDir empty;
        test::FaultyFileLayer faulty;
        // The first, then the second write fails.
        faulty.fail_write_number = failing;
        CreateContext failing_ctx{faulty, ui, "/nonexistent-program-folder", "", {2025, 1, 1}};
        EXPECT_FALSE(CreateLedgerFromSie(failing_ctx, empty.File("ny.bok"), *plan).ok());
        // A failed creation leaves the folder empty: no partial ledger and no file beside it.
        EXPECT_TRUE(std::filesystem::is_empty(empty.path())) << failing;
    }
}

// The fixture ledger has 1910 at 150 and 3000 at -50 after one voucher, saved to bok.bok before
// each test.
class SieAppend : public ::testing::Test {
  protected:
    SieAppend() {
        raw.SetAccount(1910, "KASSA", 100, 150);
        raw.SetAccount(3000, "INT\xC4KTER", 0, -50);
        raw.AddVoucher({150110, "F\xD6RSTA", {{1910, 50}, {3000, -50}}, {}});
        path = dir.File("bok.bok");
        raw.Save(path);
    }
    Outcome<SieImportPlan> Plan(const std::string& bytes, Ledger& ledger) {
        auto f = ParseSie(bytes);
        if (!f) return f.failure();
        return PlanSieAppend(*f, ledger, {});
    }

    test::TempDir dir;
    test::RawLedger raw;
    std::string path;
    // A 4I file from an invoicing program: no #RAR, its own account names.
    const std::string invoices = Lines(
        {"#FLAGGA 0", "#SIETYP 4", "#KONTO 1510 Kundfordringar", "#KONTO 1910 Annat namn",
         "#VER A 1 20150201 \"Faktura 1\"", "{", "#TRANS 1510 {} 80", "#TRANS 3000 {} -80", "}",
         "#VER A 2 20150202 \"Betalning 1\"", "{", "#TRANS 1910 {} 80", "#TRANS 1510 {} -80", "}"});
};

TEST_F(SieAppend, PostsAfterTheLedgersVouchers) {
    auto opened = OpenLedger(DiskFiles(), path);
    ASSERT_TRUE(opened.ok());
    Ledger& ledger = opened->ledger;
    auto plan = Plan(invoices, ledger);
    ASSERT_TRUE(plan.ok()) << plan.failure().message.text;
    ASSERT_TRUE(AppendSieVouchers(ledger, *plan).ok());
    // One voucher in the ledger plus two appended makes the next number 4.
    EXPECT_EQ(ledger.next_voucher_no, 4);

    test::RawLedger expected = raw;
    // An account new to the ledger gets the file's name, upper-cased and cut to 13 characters.
    expected.SetAccount(1510, "KUNDFORDRINGA", 0, 0);
    // 150 + 80 = 230.
    expected.SetAccount(1910, "KASSA", 100, 230);  // the ledger's own name stays
    // -50 - 80 = -130.
    expected.SetAccount(3000, "INT\xC4KTER", 0, -130);
    expected.AddVoucher({150201, "Faktura 1", {{1510, 80}, {3000, -80}}, {}});
    expected.AddVoucher({150202, "Betalning 1", {{1910, 80}, {1510, -80}}, {}});
    opened->ledger.Close();
    // The whole file must equal the bytes of a RawLedger built with the expected accounts and
    // vouchers.
    EXPECT_TRUE(test::ReadAll(path) == expected.bytes());
    EXPECT_NE(plan->log.find("Nya konton i kontoplanen:\r\n  1510 KUNDFORDRINGA\r\n"),
              std::string::npos)
        << plan->log;
}

TEST_F(SieAppend, RefusesAVoucherOutsideTheLedgersYear) {
    auto opened = OpenLedger(DiskFiles(), path, {.read_only = true});
    ASSERT_TRUE(opened.ok());
    std::string late = invoices;
    late.replace(late.find("20150202"), 8, "20160101");
    auto plan = Plan(late, opened->ledger);
    ASSERT_FALSE(plan.ok());
    EXPECT_NE(plan.failure().message.text.find("Rad 10: Verifikation A 2 har datum 20160101"),
              std::string::npos);
}

TEST_F(SieAppend, AFailedWriteLeavesTheLedgerAsItWas) {
    // Every write of the append in turn fails: the vouchers, then each account.
    for (int failing = 1; failing <= 4; ++failing) {
        raw.Save(path);
        test::FaultyFileLayer files;
        auto opened = OpenLedger(files, path);
        ASSERT_TRUE(opened.ok());
        Ledger& ledger = opened->ledger;
        auto plan = Plan(invoices, ledger);
        ASSERT_TRUE(plan.ok());
        // Counts from the writes already made while opening, so the n-th write of the append
        // itself fails: with n from 1 to 4 that is the vouchers and then each of the three
        // accounts.
        files.fail_write_number = files.writes + failing;
        auto appended = AppendSieVouchers(ledger, *plan);
        ASSERT_FALSE(appended.ok()) << failing;
        // The in-memory ledger keeps its old voucher number and balance after the failure.
        EXPECT_EQ(ledger.next_voucher_no, 2);
        EXPECT_EQ(ledger.accounts.at(1910).balance, 150);
        ledger.Close();
        // The file is rewritten from raw on each pass, so each failure is checked against the same
        // starting bytes.
        EXPECT_TRUE(test::ReadAll(path) == raw.bytes()) << failing;
    }
}

TEST(SieMarkRead, SetsTheFlagAndKeepsEverythingElse) {
    struct Case {
        std::string before;
        std::optional<std::string> after;
    } cases[] = {
        {"#FLAGGA 0\r\n#KSUMMA\r\n#FNAMN A\r\n#KSUMMA 1\r\n",
         "#FLAGGA 1\r\n#KSUMMA\r\n#FNAMN A\r\n#KSUMMA 1\r\n"},
        {"#PROGRAM X\n  #flagga\t0 \n#FNAMN A\n", "#PROGRAM X\n#FLAGGA 1\n#FNAMN A\n"},
        {"#FNAMN A\r\n", "#FLAGGA 1\r\n#FNAMN A\r\n"},
        {"#FNAMN A\n", "#FLAGGA 1\n#FNAMN A\n"},
        {"\xEF\xBB\xBF#FLAGGA 0\n", "\xEF\xBB\xBF#FLAGGA 1\n"},
        {"#KSUMMA\r\n#FLAGGA 0\r\n#KSUMMA 1\r\n", std::nullopt},
        // Inside a block the reader does not see the flag: one is added first.
        {"#OKAND\n{\n#FLAGGA 0\n}\n", "#FLAGGA 1\n#OKAND\n{\n#FLAGGA 0\n}\n"},
        {"#VER A 1 20250101\n{\n#FLAGGA 0\n}\n#FLAGGA 0\n",
         "#VER A 1 20250101\n{\n#FLAGGA 0\n}\n#FLAGGA 1\n"},
    };
    // MarkSieRead gives the marked bytes, or nullopt when the flag lies between the two #KSUMMA
    // records, where it is part of the sum. The line end is kept, a missing flag is added after
    // any byte order mark, and a flag inside a block does not count.
    for (const Case& c : cases) EXPECT_EQ(MarkSieRead(c.before), c.after) << c.before;

    // The flag lies outside the summed part, so marking it leaves the checksum valid.
    std::string file = WithChecksum(Lines({"#FNAMN A"}));
    auto marked = MarkSieRead(file);
    ASSERT_TRUE(marked);
    auto read = ParseSie(*marked);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->read_before);

    // With more than one flag line, the marked first one decides.
    auto twice = MarkSieRead(Lines({"#FLAGGA 0", "#FNAMN A", "#FLAGGA 0"}));
    // Only the first flag is set to 1; the reader goes by that first one.
    ASSERT_TRUE(twice);
    auto reread = ParseSie(*twice);
    ASSERT_TRUE(reread.ok());
    EXPECT_TRUE(reread->read_before);
}

}  // namespace
}  // namespace mivra
