/*
 * Translates failures between three forms: Linux errno values, Windows error numbers and message
 * texts. SystemErrorFromErrno leads from the first to the second and SystemErrorText from the
 * second to the third, while SystemError carries a number and its text together as an exception.
 * EACCES, for example, becomes 5 and then "Access is denied." Both functions are plain switches
 * without state, and their default branches give an answer for values not listed.
 */
#include "platform/SystemError.h"

#include <cerrno>

namespace platform {

// A code added to SystemErrorCode needs a case here as well, or its text falls back to the generic
// one.
std::string SystemErrorText(int32_t code) {
    switch (code) {
        case kErrorSuccess:
            return "The operation completed successfully.";
        case kErrorFileNotFound:
            return "The system cannot find the file specified.";
        case kErrorTooManyOpenFiles:
            return "The system cannot open the file.";
        case kErrorAccessDenied:
            return "Access is denied.";
        case kErrorInvalidHandle:
            return "The handle is invalid.";
        case kErrorNotEnoughMemory:
            return "Not enough memory resources are available to process this command.";
        case kErrorDiskFull:
            return "There is not enough space on the disk.";
        case kErrorInvalidParameter:
            return "The parameter is incorrect.";
        case kErrorInsufficientBuffer:
            return "The data area passed to a system call is too small.";
        case kErrorInvalidName:
            return "The filename, directory name, or volume label syntax is incorrect.";
        case kErrorBadExeFormat:
            return "The program is not a valid application.";
        case kErrorNoMoreItems:
            return "No more data is available.";
        case kErrorRegistryIoFailed:
            return "An I/O operation initiated by the registry failed unrecoverably.";
        case kErrorKeyDeleted:
            return "Illegal operation attempted on a registry key that has been marked for "
                   "deletion.";
        case kErrorServiceRequestTimeout:
            return "The service did not respond to the start or control request in a timely "
                   "fashion.";
        case kErrorServiceAlreadyRunning:
            return "An instance of the service is already running.";
        case kErrorServiceDisabled:
            return "The service cannot be started, either because it is disabled or because it "
                   "has no enabled devices associated with it.";
        case kErrorServiceDoesNotExist:
            return "The specified service does not exist as an installed service.";
        case kErrorServiceNotActive:
            return "The service has not been started.";
        case kErrorFailedServiceControllerConnect:
            return "The service process could not connect to the service controller.";
        case kErrorProcessAborted:
            return "The process terminated unexpectedly.";
        case kErrorServiceExists:
            return "The specified service already exists.";
        case kErrorDuplicateServiceName:
            return "The name is already in use as either a service name or a service display "
                   "name.";
        case kErrorServiceNotInExe:
            return "The executable program that this service is configured to run in does not "
                   "implement the service.";
        case kErrorIoDevice:
            return "The request could not be performed because of an I/O device error.";
        case kErrorCancelled:
            return "The operation was canceled by the user.";
        default:
            // Keeps the number visible: 777 gives "Unknown error 777."
            return "Unknown error " + std::to_string(code) + ".";
    }
}

// Several errno values share one code, so the original errno cannot be recovered from the result.
// Call it only after a failure, because no case yields kErrorSuccess.
int32_t SystemErrorFromErrno(int errnum) {
    switch (errnum) {
        case ENOENT:
        case ENOTDIR:
            return kErrorFileNotFound;
        case EACCES:
        case EPERM:
            return kErrorAccessDenied;
        case ENOEXEC:
            return kErrorBadExeFormat;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case ENOMEM:
        // Linux reports EAGAIN when, for instance, a process or thread cannot be created for lack
        // of resources, so it is grouped with ENOMEM.
        case EAGAIN:
            return kErrorNotEnoughMemory;
        case ENOSPC:
            return kErrorDiskFull;
        default:
            // Catches every errno not listed, and 0 too, which therefore comes out as 1117 and not
            // as success.
            return kErrorIoDevice;
    }
}

// The base class is built first, and code in its argument is the parameter, not the member that is
// still unset at that point.
SystemError::SystemError(int32_t code) : std::runtime_error(SystemErrorText(code)), code(code) {}

}  // namespace platform
