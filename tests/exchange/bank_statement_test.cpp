// Reading bank statements: each layout as the banks deliver it, byte for
// byte (BOM, CR LF, Windows-1252, quoting, prefixes), and the refusals of a
// file that is damaged or none of them.
#include <gtest/gtest.h>
#include <zip.h>

#include <tuple>

#include "support/temp_dir.h"

#include "exchange/bank_csv.h"
#include "exchange/bank_lines.h"

namespace mivra {
namespace {

// camt.053.001.02 as SEB and Handelsbanken write it: the default namespace,
// Sts as text, the party's name directly under Dbtr/Cdtr, the amount under
// AmtDtls. One booked payment out, one pending, a reversal, a batch of two
// that adds up and one of two that does not, a euro line.
const char* kCamt02 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\r\n"
    "<BkToCstmrStmt><GrpHdr><MsgId>1</MsgId></GrpHdr>\r\n"
    "<Stmt><Id>S1</Id>\r\n"
    "<Acct><Id><IBAN>SE4550000000058398257466</IBAN></Id></Acct>\r\n"
    "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"SEK\">1000.00</Amt>"
    "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-01-01</Dt></Dt></Bal>\r\n"
    "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"SEK\">2650.00</Amt>"
    "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-01-31</Dt></Dt></Bal>\r\n"
    "<Ntry><Amt Ccy=\"SEK\">1250.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><Dt>2026-01-05</Dt></BookgDt><AcctSvcrRef>R1</AcctSvcrRef>\r\n"
    "<NtryDtls><TxDtls><AmtDtls><TxAmt><Amt Ccy=\"SEK\">1250.00</Amt></TxAmt></AmtDtls>"
    "<RltdPties><Cdtr><Nm>Hyresvärden Åre AB</Nm></Cdtr></RltdPties>"
    "<RmtInf><Ustrd>Hyra januari</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\r\n"
    "<Ntry><Amt Ccy=\"SEK\">99.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>PDNG</Sts>"
    "<BookgDt><Dt>2026-01-30</Dt></BookgDt></Ntry>\r\n"
    "<Ntry><Amt Ccy=\"SEK\">100.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><RvslInd>true</RvslInd>"
    "<Sts>BOOK</Sts><BookgDt><DtTm>2026-01-07T09:30:00+01:00</DtTm></BookgDt>"
    "<AcctSvcrRef>R2</AcctSvcrRef><AddtlNtryInf>Återföring</AddtlNtryInf></Ntry>\r\n"
    "<Ntry><Amt Ccy=\"SEK\">3000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><Dt>2026-01-10</Dt></BookgDt><AcctSvcrRef>R3</AcctSvcrRef><NtryDtls>\r\n"
    "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"SEK\">1000.00</Amt></TxAmt></AmtDtls>"
    "<RltdPties><Dbtr><Nm>Kund Ett</Nm></Dbtr></RltdPties>"
    "<RmtInf><Strd><CdtrRefInf><Ref>4711</Ref></CdtrRefInf></Strd></RmtInf></TxDtls>\r\n"
    "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"SEK\">2000.00</Amt></TxAmt></AmtDtls>"
    "<RltdPties><Dbtr><Nm>Kund Två</Nm></Dbtr></RltdPties></TxDtls>\r\n"
    "</NtryDtls></Ntry>\r\n"
    "<Ntry><Amt Ccy=\"SEK\">500.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><Dt>2026-01-12</Dt></BookgDt><AcctSvcrRef>R4</AcctSvcrRef><NtryDtls>\r\n"
    "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"SEK\">100.00</Amt></TxAmt></AmtDtls>"
    "<RltdPties><Cdtr><Nm>Lev A</Nm></Cdtr></RltdPties></TxDtls>\r\n"
    "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"SEK\">200.00</Amt></TxAmt></AmtDtls>"
    "<RltdPties><Cdtr><Nm>Lev B</Nm></Cdtr></RltdPties></TxDtls>\r\n"
    "</NtryDtls></Ntry>\r\n"
    "<Ntry><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>"
    "<BookgDt><Dt>2026-01-20</Dt></BookgDt></Ntry>\r\n"
    "</Stmt></BkToCstmrStmt></Document>\r\n";

// camt.054.001.08 with a prefix, Sts/Cd and the party under Pty: two
// notifications in one file.
const char* kCamt08 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ns2:Document xmlns:ns2=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.08\">\n"
    "<ns2:BkToCstmrDbtCdtNtfctn>\n"
    "<ns2:Ntfctn><ns2:Acct><ns2:Id><ns2:Othr><ns2:Id>83279123456789</ns2:Id></ns2:Othr>"
    "</ns2:Id></ns2:Acct>\n"
    "<ns2:Ntry><ns2:Amt Ccy=\"SEK\">12.50</ns2:Amt><ns2:CdtDbtInd>CRDT</ns2:CdtDbtInd>"
    "<ns2:Sts><ns2:Cd>BOOK</ns2:Cd></ns2:Sts><ns2:BookgDt><ns2:Dt>2026-02-01</ns2:Dt>"
    "</ns2:BookgDt><ns2:NtryDtls><ns2:TxDtls><ns2:Amt Ccy=\"SEK\">12.50</ns2:Amt>"
    "<ns2:RltdPties><ns2:Dbtr><ns2:Pty><ns2:Nm>Swish Betalare</ns2:Nm></ns2:Pty></ns2:Dbtr>"
    "</ns2:RltdPties></ns2:TxDtls></ns2:NtryDtls></ns2:Ntry>\n"
    "</ns2:Ntfctn>\n"
    "<ns2:Ntfctn><ns2:Ntry><ns2:Amt Ccy=\"SEK\">7</ns2:Amt><ns2:CdtDbtInd>DBIT</ns2:CdtDbtInd>"
    "<ns2:Sts><ns2:Cd>INFO</ns2:Cd></ns2:Sts></ns2:Ntry></ns2:Ntfctn>\n"
    "</ns2:BkToCstmrDbtCdtNtfctn></ns2:Document>\n";

struct Expected {
    // Date as the number yyyymmdd, or 0 for a line that carries no date, such as Nordea's
    // "Reserverat" row or a camt entry without BookgDt.
    std::int32_t date;
    // Signed amount in öre: money out is negative. For example DBIT 1250.00 becomes -125000.
    std::int64_t ore;
    const char* counterparty;  // Windows-1252
    const char* message;
    const char* bank_ref;
    bool booked;
};

// Compares the lines of a statement with the expected rows in order, after first requiring the
// same count. Each row checks date, amount, counterparty, message and bank reference; the booked
// flag is true exactly when the line's not_booked reason is empty. SCOPED_TRACE(i) puts the row
// index into every failure report.
void ExpectLines(const BankStatement& s, const std::vector<Expected>& want) {
    ASSERT_EQ(s.lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.lines[i].date, want[i].date);
        EXPECT_EQ(s.lines[i].ore, want[i].ore);
        EXPECT_EQ(s.lines[i].counterparty, want[i].counterparty);
        EXPECT_EQ(s.lines[i].message, want[i].message);
        EXPECT_EQ(s.lines[i].bank_ref, want[i].bank_ref);
        // A line with a non-empty not_booked reason counts as not booked.
        EXPECT_EQ(s.lines[i].not_booked.empty(), want[i].booked);
    }
}

// The camt entries below show how each case is read. The batch R3 of 1000 + 2000 = 3000 is split
// into R3/1 and R3/2, each with its own debtor. The batch R4 has parts 100 + 200, which do not add
// up to 500, so it stays one line of -500 under its first creditor. The reversal's DtTm is cut to
// its date, 20260107. Names written in UTF-8 are expected back in Windows-1252.
TEST(BankStatement, Camt053Version02) {
    auto s = ReadBankStatement(kCamt02, std::nullopt);
    ASSERT_TRUE(s) << s.failure().message.text;
    EXPECT_EQ(s->format, "camt.053");
    ExpectLines(*s, {
                        {20260105, -125000, "Hyresv\xE4rden \xC5re AB", "Hyra januari", "R1", true},
                        {20260130, -9900, "", "", "", false},
                        {20260107, 10000, "", "\xC5terf\xF6ring", "R2", true},
                        {20260110, 100000, "Kund Ett", "", "R3/1", true},
                        {20260110, 200000, "Kund Tv\xE5", "", "R3/2", true},
                        {20260112, -50000, "Lev A", "", "R4", true},
                        {20260120, -1000, "", "", "", true},
                    });
    // The entry has RvslInd true and is read as a plus line of 100.00.
    EXPECT_TRUE(s->lines[2].reversal);
    EXPECT_EQ(s->lines[3].reference, "4711");
    EXPECT_EQ(s->lines[6].currency, "EUR");
    // The pending entry (PDNG) stays in the lines. Its reason names the bank's code. It is also
    // left out of the balance check below, whose sum has no 99.
    EXPECT_EQ(s->lines[1].not_booked, "preliminär hos banken (PDNG)");
    // The statement has one account, so there is one balance. The OPBD and CLBD amounts are in
    // öre: 1000.00 gives 100000 and 2650.00 gives 265000.
    ASSERT_EQ(s->balances.size(), 1u);
    EXPECT_EQ(s->balances[0].account, "SE4550000000058398257466");
    EXPECT_EQ(s->balances[0].opening, 100000);
    EXPECT_EQ(s->balances[0].closing, 265000);
    EXPECT_EQ(s->balances[0].closing_date, 20260131);
    // 1000 - 1250 + 100 + 3000 - 500 - 10 (the euro line counts on the account) = 2340.
    ASSERT_EQ(s->notes.size(), 1u);
    // The computed balance, 2340, differs from the closing balance of 2650, so the only note
    // quotes the figure in Swedish form, with a space before the thousands and a decimal comma.
    EXPECT_NE(s->notes[0].find("2 340,00"), std::string::npos) << s->notes[0];
}

TEST(BankStatement, Camt054Version08WithPrefixAndSeveralNotifications) {
    // The ns2 prefix and the Sts/Cd and Dbtr/Pty/Nm nesting must be found the same as in the 02
    // variant. The entries of both Ntfctn elements are joined into one list.
    auto s = ReadBankStatement(kCamt08, std::nullopt);
    ASSERT_TRUE(s) << s.failure().message.text;
    EXPECT_EQ(s->format, "camt.054");
    // The second entry has no BookgDt, so its date is 0. Its status INFO makes it not booked. The
    // amount "7" without decimals is read as 700 öre, negated for DBIT.
    ExpectLines(*s,
                {{20260201, 1250, "Swish Betalare", "", "", true}, {0, -700, "", "", "", false}});
    // The account comes from Acct/Id/Othr/Id when there is no IBAN.
    EXPECT_EQ(s->balances[0].account, "83279123456789");
    EXPECT_TRUE(s->notes.empty());
}

TEST(BankStatement, ElementsOutsideTheCamtNamespaceAreNotRead) {
    // Same local names, another namespace: not the bank's data.
    std::string text =
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\" "
        "xmlns:x=\"urn:other\"><BkToCstmrStmt><Stmt>"
        "<x:Ntry><x:Amt Ccy=\"SEK\">1.00</x:Amt></x:Ntry>"
        "<Ntry><Amt Ccy=\"SEK\">2.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
        "<BookgDt><Dt>2026-03-01</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>";
    // Only the Ntry in the camt namespace gives a line. The x:Ntry with the same local name is
    // passed over.
    auto s = ReadBankStatement(text, std::nullopt);
    ASSERT_TRUE(s) << s.failure().message.text;
    ExpectLines(*s, {{20260301, 200, "", "", "", true}});
}

// Swedbank's "Transaktioner": Windows-1252, commas, quoted texts, decimal
// point, newest first, a header line before the column names.
const char* kSwedbank =
    "* Transaktionsrapport Period 2026-01-01 \x96 2026-01-31 Skapad 2026-02-01 08:00\r\n"
    "Radnummer,Clearingnummer,Kontonummer,Produkt,Valuta,Bokf\xF6ringsdag,Transaktionsdag,"
    "Valutadag,Referens,Beskrivning,Belopp,Bokf\xF6rt saldo\r\n"
    "2,\"8327-9\",\"123456789\",\"F\xF6retagskonto\",\"SEK\",2026-01-20,2026-01-19,2026-01-20,"
    "\"FAKTURA 12\",\"Kund \"\"Bra\"\" AB\",1500.00,2250.00\r\n"
    "1,\"8327-9\",\"123456789\",\"F\xF6retagskonto\",\"SEK\",2026-01-03,2026-01-03,2026-01-03,"
    "\"\",\"Telia, Sverige\",-250.00,750.00\r\n";

// Nordea: UTF-8 with BOM, semicolons, decimal comma, "Reserverat" for a pending card payment.
const char* kNordea =
    "\xEF\xBB\xBF"
    "Bokföringsdag;Belopp;Avsändare;Mottagare;Namn;Rubrik;Meddelande;Egna anteckningar;Saldo;"
    "Valuta\r\n"
    "Reserverat;-45,00;;;;Kortköp ICA;;;;SEK\r\n"
    "2026/01/15;-1 234,50;3300 12 34567;;Elbolaget;Autogiro;Faktura 99;;8 765,50;SEK\r\n"
    "2026/01/02;10000,00;;3300 12 34567;Ägaren;Insättning;;;10 000,00;SEK\r\n";

// ICA Banken: "-1 000,00 kr" amounts, oldest first here.
const char* kIca =
    "Datum;Text;Typ;Budgetgrupp;Belopp;Saldo\r\n"
    "2026-03-01;Hyra mars;E-faktura;Boende;-1 000,00 kr;4 000,00 kr\r\n"
    "2026-03-02;Lön;Insättning;Inkomst;2 500,00 kr;6 500,00 kr\r\n";

// Lines keep file order whatever the bank's sort, as the Swedbank rows show, newest first. The
// opening balance is the oldest row's balance minus its own amount. The closing balance is the
// newest row's balance.
TEST(BankStatement, BanksOwnCsvExports) {
    auto swedbank = ReadBankStatement(kSwedbank, std::nullopt);
    ASSERT_TRUE(swedbank) << swedbank.failure().message.text;
    EXPECT_EQ(swedbank->format, "Swedbank");
    // Beskrivning becomes the counterparty, and its doubled quotes are unescaped to single ones.
    // Referens becomes the message. An empty quoted Referens gives "".
    ExpectLines(*swedbank, {{20260120, 150000, "Kund \"Bra\" AB", "FAKTURA 12", "", true},
                            {20260103, -25000, "Telia, Sverige", "", "", true}});
    ASSERT_EQ(swedbank->balances.size(), 1u);
    // The oldest row (2026-01-03) has balance 750.00 and amount -250.00, so opening = 750 + 250 =
    // 1000.00, which is 100000 öre. The closing balance, 2250.00, comes from the newest row.
    EXPECT_EQ(swedbank->balances[0].opening, 100000);
    EXPECT_EQ(swedbank->balances[0].closing, 225000);
    EXPECT_EQ(swedbank->balances[0].account, "123456789");

    auto nordea = ReadBankStatement(kNordea, std::nullopt);
    ASSERT_TRUE(nordea) << nordea.failure().message.text;
    EXPECT_EQ(nordea->format, "Nordea");
    // The Reserverat row has no date (0) and is not booked. Rubrik and Meddelande are joined with
    // a space, as in "Autogiro Faktura 99". When Meddelande is empty, Rubrik stands alone.
    ExpectLines(*nordea, {{0, -4500, "", "Kortk\xF6p ICA", "", false},
                          {20260115, -123450, "Elbolaget", "Autogiro Faktura 99", "", true},
                          {20260102, 1000000, "\xC4garen", "Ins\xE4ttning", "", true}});
    // The oldest row has balance 10 000,00 and amount +10000,00, so the opening balance is 0. The
    // reserved row has no balance, so the closing balance comes from the 2026/01/15 row: 8 765,50.
    EXPECT_EQ(nordea->balances[0].opening, 0);
    EXPECT_EQ(nordea->balances[0].closing, 876550);

    auto ica = ReadBankStatement(kIca, std::nullopt);
    ASSERT_TRUE(ica) << ica.failure().message.text;
    // For ICA, Text becomes the counterparty and Typ the message. The " kr" suffix and the space
    // for thousands are dropped from amounts.
    ExpectLines(*ica, {{20260301, -100000, "Hyra mars", "E-faktura", "", true},
                       {20260302, 250000, "L\xF6n", "Ins\xE4ttning", "", true}});
    // Rows are oldest first here: opening = 4 000,00 - (-1 000,00) = 5 000,00, and closing is the
    // last row's 6 500,00.
    EXPECT_EQ(ica->balances[0].opening, 500000);
    EXPECT_EQ(ica->balances[0].closing, 650000);
}

TEST(BankStatement, MappedCsvWithDebitAndCreditColumns) {
    CsvMapping m;
    // Column numbers start at 1: column 1 is Datum, 2 is Text, 3 is Ut and 4 is In.
    m.date_column = 1;
    // A value in the debit column is negated and a value in the credit column kept. Each row fills
    // only one of them.
    m.debit_column = 3;
    m.credit_column = 4;
    m.text_columns = {2};
    m.separator = '\t';
    m.decimal_mark = '.';
    m.date_format = "DD.MM.\xC3\x85\xC3\x85\xC3\x85\xC3\x85";
    m.utf8 = false;
    // Two header lines are skipped: the title line and the column names.
    m.header_lines = 2;
    const char* file =
        "Kontoutdrag Sparbanken\r\nDatum\tText\tUt\tIn\r\n"
        "05.01.2026\tK\xF6p\t1,200.50\t\r\n06.01.2026\tInbetalning\t\t300\r\n";
    // With '.' as the decimal mark, the ',' in 1,200.50 is read as a thousands separator, giving
    // 1200.50, which the debit column makes -120050. The row "300" has no decimals and becomes
    // 30000. With utf8 false, the text bytes are kept as they are.
    auto s = ReadBankStatement(file, m);
    ASSERT_TRUE(s) << s.failure().message.text;
    ExpectLines(*s, {{20260105, -120050, "K\xF6p", "", "", true},
                     {20260106, 30000, "Inbetalning", "", "", true}});
    // Without the mapping the same file is none of the formats.
    auto unknown = ReadBankStatement(file, std::nullopt);
    ASSERT_FALSE(unknown);
    // The refusal of an unrecognised file names the known formats, and camt.053 among them.
    EXPECT_NE(unknown.failure().message.text.find("camt.053"), std::string::npos);
}

TEST(BankStatement, SavedMappingsRoundTripAndBadLinesAreRefused) {
    SavedCsvMapping saved{1931, {}};
    saved.mapping.date_column = 2;
    saved.mapping.amount_column = 5;
    saved.mapping.text_columns = {3, 4};
    saved.mapping.separator = '\t';
    saved.mapping.date_format = "\xC3\x85\xC3\x85MMDD";
    // Formats the mapping to text and parses it back. Every field of the mapping, and the bank
    // account 1931, must survive unchanged.
    auto back = ParseCsvMappings(FormatCsvMappings({saved}));
    ASSERT_TRUE(back) << back.failure().message.text;
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0].bank_account, 1931);
    EXPECT_EQ((*back)[0].mapping, saved.mapping);
    // Each text is refused whole. The first has no konto line. The second has a datum that is not
    // a number. The third has no datum. The fourth has an unknown key. The fifth has the date
    // format "MM-DD". The sixth ends a line with an extra carriage return.
    for (const char* bad :
         {"datum=1\n", "konto=1930\ndatum=x\n", "konto=1930\nbelopp=2\n",
          "konto=1930\ndatum=1\nbelopp=2\nfärg=röd\n",
          "konto=1930\ndatum=1\nbelopp=2\ndatumformat=MM-DD\n",
          "konto=1930\ndatum=1\nbelopp=2\ndatumformat=\xC3\x85\xC3\x85MMDD\r\r\n"}) {
        EXPECT_FALSE(ParseCsvMappings(bad)) << bad;
    }
}

