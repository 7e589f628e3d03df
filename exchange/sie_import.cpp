/*
 * Reads SIE files into a parsed SieFile, turns one into a plan of checked vouchers and accounts,
 * and writes that plan either as a new ledger or as vouchers appended to an open one. ParseSie
 * runs a Reader and a ChecksumCheck over the same record stream. The Reader keeps every row and
 * voucher text in two shared stores and points each voucher into them only in Finish, once the
 * stores stop growing. PlanSieImport and PlanSieAppend both pass the vouchers through
 * PlanVouchers, whose VoucherPlanner spreads large rows, splits long vouchers through a clearing
 * account and checks each part as posting would, while writing a Windows-1252 log.
 * CreateLedgerFromSie and AppendSieVouchers write the plan and remove what they wrote if a step
 * fails; MarkSieRead sets the file's read flag afterwards.
 */
#include "exchange/sie_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <span>

#include "dialogs/properties_rules.h"
#include "entry/posting.h"
#include "entry/row_limit.h"
#include "exchange/sie_syntax.h"
#include "ledger/ledger_settings.h"
#include "ledger/open_ledger.h"
#include "ledger/org_number.h"
#include "ledger/side_files.h"
#include "platform/atomic_file.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The title of every refusal made here.
constexpr const char* kTitle = "SIE-import";
// Every log line ends in CR LF.
constexpr std::string_view kLogEnd = "\r\n";
// A voucher split through a clearing account keeps this many of its own rows
// per part, the last row going to the clearing account.
constexpr std::size_t kRowsPerPart = kVoucherRows - 1;

Failure Refuse(std::string text) { return Refusal(kTitle, std::move(text)); }
// Puts the file's line first: RefuseAt(12, "x") gives "Rad 12: x".
Failure RefuseAt(int line, const std::string& text) {
    return Refuse("Rad " + std::to_string(line) + ": " + text);
}

// Byte values of å ä ö Å Ä Ö é É ü Ü in Latin-1 and in CP437.
constexpr std::string_view kLatinLetters = "\xE5\xE4\xF6\xC5\xC4\xD6\xE9\xC9\xFC\xDC";
// Each table holds ten byte values. A byte in a table counts as one vote for that table's
// encoding.
constexpr std::string_view kCp437Letters = "\x86\x84\x94\x8F\x8E\x99\x82\x90\x81\x9A";

// UTF-8 wins as soon as any multi-byte sequence is present. Otherwise the two single-byte
// encodings vote by counting their letters' bytes.
SieEncoding DetectEncoding(std::string_view bytes) {
    if (IsMultiByteUtf8(bytes)) return SieEncoding::Utf8;
    // Counted through a table of every byte value: the file may be megabytes.
    static const std::array<std::array<std::uint8_t, 2>, 256> kVotes = [] {
        std::array<std::array<std::uint8_t, 2>, 256> votes{};
        for (char c : kLatinLetters) votes[static_cast<unsigned char>(c)][0] = 1;
        for (char c : kCp437Letters) votes[static_cast<unsigned char>(c)][1] = 1;
        return votes;
    }();
    std::size_t latin = 0;
    std::size_t cp437 = 0;
    for (char c : bytes) {
        const auto& vote = kVotes[static_cast<unsigned char>(c)];
        latin += vote[0];
        cp437 += vote[1];
    }
    // Latin-1 must win outright. A tie, including a file with none of these bytes, gives CP437.
    return latin > cp437 ? SieEncoding::Windows1252 : SieEncoding::Cp437;
}

// Every encoding ends up as Windows-1252, the form in which the program keeps its texts; UTF-8
// characters that form cannot hold are lost.
std::string Decode(std::string_view text, SieEncoding e) {
    switch (e) {
        case SieEncoding::Utf8:
            return Cp1252FromUtf8Lossy(text);
        case SieEncoding::Windows1252:
            return std::string(text);
        case SieEncoding::Cp437:
            break;
    }
    return Cp1252FromCp437(text);
}

// The text decoded onto the end of `store`.
void DecodeInto(std::vector<char>& store, std::string_view text, SieEncoding e) {
    switch (e) {
        case SieEncoding::Utf8: {
            const std::string decoded = Cp1252FromUtf8Lossy(text);
            store.insert(store.end(), decoded.begin(), decoded.end());
            return;
        }
        case SieEncoding::Windows1252:
            store.insert(store.end(), text.begin(), text.end());
            return;
        case SieEncoding::Cp437:
            break;
    }
    AppendCp1252FromCp437(store, text);
}

// An empty text is not digits.
bool IsDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A signed year index ("0", "-1").
std::optional<int> YearIndex(std::string_view s) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (!IsDigits(s) || s.size() > 3) return std::nullopt;
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return negative ? -v : v;
}

// The reader of one file: record by record, keeping the voucher it is in.
class Reader {
  public:
    // Fills `file` in place, so the file must outlive the reader.
    Reader(SieFile& file, SieEncoding e) : f_(file), e_(e) {}
    // Each record in turn, then Finish once after the last.
    std::optional<Failure> Record(const SieRecordView& r);
    // Refuses a voucher left open, then points the vouchers into the stores.
    std::optional<Failure> Finish();

  private:
    // Account numbers and amounts are read from the file's own bytes: their
    // characters are the same in every encoding. Only a refusal decodes them.
    std::optional<Failure> Account(const SieRecordView& r, std::string_view text, int& out) const;
    // Gives the amount in whole öre.
    std::optional<Failure> Amount(const SieRecordView& r, std::string_view text,
                                  std::int64_t& out) const;
    // Keeps an #IB, #UB or #RES record when its year is one a single-year ledger uses, and ignores
    // the others.
    std::optional<Failure> Balance(const SieRecordView& r);
    // A field the record lacks reads as an empty string; a present one is decoded.
    std::string Field(const SieRecordView& r, std::size_t i) const {
        return i < r.fields.size() ? Decode(r.fields[i].text, e_) : std::string();
    }
    // The field's undecoded bytes, or an empty view when it is missing.
    static std::string_view Raw(const SieRecordView& r, std::size_t i) {
        return i < r.fields.size() ? r.fields[i].text : std::string_view();
    }
    // Points each voucher at its rows and text, once the stores no longer move.
    void ViewStores();

    // The file being filled; its vouchers and stores grow as records arrive.
    SieFile& f_;
    SieEncoding e_;
    // AfterVer follows a #VER while its "{" is awaited. InOther is a brace block that belongs to
    // no voucher, skipped whole.
    enum class State { Outside, AfterVer, InVer, InOther } state_ = State::Outside;
    // Nesting depth inside a skipped block, so that only its matching "}" ends it.
    int other_depth_ = 0;
    // Where each voucher's rows and text begin in the stores.
    struct Start {
        std::size_t row = 0;
        std::size_t text = 0;
    };
    // One entry per voucher, pushed at its #VER, so entry i belongs to voucher i.
    std::vector<Start> starts_;
};

