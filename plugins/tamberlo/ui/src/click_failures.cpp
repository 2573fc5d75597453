/*
 * Turns the exception in flight into one fixed reason text by rethrowing it inside its own try
 * block.
 */
#include "click_failures.hpp"

#include <new>

namespace tamberlo::ui {

std::string_view thrown_failure_reason() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return kNotEnoughMemory;
    } catch (...) {
        return kUnexpectedFailure;
    }
}

}  // namespace tamberlo::ui
