// The one owner of an open registry key: closes it exactly once, through the port that opened
// it. Predefined roots and keys handed back unchanged by OpenKey's empty path are held but never
// closed, since they belong to someone else.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/registry.h"

namespace vorlane::platform {

class RegKey {
public:
    RegKey() noexcept = default;
    // Takes ownership of an open key (a predefined root is only borrowed).
    RegKey(Registry& registry, RegHandle handle) noexcept
        : registry_(&registry), handle_(handle), owned_(!IsPredefinedKey(handle)) {}
    ~RegKey() { Close(); }

    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept
        : registry_(other.registry_),
          handle_(std::exchange(other.handle_, 0)),
          owned_(std::exchange(other.owned_, false)) {}
    RegKey& operator=(RegKey&& other) noexcept {
        if (this != &other) {
            Close();
            registry_ = other.registry_;
            handle_ = std::exchange(other.handle_, 0);
            owned_ = std::exchange(other.owned_, false);
        }
        return *this;
    }

    // A key that someone else closes: held for its handle only.
    static RegKey Borrow(Registry& registry, RegHandle handle) noexcept {
        RegKey key;
        key.registry_ = &registry;
        key.handle_ = handle;
        return key;
    }

    // RegOpenKeyW into an owner. On failure `out` is left as it was.
    static Status Open(Registry& registry, RegHandle parent, std::string_view path,
                       RegKey& out) noexcept {
        RegHandle handle = 0;
        const Status status = registry.OpenKey(parent, path, handle);
        if (status == kOk) {
            // An empty path gives back the parent itself: borrow it, never close it.
            out = handle == parent ? Borrow(registry, handle) : RegKey(registry, handle);
        }
        return status;
    }

    // RegOpenKeyExW into an owner. On failure `out` is left as it was.
    static Status OpenEx(Registry& registry, RegHandle parent, std::string_view path,
                         std::uint32_t access, RegKey& out) noexcept {
        RegHandle handle = 0;
        const Status status = registry.OpenKeyEx(parent, path, access, handle);
        if (status == kOk) {
            out = RegKey(registry, handle);
        }
        return status;
    }

    // RegCreateKeyExW into an owner. On failure `out` is left as it was.
    static Status Create(Registry& registry, RegHandle parent, std::string_view path,
                         RegKey& out) noexcept {
        RegHandle handle = 0;
        const Status status = registry.CreateKey(parent, path, handle);
        if (status == kOk) {
            out = RegKey(registry, handle);
        }
        return status;
    }

    RegHandle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != 0; }
    bool Owns() const noexcept { return owned_; }

    // Gives up the handle without closing it; the caller closes it.
    RegHandle Release() noexcept {
        owned_ = false;
        return std::exchange(handle_, 0);
    }

    void Close() noexcept {
        if (owned_ && handle_ != 0) {
            registry_->CloseKey(handle_);
        }
        handle_ = 0;
        owned_ = false;
    }

private:
    Registry* registry_ = nullptr;
    RegHandle handle_ = 0;
    bool owned_ = false;
};

}  // namespace vorlane::platform
