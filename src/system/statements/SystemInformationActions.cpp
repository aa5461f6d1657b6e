// The drives of the machine and the facts about its system, processor, memory, addresses and
// the engine's installation. The functions never fail: each gives its default result instead.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RegistryAccess.h"
#include "language/Actions.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/process/ProcessIdentity.h"
#include "platform/sockets/LocalHost.h"
#include "platform/system/MountTable.h"
#include "platform/system/SystemFacts.h"

namespace {

constexpr const char* kProcessorKey =
    "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* kServicesKey = "HKEY_LOCAL_MACHINE\\Software\\KELVARO\\Services";
constexpr size_t kMaxComputerNameBytes = 15;

// Sizes are pushed whole, also beyond the 32-bit range (a disk's bytes, a machine's memory):
// a double holds them exactly up to 8 PB.
void PushSize(Action& action, uint64_t value) {
    action.PushDouble(static_cast<double>(value));
}

uint64_t Megabytes(uint64_t bytes) {
    return bytes >> 20;
}

const char* DriveKindName(platform::DriveKind kind) {
    switch (kind) {
        case platform::DriveKind::kRemovable:
            return "REMOVABLE";
        case platform::DriveKind::kFixed:
            return "FIXED";
        case platform::DriveKind::kRemote:
            return "REMOTE";
        case platform::DriveKind::kCdRom:
            return "CDROM";
        case platform::DriveKind::kRamDisk:
            return "RAMDISK";
        case platform::DriveKind::kNoRootDirectory:
            return "OTHER";
        default:
            return "UNDEFINED";
    }
}

// The value read as text; false, with the text unchanged, when it cannot be read.
bool ReadRegistryText(const char* path, const char* name, TextString& text) {
    try {
        RegistryValue value;
        RegistryAccess::QueryValue(path, name, value);
        value.GetText(text);
        return true;
    } catch (const RegistryAccessException&) {
        return false;
    }
}

std::vector<std::string> LocalAddresses() {
    return platform::HostAddresses(platform::LocalHostName());
}

}  // namespace

// DRIVES var [FIXED]: the roots of the mounted drives, one line each.
void DrivesAction::Perform(ActionEnvironment& environment) {
    const bool fixedOnly = environment.TakeFlag(OptionIndex::DrivesFixedAction);
    ScriptVariable* variable = PopReference();
    variable->Clear();
    const platform::MountTable table;
    for (const platform::MountedDrive& drive : table.Drives()) {
        if (!fixedOnly || drive.kind == platform::DriveKind::kFixed) {
            variable->AppendLine(TextString(drive.root.c_str()));
        }
    }
}

// DRIVETYPE(root)
void DrivetypeAction::Perform(ActionEnvironment& /*environment*/) {
    TextString root;
    PopText(root);
    const platform::MountTable table;
    PushText(DriveKindName(
        table.KindOf(std::string_view(root.GetText(), static_cast<size_t>(root.GetLength())))));
}

namespace {

struct DiskSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// The space of the disk that holds the popped path.
DiskSpace PopDiskSpace(Action& action) {
    TextString path;
    action.PopText(path);
    DiskSpace space;
    platform::GetDiskSpace(path.GetText(), space.freeBytes, space.totalBytes);
    return space;
}

}  // namespace

// FREESIZE(path): kilobytes free for the caller, rounded to the nearest.
void FreesizeAction::Perform(ActionEnvironment& /*environment*/) {
    const DiskSpace space = PopDiskSpace(*this);
    PushSize(*this, (space.freeBytes + 512) / 1024);
}

// FREESIZEM(path): megabytes free for the caller, rounded to the nearest.
void FreesizemAction::Perform(ActionEnvironment& /*environment*/) {
    const DiskSpace space = PopDiskSpace(*this);
    PushSize(*this, (space.freeBytes + 524288) / 1048576);
}

// TOTALSIZE(root): the disk's size in bytes.
void TotalsizeAction::Perform(ActionEnvironment& /*environment*/) {
    const DiskSpace space = PopDiskSpace(*this);
    PushSize(*this, space.totalBytes);
}