// BgMax: 80-byte records, ISO-8859-1. Two payments and a deduction in one
// deposit, whose sum and count agree; the end record counts them.
std::string Record(std::string text) {
    // Pads to the 80-byte record width; resize would also cut anything longer than 80. Each record
    // ends with CR LF.
    text.resize(80, ' ');
    return text + "\r\n";
}

// Zero-pads value on the left to width digits, so Digits(500, 18) gives 15 zeros and then 500.
// Requires a non-negative value whose digits fit in width.
std::string Digits(std::int64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - text.size(), '0') + text;
}

// Record 20 or 21: sender's bankgiro, reference, amount, reference code,
// channel, serial number and image mark in Bankgirot's columns.
std::string Payment(const char* kind, std::int64_t sender, std::string reference, std::int64_t ore,
                    std::int64_t serial) {
    // The reference field is 25 characters, so it is space-padded, or cut if longer.
    reference.resize(25, ' ');
    // The fields total 70 characters (2 + 10 + 25 + 18 + 2 + 12 + 1), and Record pads them to 80.
    return Record(kind + Digits(sender, 10) + reference + Digits(ore, 18) + "21" +
                  Digits(serial, 12) + "0");
}

// deposit_ore and deposit_count fill the deposit record 15. end_payments fills the first count of
// the end record 70. The payments net 20000 + 5000 - 500 = 24500 over 3 records, so
// BgMaxFile(24500, 3, 2) agrees with itself. The 26 (name) and 25 (text) records follow the first
// payment and belong to it.
std::string BgMaxFile(std::int64_t deposit_ore, int deposit_count, int end_payments) {
    std::string account = "12345678901234567890123456789012345";
    return Record("01BGMAX               0120260105101010123456P") +
           Record("050009912346          SEK") + Payment("20", 5020007, "65743", 20000, 1) +
           Record("26G\xF6ran Svensson AB") + Record("25Faktura 1001") +
           Payment("20", 5020015, "OCR 9988", 5000, 2) + Payment("21", 5020015, "", 500, 3) +
           Record("15" + account + "20260105" + "00001" + Digits(deposit_ore, 18) + "SEK" +
                  Digits(deposit_count, 8)) +
           Record("70" + Digits(end_payments, 8) + Digits(1, 8) + Digits(0, 8) + Digits(1, 8));
}

