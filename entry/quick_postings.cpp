/*
 * Stores and recalls the voucher templates kept in the ledger under one letter each.
 * UseQuickPosting decides by the entry fields: when any field holds something, they are saved as
 * that letter's template; otherwise the template is read back and written into the fields.
 * FillForm writes a voucher record into any QuickPostingForm and then walks the fields as tabbing
 * would, to leave the focus on the first one still to be typed. The message boxes and the caption
 * rule are kept here, so the entry window and other callers show the same texts.
 */
#include "entry/quick_postings.h"

#include <cmath>

#include "text/cp1252.h"
#include "text/text_conventions.h"

namespace mivra {
namespace {

// The leading digits of an account field that make up the account number.
constexpr std::size_t kAccountDigits = 4;
// What an empty row looks like once the template's numbers are written out.
constexpr std::string_view kEmptyAccountText = "0";

// Reformats an amount in the entry picture; anything that formats like zero becomes empty, so it
// matches an empty row.
std::string NormalisedAmount(std::string_view text) {
    std::string normal = FormatSignedAmount(ParseSignedAmount(text), kEntryPicture);
    return normal == FormatSignedAmount(0.0, kEntryPicture) ? std::string() : normal;
}

// Zero-based slot of a letter in quick_posting_names, counted from the first template letter.
std::size_t Index(char letter) { return static_cast<std::size_t>(letter - QuickPostingLetter(0)); }

bool SaveFromForm(char letter, QuickPostingForm& form, Ledger& ledger, UserInterface& ui) {
    if (ledger.read_only()) {
        ui.ShowMessage(
            {"Meddelande", ReadOnlyLedgerText(ledger.ledger_path), Icon::Information, Buttons::Ok});
        return false;
    }
    // A No, the default answer, leaves both the template and the fields as they are.
    if (ui.ShowMessage(SaveQuickPostingQuestion()) != Answer::Yes) return false;
    // Runs the fields' leave and change rules first, so the saved template holds the same texts
    // the fields now show.
    form.TextFieldLeft();
    for (int row = 0; row < kVoucherRows; ++row) {
        form.AccountFieldChanged(row);
        form.SetAmount(row, NormalisedAmount(form.Amount(row)));
    }
    form.SetText(Trim(form.Text()));

    VoucherInput fields;
    fields.text = form.Text();
    for (int row = 0; row < kVoucherRows; ++row) {
        fields.accounts[static_cast<std::size_t>(row)] = form.Account(row);
        fields.amounts[static_cast<std::size_t>(row)] = form.Amount(row);
    }
    QuickPosting q = BuildQuickPosting(fields);
    // A template the file did not take must not look saved: the old one is
    // put back as far as the disk allows, and the caption and the name kept
    // in memory stay as they were.
    QuickPosting old;
    // The old template is read before the write, so a failed write can put it back.
    bool have_old = ledger.ReadQuickPosting(letter, old);
    // A failed sync counts as a failed save, like a failed write.
    if (!ledger.WriteQuickPosting(letter, q) || !ledger.Sync()) {
        if (have_old) {
            (void)ledger.WriteQuickPosting(letter, old);
            (void)ledger.Sync();
        }
        ui.ShowMessage(QuickPostingWriteFailed());
        return false;
    }
    // The name in memory changes only once the write and the sync have both succeeded.
    ledger.quick_posting_names[Index(letter)] = q.text;
    return true;
}

bool RecallIntoForm(char letter, QuickPostingForm& form, Ledger& ledger, UserInterface& ui,
                    bool kontonamn) {
    QuickPosting q;
    // An unreadable template leaves the fields as they were.
    if (!ledger.ReadQuickPosting(letter, q)) {
        ui.ShowMessage(QuickPostingReadFailed());
        return false;
    }
    FillForm(q, form, ledger.accounts, kontonamn);
    return true;
}

}  // namespace

void FillForm(const VoucherRecord& q, QuickPostingForm& form, const AccountTable& accounts,
              bool kontonamn) {
    form.SetText(Trim(q.text));
    for (int row = 0; row < kVoucherRows; ++row) {
        const auto i = static_cast<std::size_t>(row);
        // The plain number first; the name is added only with Kontonamn on and an existing
        // account.
        form.SetAccount(row, std::to_string(q.account[i]));
        if (kontonamn && AccountTable::IsAccount(q.account[i])) {
            form.SetAccount(row, RecalledAccountText(q.account[i], accounts, kontonamn));
        }
        form.SetAmount(row, FormatSignedAmount(q.amount[i], kEntryPicture));
        // A template's empty row has account 0 and amount zero, which both become empty fields.
        if (form.Account(row) == kEmptyAccountText) form.SetAccount(row, "");
        if (form.Amount(row) == FormatSignedAmount(0.0, kEntryPicture)) form.SetAmount(row, "");
    }
    // The text's leave rule runs before the walk below, as it would when tabbing out of it.
    form.TextFieldLeft();
    if (form.Text().empty()) {
        form.Focus({FieldKind::Text});
        return;
    }

    // Walk the rows as the user would tab through them, up to the first
    // field that still wants typing.
    double sum = 0;
    // Each account field runs its change rule before it is checked, and each amount field its
    // leave rule before its amount is added.
    for (int row = 0; row < kVoucherRows; ++row) {
        form.AccountFieldChanged(row);
        if (form.Account(row).empty()) {
            form.Focus({FieldKind::Account, row});
            break;
        }
        form.AmountFieldLeft(row);
        sum += ParseSignedAmount(form.Amount(row));
        if (form.Amount(row).empty()) {
            form.Focus({FieldKind::Amount, row});
            break;
        }
    }
    // When the amounts read in the walk sum to exactly 0.0, the focus goes to the post button.
    if (sum == 0.0) form.Focus({FieldKind::PostButton});
}

MessageBox SaveQuickPostingQuestion() {
    // Enter after a Ctrl+letter typed by reflex keeps the stored template.
    return {"Snabbkontering", "Ska ifyllda fält sparas som snabbkontering?", Icon::Question,
            Buttons::YesNoDefaultNo};
}

MessageBox ReplaceFilledFieldsQuestion() {
    return {"Inmatning",
            "Inmatningsfälten innehåller en verifikation som inte är bokförd. Ska den ersättas?",
            Icon::Question, Buttons::YesNoDefaultNo};
}

MessageBox QuickPostingReadFailed() {
    return {"Felmeddelande", "Snabbkonteringen kunde inte läsas från bokföringsboken.",
            Icon::Warning, Buttons::Ok};
}

MessageBox QuickPostingWriteFailed() {
    return {"Felmeddelande",
            "Snabbkonteringen kunde inte sparas i bokföringsboken. Kontrollera att den inte är "
            "skrivskyddad.",
            Icon::Warning, Buttons::Ok};
}

// Any field with any character counts, a lone blank included.
bool FormIsFilled(const QuickPostingForm& form) {
    if (!form.Text().empty()) return true;
    for (int row = 0; row < kVoucherRows; ++row) {
        if (!form.Account(row).empty() || !form.Amount(row).empty()) return true;
    }
    return false;
}

QuickPosting BuildQuickPosting(const VoucherInput& fields) {
    QuickPosting q;
    q.date = 0;
    // The date is left at zero.
    q.text = PadField(fields.text, kVoucherTextWidth);
    for (std::size_t i = 0; i < kVoucherRows; ++i) {
        std::string account(Trim(UpperCp1252(fields.accounts[i])));
        // Only the first four characters give the number: "1930 Bank" reads 1930, then is rounded
        // into the 16-bit account field.
        double number = LeadingNumber(std::string_view(account).substr(0, kAccountDigits));
        q.account[i] = static_cast<std::int16_t>(std::lround(number));
        q.amount[i] = ParseSignedAmount(Trim(fields.amounts[i]));
    }
    return q;
}

std::string RecalledAccountText(int account, const AccountTable& accounts, bool kontonamn) {
    std::string digits = std::to_string(account);
    // Digits alone without Kontonamn or for a number that is not an account; otherwise 1930 with
    // the name "Bank" padded with blanks gives "1930 Bank".
    if (!kontonamn || !AccountTable::IsAccount(account)) return digits;
    return digits + " " + std::string(TrimRight(accounts.at(account).name));
}

bool UseQuickPosting(char letter, QuickPostingForm& form, Ledger& ledger, UserInterface& ui,
                     bool kontonamn) {
    // Filled fields mean save, empty ones mean recall; Ctrl+letter therefore does both.
    if (FormIsFilled(form)) return SaveFromForm(letter, form, ledger, ui);
    return RecallIntoForm(letter, form, ledger, ui, kontonamn);
}

std::string QuickPostingCaption(char letter, std::string_view text_field) {
    // An empty text field gives the letter alone as the caption.
    return text_field.empty() ? std::string(1, letter) : std::string(text_field);
}

}  // namespace mivra
