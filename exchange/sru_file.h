#pragma once
// The two files of Skatteverket's e-service for the income-tax return
// ("filöverföring"): INFO.SRU, naming the sender, and BLANKETTER.SRU, one
// block per form. Both ISO-8859-1 with CR LF.

#include <optional>
#include <string>
#include <string_view>

#include "exchange/sru_fields.h"
#include "ledger/records.h"
#include "platform/outcome.h"

namespace mivra {

inline constexpr const char* kInfoSruName = "INFO.SRU";
inline constexpr const char* kBlanketterSruName = "BLANKETTER.SRU";

// Who files: the 12-digit identity ("16" and the organisation number, or the
// personnummer), the name and the postal address, texts in Windows-1252.
struct SruSender {
    std::string id;
    std::string name;
    std::string postnr;  // five digits
    std::string postort;
};

// When the files were made, and by what.
struct SruStamp {
    int date = 0;         // ÅÅÅÅMMDD
    int time = 0;         // HHMMSS
    std::string program;  // "Mivra 15.03"
};

// The local date and time of this machine and this program's name and version.
SruStamp SruStampNow();

// "2025P4": the calendar year the fiscal year ends in and its period (1 for
// an end in January-April, 2 May-June, 3 July-August, 4 September-December;
// NE always 4). `fiscal_end` is a LedgerDate (YYMMDD).
std::string SruPeriod(SruReturn kind, int fiscal_end);

// The exact bytes of the two files.
std::string InfoSruFile(const SruSender& sender, const SruStamp& stamp);
std::string BlanketterSruFile(const SruValues& values, const SruSender& sender,
                              const LedgerProperties& properties, const SruStamp& stamp);

// Personnummer as ÅÅÅÅMMDDNNNN (a hyphen before the last four and blanks
// around are accepted as typed), the last digit checked; or the refusal (UTF-8).
std::optional<std::string> NormalizePersonnummer(std::string_view text,
                                                 std::string* refusal = nullptr);
// Postnummer as five digits ("123 45" accepted), or the refusal.
std::optional<std::string> NormalizePostnummer(std::string_view text,
                                               std::string* refusal = nullptr);

// What the e-service's files need beside the amounts, as the user gave it.
struct SruIdentityInput {
    std::string org_nr;        // NNNNNN-NNNN or empty
    std::string personnummer;  // as typed or empty
    std::string postnr;
    std::string postort;  // UTF-8
};
// The sender of a return's files: refused (UTF-8, the field named) when a
// number is missing or fails its check. `need_address`: the files are to be
// written, so the business name, postnummer and postort are needed too.
[[nodiscard]] Outcome<SruSender> SruSenderFor(SruReturn kind, const SruIdentityInput& input,
                                              const std::string& business_name, bool need_address);

// Why this ledger cannot give the return (UTF-8), or nothing: an association
// files neither form, and a ledger set to one form does not give the other.
std::optional<std::string> SruReturnRefusal(CompanyForm form, SruReturn kind);

}  // namespace mivra
