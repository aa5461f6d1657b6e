/*
 * Takes the exception text from the component's description and falls back to ResultMessage(code)
 * when that is empty, keeping the code in both cases.
 */
#include "platform/dispatch/DispatchException.h"

namespace platform {

DispatchException::DispatchException(HRESULT code, const ExceptionInfo& exception)
    : std::runtime_error(exception.description.empty() ? ResultMessage(code)
                                                       : exception.description),
      code(code),
      source(exception.source) {}

DispatchException::DispatchException(HRESULT code)
    : std::runtime_error(ResultMessage(code)), code(code) {}

}  // namespace platform
