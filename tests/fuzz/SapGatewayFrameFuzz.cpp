// Feeds arbitrary bytes to the SAP gateway's link as a gateway would send them once it has
// accepted the registration, then hangs up: the reassembly of messages with its bounds, the
// frame decoder, the reading of each call, the copying of its values and table rows into the
// function's parameters as the gateway program asks for them, and the answer.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "network/LoopbackSapGateway.h"
#include "programs/network/sap/RfcTable.h"
#include "programs/network/sap/SocketRfcPort.h"

namespace {

constexpr int32_t kRowLength = 251;
constexpr int32_t kTextLength = 250;

// The gateway's loopback port and the destination file that names it, for the process.
struct GatewayAddress {
    GatewayAddress() {
        char path[] = "/tmp/frelk-sap-fuzz-XXXXXX";
        close(mkstemp(path));
        destinations = path;
        std::ofstream(destinations) << "FRELK 127.0.0.1 " << listener.Port() << "\n";
    }
    ~GatewayAddress() { unlink(destinations.c_str()); }

    LoopbackListener listener;
    std::string destinations;
};

// What the gateway program does with a call: reads the import values and the INFO table and
// answers with a text and the table.
int32_t HandleCall(RfcPort& port, RfcHandle handle) {
    char host[kTextLength];
    int32_t gatewayPort = 0;
    char service[kTextLength];
    RfcTable info(kRowLength);
    const RfcParameter imports[] = {
        {"HOST", host, kTextLength, RfcType::Character},
        {"PORT", &gatewayPort, sizeof gatewayPort, RfcType::Integer},
        {"SERVICENAME", service, kTextLength, RfcType::Character},
    };
    const RfcTableParameter tables[] = {{"INFO", kRowLength, 1, &info}};
    if (port.RfcGetData(handle, imports, tables) != kRfcOk) {
        return kRfcFailure;
    }
    const RfcParameter exports[] = {{"RETURNMSG", host, kTextLength, RfcType::Character}};
    return port.RfcSendData(handle, exports, tables);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const GatewayAddress gateway;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::thread serving(ServeSapGatewayConnection, gateway.listener.Descriptor(), bytes, true,
                        std::chrono::milliseconds{});
    {
        SocketRfcPort port(gateway.destinations);
        const std::string arguments[] = {"FrelkSap", "-DFRELK"};
        const RfcHandle handle = port.RfcAccept(arguments);
        if (handle != 0) {
            port.RfcInstallFunction(
                "Z_FRELKX", [&port](RfcHandle call) { return HandleCall(port, call); }, "");
            int32_t result = kRfcOk;
            while (result == kRfcOk || result == kRfcNothingToDo) {
                result = port.RfcDispatch(handle);
            }
            port.RfcClose(handle);
        }
    }
    serving.join();
    return 0;
}
