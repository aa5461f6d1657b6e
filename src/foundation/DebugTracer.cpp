#include "foundation/DebugTracer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "foundation/HexDigits.h"
#include "foundation/LittleEndian.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/NamedPath.h"
#include "platform/locks/SystemLock.h"
#include "platform/process/ProcessIdentity.h"

constinit DebugTracer DebugTracer::process;

namespace {

// The receiver that the calling thread set, with the serial it got then.
struct ThreadReceiver {
    DebugTraceReceiver* receiver = nullptr;
    uint64_t serial = 0;
    bool delivering = false;
};

thread_local ThreadReceiver threadReceiver;

constexpr uint32_t kEndMarker = 0x2656876F;

// The end marker of the record that starts at the offset. It carries the record's place in the
// running offset: a record that is still being written ends where a record of an earlier lap
// may have ended, and that record's marker must not pass for this one's.
uint32_t EndMarkerAt(uint64_t start) {
    return kEndMarker ^ static_cast<uint32_t>(start / 4);
}

// Record layout; all integers little-endian. The time is 64 bits wide.
constexpr size_t kTimeAt = 0;
constexpr size_t kSequenceAt = 8;
constexpr size_t kMaskAt = 12;
constexpr size_t kSourceFileAt = 16;
constexpr size_t kNameFieldSize = 30;  // 29 characters and a zero byte
constexpr size_t kSourceLineAt = kSourceFileAt + kNameFieldSize;
constexpr size_t kNameAt = kSourceLineAt + 4;
constexpr size_t kKindAt = kNameAt + kNameFieldSize;
constexpr size_t kLengthAt = kKindAt + 1;
constexpr size_t kDataAt = kLengthAt + 4;
// The fixed fields and the terminator after the data.
constexpr size_t kRecordOverhead = kDataAt + 1;
constexpr size_t kMaxRecordLength = kRecordOverhead + DebugTracer::kMaxDataLength;
constexpr uint64_t kMaxFrameLength = (kMaxRecordLength + 3) / 4 * 4;
constexpr uint64_t kFrameOverhead = 12;

constexpr uint8_t kBinaryKind = 1;
constexpr uint8_t kTextKind = 2;

// The little-endian word of the record bytes from offset on, zero beyond the record's end.
uint32_t PackWord(const uint8_t* record, uint32_t length, uint32_t offset) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4 && offset + i < length; ++i) {
        word |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
    }
    return word;
}

// Copies at most 29 characters and zero-pads the rest of the 30-byte field.
void PutNameField(uint8_t* at, const char* text) {
    size_t length = text == nullptr ? 0 : strnlen(text, kNameFieldSize - 1);
    std::memcpy(at, text == nullptr ? "" : text, length);
    std::memset(at + length, 0, kNameFieldSize - length);
}

const char* WithoutDirectory(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    return name;
}

std::string FieldText(const uint8_t* at) {
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, kNameFieldSize - 1));
}

