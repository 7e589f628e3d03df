#pragma once
// Builds ledger files byte by byte, from the layout alone, so tests check the
// program against the file format rather than against its own writer.

#include <cstdint>
#include <string>
#include <vector>

namespace mivra::test {

struct RawVoucher {
    std::int32_t date = 150101;
    std::string text = "TEST";                 // Windows-1252
    std::vector<std::pair<int, double>> rows;  // (account, amount)
    std::vector<int> row_positions;            // entry rows of `rows`; empty: 0, 1, 2 ...
};

class RawLedger {
  public:
    RawLedger();  // an empty EU-BAS ledger of 290000 bytes, fiscal year 2015
    void SetProperties(const std::string& name, std::int32_t start, std::int32_t end);
    void SetAccount(int number, const std::string& name, double opening, double balance);
    void SetChartFlag(double flag);
    void SetQuickPostingText(char letter, const std::string& text);
    void AddVoucher(const RawVoucher& v);
    const std::string& bytes() const { return bytes_; }
    void Save(const std::string& path) const;

  private:
    template <class T>
    void Put(std::size_t offset, T value);
    void PutText(std::size_t offset, const std::string& text, std::size_t width);
    std::string bytes_;
};

// The rent ledger the voucher window and mivra-cli visa/sök/korrigera are
// tried on: voucher 1 "HYRA MARS" (5010 1000, 2640 250, 1930 -1250 on entry
// rows 0, 1 and 3) and voucher 2 "ÅTERBETALNING" (1930 80, 5010 -80), with
// the balances they leave.
RawLedger RentLedger();

}  // namespace mivra::test