TEST(BankStatement, BgMaxPaymentsOnTheDepositsDate) {
    // Every line takes its date, 20260105, from the deposit record 15.
    auto s = ReadBankStatement(BgMaxFile(24500, 3, 2), std::nullopt);
    ASSERT_TRUE(s) << s.failure().message.text;
    EXPECT_EQ(s->format, "BgMax");
    // A payment without a 26 name record is named "BG " followed by the sender's bankgiro number.
    // The bank reference is "BGC " followed by the 12-digit serial. Record 21 gives a negative
    // line. The padded reference is trimmed back to its text.
    ExpectLines(
        *s, {{20260105, 20000, "G\xF6ran Svensson AB", "Faktura 1001", "BGC 000000000001", true},
             {20260105, 5000, "BG 5020015", "", "BGC 000000000002", true},
             {20260105, -500, "BG 5020015", "", "BGC 000000000003", true}});
    EXPECT_EQ(s->lines[0].reference, "65743");
    EXPECT_EQ(s->lines[1].reference, "OCR 9988");
    EXPECT_TRUE(s->notes.empty()) << s->notes[0];

    // Sums and counts that disagree are shown, not enforced.
    auto off = ReadBankStatement(BgMaxFile(25000, 3, 9), std::nullopt);
    ASSERT_TRUE(off);
    ASSERT_EQ(off->notes.size(), 2u);
    EXPECT_NE(off->notes[0].find("245,00"), std::string::npos) << off->notes[0];
    EXPECT_EQ(off->lines.size(), 3u);
}