// Non-digits or more than four digits leave the number at 0, which fails the lower bound, so
// "12345" and "A10" are refused alike. Four digits keep it at 9999 or below.
std::optional<Failure> Reader::Account(const SieRecordView& r, std::string_view text,
                                       int& out) const {
    int number = 0;
    if (IsDigits(text) && text.size() <= 4)
        std::from_chars(text.data(), text.data() + text.size(), number);
    if (number < kFirstAccount) {
        return RefuseAt(r.line, "Kontonumret " + Utf8FromCp1252(Decode(text, e_)) +
                                    " ligger utanför 1000–9999, som Mivra kan hålla.");
    }
    out = number;
    return std::nullopt;
}

std::optional<Failure> Reader::Amount(const SieRecordView& r, std::string_view text,
                                      std::int64_t& out) const {
    // A text ParseSieAmount refuses is shown decoded in the message.
    auto ore = ParseSieAmount(text);
    if (!ore) {
        return RefuseAt(r.line, "Beloppet \"" + Utf8FromCp1252(Decode(text, e_)) +
                                    "\" kan inte läsas (högst två decimaler, punkt som "
                                    "decimaltecken).");
    }
    out = *ore;
    return std::nullopt;
}

// A closing entry at the stores' ends makes each voucher's length the next start minus its own.
// Starts of rows 0 and 3 with 7 rows stored give voucher 0 rows [0,3) and voucher 1 rows [3,7).
// Done only at the end, because growing vectors may reallocate and would leave earlier views
// dangling.
void Reader::ViewStores() {
    starts_.push_back({f_.row_store.size(), f_.text_store.size()});
    for (std::size_t i = 0; i < f_.vouchers.size(); ++i) {
        const Start& at = starts_[i];
        const Start& next = starts_[i + 1];
        f_.vouchers[i].rows =
            std::span<const SieRow>(f_.row_store.data() + at.row, next.row - at.row);
        f_.vouchers[i].text = std::string_view(f_.text_store.data() + at.text, next.text - at.text);
    }
    // Removes the closing entry, so there is again one entry per voucher.
    starts_.pop_back();
}

std::optional<Failure> Reader::Balance(const SieRecordView& r) {
    // Year, account and amount are all required.
    if (r.fields.size() < 3) return RefuseAt(r.line, r.label + " saknar fält.");
    auto year = YearIndex(r.fields[0].text);
    if (!year) return RefuseAt(r.line, r.label + " har ett felaktigt årsnummer.");
    std::map<int, SieBalance>* target = nullptr;
    if (r.label == "#IB" && *year == 0) target = &f_.opening;
    if (r.label == "#UB" && *year == 0) target = &f_.closing;
    if (r.label == "#UB" && *year == -1) target = &f_.previous_closing;
    if (r.label == "#RES" && *year == 0) target = &f_.result;
    if (!target) return std::nullopt;  // earlier years are of no use to a ledger of one year
    int account = 0;
    std::int64_t ore = 0;
    if (auto bad = Account(r, Raw(r, 1), account)) return bad;
    if (auto bad = Amount(r, Raw(r, 2), ore)) return bad;
    (*target)[account] = {ore, r.line};
    return std::nullopt;
}

std::optional<Failure> Reader::Record(const SieRecordView& r) {
    // A view: the comparisons with each label below then cost no strlen.
    const std::string_view l = r.label;
    // After a #VER, a "{" opens its rows. Any other record means the voucher has no rows, and that
    // record is then handled as one outside every block.
    if (state_ == State::AfterVer) {
        state_ = l == "{" ? State::InVer : State::Outside;
        if (state_ == State::InVer) return std::nullopt;
    }
    // Nested braces are counted; every record in the block is ignored.
    if (state_ == State::InOther) {
        if (l == "{") ++other_depth_;
        if (l == "}" && --other_depth_ == 0) state_ = State::Outside;
        return std::nullopt;
    }
    if (state_ == State::InVer) {
        if (l == "}") {
            state_ = State::Outside;
        } else if (l == "#TRANS") {
            // #TRANS account {objects} amount ...; a file without the object
            // list puts the amount second.
            std::size_t amount_at = r.fields.size() > 1 && r.fields[1].list ? 2 : 1;
            // Account and amount are both required.
            if (r.fields.size() <= amount_at) return RefuseAt(r.line, "#TRANS saknar belopp.");
            SieRow row;
            row.line = r.line;
            if (auto bad = Account(r, Raw(r, 0), row.account)) return bad;
            if (auto bad = Amount(r, Raw(r, amount_at), row.ore)) return bad;
            // The voucher's rows are the store's last ones.
            if (row.ore != 0) f_.row_store.push_back(row);
        } else if (l == "#VER") {
            // A missing "}" would otherwise give this voucher's rows to the next one.
            return RefuseAt(r.line, "En verifikation börjar innan den förra har avslutats med }.");
        }
        // #RTRANS and #BTRANS record changes made after registration; the
        // voucher as it stands is given by its #TRANS rows.
        return std::nullopt;
    }

    // A brace block outside any voucher is skipped whole.
    if (l == "{") {
        state_ = State::InOther;
        other_depth_ = 1;
    } else if (l == "#FLAGGA") {
        // Marking sets only the first flag line; a later "0" must not undo it,
        // or the marked file could be appended a second time.
        if (Field(r, 0) == "1") f_.read_before = true;
    } else if (l == "#SIETYP") {
        f_.type = Field(r, 0);
        // A missing #SIETYP leaves the type empty and is not refused; only a type other than 1 to
        // 4 is.
        if (f_.type != "1" && f_.type != "2" && f_.type != "3" && f_.type != "4") {
            return RefuseAt(r.line, "SIE-typ " + Utf8FromCp1252(f_.type) +
                                        " kan inte läsas in (typ 1, 2, 3 och 4 kan läsas).");
        }
    } else if (l == "#FNAMN") {
        f_.business_name = Field(r, 0);
    } else if (l == "#ORGNR") {
        f_.org_nr = Field(r, 0);
    } else if (l == "#KPTYP") {
        f_.chart_type = Field(r, 0);
    } else if (l == "#RAR") {
        // Only year 0. A malformed index compares unequal to 0, so that record is ignored without
        // a refusal.
        if (r.fields.size() >= 3 && YearIndex(r.fields[0].text) == 0) {
            f_.fiscal_start = ParseSieDate(r.fields[1].text);
            f_.fiscal_end = ParseSieDate(r.fields[2].text);
            if (!f_.fiscal_start || !f_.fiscal_end) {
                return RefuseAt(r.line,
                                "Räkenskapsårets datum kan inte läsas (ÅÅÅÅMMDD, åren "
                                "1999–2098).");
            }
        }
    } else if (l == "#KONTO") {
        int account = 0;
        if (auto bad = Account(r, Raw(r, 0), account)) return bad;
        // A later #KONTO for the same account replaces the name and line of the earlier one.
        f_.accounts[account] = {Field(r, 1), r.line};
    } else if (l == "#SRU") {
        int account = 0;
        if (auto bad = Account(r, Raw(r, 0), account)) return bad;
        // A field this version does not know is left out when the plan is made.
        f_.sru[account] = std::atoi(Field(r, 1).c_str());
    } else if (l == "#IB" || l == "#UB" || l == "#RES") {
        return Balance(r);
    } else if (l == "#VER") {
        // Series, number and date are required; the text is optional and reads as empty.
        if (r.fields.size() < 3) return RefuseAt(r.line, "#VER saknar fält.");
        auto date = ParseSieDate(r.fields[2].text);
        if (!date) return RefuseAt(r.line, "Verifikationens datum kan inte läsas (ÅÅÅÅMMDD).");
        // The rows and text views are set in Finish, when the stores stop moving.
        SieVoucher& v = f_.vouchers.emplace_back();
        v.series = Field(r, 0);
        v.number = Field(r, 1);
        v.line = r.line;
        v.date = *date;
        // This voucher's rows and text begin where the stores now end.
        starts_.push_back({f_.row_store.size(), f_.text_store.size()});
        DecodeInto(f_.text_store, Raw(r, 3), e_);
        state_ = State::AfterVer;
    } else if (l == "#TRANS") {
        // A row outside a voucher cannot be placed, so the file is refused.
        return RefuseAt(r.line, "#TRANS står utanför en verifikation.");
    }
    return std::nullopt;
}

