// A block of raw memory that the URL cache walk reads its entries into. Nothing runs from it, so
// it is plain heap memory: no execute access, no page locking. Every copy is checked against the
// block's recorded size and the size the caller states for its own side, never against what the
// memory manager would let through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vorlane::cleaners {

class MemoryBlock {
public:
    // A cache entry is a header and a few strings; a size beyond this is taken as damage.
    static constexpr std::int64_t kLargestBlock = 16 * 1024 * 1024;

    MemoryBlock() = default;
    ~MemoryBlock() { ReleaseMemory(); }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // The block's address; 0 exactly when no block is held.
    std::uintptr_t Handle() const noexcept { return reinterpret_cast<std::uintptr_t>(data_.get()); }
    void* Data() noexcept { return data_.get(); }
    std::uint32_t Size() const noexcept { return size_; }

    // Releases any block held, then takes one of `count` bytes, zeroed. A count not above 0,
    // beyond kLargestBlock, or that cannot be had leaves no block (Handle 0).
    void Allocate(std::int64_t count) noexcept;
    // Copies `length` bytes from the block's start to `destination`, whose room is
    // `destinationRoom` bytes; nothing unless both sides hold `length` bytes.
    bool ReadFrom(void* destination, std::size_t destinationRoom,
                  std::size_t length) const noexcept;
    // The reverse copy, from `source` (holding `sourceLength` bytes) into the block's start.
    bool WriteTo(const void* source, std::size_t sourceLength, std::size_t length) noexcept;
    // The text at `address` up to its NUL. The address must lie in the block, and no byte is
    // read past the block's end nor past `maxLength` characters: a text without a NUL within
    // those bounds is cut there, at most `maxLength` - 1 characters (what a buffer of
    // `maxLength` characters holds with its NUL). Empty for an address outside the block.
    std::string ExtractString(std::uintptr_t address, std::size_t maxLength) const;
    void ReleaseMemory() noexcept;

private:
    std::unique_ptr<std::byte[]> data_;
    std::uint32_t size_ = 0;
};

}  // namespace vorlane::cleaners
