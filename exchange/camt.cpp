/*
 * Reads a camt.053 statement or camt.054 notification with pugixml into a BankStatement.
 * CamtReader first records where each newline falls so that node offsets can be reported as line
 * numbers. Read parses the XML and checks that the root is a Document in the camt namespace. It
 * then chooses the variant from that namespace and calls Statement for each statement or
 * notification. Statement reads the account and its balances, calls Entry for each entry, and
 * checks the booked lines against the balances. Entry produces one line, or one line per
 * transaction for a batch. The first Failure from any step stops the whole read.
 */
#include "exchange/camt.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

#include "text/cp1252.h"

namespace mivra {
namespace {

// Only the prefix is fixed. The digit that follows tells a notification (4) from a statement, and
// any version suffix after that is accepted.
constexpr std::string_view kCamtNamespace = "urn:iso:std:iso:20022:tech:xsd:camt.05";

// Prefixes are compared by namespace elsewhere, so names are matched without them.
std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace an element's prefix is bound to, found on it or its ancestors.
std::string_view NamespaceOf(pugi::xml_node n) {
    std::string_view name = n.name();
    auto colon = name.find(':');
    // An unprefixed element looks up the default namespace declaration "xmlns".
    std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (; n; n = n.parent()) {
        if (auto a = n.attribute(attribute.c_str())) return a.value();
    }
    return "";
}

// Because of the prefix match, any camt.05x version passes, whatever prefix the file binds it to.
bool InCamt(const pugi::xml_node& n) { return NamespaceOf(n).starts_with(kCamtNamespace); }

// Children of `parent` in the camt namespace with this local name.
std::vector<pugi::xml_node> Children(const pugi::xml_node& parent, std::string_view local) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && LocalName(c) == local && InCamt(c))
            found.push_back(c);
    }
    return found;
}

// Returns the first match, or a null node. A null pugi node yields null children, so the lookups
// below can be chained without checks.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && LocalName(c) == local && InCamt(c)) return c;
    }
    return {};
}

// The walk stops at the first missing step and returns the null node.
pugi::xml_node Path(pugi::xml_node n, std::initializer_list<std::string_view> steps) {
    for (std::string_view step : steps) {
        if (!n) break;
        n = Child(n, step);
    }
    return n;
}

// A missing node reads as empty text, so absent optional elements simply give empty fields.
std::string_view Text(const pugi::xml_node& n) { return n ? n.child_value() : ""; }

// Converts from UTF-8 to Windows-1252, lossily, and trims.
std::string Cp1252(std::string_view utf8) { return std::string(Trim(Cp1252FromUtf8Lossy(utf8))); }

class CamtReader {
  public:
    explicit CamtReader(std::string_view bytes) : bytes_(bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') line_ends_.push_back(static_cast<std::ptrdiff_t>(i));
        }
    }
    Outcome<BankStatement> Read();

  private:
    int LineOf(const pugi::xml_node& n) const { return LineAt(n.offset_debug()); }
    int LineAt(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        return 1 + static_cast<int>(std::lower_bound(line_ends_.begin(), line_ends_.end(), offset) -
                                    line_ends_.begin());
    }
    std::optional<Failure> Amount(const pugi::xml_node& amt, std::int64_t& ore) const;
    std::optional<Failure> Statement(const pugi::xml_node& stmt);
    std::optional<Failure> Entry(const pugi::xml_node& ntry, const std::string& account);
    // A Dt child is preferred over DtTm, and the date is 0 or absent when neither exists.
    std::optional<std::int32_t> Date(const pugi::xml_node& holder) const {
        if (auto d = Child(holder, "Dt")) return ParseIsoDate(Text(d));
        if (auto d = Child(holder, "DtTm")) return ParseIsoDate(Text(d));
        return std::nullopt;
    }

    std::string_view bytes_;
    std::vector<std::ptrdiff_t> line_ends_;
    BankStatement out_;
};

// Refuses a missing node, unparsable text or a negative value. The sign comes separately from
// CdtDbtInd, and the decimal point is '.'.
std::optional<Failure> CamtReader::Amount(const pugi::xml_node& amt, std::int64_t& ore) const {
    auto value = ParseBankAmount(Text(amt), '.');
    if (!amt || !value || *value < 0)
        return BankRefusalAt(LineOf(amt), "Felaktigt belopp: \"" + std::string(Text(amt)) + "\".");
    ore = *value;
    return std::nullopt;
}