std::optional<Failure> Reader::Finish() {
    // A file that ends inside a voucher's braces is cut short, and it is refused at that voucher's
    // #VER. One that ends right after #VER only holds a voucher without rows.
    if (state_ == State::InVer) {
        return RefuseAt(f_.vouchers.back().line,
                        "Verifikationen avslutas aldrig med }. Filen är ofullständig.");
    }
    // Every record has been read, so the stores no longer move.
    ViewStores();
    return std::nullopt;
}

// The checksum, worked out as the records go by: from the first #KSUMMA to
// the next one, which holds the sum.
class ChecksumCheck {
  public:
    // Before the first #KSUMMA nothing is summed. From it to the next #KSUMMA every record except
    // braces is added. Once the outcome is known, later records are ignored.
    void Record(const SieRecordView& r) {
        const std::string_view label = r.label;
        switch (state_) {
            case State::Before:
                if (label != "#KSUMMA") return;
                // One with a value here would be a closing sum with no opening one.
                state_ = r.fields.empty() ? State::Summing : State::Damaged;
                return;
            case State::Summing:
                break;
            case State::Matches:
            case State::Damaged:
                return;
        }
        if (label != "#KSUMMA") {
            // Braces are not part of the sum.
            if (label != "{" && label != "}") {
                AppendSieChecksumBytes(pending_, r);
                // Summed in large pieces: a CRC continued piece by piece is the CRC of the whole.
                if (pending_.size() >= (1u << 16)) Flush();
            }
            return;
        }
        // The pending bytes are summed before the comparison.
        Flush();
        std::string_view text = r.fields.empty() ? std::string_view() : r.fields[0].text;
        std::string_view digits = text.starts_with("-") ? text.substr(1) : text;
        // Up to ten digits after an optional minus: "-1234" is read, while "12a" or an empty value
        // marks the file damaged.
        if (!IsDigits(digits) || digits.size() > 10) {
            state_ = State::Damaged;
            return;
        }
        // Some programs write the sum as a signed number.
        std::int64_t value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (text.starts_with("-")) value = -value;
        // The cast wraps a negative value modulo 2^32, so "-1" equals a computed sum of
        // 4294967295.
        state_ = static_cast<std::uint32_t>(value) == crc_ ? State::Matches : State::Damaged;
    }
    // Whether the outcome is known whatever follows.
    bool settled() const { return state_ == State::Matches || state_ == State::Damaged; }
    // True once any #KSUMMA is seen, even when the sum turns out damaged.
    bool present() const { return state_ != State::Before; }

    // The damaged-file refusals, once every record has gone by; nothing when
    // the sum matches or the file has none.
    std::optional<Failure> Outcome() const {
        // Still summing at the end means an opening sum without a closing one.
        switch (state_) {
            case State::Before:
            case State::Matches:
                return std::nullopt;
            case State::Damaged:
                return Refuse(
                    "Filen är skadad: dess kontrollsumma (#KSUMMA) stämmer inte med innehållet. "
                    "Be om en ny fil från programmet som skrev den.");
            case State::Summing:
                break;
        }
        return Refuse(
            "Filen är skadad: den avslutande kontrollsumman (#KSUMMA) saknas, så filen är "
            "troligen avkortad.");
    }

  private:
    // Continues the CRC over the pending bytes and empties the buffer.
    void Flush() {
        crc_ = SieCrc(crc_, pending_);
        pending_.clear();
    }

    enum class State { Before, Summing, Matches, Damaged } state_ = State::Before;
    // The CRC continued so far; it starts from 0.
    std::uint32_t crc_ = 0;
    // Bytes not yet summed, kept until at least 65536 bytes or until the closing sum.
    std::string pending_;
};

Failure NotSie() {
    return Refuse(
        "Filen är ingen SIE-fil. En SIE-fil är en textfil där varje rad börjar med en "
        "post som #FLAGGA, #KONTO eller #VER.");
}

// The öre as kronor in the file's amount form, as 12345 gives 123.45.
std::string OreText(std::int64_t ore) { return SieAmountText(static_cast<double>(ore) / 100); }

// Upper-cased first, then trimmed on the right. A name of only blanks becomes "?".
std::string AccountName(const std::string& file_name) {
    // A leading blank is part of the name (it sorts or indents it in the
    // chart); only the blanks after it are padding.
    std::string name(TrimRight(UpperCp1252(file_name)));
    return name.empty() ? "?" : name;
}

// The log, Windows-1252 with CR LF.
class Log {
  public:
    // Without an argument it writes an empty line.
    void Line(std::string_view text = {}) {
        out_ += text;
        out_ += kLogEnd;
    }
    // By reference, so the plan can take the text by moving it.
    std::string& text() { return out_; }

  private:
    std::string out_;
};

// Checks the vouchers one by one as posting checks them and keeps the
// records; `names` gives the name each account is posted under.
class VoucherPlanner {
  public:
    // Holds the plan and the names by reference; both must outlive the planner.
    VoucherPlanner(SieImportPlan& plan, const std::map<int, std::string>& names,
                   std::optional<int> split_via)
        : plan_(plan), names_(names), split_via_(split_via) {}

    // Plans one voucher: skips it when it is empty, refuses it outside the year, and otherwise
    // spreads and splits it as needed. Each resulting part is checked and posted to the plan.
    std::optional<Failure> Add(const SieVoucher& v);
    // Log lines and counts, read by PlanVouchers after every voucher is added.
    std::vector<std::string> split_lines;
    std::vector<std::string> skipped_lines;
    std::size_t cut_texts = 0;
    std::size_t split_vouchers = 0;
    std::size_t split_parts = 0;
    std::size_t spread_vouchers = 0;  // with a row spread over several

  private:
    // Posts `rows` as one voucher, with a clearing row of `clearing` öre added when that is not
    // zero.
    std::optional<Failure> Part(const SieVoucher& v, std::span<const SieRow> rows,
                                std::int64_t clearing);
    // What CheckVoucher reads from the account field "NNNN NAME" of an
    // account; nothing when the account has no name. Worked out once per account.
    struct FieldOf {
        int number = 0;
        std::string name;
    };
    // Null when the account has no name among `names_`.
    const FieldOf* AccountField(int account);