// TOTALSIZEM(root): the disk's size in whole megabytes.
void TotalsizemAction::Perform(ActionEnvironment& /*environment*/) {
    const DiskSpace space = PopDiskSpace(*this);
    PushSize(*this, Megabytes(space.totalBytes));
}

// OPSYS: the system's name, its major and minor version and a blank ("LINUX 6.1 ").
void OpsysAction::Perform(ActionEnvironment& /*environment*/) {
    std::string name;
    std::string release;
    platform::OperatingSystemVersion(name, release);
    TextString text(name.empty() ? "UNKNOWN" : name.c_str());
    text.MakeUpper();
    text.AppendChar(' ');
    // The release begins "major.minor"; what follows is the kernel's own build.
    const size_t first = release.find('.');
    const size_t second =
        first == std::string::npos ? first : release.find_first_not_of("0123456789", first + 1);
    text.Append(release.substr(0, second).c_str());
    text.AppendChar(' ');
    PushText(std::move(text));
}

void ProcessAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(platform::CurrentProcessId());
}

// COMPUTERNAME: the host name, at most 15 characters.
void ComputernameAction::Perform(ActionEnvironment& /*environment*/) {
    const std::string name = platform::LocalHostName();
    PushText(name.substr(0, kMaxComputerNameBytes).c_str());
}

void IpcountAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(static_cast<int32_t>(LocalAddresses().size()));
}

// IPADDR(n): the local host's address n, counted from 1; empty beyond the last.
void IpaddrAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t number = PopNumber();
    const std::vector<std::string> addresses = LocalAddresses();
    if (number < 1 || static_cast<size_t>(number) > addresses.size()) {
        PushText("");
        return;
    }
    PushText(addresses[static_cast<size_t>(number - 1)].c_str());
}

void MemoryAction::Perform(ActionEnvironment& /*environment*/) {
    PushSize(*this, Megabytes(platform::ReadMemoryFacts().totalPhysical));
}

void VirtualAction::Perform(ActionEnvironment& /*environment*/) {
    PushSize(*this, Megabytes(platform::ReadMemoryFacts().totalPageFile));
}

void FreememoryAction::Perform(ActionEnvironment& /*environment*/) {
    PushSize(*this, Megabytes(platform::ReadMemoryFacts().freePhysical));
}

void FreevirtualAction::Perform(ActionEnvironment& /*environment*/) {
    PushSize(*this, Megabytes(platform::ReadMemoryFacts().freePageFile));
}

// CPU: the processor's description; "Undefined" when the registry holds none.
void CpuAction::Perform(ActionEnvironment& /*environment*/) {
    TextString identifier;
    if (!ReadRegistryText(kProcessorKey, "Identifier", identifier)) {
        identifier.Assign("Undefined");
    }
    PushText(std::move(identifier));
}

void CpucountAction::Perform(ActionEnvironment& /*environment*/) {
    PushInteger(platform::ProcessorCount());
}

// CPUSPEED: the processor's clock in MHz; 0 when the registry holds none.
void CpuspeedAction::Perform(ActionEnvironment& /*environment*/) {
    int32_t speed = 0;
    try {
        RegistryValue value;
        RegistryAccess::QueryValue(kProcessorKey, "~Mhz", value);
        speed = value.GetNumber();
    } catch (const RegistryAccessException&) {
        // The speed stays 0.
    }
    PushInteger(speed);
}

// FRELK: the path of the console runner, as installed, else beside the running program.
void FrelkAction::Perform(ActionEnvironment& /*environment*/) {
    TextString location;
    if (!ReadRegistryText(kServicesKey, "FrelkLocation", location)) {
        const std::string directory = platform::ComponentLibrary::ProgramDirectory();
        if (!directory.empty()) {
            location.Assign(directory.c_str());
            if (location.GetLastChar() != '/') {
                location.AppendChar('/');
            }
            location.Append("Frelk");
        }
    }
    PushText(std::move(location));
}
