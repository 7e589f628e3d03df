/*
 * Builds the starter chart of accounts for a company form and writes it into a ledger. A fixed
 * table pairs each BAS account number and UTF-8 name with a bitmask of the forms that use it.
 * FormBit turns a form into one bit, and StarterChartFor keeps the rows carrying that bit,
 * converting each name into the ledger's shortened, upper-case Windows-1252 form.
 * WriteStarterChart names and writes each of those accounts, syncs the ledger, and only then saves
 * a settings file that holds the form, so a failed account write or sync records no form.
 */
#include "ledger/starter_charts.h"

#include "ledger/import_ledger.h"
#include "ledger/records.h"
#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The forms an account belongs to.
constexpr unsigned kAb = 1;  // aktiebolag
// Each form has a bit of its own (1, 2, 4), so a row's forms are the OR of them. For example, kAb
// | kEf is 3, which matches an aktiebolag and an enskild firma but not a förening (3 & 4 is 0).
constexpr unsigned kEf = 2;  // enskild näringsverksamhet
// A further form would need the next free bit, 8, and its own case in FormBit; otherwise no row
// could ever match it.
constexpr unsigned kIf = 4;  // ideell förening

// One row of kRows. The table lists rows in ascending account number, and StarterChartFor keeps
// that order, so the chart comes out in account order without sorting.
struct ChartRow {
    // The BAS account number. WriteStarterChart uses it directly as the slot in ledger.accounts
    // that receives the name.
    int account;
    // Kept in UTF-8 here and converted only when a chart is built, so the table reads as BAS
    // spells it.
    const char* bas_name;  // UTF-8, as BAS writes it
    // A bitmask of kAb, kEf and kIf. A row whose mask is 0 would never be chosen for any form.
    unsigned forms;
};

