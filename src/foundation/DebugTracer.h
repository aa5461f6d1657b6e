#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Takes the trace lines of one thread in place of the ring (a control that shows its traces to
// its container).
class DebugTraceReceiver {
public:
    virtual void ReceiveTrace(uint32_t categoryMask, const char* name, const char* data,
                              int32_t length, const char* sourceFile, int32_t sourceLine) = 0;

protected:
    ~DebugTraceReceiver() = default;
};

// The flight recorder of a process. Trace points store records in a ring buffer in memory,
// without locks and without file access; Dump writes the records made since the previous dump
// to a trace file.
//
// A trace point first asks IsTraceActive with its category bit and formats nothing when the bit
// is off; FRELK_TRACE does both for the process's tracer.
//
// In the ring each record is framed as: L (its length rounded up to a multiple of 4), the record,
// L again and an end marker that carries the record's start, each a 32-bit word; a record thus
// takes L + 12 bytes of the running write offset, which is 64 bits wide so that it never wraps.
class DebugTracer {
public:
    static constexpr int32_t kMaxDataLength = 4096;

    // Categories (bits of the mask) that the system uses.
    static constexpr uint32_t kEngineRun = 0x00000001;
    static constexpr uint32_t kTimers = 0x00000002;
    static constexpr uint32_t kCancelAndService = 0x00000004;
    static constexpr uint32_t kTaskLibrary = 0x02000000;
    static constexpr uint32_t kOdbc = 0x08000000;
    static constexpr uint32_t kConsoleOutput = 0x10000000;
    static constexpr uint32_t kNetwork = 0x40000000;
    static constexpr uint32_t kExecutor = 0x80000000;

    constexpr DebugTracer() noexcept = default;
    ~DebugTracer();

    DebugTracer(const DebugTracer&) = delete;
    DebugTracer& operator=(const DebugTracer&) = delete;

    // The process's tracer. It is constant-initialised, so it exists before and is destroyed
    // after every other static object, whose constructors and destructors may trace.
    static DebugTracer& Process() noexcept { return process; }

    // Sets the mask. The first activation with a mask and a size above 0 also allocates a zeroed
    // ring of sizeKb kilobytes; later ones change only the mask. The first activation must happen
    // before threads that trace are started.
    void Activate(int32_t sizeKb, uint32_t mask);

    bool IsTraceActive(uint32_t categoryMask) const noexcept {
        return (mask.load(std::memory_order_relaxed) & categoryMask) != 0;
    }

    // Makes the receiver the process's one receiver: the lines written on the calling thread
    // go to it instead of the ring, and no earlier receiver gets any more. The receiver must
    // call RemoveReceiver on the same thread before it goes.
    void SetReceiver(DebugTraceReceiver& receiver);
    void RemoveReceiver(const DebugTraceReceiver& receiver);

    // Stores one record: binary data (kind 1) or a text (kind 2). The length is limited to
    // 0..kMaxDataLength; the source file is stored without its directory.
    void WriteTrace(uint32_t categoryMask, const char* name, bool binary, const void* data,
                    int32_t length, const char* sourceFile, int32_t sourceLine);

    // Stores a text record: the process and thread identifiers as "%06d/%06d ", then the text
    // formatted from format and its arguments.
    void WriteText(uint32_t categoryMask, const char* name, const char* sourceFile,
                   int32_t sourceLine, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    // Puts a record of length bytes into the ring; a length outside 0..the largest record that
    // WriteTrace makes is not stored.
    void StoreRecord(const uint8_t* record, int32_t length);

    // Writes the records not dumped before to the trace file, appending or replacing it. Dumps of
    // every process of the user are serialised by a system-wide lock. Only a regular file is
    // replaced: a link or device of that name stays (the trace is appended through it), and the
    // answer says why ("Trace file not replaced: /tmp/x is a symbolic link"). The trace file is
    // the program's own output: its open never waits, and a FIFO, socket or directory of that
    // name is not written ("Trace file not written: /tmp/x is a FIFO"; the records count as
    // dumped). Else the answer is the empty text.
    std::string Dump(const char* traceFileName, bool append);

private:
    using Word = std::atomic<uint32_t>;

    uint32_t LoadWord(const Word* words, uint64_t offset,
                      std::memory_order order = std::memory_order_relaxed) const;
    uint64_t FindFirstUndumped(const Word* words, uint64_t end) const;
    // The receiver of the calling thread while it is the process's one receiver; else null.
    DebugTraceReceiver* CurrentReceiver() const;

    static DebugTracer process;

    std::atomic<uint32_t> mask{0};
    std::atomic<uint64_t> writeOffset{0};
    std::atomic<uint32_t> sequence{1};
    std::atomic<uint64_t> dumpMark{0};
    // Counts the receivers set; 0 while none has been.
    std::atomic<uint64_t> receiverSerial{0};
    std::mutex activateMutex;
    uint64_t bufferSize = 0;
    std::unique_ptr<Word[]> ownedRing;
    // Published after bufferSize is set; readers load it with acquire.
    std::atomic<Word*> ring{nullptr};
};

// A trace point of the process's tracer: the format and its arguments are evaluated only when a
// bit of mask is active.
#define FRELK_TRACE(mask, name, ...)                                                           \
    do {                                                                                       \
        if (DebugTracer::Process().IsTraceActive(mask)) {                                      \
            DebugTracer::Process().WriteText((mask), (name), __FILE__, __LINE__, __VA_ARGS__); \
        }                                                                                      \
    } while (false)
