/*
 * Builds the two text files that Skatteverket's e-service takes for an income-tax return, and
 * checks the identity they carry. SruSenderFor first turns the user's organisation number or
 * personnummer and postal address into an SruSender. InfoSruFile writes that sender with an
 * SruStamp, and BlanketterSruFile writes one block per form of the return from computed SruValues.
 * Both files end each line with CR LF and pass free text through Latin1. The same stamp should go
 * to both files, since each repeats its date and time.
 */
#include "exchange/sru_file.h"

#include <cstdio>
#include <ctime>

#include "ledger/org_number.h"
#include "text/cp1252.h"

#ifndef MIVRA_VERSION_TEXT
// An empty fallback leaves #PROGRAM with the program name and a trailing blank, which Latin1 then
// trims away.
#define MIVRA_VERSION_TEXT ""
#endif

namespace mivra {

namespace {

constexpr const char* kTitle = "Inkomstdeklaration";

// A LedgerDate keeps only two year digits (YYMMDD); 99 is taken as 1999 and every other value as
// 2000 onward.
int FullYear(int ledger_date) {
    int yy = ledger_date / 10000;
    return yy == 99 ? 1999 : 2000 + yy;
}

std::string Ymd(int ledger_date) {
    char buf[16];
    // Widens the ledger's YYMMDD to the eight-digit YYYYMMDD the files use, zero-padded.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", FullYear(ledger_date), ledger_date / 100 % 100,
                  ledger_date % 100);
    return buf;
}

std::string Digits(int value, int width) {
    char buf[16];
    // Left-pads with zeros to `width`, so a time whose hour is a single digit still gives six
    // digits after #SKAPAD and #IDENTITET.
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// Windows-1252 to ISO-8859-1: the two agree but for 0x80-0x9F, where
// Windows-1252 has typographic marks ISO-8859-1 lacks; those get their plain
// look-alikes. A line break would end the record, so it becomes a blank.
std::string Latin1(std::string_view cp1252) {
    std::string out;
    for (char ch : cp1252) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n' || c == '\t') {
            out += ' ';
        } else if (c < 0x80 || c > 0x9F) {
            out += ch;
        } else if (c == 0x91 || c == 0x92 || c == 0x82) {
            out += '\'';
        } else if (c == 0x93 || c == 0x94 || c == 0x84) {
            out += '"';
        } else if (c == 0x96 || c == 0x97) {
            out += '-';
        } else {
            // The rest of 0x80-0x9F has no plain look-alike here, so it becomes '?' rather than a
            // byte ISO-8859-1 leaves undefined.
            out += '?';
        }
    }
    // The trim also drops a blank that a leading or trailing line break or tab has just become.
    return std::string(Trim(out));
}

// Counting from the right, every second digit is doubled, and a two-digit product adds its digit
// sum (d - 9). For ten digits, positions 0, 2, …, 8 are doubled and the last, the check digit, is
// not.
bool LuhnHolds(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        int d = digits[i] - '0';
        if ((digits.size() - i) % 2 == 0) d *= 2;
        sum += d > 9 ? d - 9 : d;
    }
    return sum % 10 == 0;
}

// Accepts exactly `count` digits, allowing `separator` only at index `separator_at` and only when
// the trimmed text is one longer than `count`. For example, with (5, 3, ' '), "123 45" gives
// "12345", while "123-45" and "1234 5" fail.
std::optional<std::string> OnlyDigits(std::string_view text, std::size_t count,
                                      std::size_t separator_at, char separator) {
    std::string_view t = Trim(text);
    std::string digits;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i == separator_at && t[i] == separator && t.size() == count + 1) continue;
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        digits += t[i];
    }
    if (digits.size() != count) return std::nullopt;
    return digits;
}

}  // namespace

SruStamp SruStampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is POSIX. The date is packed as YYYYMMDD and the time as HHMMSS in plain ints,
    // which Digits later pads.
    localtime_r(&now, &local);
    return {(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday,
            local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec,
            std::string("Mivra ") + MIVRA_VERSION_TEXT};
}

std::string SruPeriod(SruReturn kind, int fiscal_end) {
    int month = fiscal_end / 100 % 100;
    // Month taken from YYMMDD. For INK2, an end in month 01-04 gives P1, 05-06 P2, 07-08 P3 and
    // later P4. NE ignores the month.
    int n = kind == SruReturn::Ne ? 4 : month <= 4 ? 1 : month <= 6 ? 2 : month <= 8 ? 3 : 4;
    return std::to_string(FullYear(fiscal_end)) + "P" + std::to_string(n);
}

std::string InfoSruFile(const SruSender& sender, const SruStamp& stamp) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line("#DATABESKRIVNING_START");
    line("#PRODUKT SRU");
    // Only #PROGRAM, #NAMN and #POSTORT go through Latin1. The id and postnr are already bare
    // digits from SruSenderFor.
    line("#SKAPAD " + Digits(stamp.date, 8) + " " + Digits(stamp.time, 6));
    line("#PROGRAM " + Latin1(stamp.program));
    line(std::string("#FILNAMN ") + kBlanketterSruName);
    line("#DATABESKRIVNING_SLUT");
    line("#MEDIELEV_START");
    line("#ORGNR " + sender.id);
    line("#NAMN " + Latin1(sender.name));
    line("#POSTNR " + sender.postnr);
    line("#POSTORT " + Latin1(sender.postort));
    line("#MEDIELEV_SLUT");
    return out;
}