// BAS 2026 has no basic selection any more; these are the accounts a small
// business of each form is expected to need in its first years: cash and
// bank, customers and suppliers, VAT at each rate and for trade with other
// countries, the equity accounts of its own form, wages where the form has
// employees, and the common running costs. Anything else is added when needed.
constexpr ChartRow kRows[] = {
    {1110, "Byggnader", kAb | kEf | kIf},
    {1119, "Ackumulerade avskrivningar på byggnader", kAb | kEf | kIf},
    {1130, "Mark", kAb | kEf | kIf},
    {1150, "Markanläggningar", kAb | kEf},
    {1159, "Ackumulerade avskrivningar på markanläggningar", kAb | kEf},
    {1210, "Maskiner och andra tekniska anläggningar", kAb | kEf},
    {1219, "Ackumulerade avskrivningar på maskiner och andra tekniska anläggningar", kAb | kEf},
    {1220, "Inventarier, verktyg och installationer", kAb | kEf | kIf},
    {1226, "Bilar och transportmedel (ej för produktion)", kAb | kEf},
    {1229, "Ackumulerade avskrivningar på inventarier, verktyg och installationer",
     kAb | kEf | kIf},
    {1350, "Andra långfristiga värdepappersinnehav", kAb | kIf},
    {1380, "Andra långfristiga fordringar", kAb | kEf | kIf},
    {1460, "Lager av handelsvaror", kAb | kEf | kIf},
    {1470, "Pågående arbeten", kAb},
    {1510, "Kundfordringar", kAb | kEf | kIf},
    {1610, "Kortfristiga fordringar hos anställda", kAb | kIf},
    {1630, "Avräkning för skatter och avgifter (skattekonto)", kAb | kEf | kIf},
    {1650, "Momsfordran", kAb | kEf | kIf},
    {1680, "Andra kortfristiga fordringar", kAb | kEf | kIf},
    {1710, "Förutbetalda hyreskostnader", kAb | kEf | kIf},
    {1790, "Övriga förutbetalda kostnader och upplupna intäkter", kAb | kEf | kIf},
    {1910, "Kassa", kAb | kEf | kIf},
    {1920, "PlusGiro", kAb | kEf | kIf},
    {1930, "Företagskonto", kAb | kEf | kIf},
    {1940, "Övriga bankkonton", kAb | kEf | kIf},
    {2010, "Eget kapital", kEf},
    {2011, "Egna varuuttag", kEf},
    {2013, "Övriga egna uttag", kEf},
    {2017, "Årets kapitaltillskott", kEf},
    {2018, "Övriga egna insättningar", kEf},
    {2019, "Årets resultat, delägare 1", kEf},
    {2050, "Avsättning till expansionsfond", kEf},
    {2061, "Kapital stiftelsekapital grundkapital", kIf},
    {2067, "Balanserat överskott eller underskott", kIf},
    {2068, "Överskott eller underskott från föregående år", kIf},
    {2069, "Årets resultat", kIf},
    {2070, "Ändamålsbestämda medel", kIf},
    {2081, "Aktiekapital", kAb},
    {2086, "Reservfond", kAb},
    {2091, "Balanserad vinst eller förlust", kAb},
    {2098, "Vinst eller förlust från föregående år", kAb},
    {2099, "Årets resultat", kAb},
    {2110, "Periodiseringsfonder", kAb | kEf},
    {2150, "Ackumulerade överavskrivningar", kAb},
    {2330, "Kontokredit", kAb | kEf | kIf},
    {2350, "Andra långfristiga skulder till kreditinstitut", kAb | kEf | kIf},
    {2393, "Lån från närstående personer, långfristig del", kAb},
    {2440, "Leverantörsskulder", kAb | kEf | kIf},
    {2510, "Skatteskulder", kAb | kIf},
    {2518, "Betald F-skatt", kAb},
    {2611, "Utgående moms på försäljning inom Sverige, 25 %", kAb | kEf | kIf},
    {2614, "Utgående moms omvänd betalskyldighet, 25 %", kAb | kEf},
    {2621, "Utgående moms på försäljning inom Sverige, 12 %", kAb | kEf | kIf},
    {2631, "Utgående moms på försäljning inom Sverige, 6 %", kAb | kEf | kIf},
    {2640, "Ingående moms", kAb | kEf | kIf},
    {2641, "Debiterad ingående moms", kAb | kEf | kIf},
    {2645, "Beräknad ingående moms på förvärv från utlandet", kAb | kEf},
    {2650, "Redovisningskonto för moms", kAb | kEf | kIf},
    {2710, "Personalskatt", kAb | kIf},
    {2730, "Lagstadgade sociala avgifter och särskild löneskatt", kAb | kIf},
    {2731, "Avräkning lagstadgade sociala avgifter", kAb | kIf},
    {2820, "Kortfristiga skulder till anställda", kAb | kIf},
    {2890, "Övriga kortfristiga skulder", kAb | kEf | kIf},
    {2893, "Skulder till närstående personer, kortfristig del", kAb},
    {2898, "Outtagen vinstutdelning", kAb},
    {2920, "Upplupna semesterlöner", kAb | kIf},
    {2940, "Upplupna lagstadgade sociala och andra avgifter", kAb | kIf},
    {2970, "Förutbetalda intäkter", kIf},
    {2990, "Övriga upplupna kostnader och förutbetalda intäkter", kAb | kEf | kIf},
    {3001, "Försäljning inom Sverige, 25 % moms", kAb | kEf | kIf},
    {3002, "Försäljning inom Sverige, 12 % moms", kAb | kEf | kIf},
    {3003, "Försäljning inom Sverige, 6 % moms", kAb | kEf | kIf},
    {3004, "Försäljning inom Sverige, momsfri", kAb | kEf | kIf},
    {3105, "Försäljning varor till land utanför EU", kAb | kEf},
    {3108, "Försäljning varor till annat EU-land, momsfri", kAb | kEf},
    {3305, "Försäljning tjänster till land utanför EU", kAb | kEf},
    {3308, "Försäljning tjänster till annat EU-land", kAb | kEf},
    {3740, "Öres- och kronutjämning", kAb | kEf | kIf},
    {3911, "Hyresintäkter", kIf},
    {3960, "Valutakursvinster på fordringar och skulder av rörelsekaraktär", kAb},
    {3973, "Vinst vid avyttring av maskiner och inventarier", kAb | kEf},
    {3980, "Erhållna offentliga bidrag", kIf},
    {3985, "Erhållna statliga bidrag", kIf},
    {3987, "Erhållna kommunala bidrag", kIf},
    {3988, "Erhållna offentliga bidrag för personal", kIf},
    {3990, "Övriga ersättningar, bidrag och intäkter", kAb | kEf | kIf},
    {3993, "Erhållna donationer och gåvor", kIf},
    {3994, "Försäkringsersättningar", kIf},
    {3999, "Övriga rörelseintäkter", kIf},
    {4010, "Inköp av handelsvaror i Sverige", kAb | kEf | kIf},
    {4515, "Inköp av råvaror och material från annat EU-land, 25 %", kAb | kEf},
    {4535, "Inköp av tjänster från annat EU-land, 25 %", kAb | kEf},
    {4610, "Inköp av tjänster och underentreprenader", kAb | kEf | kIf},
    {5010, "Lokalhyra", kAb | kEf | kIf},
    {5020, "El", kAb | kEf | kIf},
    {5060, "Städning och renhållning", kAb | kEf | kIf},
    {5090, "Övriga lokalkostnader", kAb | kEf | kIf},
    {5410, "Förbrukningsinventarier", kAb | kEf | kIf},
    {5420, "Programvaror", kAb | kEf | kIf},
    {5460, "Förbrukningsmaterial", kAb | kEf | kIf},
    {5520, "Reparation och underhåll av inventarier, verktyg och datorer m.m.", kAb | kEf | kIf},
    {5611, "Drivmedel för personbilar, mc, m.m.", kAb | kEf},
    {5612, "Försäkring och skatt för personbilar, mc, m.m.", kAb | kEf},
    {5613, "Reparation och underhåll av personbilar, mc, m.m.", kAb | kEf},
    {5810, "Biljetter", kAb | kEf | kIf},
    {5831, "Kost och logi i Sverige", kAb | kEf | kIf},
    {5910, "Annonsering", kAb | kEf | kIf},
    {5930, "Reklamtrycksaker och direktreklam", kAb | kEf | kIf},
    {6071, "Representation, avdragsgill", kAb | kEf | kIf},
    {6072, "Representation, ej avdragsgill", kAb | kEf | kIf},
    {6110, "Kontorsmateriel", kAb | kEf | kIf},
    {6212, "Mobiltelefon", kAb | kEf | kIf},
    {6230, "Datakommunikation", kAb | kEf | kIf},
    {6250, "Porto", kAb | kEf | kIf},
    {6310, "Företagsförsäkringar", kAb | kEf | kIf},
    {6420, "Ersättningar till revisor", kAb | kIf},
    {6450, "Bolagsstämma års- eller föreningsstämma", kAb | kIf},
    {6530, "Redovisningstjänster", kAb | kEf | kIf},
    {6540, "IT-tjänster", kAb | kEf | kIf},
    {6550, "Konsultarvoden", kAb | kEf | kIf},
    {6570, "Bankkostnader", kAb | kEf | kIf},
    {6590, "Övriga externa tjänster", kAb | kEf | kIf},
    {6970, "Tidningar, facklitteratur, m.m.", kAb | kEf | kIf},
    {6981, "Föreningsavgifter, avdragsgilla", kAb | kEf | kIf},
    {6982, "Föreningsavgifter, ej avdragsgilla", kAb | kEf | kIf},
    {6991, "Övriga externa kostnader, avdragsgilla", kAb | kEf | kIf},
    {6992, "Övriga externa kostnader, ej avdragsgilla", kAb | kEf | kIf},
    {7010, "Löner till kollektivanställda", kAb | kIf},
    {7210, "Löner till tjänstemän", kAb | kIf},
    {7220, "Löner till företagsledare", kAb},
    {7240, "Styrelsearvoden", kAb | kIf},
    {7311, "Ersättningar för sammanträden m.m.", kIf},
    {7321, "Skattefria traktamenten, Sverige", kAb | kEf | kIf},
    {7331, "Skattefria bilersättningar", kAb | kIf},
    {7410, "Pensionsförsäkringspremier", kAb},
    {7510, "Arbetsgivaravgifter 31,42 %", kAb | kIf},
    {7519, "Arbetsgivaravgifter för semester- och löneskulder", kAb | kIf},
    {7533, "Särskild löneskatt för pensionskostnader", kAb},
    {7570, "Premier för arbetsmarknadsförsäkringar", kAb | kIf},
    {7610, "Utbildning", kAb | kIf},
    {7631, "Personalrepresentation, avdragsgill", kAb | kIf},
    {7690, "Övriga personalkostnader", kAb | kIf},
    {7821, "Avskrivningar på byggnader", kAb | kEf | kIf},
    {7832, "Avskrivningar på inventarier, verktyg och installationer", kAb | kEf | kIf},
    {8311, "Ränteintäkter från bank", kAb | kEf | kIf},
    {8314, "Skattefria ränteintäkter", kAb | kEf | kIf},
    {8410, "Räntekostnader för långfristiga skulder", kAb | kEf | kIf},
    {8423, "Räntekostnader för skatter och avgifter", kAb | kEf | kIf},
    {8811, "Avsättning till periodiseringsfond", kAb | kEf},
    {8819, "Återföring från periodiseringsfond", kAb | kEf},
    {8850, "Förändring av överavskrivningar", kAb},
    {8910, "Skatt som belastar årets resultat", kAb},
    {8999, "Årets resultat", kAb | kEf | kIf},
};