TEST(BankStatement, DamagedFilesAreRefusedWithTheirLine) {
    std::string short_record = BgMaxFile(24500, 3, 2);
    short_record.replace(short_record.find("26G"), 82, "26G\xF6ran\r\n");
    std::string broken_xml = kCamt02;
    // A mismatched end tag on the fifth CRLF line of kCamt02, where Acct is.
    broken_xml.replace(broken_xml.find("</Acct>"), 7, "</Acc>");
    std::string nordea_short = kNordea;
    nordea_short.replace(nordea_short.find(";8 765,50;SEK"), 13, "");
    std::string bad_amount = kIca;
    // An amount with three decimals is refused, and the message names the line.
    bad_amount.replace(bad_amount.find("2 500,00 kr"), 11, "2 500,005");
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {short_record, "Rad 4: Posten har 7 tecken"},
        {broken_xml, "Rad 5: Filen är ingen korrekt XML"},
        {nordea_short, "Rad 3: Raden har 8 fält, rubrikraden 10"},
        {bad_amount, "Rad 3: Felaktigt belopp"},
        {"Hej hopp\r\n", "Filen är inget kontoutdrag som Mivra känner igen"},
        {"<html><body>camt.053</body></html>", "Filen är ingen camt-fil"},
    };
    for (const auto& c : cases) {
        auto s = ReadBankStatement(c.bytes, std::nullopt);
        ASSERT_FALSE(s) << c.text;
        // Only the start of each message is compared, so what follows the named line may vary.
        EXPECT_TRUE(s.failure().message.text.starts_with(c.text)) << s.failure().message.text;
    }
}

