#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class RfcTable;

// The calls of an RFC library that the SAP gateway makes, and nothing more: registering at a
// gateway as a server program, installing the one function and its row structure, serving its
// calls, and the error record. The gateway works only through this interface, so that any
// library (or the socket stand-in of this build) can carry it.
using RfcHandle = uint32_t;
using RfcTypeHandle = uint32_t;

// RfcClose with this handle closes every connection of the process.
inline constexpr RfcHandle kRfcAllConnections = 0;

// Results of the library's calls. RfcDispatch gives kRfcOk after a served call and
// kRfcNothingToDo when it refused one; both leave the connection open.
enum RfcReturnCode : int32_t {
    kRfcOk = 0,
    kRfcFailure = 1,
    kRfcNothingToDo = 2,
    kRfcClosed = 3,
};

enum class RfcType : int32_t { Character = 0, Integer = 8 };

struct RfcFieldInfo {
    std::string_view name;
    RfcType type;
    int32_t length;
    int32_t offset;
};

// An import or export parameter: `length` bytes at `address`; a character value is padded with
// blanks, an integer one is a 4-byte int32_t.
struct RfcParameter {
    std::string_view name;
    void* address;
    int32_t length;
    RfcType type;
};

struct RfcTableParameter {
    std::string_view name;
    int32_t rowLength;
    RfcTypeHandle type;
    RfcTable* table;
};

// The library's last error; its message has at most kMaxMessage characters.
struct RfcErrorInfo {
    static constexpr size_t kMaxMessage = 256;
    std::string message;
};

class RfcPort {
public:
    using FunctionHandler = std::function<int32_t(RfcHandle)>;
    // Told what failed; the details are in the error record.
    using ErrorHandler = std::function<void(const char* what)>;

    virtual ~RfcPort() = default;

    // Registers at the gateway of the destination in `arguments` ("-D" + name); 0 on failure.
    virtual RfcHandle RfcAccept(std::span<const std::string> arguments) = 0;
    virtual void RfcEnvironment(ErrorHandler handler) = 0;
    virtual int32_t RfcInstallStructure(std::string_view name, std::span<const RfcFieldInfo> fields,
                                        RfcTypeHandle& type) = 0;
    virtual int32_t RfcInstallFunction(std::string_view name, FunctionHandler handler,
                                       std::string_view description) = 0;
    // Waits for the next call on the connection and runs the installed function's handler.
    virtual int32_t RfcDispatch(RfcHandle handle) = 0;
    // Inside a handler: the call's import values and tables.
    virtual int32_t RfcGetData(RfcHandle handle, std::span<const RfcParameter> imports,
                               std::span<const RfcTableParameter> tables) = 0;
    // Inside a handler: the answer to the call.
    virtual int32_t RfcSendData(RfcHandle handle, std::span<const RfcParameter> exports,
                                std::span<const RfcTableParameter> tables) = 0;
    virtual void RfcAbort(RfcHandle handle, const char* text) = 0;
    // Any thread; kRfcAllConnections closes every connection open at the time.
    virtual void RfcClose(RfcHandle handle) = 0;
    virtual void RfcLastError(RfcErrorInfo& error) = 0;
};
