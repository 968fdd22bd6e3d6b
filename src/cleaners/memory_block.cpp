/*
 * Holds one heap block and copies bytes in and out of it within its bounds. Allocate sets the
 * pointer and the recorded size together, and ReadFrom, WriteTo and ExtractString check against
 * that pair, so they refuse until an allocation has succeeded.
 */
#include "cleaners/memory_block.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vorlane::cleaners {

void MemoryBlock::Allocate(std::int64_t count) noexcept {
    ReleaseMemory();
    if (count <= 0 || count > kLargestBlock) {
        return;
    }
    // The trailing parentheses zero the bytes; nothrow gives null on failure, which the next line
    // turns into size 0.
    data_.reset(new (std::nothrow) std::byte[static_cast<std::size_t>(count)]());
    size_ = data_ ? static_cast<std::uint32_t>(count) : 0;
}

bool MemoryBlock::ReadFrom(void* destination, std::size_t destinationRoom,
                           std::size_t length) const noexcept {
    if (!data_ || destination == nullptr || length > size_ || length > destinationRoom) {
        return false;
    }
    std::memmove(destination, data_.get(), length);
    return true;
}

bool MemoryBlock::WriteTo(const void* source, std::size_t sourceLength,
                          std::size_t length) noexcept {
    if (!data_ || source == nullptr || length > size_ || length > sourceLength) {
        return false;
    }
    std::memmove(data_.get(), source, length);
    return true;
}

std::string MemoryBlock::ExtractString(std::uintptr_t address, std::size_t maxLength) const {
    const std::uintptr_t start = Handle();
    if (start == 0 || maxLength == 0 || address < start || address >= start + size_) {
        return {};
    }
    const std::size_t offset = address - start;
    // One character is kept back for the NUL, and the zero test above stops maxLength - 1 from
    // wrapping. With size 16, offset 14 and maxLength 5, room is min(2, 4) = 2.
    const std::size_t room = std::min<std::size_t>(size_ - offset, maxLength - 1);
    const char* text = reinterpret_cast<const char*>(data_.get()) + offset;
    const void* nul = std::memchr(text, '\0', room);
    const std::size_t length =
        nul == nullptr ? room : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    return std::string(text, length);
}

void MemoryBlock::ReleaseMemory() noexcept {
    data_.reset();
    size_ = 0;
}

}  // namespace vorlane::cleaners