// An Excel workbook as SEB hands it out: a title above the table, dates and
// amounts as numbers, texts shared, and one row typed by hand as text.
// `stored`: the parts uncompressed, so a test can damage their bytes in place.
std::string Workbook(const std::vector<std::pair<const char*, std::string>>& parts,
                     bool stored = false) {
    // The archive is built on disk through libzip in a temporary directory, and its bytes are
    // returned.
    test::TempDir dir;
    const std::string path = dir.File("kontoutdrag.xlsx");
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, text] : parts) {
        // freep 0 keeps ownership of the buffer with the caller. The text must outlive zip_close,
        // which is where the data is read; parts is held by reference for the whole call.
        zip_source_t* source = zip_source_buffer(z, text.data(), text.size(), 0);
        const zip_int64_t index = zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        if (stored) {
            EXPECT_EQ(
                zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
        }
    }
    // zip_close writes the archive. Only after this does the file at path hold the parts.
    EXPECT_EQ(zip_close(z), 0);
    return test::ReadAll(path);
}

// Row 1 is a title and row 3 the headers, both shared strings. Row 4 has the date as serial 46037
// with style 1, a verification number in column B, and numbers for the amount and balance. Row 5
// has inline strings: a date, a text made of two runs that join to "Kund AB", and an amount with a
// decimal comma. Row 7 is empty.
const std::string kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"s\"><v>2</v></c>"
    "<c r=\"C3\" t=\"s\"><v>3</v></c><c r=\"D3\" t=\"s\"><v>4</v></c><c r=\"E3\" "
    "t=\"s\"><v>5</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>46037</v></c><c r=\"B4\"><v>7</v></c>"
    "<c r=\"C4\" t=\"s\"><v>6</v></c><c r=\"D4\"><v>-1250.5</v></c><c "
    "r=\"E4\"><v>8749.5</v></c></row>"
    "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>2026-01-16</t></is></c>"
    "<c r=\"C5\" t=\"inlineStr\"><is><r><t>Kund </t></r><r><t>AB</t></r></is></c>"
    "<c r=\"D5\" t=\"inlineStr\"><is><t>1 000,00</t></is></c><c r=\"E5\"><v>9749.5</v></c></row>"
    "<row r=\"7\"/>"
    "</sheetData></worksheet>";

