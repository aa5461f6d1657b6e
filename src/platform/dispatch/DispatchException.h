#pragma once

#include <stdexcept>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Result.h"

namespace platform {

// A failed call through a DispatchDriver. The message is the component's description for
// a dispatch exception, else the system's message for the result code.
class DispatchException : public std::runtime_error {
public:
    DispatchException(HRESULT code, const ExceptionInfo& exception);
    explicit DispatchException(HRESULT code);

    HRESULT Code() const { return code; }
    // The component that raised the exception; empty for other failures.
    const std::string& Source() const { return source; }

private:
    HRESULT code;
    std::string source;
};

}  // namespace platform
