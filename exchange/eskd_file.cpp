#include "exchange/eskd_file.h"

namespace mivra {

std::string EskdFile(const VatReturn& vat, const std::string& org_nr) {
    // Only digits, a hyphen and ASCII element names go in, so the bytes are
    // the same in ISO-8859-1 as in any ASCII-compatible encoding.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<!DOCTYPE eSKDUpload PUBLIC \"-//Skatteverket, Sweden//DTD Skatteverket "
        "eSKDUpload-DTD Version 6.0//SV\" "
        "\"https://www1.skatteverket.se/demoeskd/eSKDUpload_6p0.dtd\">\r\n"
        "<eSKDUpload Version=\"6.0\">\r\n";
    out += "  <OrgNr>" + org_nr + "</OrgNr>\r\n";
    out += "  <Moms>\r\n";
    out += "    <Period>" + std::to_string(VatPeriodMonth(vat.period)) + "</Period>\r\n";
    for (const VatBox& box : VatBoxes()) {
        long long amount = vat.Box(box.number);
        if (amount == 0 && box.number != kPayableBox) continue;
        out += std::string("    <") + box.eskd_element + ">" + std::to_string(amount) + "</" +
               box.eskd_element + ">\r\n";
    }
    out += "  </Moms>\r\n";
    out += "</eSKDUpload>\r\n";
    return out;
}

std::string EskdFileName(const VatPeriod& period) {
    return "moms_" + std::to_string(VatPeriodMonth(period)) + ".eskd";
}

}  // namespace mivra
