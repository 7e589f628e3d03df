/*
 * Maps the first command-line word to one of the mivra-cli commands and runs it, and builds the
 * help text from the same table. Each row of kCommands holds a Swedish name, its aliases, a usage
 * line, the help text and the function that runs the command. FindCliCommand searches those rows,
 * and Usage prints them in table order followed by kUsageEnd. RunCli ties the two together and
 * decides the exit code for empty, help and unknown input. ExecutableFolder gives the folder of
 * the running binary, or an empty string when it cannot be read.
 */
#include <filesystem>
#include <span>
#include <sstream>

#include "cli/commands.h"

namespace mivra {
namespace {

// One row per command. The Swedish name is the one --hjälp and the manual
// show; the aliases are the English names of earlier versions, kept so that
// existing scripts go on working. A new command is one new row here.
const CliCommand kCommands[] = {
    {"ny",
     {"new"},
     "BOK [--year ÅÅÅÅ] [--kontoplan ab|ef|förening]\n"
     "  ny BOK --från FÖRRA.bok [--force]",
     "Skapar en ny bokföringsbok (finns filen redan vägras det). --kontoplan fyller\n"
     "i kontoplanen ur BAS 2026 för ett aktiebolag (ab), en enskild firma (ef) eller\n"
     "en förening och sparar företagsformen; utan den är kontoplanen tom.\n"
     "Med --från skapas nästa års bokföringsbok från FÖRRA.bok: egenskaperna med det\n"
     "följande räkenskapsåret, kontoplanstypen, hela kontoplanen med utgående balanser\n"
     "som ingående (konton med saldo 0,00 öppnar på 0,00), snabbkonteringarna och\n"
     "inställningarna bredvid boken (organisationsnummer, företagsform, momskoder,\n"
     "SRU-fält, bankregler och kolumnbeskrivningar).\n"
     "Summerar balanserna inte till noll (årets resultat ej bokfört) vägras det\n"
     "och ingenting skapas, om inte --force anges.\n"
     "Filer som en tidigare bokföringsbok med samma namn lämnat kvar (.bok.ini, .moms,\n"
     ".sru, .regler, .bank, .kolumner, .logg, .underlag) flyttas till mappen\n"
     "NAMN.tidigare-ÅÅÅÅMMDD-TTMMSS bredvid boken; ingenting tas bort.\n",
     RunNew},
    {"kontroll",
     {"check"},
     "BOK [--repair] [--wait SEKUNDER]",
     "Kontrollerar en bokföringsbok: konton som behöver rättas, skadade\n"
     "verifikationer och verifikationer som behandlingshistoriken inte känner till\n"
     "(det ändrar inte slutkoden). Med --repair rättas kontona (skadade verifikationer\n"
     "rättas aldrig: återställ då boken från en säkerhetskopia). Slutkod 0:\n"
     "allt stämmer, 1: rättelser behövs (eller gjordes), boken är skadad eller\n"
     "öppen i ett annat program, 2: filen är ingen bokföringsbok eller kan\n"
     "inte läsas.\n",
     RunCheck},
    {"rapport",
     {"report"},
     "SLAG BOK [--from N] [--account NNNN] [-o FIL] [--bytes | --utf8]",
     "Skriver en rapport (kontolista, verifikationslista, saldolista, kontoutdrag,\n"
     "momsrapport, balansrapport, resultatrapport, sru-rapport, egen-rapport).\n"
     "På en terminal skrivs den i UTF-8, till en fil eller ett rör som rapportfilens\n"
     "byte (Windows-1252); --bytes och --utf8 väljer uttryckligen.\n",
     RunReport},
    {"bokför",
     {"post"},
     "BOK --date ÅÅMMDD --text TEXT --row KONTO BELOPP [--row KONTO BELOPP ...]\n"
     "       [--force] [--wait SEKUNDER]",
     "Bokför en verifikation och skriver dess nummer. En verifikation i en\n"
     "momsredovisad period vägras utan --force.\n",
     RunPost},
    {"sie-export",
     {},
     "BOK [-o FIL] [--orgnr NNNNNN-NNNN]",
     "Skriver räkenskapsåret som en SIE-fil av typ 4 (till standard ut utan -o).\n"
     "Organisationsnumret sparas för bokföringsboken. Tecken som SIE-filens\n"
     "teckenkod PC8 saknar (€, Ø) skrivs som ?, och texterna nämns på standard fel.\n",
     RunSieExport},
    {"sie-import",
     {},
     "FIL BOK [--split-via KONTO]\n"
     "  sie-import --append FIL BOK [--force] [--split-via KONTO] [--wait SEKUNDER]",
     "Skapar en ny bokföringsbok från en SIE-fil (typ 1, 2, 3, 4E eller 4I), eller\n"
     "med --append bokför SIE-filens verifikationer i en befintlig bokföringsbok,\n"
     "alla eller ingen. En fil som redan lästs in (#FLAGGA 1), eller med\n"
     "verifikationer i en momsredovisad period, läses bara in med --force.\n"
     "--split-via delar verifikationer med fler än 10 rader via avräkningskontot.\n"
     "Slutkod 0: inläst, 1: vägrad (inget skrivet), 2: fel i kommandot eller filen\n"
     "kan inte läsas. Inläsningsloggen skrivs på standard fel.\n",
     RunSieImport},
    {"bokslut",
     {},
     "BOK [--account NNNN] [--date ÅÅMMDD] [--again] [--wait SEKUNDER]",
     "Bokför årets resultat (kontona 3000-9999) på konto 8999 mot ett konto för\n"
     "eget kapital 2000-2099 per räkenskapsårets sista dag, så att nästa års\n"
     "ingående balanser går jämnt ut. Förslag efter företagsformen: 2099 för\n"
     "aktiebolag, 2069 för förening, 2010 för enskild näringsverksamhet; utan\n"
     "företagsform det konto kontoplanen pekar på. Ett konto som saknas skapas med\n"
     "sitt BAS-namn. Belopp över 100 miljoner delas på flera rader. Har resultatet\n"
     "redan bokförts vägras det utan --again.\n",
     RunBokslut},
    {"visa", {}, "BOK N", "Visar verifikation N med dess rader, kontonamn och belopp.\n", RunVisa},
    {"sök",
     {},
     "BOK [--text T] [--account NNNN] [--from ÅÅMMDD] [--to ÅÅMMDD] [--amount BELOPP]",
     "Listar verifikationerna som passar: text var som helst i verifikationstexten\n"
     "(stora och små bokstäver lika), konto eller belopp på någon rad, datum från och\n"
     "med, till och med. Belopp med slutligt + eller - söker bara debet eller kredit.\n"
     "Slutkod 0: någon hittades, 1: ingen, 2: fel i argumenten eller filen.\n",
     RunSok},
    {"korrigera",
     {},
     "BOK N [--date ÅÅMMDD] [--force] [--wait SEKUNDER]",
     "Bokför en korrigeringsverifikation till verifikation N: samma rader med omvända\n"
     "tecken och texten \"KORR VER N\". Datum i dag om det ligger i räkenskapsåret,\n"
     "annars räkenskapsårets sista dag. En redan korrigerad verifikation korrigeras\n"
     "igen, och en korrigering i en momsredovisad period bokförs, bara med --force.\n"
     "Skriver ut den nya verifikationens nummer.\n",
     RunKorrigera},
    {"moms",
     {},
     "BOK --period PERIOD [--med ANDRA.bok] [--orgnr NNNNNN-NNNN] [-o FIL]\n"
     "       [--eskd FIL] [--bokför [--force] [--wait SEKUNDER]]",
     "Momsdeklaration för PERIOD (ÅÅÅÅ-MM, ÅÅÅÅ-Qn eller år): rapporten till FIL eller\n"
     "standard ut, med --eskd filen för Skatteverkets e-tjänst och med --bokför\n"
     "momsavräkningen (verifikationsnumret skrivs på standard fel). Ett kvartal som\n"
     "går över årsskiftet i ett brutet räkenskapsår tas fram med --med och det andra\n"
     "årets bok; avräkningen bokförs i boken som har periodens sista dag.\n"
     "Organisationsnumret sparas för bokföringsboken.\n",
     RunMoms},
    {"sru",
     {},
     "BOK --form INK2|NE [--orgnr NNNNNN-NNNN | --personnr ÅÅÅÅMMDDNNNN]\n"
     "       [--postnr NNNNN --postort ORT] [-o FIL] [--ut MAPP]",
     "Inkomstdeklarationen för räkenskapsåret, INK2 (aktiebolag) eller NE (enskild\n"
     "näringsverksamhet): Deklarationsunderlag till FIL eller standard ut och med\n"
     "--ut filerna INFO.SRU och BLANKETTER.SRU för Skatteverkets e-tjänst i MAPP.\n"
     "Nummer, postnummer och postort som inte anges tas från bokföringsbokens\n"
     "inställningar. Skriver aldrig i bokföringsboken.\n",
     RunSru},
    {"bank",
     {},
     "BOK FIL [--konto NNNN] [--regler FIL] [--bokför] [--force] [--wait SEKUNDER]",
     "Läser ett kontoutdrag (camt.053/054, Swedbanks, Nordeas eller ICA Bankens CSV,\n"
     "Länsförsäkringars, SEB:s eller Handelsbankens .xlsx, BgMax eller en CSV-fil med\n"
     "sparad kolumnbeskrivning) och listar varje rad med föreslaget motkonto och\n"
     "status, tabbseparerat när standard ut inte är en terminal. Bankkontot är 1930 om\n"
     "inget annat sparats; --konto väljer ett annat, som sparas när raderna bokförs.\n"
     "Reglerna läses från BOK:s .regler-fil eller --regler FIL. Med --bokför bokförs\n"
     "alla rader som har motkonto och inte redan bokförts, alla eller ingen, och\n"
     "verifikationsnumren skrivs ut; rader som kanske redan finns (\"finns redan?\")\n"
     "och rader i en momsredovisad period bokförs bara med --force. Till sist jämförs\n"
     "kontoutdragets utgående saldo med bokföringen. Slutkod 0: inläst, 1: vägrad\n"
     "(inget bokfört), 2: fel i kommandot eller filen kan inte läsas.\n",
     RunBank},
    {"underlag",
     {},
     "BOK N [FIL ...] [--wait SEKUNDER]\n"
     "  underlag BOK N --felaktig NR SKÄL [--wait SEKUNDER]",
     "Utan FIL: listar verifikation N:s underlag (kvitton, fakturor). Med FIL: kopierar\n"
     "filerna till BOK:s mapp för underlag (namn.underlag) som underlag till\n"
     "verifikation N. Finns verifikationen inte, eller kan en fil inte läsas, läggs\n"
     "inget till (slutkod 1). Underlag tas aldrig bort. Med --felaktig markeras\n"
     "underlag nummer NR (som listan visar dem) som felaktigt, med skälet; filen\n"
     "finns kvar.\n",
     RunUnderlag},
    {"logg",
     {},
     "BOK",
     "Skriver bokföringsbokens behandlingshistorik (namn.logg): en rad per händelse\n"
     "med tid, signatur, händelse och detaljer. Signaturen är inställningen Signatur\n"
     "i Mivra, i mivra-cli miljövariabeln MIVRA_SIGNATUR, annars inloggningsnamnet.\n",
     RunLogg},
    {"arkivera",
     {},
     "BOK ARKIV.zip [--wait SEKUNDER]",
     "Arkiverar räkenskapsåret i en zip-fil att spara i sju år: bokföringsboken och\n"
     "filerna bredvid den, året som SIE 4E, Verifikationslista, Kontoutdrag,\n"
     "Saldolista, Balansrapport, Resultatrapport och Behandlingshistorik som PDF,\n"
     "årets momsdeklarationer, inkomstdeklarationens filer, alla underlag, handboken,\n"
     "LÄSMIG.txt och MANIFEST.txt med varje fils storlek och SHA-256. PDF-filerna görs\n"
     "av Textvy bredvid mivra-cli. Arkivet skrivs bredvid sitt namn och byter namn\n"
     "först när det är klart; vid fel finns inget kvar (slutkod 1). Det som saknas i\n"
     "arkivet, till exempel momsdeklarationer, skrivs ut med skälet.\n",
     RunArkivera},
    {"arkiv-kontroll",
     {},
     "ARKIV.zip",
     "Kontrollerar ett arkiv från arkivera: räknar om varje SHA-256 i MANIFEST.txt,\n"
     "listar filer som saknas i arkivet eller i MANIFEST.txt, jämför SIE-filens\n"
     "utgående balanser och resultat med bokföringsbokens i arkivet och kontrollerar\n"
     "varje underlag mot förteckningen. Slutkod 0: arkivet är helt, 1: något stämmer\n"
     "inte (listas), 2: fel i kommandot eller filen är inget zip-arkiv. På en terminal\n"
     "visas hur långt kontrollen har kommit.\n",
     RunArkivKontroll},
};

// Printed after every command's help. It names by hand the English aliases and the commands that
// write to a ledger, so it does not follow the table. new, check, report and post are the only
// aliases there, and a command that gains an alias or starts writing needs this text changed too.
constexpr const char* kUsageEnd =
    "\n"
    "De engelska namnen (new, check, report, post) gäller också, så att äldre skript\n"
    "fungerar.\n"
    "\n"
    "Bara ett program i taget får skriva i en bokföringsbok. Är den öppen i Mivra\n"
    "eller i ett annat kommando vägrar de kommandon som skriver i den (bokför,\n"
    "kontroll --repair, korrigera, bokslut, moms --bokför, sie-import --append,\n"
    "bank --bokför, underlag med FIL eller --felaktig, arkivera) med slutkod 1;\n"
    "med --wait SEKUNDER väntar de så länge på att den blir ledig.\n";

// Each row prints as two spaces, the name and its argument text, then each help line indented by
// six spaces. Argument text may hold its own line breaks with their indent: for ny, the second
// form prints as "  ny BOK --från FÖRRA.bok [--force]" on the next line, and bokför's continuation
// line starts with seven spaces.
std::string Usage() {
    std::ostringstream text;
    text << "Användning: mivra-cli KOMMANDO ...\n\nKommandon:\n";
    // CliCommands() is kCommands itself, so the row order in the table is the order in the help.
    for (const CliCommand& command : CliCommands()) {
        text << "  " << command.name << " " << command.arguments << "\n";
        // getline splits the help at each newline. A final newline yields no extra empty line, and
        // a help text without one still ends with a line break here.
        std::istringstream lines(command.help);
        for (std::string line; std::getline(lines, line);) text << "      " << line << "\n";
    }
    text << kUsageEnd;
    return text.str();
}

}  // namespace

// A view of the static table, valid for the whole program, with nothing copied.
std::span<const CliCommand> CliCommands() { return kCommands; }

// A linear search in table order: for each row the Swedish name is tried before its aliases, and
// the first row that matches wins. Comparison is exact and byte for byte, so "Sök" or "sok" finds
// nothing when the table holds "sök". A word used both as a name and as another row's alias would
// go to whichever row comes first. Returns nullptr when no row matches.
const CliCommand* FindCliCommand(std::string_view word) {
    for (const CliCommand& command : kCommands) {
        if (word == command.name) return &command;
        for (std::string_view alias : command.aliases)
            if (word == alias) return &command;
    }
    return nullptr;
}

// Help is only recognised as the first argument: "mivra-cli visa --help" reaches RunVisa with
// "--help" as its argument. With no arguments the usage goes to the error stream with exit code 2,
// as a mistake. An explicit --hjälp, --help or -h sends it to standard output with 0.
int RunCli(const CliArgs& args, CliIo& io) {
    if (args.empty() || args[0] == "--hjälp" || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? io.err : io.out) << Usage();
        return args.empty() ? 2 : 0;
    }
    const CliCommand* command = FindCliCommand(args[0]);
    if (command == nullptr) {
        // The unknown word is named first, then the full usage follows on the error stream. Exit
        // code 2 is the code the help texts give for an error in the command.
        io.err << "Okänt kommando: " << args[0] << "\n\n" << Usage();
        return 2;
    }
    // The command word is dropped and the rest is passed on in order, so for "visa Full.bok 5"
    // RunVisa gets Full.bok and 5. The command's own return value becomes the exit code unchanged.
    return command->run(CliArgs(args.begin() + 1, args.end()), io);
}

// Reads the Linux /proc link to the running binary: /usr/local/bin/mivra-cli gives /usr/local/bin.
// Any error gives an empty string rather than an exception, so callers must handle an empty
// result.
std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace mivra
