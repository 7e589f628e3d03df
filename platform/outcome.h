#pragma once
// How the core reports a refusal or an error: the message box to show and
// whether the program must end at once after it. Windows show the box,
// mivra-cli prints the text; neither can ignore it by accident.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/services.h"

namespace mivra {

struct Failure {
    MessageBox message;
    bool fatal = false;  // the program ends at once once the message is closed
    // The operating system's own words for what went wrong ("No space left
    // on device"), when a file operation failed; mivra-cli prints them.
    std::string system_error = {};
};

inline Failure Refusal(std::string title, std::string text, Icon icon = Icon::Warning) {
    return Failure{MessageBox{std::move(title), std::move(text), icon, Buttons::Ok}, false};
}

inline Failure FatalFailure(std::string title, std::string text, Icon icon = Icon::Critical) {
    return Failure{MessageBox{std::move(title), std::move(text), icon, Buttons::Ok}, true};
}

template <class T>
class [[nodiscard]] Outcome {
  public:
    Outcome(T value) : v_(std::move(value)) {}
    Outcome(Failure failure) : v_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(v_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(v_); }
    const T& value() const { return std::get<T>(v_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const Failure& failure() const { return std::get<Failure>(v_); }

  private:
    std::variant<T, Failure> v_;
};

// For operations that produce nothing but may fail.
struct Done {};
using Status = Outcome<Done>;
inline Status Success() { return Done{}; }

}  // namespace mivra
