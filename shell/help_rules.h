#pragma once
// The information commands of the Hjälp, Arkiv, Verktyg and Rapporter menus
// as plain rules: their message boxes, the manual's and home page's
// addresses, the choice of calculator and when the SRU report is hidden.
// Messages are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace mivra {

// The program's web site. Support and the home-page command point here.
inline constexpr std::string_view kHomePageAddress = "https://mivra.se/";

// The manual comes with the program (beside it in the build folder, in the
// installed data folder otherwise), so it opens without a network.
inline constexpr std::string_view kManualRelativePath = "handbok/mivra.htm";
std::string ManualPath(const std::string& program_folder);

// Said when the manual that comes with the program cannot be shown: the file
// is missing, or the desktop has no program for web pages.
MessageBox ManualNotShown(const std::string& manual_path, bool file_exists);
// Shown only when the home page could not be handed to the desktop at all.
MessageBox HomePageNotice();
MessageBox SupportNote();
MessageBox AboutBox();
MessageBox PrintingNote();
MessageBox CalculatorMissing();

// The desktop calculators tried, in order; the first one installed is started.
inline constexpr std::string_view kCalculators[] = {
    "gnome-calculator", "kcalc",        "galculator", "mate-calc",
    "qalculate-gtk",    "qalculate-qt", "xcalc",
};
std::optional<std::string> FindCalculator(const ProgramLauncher& launcher);

// Opening the Rapporter menu hides the SRU report for fiscal years starting
// after 1 January 2007; it never shows it again.
inline constexpr std::int32_t kLastSruFiscalStart = 70101;
inline bool SruHiddenOnMenuOpen(std::int32_t fiscal_start) {
    return fiscal_start > kLastSruFiscalStart;
}

}  // namespace mivra