// Maps a form to its one bit in ChartRow::forms. Unknown maps to 0, and since every row ANDed with
// 0 gives 0, the chart for Unknown is empty.
unsigned FormBit(CompanyForm form) {
    switch (form) {
        case CompanyForm::Aktiebolag:
            return kAb;
        case CompanyForm::EnskildFirma:
            return kEf;
        case CompanyForm::Forening:
            return kIf;
        case CompanyForm::Unknown:
            break;
    }
    // Reached for CompanyForm::Unknown and for any value outside the listed enumerators. Both get
    // no bit and so no accounts.
    return 0;
}

}  // namespace

// Goes through kRows once and keeps each row whose mask shares the form's bit. For EnskildFirma
// the bit is 2: row 1470 (mask 1) is skipped because 1 & 2 is 0, while row 2010 (mask 2) is kept.
// The result holds copies of the converted names, so it does not depend on the table's storage.
std::vector<std::pair<int, std::string>> StarterChartFor(CompanyForm form) {
    std::vector<std::pair<int, std::string>> chart;
    const unsigned bit = FormBit(form);
    for (const ChartRow& row : kRows) {
        // A bit of 0, from Unknown, skips every row here.
        if ((row.forms & bit) == 0) continue;
        // The name is first converted to Windows-1252, so UpperCp1252 works on the encoding it is
        // named for. Shortening comes last, so the width limit applies to the final upper-case
        // text that the ledger stores.
        chart.emplace_back(row.account, ShortenWords(UpperCp1252(Cp1252FromUtf8Lossy(row.bas_name)),
                                                     kAccountNameWidth));
    }
    return chart;
}

