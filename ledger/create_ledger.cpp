/*
 * Builds and writes a new, empty ledger for the current calendar year. CreateLedger refuses a path
 * inside the program folder and fills a CreatedLedger with the year, fiscal dates and chart names.
 * It then moves an earlier ledger's side files aside and writes the byte image from LedgerImage
 * atomically; a later failure puts those side files back. Interactive runs show the
 * practice-ledger notices and ask about the starter chart through the UI, while other callers
 * decide through CreateOptions.
 */
#include "ledger/create_ledger.h"

#include <cstring>
#include <filesystem>
#include <string_view>

#include "ledger/history.h"
#include "ledger/side_files.h"
#include "ledger/starter_charts.h"
#include "platform/atomic_file.h"
#include "text/cp1252.h"

namespace mivra {
namespace {

Failure CreateFailure() {
    return FatalFailure(
        "Felmeddelande",
        "Det gick inte att öppna en ny bokföringsbok. Av säkerhetsskäl avslutas nu Mivra.");
}

template <std::size_t N>
void Put(std::vector<std::byte>& image, std::int64_t offset,
         const std::array<std::byte, N>& bytes) {
    // The offset plus N must lie inside the image, since memcpy checks nothing; every caller uses
    // offsets from the ledger layout within the length LedgerImage allocates.
    std::memcpy(image.data() + offset, bytes.data(), N);
}

// The documents folder as the desktop names it (its name differs with the
// language and the desktop), for the messages that send the user there.
std::string DocumentsFolderText(const std::string& documents_folder) {
    // An empty folder name falls back to a generic phrase, so the messages still read as whole
    // sentences.
    if (documents_folder.empty()) return "Din dokumentmapp";
    return "mappen " + documents_folder;
}

}  // namespace

const std::vector<std::pair<int, std::string>>& StarterChart() {
    // The names at 2610 and 2640 are split into two literals after the escape. Otherwise the hex
    // escape would swallow the hex-digit letter that follows it.
    static const std::vector<std::pair<int, std::string>> chart = {
        {1000, "IM ANL.TILLG"},
        {1110, "BYGGNADER"},
        {1130, "MARK"},
        {1150, "MARKANL"},
        {1220, "INVENTARIER"},
        {1300, "\xD6VR ANL.TILLG"},
        {1400, "VARULAGER"},
        {1500, "KUNDFORDR"},
        {1600, "\xD6VR FORDR"},
        {1910, "KASSA"},
        {1920, "BANK"},
        {2010, "EGET KAPITAL"},
        {2050, "AVS EXP.FOND"},
        {2060, "ERS\xC4TTN.FOND"},
        {2070, "SKOGSKONTO"},
        {2080, "PER.FONDER"},
        {2330, "CHECKR.KREDIT"},
        {2390, "\xD6VR L\xC5NESKULD"},
        {2440, "LEV.SKULDER"},
        {2510, "SKATTESKULD"},
        {2610,
         "UTG\xC5"
         "ENDE MOMS"},
        {2620, "UTG MOMS RED1"},
        {2630, "UTG MOMS RED2"},
        {2640,
         "ING\xC5"
         "ENDE MOMS"},
        {2650, "MOMSREDOVISN"},
        {2900, "\xD6VR SKULDER"},
        {3000, "INT\xC4KTER"},
        {3100, "MOMSFRIA INT"},
        {3200, "BIL & BOSTAD"},
        {3740, "\xD6RESUTJ\xC4MNING"},
        {4000, "INK\xD6P"},
        {6900, "\xD6VR KOSTNADER"},
        {7000, "PERSONALKOSTN"},
        {7700, "NEDSKRIVNING"},
        {7810, "AVS IMMAT"},
        {7820, "AVS FASTIGHET"},
        {7830, "AVS INVENT"},
        {8310, "R\xC4NTEINT\xC4KT"},
        {8410, "R\xC4NTEKOSTNAD"},
    };
    return chart;
}

std::string PracticeLedgerPath(const std::string& documents_folder) {
    // Joined with '/'. CreateLedger recognises the practice ledger only when the path it receives
    // is spelled exactly like this.
    return documents_folder + "/" + kPracticeLedgerName;
}

std::optional<Failure> NewLedgerPathRefusal(const CreateContext& ctx, const std::string& path) {
    std::string p(Trim(path));
    std::string f(Trim(ctx.program_folder));
    // A plain prefix test on the trimmed strings: with program folder /opt/mivra, the path
    // /opt/mivra/a.bok is refused. An empty program folder refuses nothing.
    if (!f.empty() && p.size() >= f.size() && p.compare(0, f.size(), f) == 0) {
        return FatalFailure("Varningsmeddelande",
                            "Bokföringsboken bör inte sparas i samma mapp som programmet. Spara "
                            "helst bokföringsboken i " +
                                DocumentsFolderText(ctx.documents_folder) +
                                ". Av säkerhetsskäl avslutas nu programmet.");
    }
    return std::nullopt;
}

std::vector<std::byte> LedgerImage(const CreatedLedger& created,
                                   std::span<const VoucherRecord> vouchers) {
    // With vouchers, the file ends at the end of the last voucher record, VoucherOffset(count) +
    // kVoucherView. Without any, it has the fixed empty length.
    const std::int64_t length =
        vouchers.empty() ? kEmptyLedgerLength
                         : VoucherOffset(static_cast<int>(vouchers.size())) + kVoucherView;
    std::vector<std::byte> image(static_cast<std::size_t>(length));
    // Every slot up to and including the settings slot is encoded, so accounts without a name
    // still get their record.
    for (int n = kFirstAccount; n <= kSettingsSlot; ++n) {
        Put(image, AccountOffset(n), EncodeAccount(created.accounts.at(n)));
    }
    Put(image, RecordOffset(kHeaderView, kHeaderRecord), EncodeHeader(created.header));
    Put(image, RecordOffset(kHeaderView, kPropertiesRecord), EncodeProperties(created.properties));
    Put(image, RecordOffset(kVoucherView, kLastCopyPathRecord),
        EncodeText127(std::string(kLastCopyPathWidth, ' ')));
    // Every quick-posting slot starts as an empty QuickPosting record.
    for (int i = 0; i < kQuickPostingCount; ++i) {
        Put(image, QuickPostingOffset(QuickPostingLetter(i)), EncodeVoucher(QuickPosting{}));
    }
    // Voucher i of the span goes to record i + 1, because voucher numbers start at 1.
    for (std::size_t i = 0; i < vouchers.size(); ++i)
        Put(image, VoucherOffset(static_cast<int>(i) + 1), EncodeVoucher(vouchers[i]));
    return image;
}

Outcome<CreatedLedger> CreateLedger(const CreateContext& ctx, const std::string& path,
                                    CreateOptions options) {
    if (auto refusal = NewLedgerPathRefusal(ctx, path)) return *refusal;

    // This exact string comparison decides the sample business name, the practice notice and
    // whether the chart question is asked.
    const bool practice = path == PracticeLedgerPath(ctx.documents_folder);
    if (options.interactive && practice) {
        ctx.ui.ShowMessage(
            {"Meddelande",
             "Mivra skapar nu i " + DocumentsFolderText(ctx.documents_folder) +
                 " en ny bokföringsbok med namnet Övningsbokföring.bok som Du kan öva bokföring "
                 "i. Du kan själv skapa nya bokföringsböcker genom att välja Öppna ny "
                 "bokföring... under Arkiv i menyn.",
             Icon::Information, Buttons::Ok});
    }

    CreatedLedger created;
    // The fiscal dates are stored as yyMMdd numbers: for 2024, yy is 24, giving 240101 and 241231.
    int yy = ctx.today.year % 100;
    created.ledger_year = std::to_string(ctx.today.year);
    // A sample name in a real ledger would end up on its reports unnoticed.
    created.properties.business_name =
        PadField(practice ? kSampleBusinessName : "", kBusinessNameWidth);
    created.properties.fiscal_start = yy * 10000 + 101;
    created.properties.fiscal_end = yy * 10000 + 1231;
    created.accounts.at(kSettingsSlot).balance = 1;  // chart_flag: EU-BAS

    bool fill_chart = options.starter_chart;
    if (options.interactive) {
        // Interactive runs offer the chart only for the practice ledger. The && keeps the question
        // from being shown at all for any other path.
        fill_chart =
            practice &&
            ctx.ui.ShowMessage(
                {"Skapa konton",
                 "Vill Du att Mivra skapar en liten kontoplan med konton enligt senaste "
                 "BAS-kontoplanen? Om Du använder BAS 96 eller tidigare eller om Du själv "
                 "vill skapa kontoplanen efterhand som Du bokför ska Du klicka på Nej. Du "
                 "kan alltid lägga till nya konton efterhand som Du bokför även om Du låter "
                 "Mivra skapa konton nu.",
                 Icon::Question, Buttons::YesNo}) == Answer::Yes;
    }
    const bool form_chart = options.company_chart != CompanyForm::Unknown;
    // A company form's chart replaces the small chart instead of adding to it.
    if (form_chart) fill_chart = false;
    for (const auto& [number, name] : StarterChartFor(options.company_chart)) {
        created.accounts.at(number).name = PadField(name, kAccountNameWidth);
    }
    if (fill_chart) {
        for (const auto& [number, name] : StarterChart())
            created.accounts.at(number).name = PadField(name, kAccountNameWidth);
    }

    // An earlier ledger of this name may have left its files here; the new
    // one must start without them, and they are kept.
    auto moved = MoveSideFilesAside(path, ctx.files, HistoryNow());
    // A failure to move the files aside stops the run before anything is written.
    if (!moved) return moved.failure();
    // Every failure after the move goes through this, so the moved files are restored before the
    // fatal failure is returned.
    auto fail = [&]() {
        if (*moved) PutSideFilesBack(path, **moved, ctx.files);
        return CreateFailure();
    };

    // Written whole under a temporary name and only then given its own: a
    // full disk must never leave a broken ledger that every later start trips on.
    const std::vector<std::byte> image = LedgerImage(created);
    std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!WriteFileAtomically(path, bytes, ctx.files)) return fail();
    if (form_chart && !SaveCompanyForm(path, options.company_chart, ctx.files)) {
        std::error_code ec;
        // The ledger is already on disk here, so it and any settings file are removed before the
        // moved files come back, leaving no half-made ledger behind.
        std::filesystem::remove(path, ec);
        std::filesystem::remove(LedgerSettingsPath(path), ec);
        return fail();
    }
    // The moved-aside notice is shown only once the ledger exists.
    if (*moved) ctx.ui.ShowMessage(MovedAsideNotice(**moved));
    // A history line that cannot be written is shown as a warning but does not undo the creation.
    if (auto failed =
            RecordHistory(path, LedgerCreatedEvent(*moved ? (*moved)->folder : ""), ctx.files)) {
        ctx.ui.ShowMessage(*failed);
    }

    // The hint about the account list is shown only when a chart was filled and the user was
    // asked.
    if (fill_chart && options.interactive) {
        ctx.ui.ShowMessage({"Meddelande",
                            "Kontolistan visas i ett fönster om Du väljer den från Dagbok i "
                            "menyn. Du kan ha fönstret öppet då Du bokför ifall Du inte kommer "
                            "ihåg kontonumren.",
                            Icon::Information, Buttons::Ok});
    }
    return created;
}

}  // namespace mivra
