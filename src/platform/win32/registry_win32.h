// The registry port on advapi32: every operation is the Unicode call of the same name, its status
// passed through unchanged, with names and string data converted between UTF-8 and UTF-16 at the
// call.
#pragma once

#include "platform/registry.h"

namespace vorlane::platform {

class RegistryWin32 final : public Registry {
public:
    Status OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept override;
    Status OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                     RegHandle& out) noexcept override;
    Status CreateKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept override;
    Status CreateKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                       RegHandle& out) noexcept override;
    Status QueryValue(RegHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* length) noexcept override;
    Status EnumKey(RegHandle key, std::uint32_t index, char* name,
                   std::uint32_t* nameLength) noexcept override;
    Status EnumValue(RegHandle key, std::uint32_t index, char* name, std::uint32_t* nameLength,
                     std::uint32_t* type, std::uint8_t* data,
                     std::uint32_t* dataLength) noexcept override;
    Status QueryInfo(RegHandle key, RegKeyInfo& info) noexcept override;
    Status SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t length) noexcept override;
    Status DeleteValue(RegHandle key, std::string_view name) noexcept override;
    Status DeleteKey(RegHandle parent, std::string_view path) noexcept override;
    Status DeleteKeyEx(RegHandle parent, std::string_view path,
                       std::uint32_t view) noexcept override;
    RegView OwnView() const noexcept override;
    Status CloseKey(RegHandle key) noexcept override;
};

// The machine's registry, for the program to hand to whatever needs the port.
Registry& SystemRegistry() noexcept;

}  // namespace vorlane::platform
