#pragma once
// What the benchmarks share: their ledgers are made by the program's own
// code, with no one to answer its questions.

#include <optional>
#include <string>
#include <vector>

#include "ledger/create_ledger.h"
#include "platform/services.h"

namespace mivra {

// Every message is taken as read and every choice left unmade.
class SilentUi final : public UserInterface {
  public:
    Answer ShowMessage(const MessageBox&) override { return Answer::Ok; }
    std::optional<std::string> ChooseFile(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> ChooseButton(const MessageBox&,
                                            const std::vector<std::string>&) override {
        return std::nullopt;
    }
};

// A new ledger at `path` without a starter chart, made on 1 January 2015;
// false when it could not be made.
inline bool CreateEmptyBenchLedger(const std::string& path) {
    SilentUi ui;
    CreateContext ctx{DiskFiles(), ui, "/nonexistent-program-folder", "", {2015, 1, 1}};
    return CreateLedger(ctx, path, {.interactive = false, .starter_chart = false}).ok();
}

}  // namespace mivra