// workbook.xml points through rId3 to worksheets/blad1.xml, which is resolved against xl/. Shared
// string 0 is the title and 1 to 5 are the column names, so the header row is found below the
// title.
std::vector<std::pair<const char*, std::string>> SebParts(const std::string& sheet) {
    return {
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Kontoutdrag\" sheetId=\"1\" r:id=\"rId3\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId3\" Target=\"worksheets/blad1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<si><t>Kontoutdrag 5001 01 23456</t></si><si><t>Bokföringsdatum</t></si>"
         "<si><t>Verifikationsnummer</t></si><si><t>Text/mottagare</t></si><si><t>Belopp</t></si>"
         "<si><t>Saldo</t></si><si><t>Hyresvärden Åre</t></si></sst>"},
        {"xl/worksheets/blad1.xml", sheet},
    };
}

TEST(BankStatement, ExcelWorkbook) {
    auto s = ReadBankStatement(Workbook(SebParts(kSheet)), std::nullopt);
    ASSERT_TRUE(s) << s.failure().message.text;
    EXPECT_EQ(s->format, "Excel (.xlsx)");
    // Serial 46037 is read as 20260115. The inline "1 000,00" becomes 100000.
    ExpectLines(*s, {{20260115, -125050, "Hyresv\xE4rden \xC5re", "", "", true},
                     {20260116, 100000, "Kund AB", "", "", true}});
    ASSERT_EQ(s->balances.size(), 1u);
    // Opening = 8749.5 - (-1250.5) = 10000.00 = 1000000 öre. Closing is row 5's balance, 9749.5 =
    // 974950.
    EXPECT_EQ(s->balances[0].opening, 1000000);
    EXPECT_EQ(s->balances[0].closing, 974950);

    std::string broken = kSheet;
    // The sheet no longer parses, so the whole file is refused and no line is kept.
    broken.replace(broken.find("</sheetData>"), 12, "</sheetDat>");
    auto refused = ReadBankStatement(Workbook(SebParts(broken)), std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().message.text,
              "Excel-filen är skadad: kalkylbladet är ingen korrekt XML. Ingenting har lästs in.");
    // A damaged part whose bytes still read as XML is refused, never read
    // with other amounts: the sheet, and the shared texts.
    for (auto [from, to, what] : {std::tuple{"-1250.5", "-1250.6", "kalkylbladet"},
                                  std::tuple{"Hyresvärden", "Hyresvärdar", "texterna"}}) {
        std::string zip = Workbook(SebParts(kSheet), true);
        ASSERT_NE(zip.find(from), std::string::npos);
        // Each replacement has the same byte length as the original, so the stored archive keeps
        // its layout and only the part's content changes.
        zip.replace(zip.find(from), std::string_view(from).size(), to);
        auto damaged = ReadBankStatement(zip, std::nullopt);
        ASSERT_FALSE(damaged) << what;
        EXPECT_EQ(damaged.failure().message.text, "Excel-filen är skadad: " + std::string(what) +
                                                      " kan inte läsas. Ingenting har lästs in.");
    }
    // A zip archive without the Excel workbook part is refused with its own message.
    auto no_book = ReadBankStatement(Workbook({{"word/document.xml", "<w/>"}}), std::nullopt);
    ASSERT_FALSE(no_book);
    EXPECT_TRUE(
        no_book.failure().message.text.starts_with("Filen är ett zip-arkiv men ingen "
                                                   "Excel-arbetsbok."));
}