Outcome<BankStatement> CamtReader::Read() {
    pugi::xml_document doc;
    auto parsed =
        doc.load_buffer(bytes_.data(), bytes_.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        // The parse error offset is mapped to a line as well.
        return BankRefusalAt(LineAt(parsed.offset), std::string("Filen är ingen korrekt XML (") +
                                                        parsed.description() +
                                                        "). Ingenting har lästs in.");
    }
    pugi::xml_node root = doc.document_element();
    if (LocalName(root) != "Document" || !InCamt(root))
        return BankRefusal("Filen är ingen camt-fil. " + std::string(kBankFormatsText));
    std::string_view ns = NamespaceOf(root);
    // For "urn:iso:std:iso:20022:tech:xsd:camt.054.001.02" the rest after the prefix is
    // "4.001.02", so the file reads as a notification.
    bool notification = ns.substr(kCamtNamespace.size()).starts_with("4");
    out_.format = notification ? "camt.054" : "camt.053";
    // A missing message element gives a null node and no children, so the statement ends up empty
    // without a refusal.
    pugi::xml_node message = Child(root, notification ? "BkToCstmrDbtCdtNtfctn" : "BkToCstmrStmt");
    for (const auto& stmt : Children(message, notification ? "Ntfctn" : "Stmt")) {
        if (auto bad = Statement(stmt)) return *bad;
    }
    return std::move(out_);
}

std::optional<Failure> CamtReader::Statement(const pugi::xml_node& stmt) {
    BankBalance balance;
    pugi::xml_node id = Path(stmt, {"Acct", "Id"});
    balance.account =
        Cp1252(Child(id, "IBAN") ? Text(Child(id, "IBAN")) : Text(Path(id, {"Othr", "Id"})));
    for (const auto& bal : Children(stmt, "Bal")) {
        std::string_view code = Text(Path(bal, {"Tp", "CdOrPrtry", "Cd"}));
        std::int64_t ore = 0;
        if (auto bad = Amount(Child(bal, "Amt"), ore)) return bad;
        if (Text(Child(bal, "CdtDbtInd")) == "DBIT") ore = -ore;
        // OPBD always wins. PRCD is used only while no opening is set, so PRCD followed by OPBD
        // still ends with OPBD.
        if (code == "OPBD" || (code == "PRCD" && !balance.opening)) balance.opening = ore;
        if (code == "CLBD") {
            balance.closing = ore;
            // The date is read from the Dt element's own Dt or DtTm child, and is 0 when absent.
            balance.closing_date = Date(Child(bal, "Dt")).value_or(0);
        }
    }
    // Marks where this statement's lines start, so the check sums only its own entries.
    std::size_t first = out_.lines.size();
    for (const auto& ntry : Children(stmt, "Ntry")) {
        if (auto bad = Entry(ntry, balance.account)) return bad;
    }
    if (balance.opening && balance.closing) {
        std::int64_t sum = *balance.opening;
        for (std::size_t i = first; i < out_.lines.size(); ++i) {
            // Only booked lines count. An opening of 1000.00 with booked +250.00 and -50.00 and a
            // pending +10.00 must close at 1200.00.
            if (out_.lines[i].not_booked.empty()) sum += out_.lines[i].ore;
        }
        if (sum != *balance.closing) {
            out_.notes.push_back("Kontoutdraget för " + Utf8FromCp1252(balance.account) +
                                 " går inte ihop: ingående saldo " +
                                 BankAmountText(*balance.opening) +
                                 " + raderna = " + BankAmountText(sum) + ", utgående saldo " +
                                 BankAmountText(*balance.closing) + ".");
        }
    }
    // The balance is kept even when opening or closing is missing and no check was made.
    out_.balances.push_back(std::move(balance));
    return std::nullopt;
}

