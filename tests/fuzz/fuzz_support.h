#pragma once
// What the fuzz targets share: cutting an input into the files it stands for,
// a scratch folder on a memory file system, a well-formed ledger to lay
// fuzzed records onto, and the read-everything pass a ledger gets once open.
//
// Inputs that hold several files separate them with a line "=#=" (the bytes
// "\n=#=\n"); a mutated separator simply joins two files, which the readers
// must survive as well.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivra::fuzz {

inline constexpr std::string_view kSectionSeparator = "\n=#=\n";

// Ends the run as a crash, so libFuzzer keeps the input: for a broken
// promise of the code that no sanitizer would notice.
[[noreturn]] void Fail(const char* what);

// The input's files in order; a missing file is an empty view.
std::vector<std::string_view> Sections(const std::uint8_t* data, std::size_t size);
std::string_view SectionOr(const std::vector<std::string_view>& sections, std::size_t index);

// A folder of the process's own, emptied before every run. It lies on a
// memory file system when there is one: the ledger writes sync every record.
class Scratch {
  public:
    static Scratch& Get();
    // Removes everything in the folder.
    void Clear();
    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const;

  private:
    Scratch();
    std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);

// A freshly created ledger with the starter chart and no vouchers (290000 bytes).
const std::string& TemplateLedger();

// Lays account records onto a ledger image: each patch is a 16-bit
// little-endian slot number (taken modulo the 9001 slots, so 1000-9999 and the
// settings slot) followed by the 29 bytes of the record. A short last patch
// writes what it has.
void PatchAccounts(std::string& image, std::string_view patches);

// Opens the ledger as the program does (read-only as mivra-cli report and
// check do, or writable as the window and check --repair do, repairing in
// place), then writes every report the menus offer, honouring the same
// refusals. After a writable open the ledger must read back repaired.
void OpenAndWriteEveryReport(const std::string& ledger_path, bool read_only);

}  // namespace mivra::fuzz
