/*
 * Encodes and decodes the fixed-width ledger records to and from byte arrays. Writer and Reader
 * each keep a running offset into one span and advance it by every field's width, so the order of
 * Text and Number calls in each Encode function must match its Decode function exactly. Numbers
 * are copied as raw machine bytes, which the static assertion ties to a little-endian host. The
 * Into decoders fill existing records straight from fixed offsets instead of going through a
 * Reader.
 */
#include "ledger/records.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/cp1252.h"

namespace mivra {
namespace {

// Number copies the native byte order straight into the record, so on a big-endian host every
// integer and double would come out reversed.
static_assert(std::endian::native == std::endian::little,
              "the ledger format is little-endian; add byte swapping for this machine");

class Writer {
  public:
    explicit Writer(std::span<std::byte> out) : out_(out) {}
    // Cut or padded with blanks to the width, as PadField gives it, written
    // in place: a whole year of vouchers is encoded at once.
    void Text(std::string_view s, std::size_t width) {
        // Longer text is cut at the width and shorter text is filled with blanks: a 5-byte text in
        // the 13-byte account name field is followed by 8 blanks.
        const std::size_t n = std::min(s.size(), width);
        std::memcpy(out_.data() + pos_, s.data(), n);
        std::memset(out_.data() + pos_ + n, ' ', width - n);
        pos_ += width;
    }
    template <class T>
    void Number(T value) {
        std::memcpy(out_.data() + pos_, &value, sizeof value);
        pos_ += sizeof value;
    }

  private:
    std::span<std::byte> out_;
    std::size_t pos_ = 0;
};

class Reader {
  public:
    explicit Reader(std::span<const std::byte> in) : in_(in) {}
    std::string Text(std::size_t width) {
        // The text comes back at full width, blanks included, with no code-page conversion.
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), width);
        pos_ += width;
        return s;
    }
    template <class T>
    T Number() {
        T value;
        std::memcpy(&value, in_.data() + pos_, sizeof value);
        pos_ += sizeof value;
        return value;
    }

  private:
    std::span<const std::byte> in_;
    std::size_t pos_ = 0;
};

}  // namespace

HeaderBytes EncodeHeader(const LedgerHeader& h) {
    // The three widths 15 + 5 + 28 fill all 48 bytes of the header view.
    HeaderBytes b{};
    Writer w(b);
    w.Text(h.ident_text, kIdentWidth);
    w.Text(h.version_text, kVersionWidth);
    w.Text(h.copyright_text, kCopyrightWidth);
    return b;
}

LedgerHeader DecodeHeader(std::span<const std::byte, kHeaderView> b) {
    Reader r(b);
    LedgerHeader h;
    h.ident_text = r.Text(kIdentWidth);
    h.version_text = r.Text(kVersionWidth);
    h.copyright_text = r.Text(kCopyrightWidth);
    return h;
}

HeaderBytes EncodeProperties(const LedgerProperties& p) {
    // 40 + 4 + 4 = 48, so the name and the two 32-bit dates fill the record exactly.
    HeaderBytes b{};
    Writer w(b);
    w.Text(p.business_name, kBusinessNameWidth);
    w.Number<std::int32_t>(p.fiscal_start);
    w.Number<std::int32_t>(p.fiscal_end);
    return b;
}

LedgerProperties DecodeProperties(std::span<const std::byte, kHeaderView> b) {
    Reader r(b);
    LedgerProperties p;
    p.business_name = r.Text(kBusinessNameWidth);
    p.fiscal_start = r.Number<std::int32_t>();
    p.fiscal_end = r.Number<std::int32_t>();
    return p;
}

AccountBytes EncodeAccount(const AccountRecord& a) {
    // 13 + 8 + 8 = 29 bytes: the name, then the opening balance and the balance as doubles.
    AccountBytes b{};
    Writer w(b);
    w.Text(a.name, kAccountNameWidth);
    w.Number<double>(a.opening_balance);
    w.Number<double>(a.balance);
    return b;
}

AccountRecord DecodeAccount(std::span<const std::byte, kAccountView> b) {
    AccountRecord a;
    DecodeAccountInto(b, a);
    return a;
}

void DecodeAccountInto(std::span<const std::byte, kAccountView> b, AccountRecord& out) {
    // Reads the offsets EncodeAccount writes: the name at 0, the opening balance at 13 and the
    // balance at 21; assign reuses the name's existing storage.
    out.name.assign(reinterpret_cast<const char*>(b.data()), kAccountNameWidth);
    std::memcpy(&out.opening_balance, b.data() + kAccountNameWidth, sizeof(double));
    std::memcpy(&out.balance, b.data() + kAccountNameWidth + sizeof(double), sizeof(double));
}

VoucherBytes EncodeVoucher(const VoucherRecord& v) {
    VoucherBytes b{};
    Writer w(b);
    w.Number<std::int32_t>(v.date);
    w.Text(v.text, kVoucherTextWidth);
    // 4 + 23 + 10 × 2 + 10 × 8 = 127: the date and the text, then all ten account numbers, then
    // all ten amounts, the order StoredVoucher's offsets expect.
    for (auto a : v.account) w.Number<std::int16_t>(a);
    for (auto a : v.amount) w.Number<double>(a);
    return b;
}

VoucherRecord DecodeVoucher(std::span<const std::byte, kVoucherView> b) {
    VoucherRecord v;
    DecodeVoucherInto(b, v);
    return v;
}

void DecodeVoucherInto(std::span<const std::byte, kVoucherView> b, VoucherRecord& out) {
    // Decodes through StoredVoucher, whose field offsets follow the same order EncodeVoucher
    // writes.
    StoredVoucher stored(b.data());
    out.date = stored.date();
    out.text.assign(stored.text());
    for (int i = 0; i < kVoucherRows; ++i) {
        out.account[static_cast<std::size_t>(i)] = stored.account(i);
        out.amount[static_cast<std::size_t>(i)] = stored.amount(i);
    }
}

VoucherBytes EncodeText127(const std::string& text) {
    VoucherBytes b{};
    Writer w(b);
    // The path fills a whole 127-byte voucher-view record; a longer text is cut at 127 bytes.
    w.Text(text, kLastCopyPathWidth);
    return b;
}

std::string DecodeText127(std::span<const std::byte, kVoucherView> b) {
    return Reader(b).Text(kLastCopyPathWidth);
}

}  // namespace mivra
