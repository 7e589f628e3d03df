#pragma once
// Quick postings A-J: voucher templates stored in the ledger under a letter.
// One command per letter saves the filled entry fields as that letter's
// template, or fills empty fields from it. Recalled templates go through the
// entry window's own field rules, so names, the balancing amount and the
// preselected Bokför button behave as if the voucher had been typed.

#include <string>
#include <string_view>

#include "entry/entry_rules.h"
#include "entry/posting.h"
#include "ledger/ledger.h"
#include "platform/services.h"

namespace mivra {

// The entry fields as quick postings see them (Windows-1252 texts). Setting an
// account field is a change of that field: its change rule runs, as for a
// typed change.
class QuickPostingForm {
  public:
    virtual ~QuickPostingForm() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual std::string Account(int row) const = 0;
    virtual void SetAccount(int row, std::string_view text) = 0;
    virtual std::string Amount(int row) const = 0;
    virtual void SetAmount(int row, std::string_view text) = 0;

    // The entry window's rules, run on demand.
    virtual void AccountFieldChanged(int row) = 0;
    virtual void AmountFieldLeft(int row) = 0;
    virtual void TextFieldLeft() = 0;
    virtual void Focus(EntryField field) = 0;
};

// The save question (UTF-8).
MessageBox SaveQuickPostingQuestion();
// Shown when the template cannot be read or written; the caption then stays.
MessageBox QuickPostingReadFailed();
MessageBox QuickPostingWriteFailed();

// Asked before a posted voucher replaces fields that hold a voucher being typed.
MessageBox ReplaceFilledFieldsQuestion();

// Whether the text or any account or amount field holds anything; the date
// does not count.
bool FormIsFilled(const QuickPostingForm& form);

// The template of the fields as they stand: the text cut or filled to 23
// characters, each account the number its first four characters start with
// (0 for an empty row), each amount the field's signed value.
QuickPosting BuildQuickPosting(const VoucherInput& fields);

// The text of a recalled account field: the number alone, or with the
// Kontonamn tool on and an account of 1000-9999, the number, a blank and the
// stored name ("1920 BANK", "1920 " for an account without a name).
std::string RecalledAccountText(int account, const AccountTable& accounts, bool kontonamn);

// Fills the fields from a template or a posted voucher (its date unused) as
// if it had been typed: the text, each row's account (see RecalledAccountText)
// and amount, then the rows walked through as the user would tab through
// them, leaving the focus on the first field that still wants typing, or on
// Bokför when the voucher balances.
void FillForm(const VoucherRecord& voucher, QuickPostingForm& form, const AccountTable& accounts,
              bool kontonamn);

// Saves the filled fields as the letter's template (after the question) or
// fills the empty fields from it. True when the letter's menu caption should
// follow the text field; false after "Nej" or a failure on the ledger file.
[[nodiscard]] bool UseQuickPosting(char letter, QuickPostingForm& form, Ledger& ledger,
                                   UserInterface& ui, bool kontonamn);

// The menu caption after a use: the text field's text, or the letter when it is empty.
std::string QuickPostingCaption(char letter, std::string_view text_field);

}  // namespace mivra