    SieImportPlan& plan_;
    // Account names by number, both the file's and, for an append, the ledger's.
    const std::map<int, std::string>& names_;
    // The clearing account, when long vouchers may be split.
    std::optional<int> split_via_;
    std::deque<FieldOf> fields_;  // a deque: the rows point at its names
    // One entry per account number up to kLastAccount: an index into fields_, or -1 while not yet
    // worked out.
    std::vector<int> field_at_ = std::vector<int>(kLastAccount + 1, -1);  // into fields_
};

// The voucher's series and number as the log and the refusals show it.
std::string VoucherName(const SieVoucher& v) { return v.series + " " + v.number; }

// Rows of 100 million or more become rows under the limit on the same
// account, each keeping the line it came from.
std::vector<SieRow> SpreadSieRows(std::span<const SieRow> rows) {
    // Each part keeps its row's account and line, so a refusal still points at the right line of
    // the file.
    std::vector<SieRow> out;
    for (const SieRow& r : rows) {
        const AmountRow one[] = {{r.account, r.ore}};
        for (const AmountRow& part : SpreadOverRows(one))
            out.push_back({r.account, part.ore, r.line});
    }
    return out;
}

// Whether SpreadSieRows would change anything; it seldom does.
bool AnyRowOverLimit(std::span<const SieRow> rows) {
    // True when any row is above kMaxRowOre in either direction.
    return std::any_of(rows.begin(), rows.end(),
                       [](const SieRow& r) { return std::llabs(r.ore) > kMaxRowOre; });
}

const VoucherPlanner::FieldOf* VoucherPlanner::AccountField(int account) {
    // A reference into the cache, so the index found below is stored for the next call.
    int& at = field_at_[static_cast<std::size_t>(account)];
    if (at < 0) {
        auto name = names_.find(account);
        // A missing name is not cached, so it is looked up again on the next call.
        if (name == names_.end()) return nullptr;
        // The field as it would be typed: account 1930 named "BANK" gives "1930 BANK".
        const std::string text = std::to_string(account) + " " + name->second;
        mivra::AccountField field = SplitAccountField(text);
        // Too short a field has no name to post under: CheckVoucher refuses its form.
        if (Trim(text).size() <= 5) field.name.clear();
        // The index is taken before push_back, so it is the new entry's position.
        at = static_cast<int>(fields_.size());
        fields_.push_back({field.number, std::move(field.name)});
    }
    return &fields_[static_cast<std::size_t>(at)];
}

// Checks the rows as posting would and, when they pass, adds their amounts to the plan's balances
// and the checked voucher to the plan.
std::optional<Failure> VoucherPlanner::Part(const SieVoucher& v, std::span<const SieRow> rows,
                                            std::int64_t clearing) {
    // The voucher is checked on its numbers, as posting checks the fields it
    // would have been typed into: an amount of whole öre reads back from its
    // AmountText as the same double.
    std::array<NumberRow, kVoucherRows> numbers{};
    // An unknown account is refused at its row's line. The clearing row, at index rows.size(), has
    // no line of its own and so uses the voucher's line.
    auto row_field = [&](std::size_t i, int account, std::int64_t ore) -> std::optional<Failure> {
        const FieldOf* field = AccountField(account);
        if (!field) {
            int line = i < rows.size() ? rows[i].line : v.line;
            return RefuseAt(line, "Konto " + std::to_string(account) +
                                      " finns inte i kontoplanen och namnges inte av filens "
                                      "#KONTO.");
        }
        // Öre become kronor: 12345 gives 123.45.
        numbers[i] = {field->number, field->name, static_cast<double>(ore) / 100};
        return std::nullopt;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (auto bad = row_field(i, rows[i].account, rows[i].ore)) return bad;
    }
    // The clearing row comes after the voucher's own rows.
    if (clearing != 0) {
        if (auto bad = row_field(rows.size(), *split_via_, clearing)) return bad;
    }
    // An empty text is given as a single blank, so the check always gets a text of at least one
    // character.
    const std::string_view text = v.text.empty() ? std::string_view(" ") : std::string_view(v.text);
    // Checked against the plan's running accounts, so each voucher sees the balances of the ones
    // planned before it.
    auto checked = CheckVoucherRows(plan_.accounts, plan_.properties, v.date, text, numbers);
    if (!checked) {
        return RefuseAt(v.line, "Verifikation " + Utf8FromCp1252(VoucherName(v)) +
                                    " kan inte bokföras: " + checked.failure().message.text);
    }
    // The balances grow as vouchers are planned; these accounts become the new ledger's, or
    // replace the open ledger's.
    for (std::size_t i = 0; i < kVoucherRows; ++i) {
        if (checked->account[i] != 0)
            plan_.accounts.at(checked->account[i]).balance += checked->amount[i];
    }
    plan_.vouchers.push_back(std::move(*checked));
    return std::nullopt;
}

std::optional<Failure> VoucherPlanner::Add(const SieVoucher& v) {
    // A voucher without any row that is not zero posts nothing. It is listed in the log instead of
    // refused.
    if (v.rows.empty()) {
        skipped_lines.push_back("  " + VoucherName(v) + " (rad " + std::to_string(v.line) +
                                "): inga belopp, inte inl\xE4st");
        return std::nullopt;
    }
    // Checked against the plan's year: the file's year on import, the ledger's on append.
    if (v.date < plan_.properties.fiscal_start || v.date > plan_.properties.fiscal_end) {
        return RefuseAt(v.line, "Verifikation " + Utf8FromCp1252(VoucherName(v)) + " har datum " +
                                    SieDateText(v.date) + ", utanför räkenskapsåret " +
                                    SieDateText(plan_.properties.fiscal_start) + "–" +
                                    SieDateText(plan_.properties.fiscal_end) + ".");
    }
    // Only counted for the log; the text is not shortened here.
    if (v.text.size() > kVoucherTextWidth) ++cut_texts;
    // Spread only when some row needs it: nearly every voucher is used as it is.
    const bool any_large = AnyRowOverLimit(v.rows);
    // Spread rows are held here, and the span below points into them.
    const std::vector<SieRow> spread = any_large ? SpreadSieRows(v.rows) : std::vector<SieRow>();
    // A spread that adds rows is counted for the log.
    if (spread.size() > v.rows.size()) ++spread_vouchers;
    std::span<const SieRow> rows =
        any_large ? std::span<const SieRow>(spread) : std::span<const SieRow>(v.rows);
    // A voucher that fits is posted whole, with no clearing row.
    if (rows.size() <= kVoucherRows) return Part(v, rows, 0);

    // The first part's number, counted among the plan's vouchers from 1.
    const int first = static_cast<int>(plan_.vouchers.size()) + 1;
    // Each part takes up to kRowsPerPart rows while the running sum stays within kMaxRowOre. Its
    // clearing row of minus that sum then balances the part. If kVoucherRows is 10, a voucher of
    // 12 small rows becomes parts of 9 and 3 rows, each with a clearing row added.
    for (std::size_t at = 0; at < rows.size();) {
        // The clearing row must stay under the row limit too.
        std::size_t n = 1;
        std::int64_t sum = rows[at].ore;
        while (n < kRowsPerPart && at + n < rows.size() &&
               std::llabs(sum + rows[at + n].ore) <= kMaxRowOre) {
            sum += rows[at + n].ore;
            ++n;
        }
        if (auto bad = Part(v, rows.subspan(at, n), -sum)) return bad;
        at += n;
    }
    const int last = static_cast<int>(plan_.vouchers.size());
    ++split_vouchers;
    split_parts += static_cast<std::size_t>(last - first + 1);
    // The row count in the log is the file's own, before any spreading.
    split_lines.push_back("  " + VoucherName(v) + " (" + std::to_string(v.rows.size()) +
                          " rader) blev verifikation " + std::to_string(first) + "\x96" +
                          std::to_string(last));
    return std::nullopt;
}

