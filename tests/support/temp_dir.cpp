/*
 * Gives each test its own directory, created by mkdtemp under the system temporary directory and
 * deleted with its contents by the destructor, plus helpers that read or replace a whole file in
 * binary mode.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace mivra::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mivra-test-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests make files read-only on purpose; give the owner back write access first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // Every filesystem call here reports through ec, so a failure leaves files behind instead of
    // throwing from the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    // trunc drops the old contents, so writing a shorter image leaves no tail of the previous
    // file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace mivra::test
