#include "platform/process/StandardInput.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <span>
#include <stdexcept>

#include "platform/tasking/DescriptorWait.h"
#include "platform/tasking/WaitObject.h"

namespace platform {

namespace {

constexpr size_t kReadSize = 4096;

// The bytes read and not yet handed out; what lies before `offset` was handed out already, and
// no LF lies between `offset` and `offset + scanned`.
struct InputBuffer {
    std::mutex mutex;
    std::string bytes;
    size_t offset = 0;
    size_t scanned = 0;
};

InputBuffer& Buffer() {
    static InputBuffer buffer;
    return buffer;
}

// Hands out the bytes of the buffer up to `end` (without a CR) as the line, and moves past the
// LF at `end`, if any.
void TakeLine(InputBuffer& buffer, size_t end, std::string& line) {
    line.assign(buffer.bytes, buffer.offset, end - buffer.offset);
    std::erase(line, '\r');
    buffer.offset = std::min(end + 1, buffer.bytes.size());
    buffer.scanned = 0;
}

// True when the descriptor became readable; false when the stop came (it wins over input that
// is there too) or the wait failed, which ends the read like the end of input.
bool WaitForInput(WaitObject* stop, bool& stopped) {
    DescriptorWait input(STDIN_FILENO);
    const std::array<WaitObject*, 2> objects{stop, &input};
    const std::span<WaitObject* const> waited =
        stop != nullptr ? std::span(objects) : std::span(objects).last(1);
    const int ready = WaitForMultiple(waited, INFINITE);
    stopped = stop != nullptr && ready == 0;
    return ready == static_cast<int>(waited.size()) - 1;
}

}  // namespace

InputLine ReadStandardInputLine(std::string& line, size_t maxLength, WaitObject* stop) {
    InputBuffer& buffer = Buffer();
    std::lock_guard lock(buffer.mutex);
    for (;;) {
        const size_t end = buffer.bytes.find('\n', buffer.offset + buffer.scanned);
        if (end != std::string::npos) {
            if (end - buffer.offset > maxLength) {
                throw std::length_error("line longer than the largest line allowed");
            }
            TakeLine(buffer, end, line);
            return InputLine::Read;
        }
        buffer.scanned = buffer.bytes.size() - buffer.offset;
        if (buffer.scanned > maxLength) {
            throw std::length_error("line longer than the largest line allowed");
        }
        bool stopped = false;
        if (!WaitForInput(stop, stopped)) {
            return stopped ? InputLine::Stopped : InputLine::End;
        }
        buffer.bytes.erase(0, buffer.offset);
        buffer.offset = 0;
        const size_t kept = buffer.bytes.size();
        buffer.bytes.resize(kept + kReadSize);
        const ssize_t count = read(STDIN_FILENO, buffer.bytes.data() + kept, kReadSize);
        buffer.bytes.resize(kept + static_cast<size_t>(std::max<ssize_t>(count, 0)));
        if (count > 0 || (count < 0 && (errno == EINTR || errno == EAGAIN))) {
            continue;
        }
        // The end of input (or a descriptor that cannot be read): a last line without LF is
        // still a line; a terminal's end of input ends this read only.
        if (buffer.bytes.empty()) {
            return InputLine::End;
        }
        TakeLine(buffer, buffer.bytes.size(), line);
        return InputLine::Read;
    }
}

}  // namespace platform
