#pragma once
// Account statements the banks hand out as Excel workbooks (.xlsx):
// Länsförsäkringar, SEB and Handelsbanken. The workbook is a zip of XML parts,
// read with libzip and pugixml; the first worksheet's table is found by its
// header row (a date column such as "Bokföringsdatum", "Belopp", and the
// texts) and read like the banks' CSV files.

#include <string_view>

#include "exchange/bank_lines.h"

namespace mivra {

[[nodiscard]] Outcome<BankStatement> ReadXlsxStatement(std::string_view bytes);

}  // namespace mivra