std::optional<Failure> CamtReader::Entry(const pugi::xml_node& ntry, const std::string&) {
    BankLine line;
    line.line = LineOf(ntry);
    pugi::xml_node amt = Child(ntry, "Amt");
    std::int64_t ore = 0;
    if (auto bad = Amount(amt, ore)) return bad;
    std::string_view indicator = Text(Child(ntry, "CdtDbtInd"));
    if (indicator != "CRDT" && indicator != "DBIT")
        return BankRefusalAt(LineOf(ntry), "CdtDbtInd saknas eller är varken CRDT eller DBIT.");
    const bool credit = indicator == "CRDT";
    line.ore = credit ? ore : -ore;
    line.currency = Cp1252(amt.attribute("Ccy").value());
    std::string_view reversal = Text(Child(ntry, "RvslInd"));
    // In XML boolean form, both "true" and "1" mean a reversal.
    line.reversal = reversal == "true" || reversal == "1";
    pugi::xml_node sts = Child(ntry, "Sts");
    // Accepts a status given either inside a Cd child or as the Sts text itself.
    std::string status(Child(sts, "Cd") ? Text(Child(sts, "Cd")) : Text(sts));
    if (status == "PDNG") {
        line.not_booked = "preliminär hos banken (PDNG)";
    } else if (status == "INFO") {
        line.not_booked = "endast information (INFO)";
    } else if (status != "BOOK") {
        line.not_booked = "status " + status + " hos banken";
    }
    line.date = Date(Child(ntry, "BookgDt")).value_or(0);
    // Only booked lines must have a booking day; other lines may keep date 0.
    if (line.date == 0 && line.not_booked.empty())
        return BankRefusalAt(line.line, "Bokförd rad utan bokföringsdag (BookgDt).");
    line.bank_ref = Cp1252(Text(Child(ntry, "AcctSvcrRef")));
    line.message = Cp1252(Text(Child(ntry, "AddtlNtryInf")));

    // Counterparty, message and reference of one transaction; the party is
    // the payer of money in and the payee of money out.
    auto details = [&](const pugi::xml_node& tx, BankLine& into) {
        // For money in, the party is the debtor, and for money out, the creditor. The name may sit
        // under Pty or directly in the element.
        pugi::xml_node party = Path(tx, {"RltdPties", credit ? "Dbtr" : "Cdtr"});
        std::string_view name =
            Child(party, "Pty") ? Text(Path(party, {"Pty", "Nm"})) : Text(Child(party, "Nm"));
        if (!name.empty()) into.counterparty = Cp1252(name);
        pugi::xml_node rmt = Child(tx, "RmtInf");
        std::string ustrd;
        // Unstructured remittance lines are joined with single spaces.
        for (const auto& u : Children(rmt, "Ustrd")) {
            if (!ustrd.empty()) ustrd += ' ';
            ustrd += Text(u);
        }
        if (!ustrd.empty()) into.message = Cp1252(ustrd);
        std::string_view ref = Text(Path(rmt, {"Strd", "CdtrRefInf", "Ref"}));
        if (!ref.empty()) into.reference = Cp1252(ref);
        // Falls back to AddtlTxInf only when neither the entry's information nor Ustrd gave a
        // message.
        if (into.message.empty()) into.message = Cp1252(Text(Child(tx, "AddtlTxInf")));
    };

    std::vector<pugi::xml_node> txs;
    for (const auto& d : Children(ntry, "NtryDtls")) {
        for (const auto& tx : Children(d, "TxDtls")) txs.push_back(tx);
    }
    // A batch: one line per transaction when each has its own amount and
    // they add up to the entry; otherwise the entry stays one line.
    std::vector<std::int64_t> amounts;
    for (const auto& tx : txs) {
        // Uses the transaction's Amt, otherwise AmtDtls/TxAmt/Amt.
        pugi::xml_node a =
            Child(tx, "Amt") ? Child(tx, "Amt") : Path(tx, {"AmtDtls", "TxAmt", "Amt"});
        std::int64_t each = 0;
        // The first transaction without an amount stops collecting, which leaves the list short
        // and prevents a split.
        if (!a) break;
        if (auto bad = Amount(a, each)) return bad;
        amounts.push_back(each);
    }
    std::int64_t total = 0;
    for (auto a : amounts) total += a;
    // An entry of 300.00 with transactions of 100.00 and 200.00 splits into two lines. With 100.00
    // and 150.00 it stays one line that carries the first transaction's details.
    if (txs.size() > 1 && amounts.size() == txs.size() && total == ore) {
        for (std::size_t i = 0; i < txs.size(); ++i) {
            // Each part starts as a copy of the entry, with its date, currency, status and
            // reversal flag.
            BankLine part = line;
            part.line = LineOf(txs[i]);
            part.ore = credit ? amounts[i] : -amounts[i];
            details(txs[i], part);
            std::string own = Cp1252(Text(Path(txs[i], {"Refs", "AcctSvcrRef"})));
            // A transaction keeps its own reference when that differs from the entry's; otherwise
            // the entry reference gets a position, as "REF/2" for the second.
            if (!own.empty() && own != line.bank_ref) {
                part.bank_ref = own;
            } else if (!line.bank_ref.empty()) {
                part.bank_ref = line.bank_ref + "/" + std::to_string(i + 1);
            }
            out_.lines.push_back(std::move(part));
        }
        return std::nullopt;
    }
    // A single line takes only the first transaction's counterparty, message and reference.
    if (!txs.empty()) details(txs.front(), line);
    out_.lines.push_back(std::move(line));
    return std::nullopt;
}

}  // namespace

Outcome<BankStatement> ReadCamt(std::string_view bytes) { return CamtReader(bytes).Read(); }

}  // namespace mivra
