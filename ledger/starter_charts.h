#pragma once
// The starter charts a new ledger can begin with: the BAS 2026 accounts a
// small business of each company form uses, so a new user can post from the
// first day without building a chart first.

#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_settings.h"
#include "platform/outcome.h"

namespace mivra {

// The chart of `form` in account order, names in Windows-1252 as the ledger
// keeps them: BAS's own name in upper case, shortened word by word to the 13
// characters of a name. Empty for CompanyForm::Unknown. The VAT box and the
// SRU field of each account follow from its number, as for any account.
std::vector<std::pair<int, std::string>> StarterChartFor(CompanyForm form);

// Names the chart's accounts in `ledger` (a new one, open for writing; the
// other slots are left as they are) and remembers the form in the ledger's
// settings file, where the tax return and the year-end close look for it.
// A new ledger's settings file holding the form alone; false on failure.
[[nodiscard]] bool SaveCompanyForm(const std::string& ledger_path, CompanyForm form,
                                   FileLayer& files = DiskFiles());
[[nodiscard]] Status WriteStarterChart(Ledger& ledger, CompanyForm form,
                                       FileLayer& files = DiskFiles());

}  // namespace mivra