// Everything both plans share: the vouchers and what the log says of them.
std::optional<Failure> PlanVouchers(const SieFile& file, const SieImportOptions& options,
                                    const std::map<int, std::string>& names, int room,
                                    SieImportPlan& plan, Log& log) {
    // Without a clearing account, one oversized voucher refuses the whole file, and every such
    // voucher is listed.
    if (!options.split_via) {
        auto oversized = OversizedSieVouchers(file);
        if (!oversized.empty()) {
            std::string text =
                "En verifikation i Mivra har högst 10 rader. Dessa verifikationer "
                "har fler:";
            for (const auto& line : oversized) text += "\n  " + Utf8FromCp1252(line);
            text += "\nAnge ett avräkningskonto så delas de upp i flera verifikationer.";
            return Refuse(text);
        }
    } else if (!names.contains(*options.split_via)) {
        // The clearing account must be named by the file or, when appending, by the ledger.
        return Refuse("Avräkningskontot " + std::to_string(*options.split_via) +
                      " finns inte i kontoplanen.");
    }
    VoucherPlanner planner(plan, names, options.split_via);
    // Room for at least one planned voucher per file voucher; splitting adds more.
    plan.vouchers.reserve(plan.vouchers.size() + file.vouchers.size());
    for (const SieVoucher& v : file.vouchers) {
        if (auto bad = planner.Add(v)) return bad;
        // Checked after each voucher, so the parts a split creates count too. `room` is
        // kMaxVouchers on import and the ledger's free slots on append.
        if (static_cast<int>(plan.vouchers.size()) > room) {
            return Refuse("Filen har fler verifikationer än bokföringsboken har plats för (högst " +
                          std::to_string(kMaxVouchers) + " i en bokföringsbok).");
        }
    }
    log.Line("Verifikationer inl\xE4sta: " + std::to_string(plan.vouchers.size()));
    if (planner.cut_texts > 0) {
        log.Line("Verifikationstexter avkortade till 23 tecken: " +
                 std::to_string(planner.cut_texts));
    }
    if (planner.spread_vouchers > 0) {
        log.Line("Verifikationer med belopp \xF6ver 100 miljoner, delade p\xE5 flera rader: " +
                 std::to_string(planner.spread_vouchers));
    }
    if (!planner.split_lines.empty()) {
        log.Line();
        log.Line("Uppdelade verifikationer (via konto " + std::to_string(*options.split_via) +
                 "): " + std::to_string(planner.split_vouchers) + ", i sammanlagt " +
                 std::to_string(planner.split_parts) + " delar");
        for (const auto& line : planner.split_lines) log.Line(line);
    }
    if (!planner.skipped_lines.empty()) {
        log.Line();
        log.Line("Verifikationer utan belopp:");
        for (const auto& line : planner.skipped_lines) log.Line(line);
    }
    return std::nullopt;
}

// The opening lines of every log: encoding, type and checksum.
void LogHead(Log& log, const SieFile& file) {
    log.Line("Inl\xE4sning av SIE-fil");
    log.Line();
    log.Line(std::string("Teckenkodning: ") + SieEncodingName(file.encoding));
    log.Line("SIE-typ: " + (file.type.empty() ? std::string("anges inte") : file.type));
    // "saknas" covers only a file without any #KSUMMA, since a damaged one is refused before any
    // plan is made.
    log.Line(std::string("Kontrollsumma: ") + (file.has_checksum ? "st\xE4mmer" : "saknas"));
}

// The names the file's #KONTO give, upper case and shortened word by word;
// the shortened ones logged, and then those that still share a name with
// another account, which the user will want to rename.
std::map<int, std::string> FileAccountNames(const SieFile& file, std::vector<std::string>& cut) {
    // Names by account number; `holders` lists the accounts by name, so duplicates can be found
    // once all names are made.
    std::map<int, std::string> names;
    std::map<std::string, std::vector<int>> holders;
    std::set<std::string> shortened;
    for (const auto& [number, account] : file.accounts) {
        std::string name = AccountName(account.name);
        // A name longer than kAccountNameWidth is shortened word by word, and the old and new
        // names are both logged.
        if (name.size() > kAccountNameWidth) {
            std::string fitted = ShortenWords(name, kAccountNameWidth);
            cut.push_back("  " + std::to_string(number) + " " + name + " -> " + fitted);
            shortened.insert(fitted);
            name = fitted;
        }
        names[number] = name;
        holders[name].push_back(number);
    }
    // Only shortened names are checked for duplicates. A name given twice in the file is not
    // listed, while a shortened name that meets any other account's name is.
    for (const std::string& name : shortened) {
        const std::vector<int>& numbers = holders[name];
        if (numbers.size() < 2) continue;
        std::string line = "  Samma namn " + name + ":";
        for (int number : numbers) line += " " + std::to_string(number);
        cut.push_back(line);
    }
    return names;
}

// Nothing is written when no name was shortened.
void LogCutNames(Log& log, const std::vector<std::string>& cut) {
    if (cut.empty()) return;
    log.Line();
    log.Line("Kontonamn avkortade till 13 tecken:");
    for (const auto& line : cut) log.Line(line);
}

}  // namespace

namespace {

// The range of VAT accounts whose use marks a chart as EU-BAS when the file names no chart.
constexpr int kFirstEuVatAccount = 2610;
constexpr int kLastEuVatAccount = 2649;

// True when any account in the range is named, has a balance, or carries a voucher row.
bool UsesEuVatAccounts(const SieFile& f) {
    auto in_range = [](int n) { return n >= kFirstEuVatAccount && n <= kLastEuVatAccount; };
    auto any_key = [&](const auto& map) {
        // The first key at or above 2610 decides: with keys {2440, 2650} it is 2650, outside the
        // range, so false.
        auto it = map.lower_bound(kFirstEuVatAccount);
        return it != map.end() && in_range(it->first);
    };
    if (any_key(f.accounts) || any_key(f.opening) || any_key(f.closing) ||
        any_key(f.previous_closing)) {
        return true;
    }
    // The rows are scanned only when no map has such an account.
    for (const SieVoucher& v : f.vouchers) {
        for (const SieRow& r : v.rows) {
            if (in_range(r.account)) return true;
        }
    }
    return false;
}

}  // namespace

// The copied vouchers' views still point into `other`'s stores, so they are moved to this object's
// own copies.
SieFile::SieFile(const SieFile& other) : SieFileContent(other) { ViewOwnStores(other); }

