#pragma once
// The upload file of Skatteverket's e-service for the VAT return (eSKD):
// XML in ISO-8859-1 with the boxes under their element names.

#include <string>

#include "reports/vat_return.h"

namespace mivra {

// The exact bytes: the period's last month, every box other than zero in
// the DTD's order, and MomsBetala always. `org_nr` is NNNNNN-NNNN.
std::string EskdFile(const VatReturn& vat, const std::string& org_nr);

// "moms_ÅÅÅÅMM.eskd".
std::string EskdFileName(const VatPeriod& period);

}  // namespace mivra
