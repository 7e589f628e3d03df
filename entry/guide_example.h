#pragma once
// The guide's worked example: five lines of instruction and the example
// voucher (a purchase paid from the bank, with input VAT) they describe, in
// the order the guide fills them in.

#include <string_view>

namespace mivra {

enum class GuideTarget { Label, TextField, AccountField, AmountField };

struct GuideStep {
    GuideTarget target;
    int index;  // Label: 1-5 (Label1-Label5); account and amount fields: the row
    // Labels: UTF-8. Entry fields: Windows-1252, like everything the fields hold
    // (octal \305 is Å, where a hex escape would run on into the next letter).
    std::string_view text;
};

inline constexpr GuideStep kGuideSteps[] = {
    {GuideTarget::Label, 1, "Börja med att ändra datum om det ej stämmer."},
    {GuideTarget::Label, 2, "Fyll sedan i beskrivande text."},
    {GuideTarget::TextField, 0, "GUIDE EXEMPEL"},
    {GuideTarget::Label, 3, "Ange konto som 4 siffror enligt baskontoplan och beskrivande text."},
    {GuideTarget::AccountField, 0, "1920 BANK"},
    {GuideTarget::Label, 4, "Ange belopp med + efter för debet och - efter för kredit."},
    {GuideTarget::AmountField, 0, "125,00-"},
    {GuideTarget::AccountField, 1, "6900 \xD6VR KOSTNADER"},
    {GuideTarget::AmountField, 1, "100,00+"},
    {GuideTarget::Label, 5, "Klicka nu på Rensa. Knappen Bokför är för bokföring."},
    {GuideTarget::AccountField, 2, "2640 ING\305ENDE MOMS"},
    {GuideTarget::AmountField, 2, "25,00+"},
};

}  // namespace mivra
