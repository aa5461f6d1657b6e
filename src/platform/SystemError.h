#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Error codes of the Windows facilities this layer stands in for. Callers compare against
// these numbers (for example 259, "no more items"), so they keep their Windows values.
enum SystemErrorCode : int32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorBadExeFormat = 193,
    kErrorNoMoreItems = 259,
    kErrorRegistryIoFailed = 1016,
    kErrorKeyDeleted = 1018,
    kErrorServiceRequestTimeout = 1053,
    kErrorServiceAlreadyRunning = 1056,
    kErrorServiceDisabled = 1058,
    kErrorServiceDoesNotExist = 1060,
    kErrorServiceNotActive = 1062,
    kErrorFailedServiceControllerConnect = 1063,
    kErrorProcessAborted = 1067,
    kErrorServiceExists = 1073,
    kErrorDuplicateServiceName = 1078,
    kErrorServiceNotInExe = 1083,
    kErrorIoDevice = 1117,
    kErrorCancelled = 1223,
};

// The message text of a code, as the system words it; unknown codes get a generic text.
std::string SystemErrorText(int32_t code);

// The code that stands for a Linux errno value.
int32_t SystemErrorFromErrno(int errnum);

// A failed platform operation: the code, with its message text as what().
class SystemError : public std::runtime_error {
public:
    explicit SystemError(int32_t code);

    int32_t Code() const { return code; }

private:
    int32_t code;
};

}  // namespace platform