std::string FormatLocalTime(int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "0000-00-00 00:00:00";
    if (localtime_r(&time, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

void AppendHexDump(std::string& out, const uint8_t* data, size_t length, size_t indent) {
    for (size_t i = 0; i < length; ++i) {
        out += UpperHexDigit(data[i] >> 4);
        out += UpperHexDigit(data[i]);
    }
    out += '\n';
    out.append(indent, ' ');
    for (size_t i = 0; i < length; ++i) {
        bool printable = data[i] >= 0x20 && data[i] < 0x7F;
        out += printable ? static_cast<char>(data[i]) : '.';
        out += ' ';
    }
    out += '\n';
}

// Appends the dump text of one record. A record whose fields contradict its frame (a writer
// overwrote it during the dump, or it never came from WriteTrace) is left out.
void AppendRecordText(std::string& out, const uint8_t* record, uint64_t frameLength) {
    if (frameLength < kRecordOverhead) {
        return;
    }
    uint8_t kind = record[kKindAt];
    uint32_t length = GetLe32(record + kLengthAt);
    if ((kind != kBinaryKind && kind != kTextKind) ||
        length > static_cast<uint32_t>(DebugTracer::kMaxDataLength) ||
        kRecordOverhead + length > frameLength) {
        return;
    }
    char header[160];
    int headerLength = std::snprintf(
        header, sizeof header, "%s %8d %08X %6d %-30s %c %-30s ",
        FormatLocalTime(static_cast<int64_t>(GetLe64(record + kTimeAt))).c_str(),
        static_cast<int32_t>(GetLe32(record + kSequenceAt)), GetLe32(record + kMaskAt),
        static_cast<int32_t>(GetLe32(record + kSourceLineAt)),
        FieldText(record + kSourceFileAt).c_str(), kind == kBinaryKind ? 'D' : 'T',
        FieldText(record + kNameAt).c_str());
    headerLength = std::clamp(headerLength, 0, static_cast<int>(sizeof header) - 1);
    out.append(header, static_cast<size_t>(headerLength));
    const uint8_t* data = record + kDataAt;
    if (kind == kTextKind) {
        out.append(reinterpret_cast<const char*>(data), length);
        out += '\n';
    } else {
        AppendHexDump(out, data, length, static_cast<size_t>(headerLength));
    }
}

}  // namespace

DebugTracer::~DebugTracer() {
    // Leave a tracer that answers "off" to any trace point that still runs during exit.
    mask.store(0, std::memory_order_relaxed);
    ring.store(nullptr, std::memory_order_relaxed);
}

void DebugTracer::Activate(int32_t sizeKb, uint32_t mask) {
    std::lock_guard<std::mutex> guard(activateMutex);
    if (ring.load(std::memory_order_relaxed) == nullptr && mask != 0 && sizeKb > 0) {
        uint64_t size = static_cast<uint64_t>(sizeKb) * 1024;
        ownedRing = std::make_unique<Word[]>(size / 4);
        bufferSize = size;
        writeOffset.store(0, std::memory_order_relaxed);
        ring.store(ownedRing.get(), std::memory_order_release);
    }
    this->mask.store(mask, std::memory_order_release);
}

void DebugTracer::SetReceiver(DebugTraceReceiver& receiver) {
    threadReceiver.receiver = &receiver;
    threadReceiver.serial = receiverSerial.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void DebugTracer::RemoveReceiver(const DebugTraceReceiver& receiver) {
    if (threadReceiver.receiver == &receiver) {
        threadReceiver.receiver = nullptr;
    }
}

DebugTraceReceiver* DebugTracer::CurrentReceiver() const {
    if (receiverSerial.load(std::memory_order_acquire) == 0) {
        return nullptr;
    }
    const ThreadReceiver& current = threadReceiver;
    if (current.receiver == nullptr || current.delivering ||
        current.serial != receiverSerial.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return current.receiver;
}

void DebugTracer::WriteTrace(uint32_t categoryMask, const char* name, bool binary, const void* data,
                             int32_t length, const char* sourceFile, int32_t sourceLine) {
    uint32_t dataLength =
        data == nullptr ? 0 : static_cast<uint32_t>(std::clamp(length, 0, kMaxDataLength));
    if (DebugTraceReceiver* receiver = CurrentReceiver()) {
        // A line the receiver writes while it takes one is not handed back to it.
        threadReceiver.delivering = true;
        receiver->ReceiveTrace(categoryMask, name, static_cast<const char*>(data),
                               static_cast<int32_t>(dataLength), WithoutDirectory(sourceFile),
                               sourceLine);
        threadReceiver.delivering = false;
        return;
    }
    if (ring.load(std::memory_order_acquire) == nullptr) {
        return;
    }
    uint8_t record[kMaxRecordLength];
    PutLe64(record + kTimeAt, static_cast<uint64_t>(std::time(nullptr)));
    PutLe32(record + kSequenceAt, sequence.fetch_add(1, std::memory_order_relaxed));
    PutLe32(record + kMaskAt, categoryMask);
    PutNameField(record + kSourceFileAt, WithoutDirectory(sourceFile));
    PutLe32(record + kSourceLineAt, static_cast<uint32_t>(sourceLine));
    PutNameField(record + kNameAt, name);
    record[kKindAt] = binary ? kBinaryKind : kTextKind;
    PutLe32(record + kLengthAt, dataLength);
    if (dataLength > 0) {
        std::memcpy(record + kDataAt, data, dataLength);
    }
    record[kDataAt + dataLength] = 0;
    StoreRecord(record, static_cast<int32_t>(kRecordOverhead + dataLength));
}

void DebugTracer::WriteText(uint32_t categoryMask, const char* name, const char* sourceFile,
                            int32_t sourceLine, const char* format, ...) {
    if (ring.load(std::memory_order_acquire) == nullptr && CurrentReceiver() == nullptr) {
        return;
    }
    char text[kMaxDataLength + 1];
    int prefixLength = std::snprintf(text, sizeof text, "%06d/%06d ", platform::CurrentProcessId(),
                                     platform::CurrentThreadId());
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + prefixLength, sizeof text - static_cast<size_t>(prefixLength), format,
                   arguments);
    va_end(arguments);
    WriteTrace(categoryMask, name, false, text, static_cast<int32_t>(strnlen(text, kMaxDataLength)),
               sourceFile, sourceLine);
}

void DebugTracer::StoreRecord(const uint8_t* record, int32_t length) {
    Word* words = ring.load(std::memory_order_acquire);
    if (words == nullptr || length < 0 || static_cast<size_t>(length) > kMaxRecordLength ||
        (record == nullptr && length > 0)) {
        return;
    }
    uint32_t frameLength = (static_cast<uint32_t>(length) + 3) / 4 * 4;
    uint64_t start = writeOffset.fetch_add(frameLength + kFrameOverhead, std::memory_order_relaxed);
    // Pairs with the dump's fence: a dump that reads any word of this record also sees the claim.
    std::atomic_thread_fence(std::memory_order_release);
    uint64_t firstWord = start / 4;
    uint64_t wordCount = bufferSize / 4;
    auto slot = [&](uint64_t i) -> Word& { return words[(firstWord + i) % wordCount]; };
    uint32_t recordWords = frameLength / 4;
    slot(0).store(frameLength, std::memory_order_relaxed);
    slot(1 + recordWords).store(frameLength, std::memory_order_relaxed);
    for (uint32_t i = 0; i < recordWords; ++i) {
        slot(1 + i).store(PackWord(record, static_cast<uint32_t>(length), 4 * i),
                          std::memory_order_relaxed);
    }
    // The marker comes last: a dump that sees it sees the whole record.
    slot(2 + recordWords).store(EndMarkerAt(start), std::memory_order_release);
}

uint32_t DebugTracer::LoadWord(const Word* words, uint64_t offset, std::memory_order order) const {
    return words[(offset / 4) % (bufferSize / 4)].load(order);
}

// Walks back from end over complete, framed records that are still in the ring and not dumped
// before. Every length read from the ring is checked before it is used, since writers may be
// overwriting the oldest records at this moment.
uint64_t DebugTracer::FindFirstUndumped(const Word* words, uint64_t end) const {
    uint64_t lower =
        std::max(end > bufferSize ? end - bufferSize : 0, dumpMark.load(std::memory_order_relaxed));
    uint64_t first = end;
    uint64_t position = end;
    while (position >= lower + kFrameOverhead) {
        const uint32_t marker = LoadWord(words, position - 4, std::memory_order_acquire);
        uint64_t frameLength = LoadWord(words, position - 8);
        if (frameLength % 4 != 0 || frameLength > kMaxFrameLength ||
            position - lower < frameLength + kFrameOverhead) {
            break;
        }
        uint64_t start = position - frameLength - kFrameOverhead;
        if (marker != EndMarkerAt(start) || LoadWord(words, start) != frameLength) {
            break;
        }
        first = start;
        position = start;
    }
    return first;
}

namespace {

// Opens the trace file as the program's own output, emptied first (when it is a regular file)
// unless the trace is appended; null when it is refused or cannot be opened. The notice says
// why it was not written or not replaced; else it is empty.
std::FILE* OpenTraceFile(const char* traceFileName, bool append, std::string& notice) {
    const std::string notReplaced =
        append ? std::string() : platform::RemoveRegularFile(traceFileName);
    std::string refusal;
    const int fd =
        platform::OpenOwnOutputFile(traceFileName, O_WRONLY | O_CREAT | O_APPEND, refusal);
    std::FILE* file = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (fd >= 0 && file == nullptr) {
        refusal = std::string(traceFileName) +
                  " cannot be opened: " + std::system_category().message(errno);
        close(fd);
    }
    notice = file == nullptr       ? "Trace file not written: " + refusal
             : notReplaced.empty() ? std::string()
                                   : "Trace file not replaced: " + notReplaced;
    return file;
}

}  // namespace

std::string DebugTracer::Dump(const char* traceFileName, bool append) {
    const Word* words = ring.load(std::memory_order_acquire);
    if (words == nullptr) {
        return std::string();
    }
    platform::SystemLock lock("DebugTracerDumpMutex");
    uint64_t end = writeOffset.load(std::memory_order_acquire);
    uint64_t position = FindFirstUndumped(words, end);

    // A name that names no file writes no file (it would otherwise empty a file named blank).
    const bool named =
        traceFileName != nullptr &&
        platform::RefusedPathText(traceFileName, platform::NamedPathUse::WriteFile) == nullptr;
    std::string notice;
    std::FILE* file = named ? OpenTraceFile(traceFileName, append, notice) : nullptr;
    uint8_t record[kMaxFrameLength];
    std::string text;
    while (position < end) {
        uint64_t frameLength = LoadWord(words, position);
        if (frameLength % 4 != 0 || frameLength > kMaxFrameLength ||
            end - position < frameLength + kFrameOverhead) {
            break;
        }
        dumpMark.store(position + 1, std::memory_order_relaxed);
        if (file != nullptr) {
            for (uint64_t offset = 0; offset < frameLength; offset += 4) {
                PutLe32(record + offset, LoadWord(words, position + 4 + offset));
            }
            // Writers that lapped the ring since the walk may have overwritten this record while
            // it was copied; the records after it are then gone as well.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (writeOffset.load(std::memory_order_relaxed) > position + bufferSize) {
                break;
            }
            text.clear();
            AppendRecordText(text, record, frameLength);
            std::fwrite(text.data(), 1, text.size(), file);
        }
        position += frameLength + kFrameOverhead;
    }
    if (file != nullptr) {
        std::fclose(file);
    }
    return notice;
}