SieFile& SieFile::operator=(const SieFile& other) {
    if (this != &other) {
        SieFileContent::operator=(other);
        ViewOwnStores(other);
    }
    return *this;
}

// Each view keeps its offset and length: rows starting at other.row_store.data() + 5 start at
// row_store.data() + 5 here. Empty views stay empty, so a store's data pointer is never used on
// them. The vouchers must match `other`'s one for one, as they do right after a copy.
void SieFile::ViewOwnStores(const SieFile& other) {
    for (std::size_t i = 0; i < vouchers.size(); ++i) {
        const SieVoucher& theirs = other.vouchers[i];
        SieVoucher& v = vouchers[i];
        v.rows = theirs.rows.empty()
                     ? std::span<const SieRow>()
                     : std::span<const SieRow>(
                           row_store.data() + (theirs.rows.data() - other.row_store.data()),
                           theirs.rows.size());
        v.text = theirs.text.empty()
                     ? std::string_view()
                     : std::string_view(
                           text_store.data() + (theirs.text.data() - other.text_store.data()),
                           theirs.text.size());
    }
}

// The file's #KPTYP decides when present: "EUBAS97" or any "BAS2…" means EU-BAS, and every other
// value means the old chart. Without it, the VAT accounts decide.
bool SieFile::EuBas() const {
    if (chart_type.empty()) return UsesEuVatAccounts(*this);
    return chart_type == "EUBAS97" || chart_type.starts_with("BAS2");
}

// The reason the import log gives for the chart it chose.
std::string SieFile::ChartReason() const {
    if (!chart_type.empty()) return "enligt filens #KPTYP " + chart_type;
    return EuBas() ? "filen anger ingen #KPTYP men anv\xE4nder momskontona 2610-2649"
                   : "filen anger ingen #KPTYP och anv\xE4nder inga momskonton 2610-2649";
}

const char* SieEncodingName(SieEncoding e) {
    switch (e) {
        case SieEncoding::Utf8:
            return "UTF-8";
        case SieEncoding::Windows1252:
            return "Windows-1252 (Latin-1)";
        case SieEncoding::Cp437:
            break;
    }
    // CP437 is the last case, so the switch needs no default.
    return "CP437 (PC8)";
}

Outcome<SieFile> ParseSie(std::string_view bytes) {
    // A UTF-8 byte order mark is dropped before anything else.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // A NUL byte means the file is not text.
    if (bytes.find('\0') != std::string_view::npos) return NotSie();
    SieRecordReader records(bytes);
    const SieRecordView* r = records.Next();
    // The first record's label must have at least two characters, or the file is not SIE.
    if (!r || r->label.size() < 2) return NotSie();

    SieFile file;
    // Decided once over the whole file, so every text in it is decoded the same way.
    file.encoding = DetectEncoding(bytes);
    // One pass for both: a damaged checksum is said before anything the
    // records themselves are refused for, so the records are summed to the
    // end even after one was refused.
    ChecksumCheck checksum;
    Reader reader(file, file.encoding);
    std::optional<Failure> refused;
    // Both checkers see every record. After a refusal, records are still summed until the checksum
    // is settled, so a damaged file is reported as damaged instead of with a record refusal.
    for (; r; r = records.Next()) {
        checksum.Record(*r);
        if (!refused) {
            refused = reader.Record(*r);
        } else if (checksum.settled()) {
            break;
        }
    }
    file.has_checksum = checksum.present();
    // A checksum failure comes first, then a record refusal, then a voucher left open.
    if (auto bad = checksum.Outcome()) return *bad;
    if (refused) return *refused;
    if (auto bad = reader.Finish()) return *bad;
    return file;
}

// Counts rows after spreading, since spreading can push a voucher over the limit. Each listed line
// names the voucher, its #VER line and its row count.
std::vector<std::string> OversizedSieVouchers(const SieFile& file) {
    std::vector<std::string> lines;
    for (const SieVoucher& v : file.vouchers) {
        const std::size_t rows =
            AnyRowOverLimit(v.rows) ? SpreadSieRows(v.rows).size() : v.rows.size();
        if (rows > kVoucherRows) {
            lines.push_back(VoucherName(v) + " (rad " + std::to_string(v.line) +
                            "): " + std::to_string(rows) + " rader");
        }
    }
    return lines;
}