TEST(BankStatement, AmountsAndDates) {
    struct AmountCase {
        const char* text;
        char mark;
        std::optional<std::int64_t> ore;
    } amounts[] = {
        {"1234.5", '.', 123450},
        {"-1 000,00 kr", ',', -100000},
        {"1.234,56", ',', 123456},
        {"12,34-", ',', -1234},
        {"\xC2\xA0"
         "5\xC2\xA0"
         "000,00",
         ',', 500000},
        {"1,2,3", ',', std::nullopt},
        {"1.001", '.', std::nullopt},
        {"", ',', std::nullopt},
        {"12a", ',', std::nullopt},
    };
    // Both '.' and space, and the escaped separators, count as thousands separators. A trailing
    // minus negates the amount. Two decimal marks, three decimals after the mark, empty text and
    // stray letters all give nullopt.
    for (const auto& c : amounts) EXPECT_EQ(ParseBankAmount(c.text, c.mark), c.ore) << c.text;
    EXPECT_EQ(ParseIsoDate("2024-02-29"), 20240229);
    // The date is checked against the calendar: 2026 has no 29 February, while 2024 does.
    EXPECT_EQ(ParseIsoDate("2026-02-29"), std::nullopt);
    // Anything after the date part (time, fraction and offset) is ignored.
    EXPECT_EQ(ParseIsoDate("2026-01-15T23:59:59.000+01:00"), 20260115);
    EXPECT_EQ(ParseBankDate("260115", "\xC3\x85\xC3\x85MMDD"), 20260115);
    EXPECT_EQ(ParseBankDate("15/01/2026", "DD/MM/\xC3\x85\xC3\x85\xC3\x85\xC3\x85"), 20260115);
    // Each format letter needs exactly its digit, so the one-digit month in "2026-1-15" is
    // refused.
    EXPECT_EQ(ParseBankDate("2026-1-15", "\xC3\x85\xC3\x85\xC3\x85\xC3\x85-MM-DD"), std::nullopt);
}

}  // namespace
}  // namespace mivra
