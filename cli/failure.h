#pragma once
// Why a step of varnello-cli failed. A step that can fail returns false and fills one of these,
// or, when it makes something, returns a Result that holds either; the run then prints the
// reason after the program's name and ends with the exit status.

#include <new>
#include <string>
#include <utility>
#include <variant>

#include "cli/exit_codes.h"

namespace cli {

struct CliFailure {
    // A whole sentence for the user that names the option or the file and what is wrong:
    // "cannot write flood.png: Permission denied".
    std::string reason;
    int exitCode = ExitIoError;
};

// Fails a step with the failure of one it took. Always false, for the step to return.
inline bool Fail(CliFailure& failure, CliFailure why) {
    failure = std::move(why);
    return false;
}

// Fails a check of the command line: the reason, with the usage status. Always false, for the
// check to return.
inline bool Refuse(CliFailure& failure, std::string reason) {
    return Fail(failure, {std::move(reason), ExitUsage});
}

// What a step that makes something gives back: the thing made, or why it failed. Reading the
// one it does not hold throws std::bad_variant_access.
template <typename T>
class Result {
public:
    Result(T value) : outcome_(std::move(value)) {}
    Result(CliFailure failure) : outcome_(std::move(failure)) {}

    explicit operator bool() const { return std::holds_alternative<T>(outcome_); }
    const T& operator*() const { return std::get<T>(outcome_); }
    const T* operator->() const { return &std::get<T>(outcome_); }
    const CliFailure& failure() const { return std::get<CliFailure>(outcome_); }

private:
    std::variant<T, CliFailure> outcome_;
};

// Runs a step that returns a bool or a Result; when memory runs out in it (std::bad_alloc), what
// otherwise returns instead, the failure naming what the memory was for. The step's objects go
// with the stack as it unwinds, a file's temporary with them.
template <typename Step, typename Otherwise>
auto UnlessMemoryRunsOut(Step step, Otherwise otherwise) -> decltype(step()) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return otherwise();
    }
}

}  // namespace cli