Outcome<SieImportPlan> PlanSieImport(const SieFile& file, const SieImportOptions& options) {
    // A new ledger needs a fiscal year, and only #RAR 0 gives one.
    if (!file.fiscal_start || !file.fiscal_end) {
        return Refuse(
            "Filen anger inget räkenskapsår (#RAR 0), så Mivra vet inte vilket år den "
            "nya bokföringsboken ska gälla.");
    }
    // The file's name, year and chart go through the same check as properties typed for a new
    // ledger.
    PropertiesInput input{file.business_name, FormatLedgerDate(*file.fiscal_start),
                          FormatLedgerDate(*file.fiscal_end), file.EuBas()};
    auto values = CheckProperties(input, PropertiesMode::NewLedger, "");
    if (!values) return Refuse("Räkenskapsåret i filen (#RAR 0): " + values.failure().message.text);

    SieImportPlan plan;
    plan.properties = values->properties;
    plan.sru = SruSettingsFromSie(file.sru);
    plan.chart_flag = values->chart_flag;
    // The chart flag is kept in the balance of the settings slot.
    plan.accounts.at(kSettingsSlot).balance = plan.chart_flag;
    Log log;
    LogHead(log, file);
    log.Line("F\xF6retag: " + std::string(Trim(plan.properties.business_name)));
    log.Line("R\xE4kenskaps\xE5r: " + SieDateText(plan.properties.fiscal_start) + " - " +
             SieDateText(plan.properties.fiscal_end));
    log.Line("Kontoplan: " + values->ChartType() + " (" + file.ChartReason() + ")");
    if (!file.org_nr.empty()) {
        // An invalid organisation number is logged and dropped, not refused.
        if (auto normal = NormalizeOrgNumber(file.org_nr)) {
            plan.org_nr = *normal;
            log.Line("Organisationsnummer: " + plan.org_nr);
        } else {
            log.Line("Organisationsnumret " + file.org_nr +
                     " \xE4r inget giltigt organisationsnummer och sparas inte.");
        }
    }

    std::vector<std::string> cut;
    std::map<int, std::string> names = FileAccountNames(file, cut);
    // Names are padded to the field's width, as the ledger stores them.
    for (const auto& [number, name] : names)
        plan.accounts.at(number).name = PadField(name, kAccountNameWidth);
    log.Line("Konton: " + std::to_string(names.size()));

    // Many programs leave the opening balances out and give last year's
    // closing balances instead.
    const bool from_previous = file.opening.empty() && !file.previous_closing.empty();
    const auto& opening = from_previous ? file.previous_closing : file.opening;
    std::map<int, std::int64_t> ore;
    int opening_count = 0;
    for (const auto& [number, balance] : opening) {
        // Only balance accounts, up to 2999, with a balance other than zero.
        if (number > 2999 || balance.ore == 0) continue;
        // An account with an opening balance needs a name, or it could not be shown.
        if (!names.contains(number)) {
            return RefuseAt(balance.line, "Konto " + std::to_string(number) +
                                              " har ingående balans men namnges inte av filens "
                                              "#KONTO.");
        }
        double value = static_cast<double>(balance.ore) / 100;
        // A balance over kMaxBalance kronor is refused at its record's line.
        if (std::fabs(value) > kMaxBalance) return RefuseAt(balance.line, kBalanceLimitText);
        plan.accounts.at(number).opening_balance = value;
        plan.accounts.at(number).balance = value;
        // Opening balances in öre, kept for the closing comparison below.
        ore[number] = balance.ore;
        ++opening_count;
    }
    log.Line(
        "Ing\xE5"
        "ende balanser: " +
        std::to_string(opening_count) +
        (from_previous ? " (fr\xE5n f\xF6reg\xE5"
                         "ende \xE5rs utg\xE5"
                         "ende balanser, #UB -1)"
                       : ""));

    // A new ledger has room for kMaxVouchers.
    if (auto bad = PlanVouchers(file, options, names, kMaxVouchers, plan, log)) return *bad;
    LogCutNames(log, cut);

    // The file's own closing balances against what its vouchers give,
    // summed by account number first.
    std::vector<std::int64_t> moved(kLastAccount + 1);
    std::vector<bool> moves(kLastAccount + 1);
    for (const SieVoucher& v : file.vouchers) {
        for (const SieRow& r : v.rows) {
            moved[static_cast<std::size_t>(r.account)] += r.ore;
            moves[static_cast<std::size_t>(r.account)] = true;
        }
    }
    for (int n = kFirstAccount; n <= kLastAccount; ++n)
        if (moves[static_cast<std::size_t>(n)]) ore[n] += moved[static_cast<std::size_t>(n)];
    if (!file.closing.empty() || !file.result.empty()) {
        // Only the records the file has are compared: a file without #RES
        // states nothing about the result accounts.
        const bool has_closing = !file.closing.empty();
        const bool has_result = !file.result.empty();
        if (!has_result)
            log.Line("Filen har inga resultat (#RES 0); resultatkontona j\xE4mf\xF6rs inte.");
        if (!has_closing) {
            log.Line(
                "Filen har inga utg\xE5"
                "ende balanser (#UB 0); balanskontona j\xE4mf\xF6rs inte.");
        }
        std::vector<std::string> differ;
        std::map<int, std::int64_t> stated;
        // #UB covers the balance accounts and #RES the result accounts; a record of the other kind
        // is not compared.
        for (const auto& [n, b] : file.closing)
            if (n < kFirstResultAccount) stated[n] = b.ore;
        for (const auto& [n, b] : file.result)
            if (n >= kFirstResultAccount) stated[n] = b.ore;
        std::map<int, std::int64_t> all;
        for (const auto& [n, value] : ore) {
            // A computed balance is compared only when the file has records of that account's
            // kind.
            if (n < kFirstResultAccount ? has_closing : has_result) all[n] = value;
        }
        // An account the file states but never moves is compared against 0.
        for (const auto& [n, value] : stated) all.try_emplace(n, 0);
        for (const auto& [n, computed] : all) {
            auto it = stated.find(n);
            // An account with movements but no stated balance counts as stated 0. For example, a
            // computed 1930 of 500.00 with no #UB for 1930 is listed as filen 0.00, beräknat
            // 500.00.
            std::int64_t given = it == stated.end() ? 0 : it->second;
            if (given != computed) {
                differ.push_back("  " + std::to_string(n) + "  filen: " + OreText(given) +
                                 "  ber\xE4knat: " + OreText(computed));
            }
        }
        if (!differ.empty()) {
            log.Line();
            log.Line(
                "Konton d\xE4r filens utg\xE5"
                "ende saldo (#UB 0, #RES 0) skiljer sig fr\xE5n "
                "ing\xE5"
                "ende balans plus verifikationer:");
            for (const auto& line : differ) log.Line(line);
        }
    }
    plan.log = std::move(log.text());
    return plan;
}

// Starts from the open ledger's properties, chart flag and accounts, so the vouchers are checked
// against the ledger as it stands.
Outcome<SieImportPlan> PlanSieAppend(const SieFile& file, const Ledger& ledger,
                                     const SieImportOptions& options) {
    SieImportPlan plan;
    plan.properties = ledger.properties;
    plan.chart_flag = ledger.accounts.chart_flag();
    plan.accounts = ledger.accounts;
    Log log;
    LogHead(log, file);

    std::vector<std::string> cut;
    std::map<int, std::string> names = FileAccountNames(file, cut);
    std::vector<std::string> added;
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        // The ledger's own names win over the file's for accounts in use, so posting keeps the
        // chart's names.
        if (ledger.accounts.at(n).InUse()) {
            names[n] = std::string(TrimRight(ledger.accounts.at(n).name));
        }
    }
    // Only the ledger's free voucher slots are room.
    const int room = kMaxVouchers - ledger.voucher_count();
    if (auto bad = PlanVouchers(file, options, names, room, plan, log)) return *bad;
    // Accounts in use in the plan but not in the ledger are those the vouchers brought in; they
    // are listed in the log.
    for (int n = kFirstAccount; n <= kLastAccount; ++n) {
        if (!ledger.accounts.at(n).InUse() && plan.accounts.at(n).InUse())
            added.push_back("  " + std::to_string(n) + " " +
                            std::string(TrimRight(plan.accounts.at(n).name)));
    }
    if (!added.empty()) {
        log.Line();
        log.Line("Nya konton i kontoplanen:");
        for (const auto& line : added) log.Line(line);
    }
    LogCutNames(log, cut);
    plan.log = std::move(log.text());
    return plan;
}

// Refuses a path that cannot hold a new ledger, and moves any existing side files of that path
// aside first.
Status CreateLedgerFromSie(const CreateContext& ctx, const std::string& path,
                           const SieImportPlan& plan) {
    if (auto refusal = NewLedgerPathRefusal(ctx, path)) return *refusal;
    auto moved = MoveSideFilesAside(path, ctx.files, HistoryNow());
    if (!moved) return moved.failure();
    CreatedLedger content;
    content.properties = plan.properties;
    content.accounts = plan.accounts;
    // The chart flag is set again here, from the plan's own value.
    content.accounts.at(kSettingsSlot).balance = plan.chart_flag;
    // The files beside the ledger first, the ledger itself last and in one
    // write (one sync): until it has its name, nothing claims the import done.
    auto written = [&]() -> bool {
        if (!plan.org_nr.empty()) {
            LedgerSettings settings;
            settings.org_nr = plan.org_nr;
            if (!SaveLedgerSettings(path, settings, ctx.files)) return false;
        }
        if (!SaveSruSettings(path, plan.sru, ctx.files)) return false;
        const std::vector<std::byte> image = LedgerImage(content, plan.vouchers);
        return WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
            ctx.files);
    }();
    // On failure every file written here is removed and the side files are moved back, so the path
    // is left as it was found.
    if (!written) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        if (!plan.org_nr.empty()) std::filesystem::remove(LedgerSettingsPath(path), ec);
        std::filesystem::remove(SruSettingsPath(path), ec);
        // The outer optional is the move's outcome; the inner one is present only when something
        // was moved.
        if (*moved) PutSideFilesBack(path, **moved, ctx.files);
        return Refuse("Det gick inte att skriva den nya bokföringsboken. Ingenting har sparats.");
    }
    const int count = static_cast<int>(plan.vouchers.size());
    // With no vouchers the history still records that the ledger came from an SIE file.
    HistoryEvent event = count > 0 ? VouchersPostedEvent(1, count, PostedBy::Sie)
                                   : HistoryEvent{"sie", "läst från en SIE-fil"};
    std::vector<HistoryEvent> events{event};
    // When side files were moved aside, the user is told, and the creation event is logged before
    // the posting.
    if (*moved) {
        ctx.ui.ShowMessage(MovedAsideNotice(**moved));
        events.insert(events.begin(), LedgerCreatedEvent((*moved)->folder));
    }
    // A failed history record is only shown; the ledger itself is written.
    if (auto failed = RecordHistory(path, events, ctx.files)) ctx.ui.ShowMessage(*failed);
    return Success();
}