// Writes the accounts one at a time and returns on the first failed write. Accounts written before
// that failure keep their new names, and no settings file is saved. For Unknown the loop does
// nothing, but the ledger is still synced and a settings file holding Unknown is saved.
Status WriteStarterChart(Ledger& ledger, CompanyForm form, FileLayer& files) {
    for (const auto& [number, name] : StarterChartFor(form)) {
        // The shortened name is padded out to the name field's full width before the record is
        // written. Slots outside the chart are not touched.
        ledger.accounts.at(number).name = PadField(name, kAccountNameWidth);
        // WriteAccount reports only success or failure; NewLedgerFailure turns a false into the
        // Status the caller receives.
        if (!ledger.WriteAccount(number)) return NewLedgerFailure();
    }
    // The ledger is synced before the settings are saved, so the settings file never names a form
    // whose chart may not have reached the disk.
    if (!ledger.Sync()) return NewLedgerFailure();
    // The settings are saved through the same FileLayer the caller passed in, and their bool
    // result is mapped to Success or a ledger failure.
    return SaveCompanyForm(ledger.ledger_path, form, files) ? Success() : NewLedgerFailure();
}

// Starts from a default-constructed LedgerSettings and sets only the form. Every other setting
// therefore takes its default value, whatever an earlier file at this path held.
bool SaveCompanyForm(const std::string& ledger_path, CompanyForm form, FileLayer& files) {
    // Written afresh: a settings file an earlier ledger left at this name
    // (its organisation number, its reported VAT periods) is not this one's.
    LedgerSettings settings;
    settings.company_form = form;
    // The result is whatever SaveLedgerSettings reports. Passing `files` through lets a test layer
    // make this save fail and check that WriteStarterChart reports the failure.
    return SaveLedgerSettings(ledger_path, settings, files);
}

}  // namespace mivra
