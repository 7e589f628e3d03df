/*
 * Assembles a ledger file image in a std::string by writing space-padded text fields and raw
 * integers and doubles at fixed byte offsets. The constructor lays down a blank 290000-byte image,
 * the setters overwrite single fields in place, and AddVoucher appends 127-byte voucher records,
 * so the image only grows. RentLedger combines these into a two-voucher ledger whose balances
 * match its rows.
 */
#include "support/ledger_fixture.h"

#include <cstring>

#include "support/temp_dir.h"

namespace mivra::test {

RawLedger::RawLedger() : bytes_(290000, '\0') {
    PutText(0, "Mivra bokf\xF6ring", 15);
    PutText(15, "15.03", 5);
    PutText(20, "(c) test", 28);
    SetProperties("G\xC5RDSBUTIKERNAS F\xD6RENING", 150101, 151231);
    PutText(127, "", 127);
    for (char c = 'A'; c <= 'J'; ++c) PutText(254 + (c - 'A') * 127 + 4, "", 23);
    // Account n owns a 29-byte record at (n - 1) * 29: a 13-byte name, then opening and balance
    // doubles at +13 and +21; only the names are blanked here.
    for (int n = 1000; n <= 10000; ++n) PutText(static_cast<std::size_t>(n - 1) * 29, "", 13);
    SetChartFlag(1);
}

template <class T>
void RawLedger::Put(std::size_t offset, T value) {
    // memcpy stores the value in the host's byte order and alignment-free, exactly sizeof(T)
    // bytes.
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
}

void RawLedger::PutText(std::size_t offset, const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    std::memcpy(bytes_.data() + offset, field.data(), width);
}

void RawLedger::SetProperties(const std::string& name, std::int32_t start, std::int32_t end) {
    PutText(48, name, 40);
    Put<std::int32_t>(88, start);
    Put<std::int32_t>(92, end);
}

void RawLedger::SetAccount(int number, const std::string& name, double opening, double balance) {
    std::size_t at = static_cast<std::size_t>(number - 1) * 29;
    PutText(at, name, 13);
    Put<double>(at + 13, opening);
    Put<double>(at + 21, balance);
}

// 289971 is (10000 - 1) * 29, so the flag occupies the balance slot of the account 10000 record.
void RawLedger::SetChartFlag(double flag) { Put<double>(289971 + 21, flag); }

void RawLedger::SetQuickPostingText(char letter, const std::string& text) {
    PutText(254 + static_cast<std::size_t>(letter - 'A') * 127 + 4, text, 23);
}

void RawLedger::AddVoucher(const RawVoucher& v) {
    // The first voucher extends the image to 290830 bytes, so records start there; entry positions
    // 0 to 9 fill a record exactly, since 27 + 10 * 2 = 47 and 47 + 10 * 8 = 127.
    if (bytes_.size() == 290000) bytes_.resize(290830, '\0');
    std::size_t at = bytes_.size();
    bytes_.resize(at + 127, '\0');
    Put<std::int32_t>(at, v.date);
    PutText(at + 4, v.text, 23);
    for (std::size_t i = 0; i < v.rows.size(); ++i) {
        std::size_t pos =
            v.row_positions.empty() ? i : static_cast<std::size_t>(v.row_positions[i]);
        Put<std::int16_t>(at + 27 + pos * 2, static_cast<std::int16_t>(v.rows[i].first));
        Put<double>(at + 47 + pos * 8, v.rows[i].second);
    }
}

void RawLedger::Save(const std::string& path) const { WriteAll(path, bytes_); }

RawLedger RentLedger() {
    RawLedger raw;
    raw.SetAccount(2640,
                   "ING\xC5"
                   "ENDE MOMS",
                   0, 250);
    raw.AddVoucher({150302, "HYRA MARS", {{5010, 1000}, {2640, 250}, {1930, -1250}}, {0, 1, 3}});
    raw.AddVoucher({150310, "\xC5TERBETALNING", {{1930, 80}, {5010, -80}}, {}});
    // Balances follow the rows: 5000 - 1250 + 80 = 3830 for 1930, and 1000 - 80 = 920 for 5010.
    raw.SetAccount(1930, "BANK", 5000, 3830);
    raw.SetAccount(5010, "LOKALHYRA", 0, 920);
    return raw;
}

}  // namespace mivra::test