// Writes the vouchers after the last one, then the changed accounts. On any failure it puts the
// accounts back and cuts the file to its old length.
Status AppendSieVouchers(Ledger& ledger, const SieImportPlan& plan) {
    const Failure failed = Refuse(
        "Det gick inte att skriva verifikationerna i bokföringsboken. Ingen av dem har "
        "bokförts; bokföringsboken är som förut.");
    if (!ledger.is_open()) return failed;
    // The old length is what the file is truncated to if a later step fails.
    auto old_length = ledger.file()->Length();
    if (!old_length) return failed;
    // The accounts before the change, kept to restore them.
    const AccountTable before = ledger.accounts;
    // One buffer for all vouchers, so they go out in a single write.
    std::vector<std::byte> vouchers(plan.vouchers.size() * kVoucherView);
    for (std::size_t i = 0; i < plan.vouchers.size(); ++i)
        std::memcpy(vouchers.data() + i * kVoucherView, EncodeVoucher(plan.vouchers[i]).data(),
                    kVoucherView);
    // The vouchers first: until the accounts follow, the next opening
    // rebuilds the balances from them, and a failure cuts them off again.
    bool ok =
        vouchers.empty() || ledger.file()->WriteAt(VoucherOffset(ledger.next_voucher_no), vouchers);
    ok = ok && ledger.Sync();
    std::vector<int> changed;
    // Only accounts whose name or balance changed are written. The loop stops at the first failed
    // write.
    for (int n = kFirstAccount; ok && n <= kLastAccount; ++n) {
        const AccountRecord& a = plan.accounts.at(n);
        const AccountRecord& b = before.at(n);
        if (a.name == b.name && a.balance == b.balance) continue;
        ledger.accounts.at(n) = a;
        changed.push_back(n);
        ok = ledger.WriteAccount(n);
    }
    ok = ok && ledger.Sync();
    // The rollback's own results are ignored; it can only try.
    if (!ok) {
        for (int n : changed) {
            ledger.accounts.at(n) = before.at(n);
            (void)ledger.WriteAccount(n);
        }
        (void)ledger.file()->Truncate(*old_length);
        (void)ledger.Sync();
        return failed;
    }
    // Advanced only on success. RecordSieVouchers works out the posted range from this number.
    ledger.next_voucher_no += static_cast<int>(plan.vouchers.size());
    return Success();
}

// Must run right after a successful AppendSieVouchers. With next_voucher_no 46 and 5 vouchers, it
// records 41–45 and passes 40.
std::optional<MessageBox> RecordSieVouchers(const Ledger& ledger, const SieImportPlan& plan,
                                            FileLayer& files) {
    const int count = static_cast<int>(plan.vouchers.size());
    if (count == 0) return std::nullopt;
    const int first = ledger.next_voucher_no - count;
    return RecordHistory(ledger.ledger_path,
                         VouchersPostedEvent(first, ledger.next_voucher_no - 1, PostedBy::Sie),
                         files, first - 1);
}

// The whole file as bytes, or nothing when it cannot be opened, measured or read.
std::optional<std::string> ReadSieFileBytes(FileLayer& files, const std::string& path) {
    auto f = files.Open(path, OpenMode::Read);
    if (!f) return std::nullopt;
    auto length = f->Length();
    if (!length) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*length), '\0');
    if (!f->ReadAt(0, std::as_writable_bytes(std::span(bytes)))) return std::nullopt;
    return bytes;
}

namespace {

// Whether each record in turn lies outside every block, following the
// braces as the reader does: a voucher's block after #VER ends at its first
// "}", any other block at its matching one. The reader takes its flag only
// from outside the blocks, so the flag is set there.
class TopLevel {
  public:
    // Returns true for a record outside every block, including #VER itself; a voucher's rows and
    // any other brace block return false.
    bool operator()(const SieRecord& r) {
        const std::string& l = r.label;
        // A record after #VER other than "{" is taken as outside, as the reader takes it.
        if (state_ == State::AfterVer) {
            state_ = l == "{" ? State::InVer : State::Outside;
            if (state_ == State::InVer) return false;
        }
        if (state_ == State::InOther) {
            if (l == "{") ++depth_;
            if (l == "}" && --depth_ == 0) state_ = State::Outside;
            return false;
        }
        if (state_ == State::InVer) {
            if (l == "}") state_ = State::Outside;
            return false;
        }
        if (l == "{") {
            state_ = State::InOther;
            depth_ = 1;
            return false;
        }
        if (l == "#VER") state_ = State::AfterVer;
        return true;
    }

  private:
    enum class State { Outside, AfterVer, InVer, InOther } state_ = State::Outside;
    int depth_ = 0;
};

}  // namespace

// Gives the file with its flag set to 1 by rewriting the first #FLAGGA outside every block, or by
// adding one at the start. Gives nothing when that flag comes after a #KSUMMA, where changing it
// would change the summed bytes.
std::optional<std::string> MarkSieRead(std::string_view bytes) {
    std::size_t bom = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::vector<SieRecord> records = SplitSieRecords(bytes.substr(bom));
    bool after_sum = false;
    TopLevel top_level;
    for (const SieRecord& r : records) {
        if (!top_level(r)) continue;
        // Any #KSUMMA outside a block counts, the opening one included.
        if (r.label == "#KSUMMA") after_sum = true;
        if (r.label != "#FLAGGA") continue;
        if (after_sum) return std::nullopt;
        // The record's begin and end count from after the byte order mark, so the mark is added
        // back.
        std::string out(bytes.substr(0, bom + r.begin));
        out += "#FLAGGA 1";
        out += bytes.substr(bom + r.end);
        return out;
    }
    // Without a flag record, one is put first after any byte order mark, with the line end the
    // file uses: CR LF when the file holds any CR LF, LF otherwise.
    const bool crlf = bytes.find("\r\n") != std::string_view::npos;
    std::string out(bytes.substr(0, bom));
    out += crlf ? "#FLAGGA 1\r\n" : "#FLAGGA 1\n";
    out += bytes.substr(bom);
    return out;
}

}  // namespace mivra
