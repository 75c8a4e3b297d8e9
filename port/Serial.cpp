// The portable half of RS232::Serial: identity, settings, ownership and the
// failure of an open.
#include "port/Serial.h"

#include <utility>

namespace RS232 {

OpenError::OpenError(const std::string& message, SerialError error, int osCode, std::string reason)
    : std::runtime_error(message), error_(error), osCode_(osCode), reason_(std::move(reason)) {}

Serial::Serial(std::string name, std::string description, std::string serialNumber)
    : name_(std::move(name)), description_(std::move(description)), serialNumber_(std::move(serialNumber)) {}

Serial::~Serial() {
    close();
}

Serial::Serial(Serial&& other) noexcept {
    takeFrom(other);
}

Serial& Serial::operator=(Serial&& other) noexcept {
    if (this != &other) {
        close();
        takeFrom(other);
    }
    return *this;
}

// Moves everything over and leaves other as a new, closed port.
void Serial::takeFrom(Serial& other) noexcept {
    name_ = std::move(other.name_);
    description_ = std::move(other.description_);
    serialNumber_ = std::move(other.serialNumber_);
    baudRate_ = std::exchange(other.baudRate_, 9600);
    byteSize_ = std::exchange(other.byteSize_, std::uint8_t{8});
    stopBits_ = std::exchange(other.stopBits_, 0);
    parity_ = std::exchange(other.parity_, 0);
    handle_ = other.handle_.exchange(common::kInvalidHandle);
    other.name_.clear();
    other.description_.clear();
    other.serialNumber_.clear();
}

bool Serial::isOpen() const {
    return handle_ != common::kInvalidHandle;
}

int Serial::waitReadable(int timeoutMs) {
    common::Wake unused;
    return waitReadable(timeoutMs, unused);
}

void Serial::setBaudRate(int baud) {
    baudRate_ = baud;
    reopenIfOpen();
}

void Serial::setByteSize(std::uint8_t bits) {
    byteSize_ = bits;
    reopenIfOpen();
}

void Serial::setStopBits(int code) {
    stopBits_ = code;
    reopenIfOpen();
}

void Serial::setParity(int code) {
    parity_ = code;
    reopenIfOpen();
}

// A new setting takes effect the way the port was opened: from scratch.
void Serial::reopenIfOpen() {
    if (!isOpen())
        return;
    close();
    open();
}

}  // namespace RS232
