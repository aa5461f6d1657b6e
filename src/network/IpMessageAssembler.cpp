#include "network/IpMessageAssembler.h"

#include "foundation/LittleEndian.h"

void IpMessageAssembler::Reset() {
    input_.clear();
    offset_ = 0;
    message_.reset();
    section_count_ = -1;
    bytes_left_ = -1;
    message_size_ = 0;
    failed_ = false;
}

void IpMessageAssembler::Append(const char* bytes, int length) {
    if (failed_ || length <= 0) {
        return;
    }
    input_.append(bytes, static_cast<size_t>(length));
}

std::string& IpMessageAssembler::PendingInput() {
    Compact();
    return input_;
}

std::unique_ptr<IpConnectionData> IpMessageAssembler::TakeBinary() {
    if (failed_) {
        return nullptr;
    }
    if (!message_) {
        message_ = std::make_unique<IpConnectionData>();
        section_count_ = -1;
        bytes_left_ = -1;
        message_size_ = 0;
    }
    for (;;) {
        Step step;
        if (section_count_ < 0) {
            step = ParseHeader();
        } else if (bytes_left_ < 0) {
            step = ParseSectionSize();
        } else if (section_count_ == 0) {
            step = bytes_left_ == 0 ? Step::kComplete : (Fail(), Step::kWait);
        } else if (bytes_left_ == 0) {
            --section_count_;
            bytes_left_ = section_count_ > 0 ? -1 : 0;
            step = Step::kGoOn;
        } else {
            step = ParseElement();
        }
        if (step == Step::kWait) {
            Compact();
            return nullptr;
        }
        if (step == Step::kComplete) {
            section_count_ = -1;
            bytes_left_ = -1;
            Compact();
            return std::move(message_);
        }
    }
}

std::unique_ptr<IpConnectionData> IpMessageAssembler::TakeText() {
    if (failed_) {
        return nullptr;
    }
    std::unique_ptr<IpConnectionData> lines;
    TextString line;
    for (;;) {
        size_t end = input_.find('\n', offset_);
        if (end == std::string::npos) {
            break;
        }
        line.Clear();
        for (size_t at = offset_; at < end; ++at) {
            if (input_[at] != '\r') {
                line.AppendChar(input_[at]);
            }
        }
        if (!lines) {
            lines = std::make_unique<IpConnectionData>();
        }
        lines->AddText(line);
        offset_ = end + 1;
    }
    Compact();
    if (input_.size() > static_cast<size_t>(kMaxMessageSize)) {
        Fail();
        return nullptr;
    }
    return lines;
}

IpMessageAssembler::Step IpMessageAssembler::ParseHeader() {
    if (!Available(4)) {
        return Step::kWait;
    }
    section_count_ = ReadInt32();
    if (section_count_ < 0) {
        Fail();
        return Step::kWait;
    }
    return Step::kGoOn;
}

IpMessageAssembler::Step IpMessageAssembler::ParseSectionSize() {
    if (!Available(4)) {
        return Step::kWait;
    }
    bytes_left_ = ReadInt32();
    message_size_ += bytes_left_;
    if (bytes_left_ < 0 || message_size_ > kMaxMessageSize) {
        Fail();
        return Step::kWait;
    }
    return Step::kGoOn;
}

IpMessageAssembler::Step IpMessageAssembler::ParseElement() {
    if (!Available(1)) {
        return Step::kWait;
    }
    const auto type = static_cast<uint8_t>(input_[offset_]);
    int64_t consumed = 0;
    switch (type) {
        case IpConnectionDataElement::Bin:
        case IpConnectionDataElement::Text: {
            if (!Available(5)) {
                return Step::kWait;
            }
            const auto length = static_cast<int32_t>(
                GetLe32(reinterpret_cast<const uint8_t*>(input_.data() + offset_ + 1)));
            consumed = 5 + static_cast<int64_t>(length);
            if (length < 0 || consumed > bytes_left_) {
                Fail();
                return Step::kWait;
            }
            if (!Available(static_cast<size_t>(consumed))) {
                return Step::kWait;
            }
            const char* bytes = input_.data() + offset_ + 5;
            if (type == IpConnectionDataElement::Bin) {
                message_->AddBinary(bytes, length);
            } else {
                message_->AddText(bytes, length);
            }
            break;
        }
        case IpConnectionDataElement::Long:
            consumed = 5;
            if (consumed > bytes_left_) {
                Fail();
                return Step::kWait;
            }
            if (!Available(5)) {
                return Step::kWait;
            }
            message_->AddLong(static_cast<int32_t>(
                GetLe32(reinterpret_cast<const uint8_t*>(input_.data() + offset_ + 1))));
            break;
        case IpConnectionDataElement::Closedown:
            consumed = 1;
            message_->AddClosedown();
            break;
        default:
            Fail();
            return Step::kWait;
    }
    offset_ += static_cast<size_t>(consumed);
    bytes_left_ -= consumed;
    if (message_->GetElementCount() > kMaxElements) {
        Fail();
        return Step::kWait;
    }
    return Step::kGoOn;
}

int32_t IpMessageAssembler::ReadInt32() {
    auto value =
        static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(input_.data() + offset_)));
    offset_ += 4;
    return value;
}

void IpMessageAssembler::Fail() {
    failed_ = true;
    input_.clear();
    offset_ = 0;
    message_.reset();
}

void IpMessageAssembler::Compact() {
    if (offset_ == 0) {
        return;
    }
    input_.erase(0, offset_);
    offset_ = 0;
}