std::string BlanketterSruFile(const SruValues& values, const SruSender& sender,
                              const LedgerProperties& properties, const SruStamp& stamp) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    // One period is shared by every form's #BLANKETT line, derived from the fiscal year's end.
    const std::string period = SruPeriod(values.kind, properties.fiscal_end);
    for (const std::string& form : SruForms(values.kind)) {
        line("#BLANKETT " + form + "-" + period);
        // Each block repeats the sender's id with the same stamp as INFO.SRU.
        line("#IDENTITET " + sender.id + " " + Digits(stamp.date, 8) + " " + Digits(stamp.time, 6));
        line("#NAMN " + Latin1(sender.name));
        // 7011 and 7012 are written for every form from the ledger's properties, before the
        // computed fields.
        line("#UPPGIFT 7011 " + Ymd(properties.fiscal_start));
        line("#UPPGIFT 7012 " + Ymd(properties.fiscal_end));
        for (const SruField& f : SruFields(values.kind)) {
            if (f.form != form) continue;
            long long v = values.Value(form, f.code);
            // Fields are visited in SruFields order, filtered to this form, and a field whose
            // value is 0 is left out of the file.
            if (v != 0) line("#UPPGIFT " + std::to_string(f.code) + " " + std::to_string(v));
        }
        line("#BLANKETTSLUT");
    }
    line("#FIL_SLUT");
    return out;
}

std::optional<std::string> NormalizePersonnummer(std::string_view text, std::string* refusal) {
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    // Accepts twelve digits, or thirteen characters with a hyphen at index 8. The returned text
    // has no hyphen.
    auto digits = OnlyDigits(text, 12, 8, '-');
    if (!digits) return refuse("Personnumret ska skrivas som ÅÅÅÅMMDDNNNN, tolv siffror.");
    int month = std::stoi(digits->substr(4, 2));
    int day = std::stoi(digits->substr(6, 2));
    // A samordningsnummer has 60 added to the day.
    bool day_ok = (day >= 1 && day <= 31) || (day >= 61 && day <= 91);
    if (month < 1 || month > 12 || !day_ok)
        return refuse("Personnumret ska börja med ett födelsedatum ÅÅÅÅMMDD.");
    // The check digit covers the last ten digits only, so the century digits are skipped.
    if (!LuhnHolds(std::string_view(*digits).substr(2))) {
        return refuse(
            "Personnumrets kontrollsiffra stämmer inte. Kontrollera att det är rätt skrivet.");
    }
    return digits;
}

std::optional<std::string> NormalizePostnummer(std::string_view text, std::string* refusal) {
    // Allows "NNNNN", or "NNN NN" with one blank at index 3.
    auto digits = OnlyDigits(text, 5, 3, ' ');
    if (!digits) {
        if (refusal) *refusal = "Postnumret ska skrivas som fem siffror, NNNNN eller NNN NN.";
        return std::nullopt;
    }
    return digits;
}

Outcome<SruSender> SruSenderFor(SruReturn kind, const SruIdentityInput& input,
                                const std::string& business_name, bool need_address) {
    auto refused = [](std::string text) { return Refusal(kTitle, std::move(text)); };
    SruSender sender;
    sender.name = business_name;
    if (kind == SruReturn::Ink2) {
        if (Trim(input.org_nr).empty())
            return refused("INK2 behöver aktiebolagets organisationsnummer (NNNNNN-NNNN).");
        std::string why;
        auto org_nr = NormalizeOrgNumber(input.org_nr, &why);
        // The refusal text comes from NormalizeOrgNumber as is.
        if (!org_nr) return refused(why);
        // The organisation number is taken to be NNNNNN-NNNN. Skipping the hyphen at index 6 and
        // prefixing "16" gives the twelve-digit id.
        sender.id = "16" + org_nr->substr(0, 6) + org_nr->substr(7);
    } else {
        if (Trim(input.personnummer).empty())
            return refused("NE behöver ägarens personnummer (ÅÅÅÅMMDDNNNN).");
        std::string why;
        auto pnr = NormalizePersonnummer(input.personnummer, &why);
        if (!pnr) return refused(why);
        sender.id = *pnr;
    }
    // Without `need_address`, only the number is checked, and postnr and postort stay empty.
    if (!need_address) return sender;
    // The e-service names the sender by it; an empty #NAMN is refused there.
    if (Trim(business_name).empty())
        return refused(
            "Filerna för e-tjänsten behöver verksamhetens namn. Skriv det under "
            "Egenskaper.");
    // Both parts must be present before postnr's format is checked, so an empty field gets the
    // general message.
    if (Trim(input.postnr).empty() || Trim(input.postort).empty())
        return refused("Filerna för e-tjänsten behöver postnummer och postort.");
    std::string why;
    auto postnr = NormalizePostnummer(input.postnr, &why);
    if (!postnr) return refused(why);
    sender.postnr = *postnr;
    // postort arrives as UTF-8 and is converted here. The business name is stored as given.
    sender.postort = Cp1252FromUtf8Lossy(Trim(input.postort));
    return sender;
}

std::optional<std::string> SruReturnRefusal(CompanyForm form, SruReturn kind) {
    // An association is refused whatever `kind` is asked for.
    if (form == CompanyForm::Forening) {
        return "Bokföringsboken gäller en ideell förening, som varken lämnar INK2 eller NE. "
               "Ändra företagsformen under Egenskaper om den är fel.";
    }
    auto own = SruReturnOf(form);
    // A form with no return of its own gives no refusal, so either return is allowed.
    if (own && *own != kind) {
        return "Bokföringsboken gäller " + std::string(CompanyFormName(form)) + ", som lämnar " +
               std::string(SruReturnName(*own)) + ", inte " + std::string(SruReturnName(kind)) +
               ".";
    }
    return std::nullopt;
}

}  // namespace mivra
