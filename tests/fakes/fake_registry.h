// An in-memory registry that answers the port's calls with the statuses Windows gives (as Wine
// 8 gives them where the two differ, since the contract suite holds both to the same results):
//   - keys and values match names without regard to ASCII case;
//   - subkeys enumerate sorted by their lower-cased names, as Wine keeps them (Windows sorts
//     them by upper-cased names);
//   - values enumerate in the order they were first written, as Windows gives them: code that
//     needs an order sorts for itself. Wine 8 keeps them sorted by name instead;
//     SetValuesSortedAsWine plays that for the contract suite, which runs against Wine;
//   - a key name may have up to 256 characters, as Wine allows (Windows: 255); a longer one
//     is refused with kErrorMoreData, as Wine does;
//   - a path passed to an open, create or delete may have up to 260 characters: Wine converts
//     it into a fixed buffer and refuses a longer one with kErrorMoreData (Windows has no such
//     limit);
//   - values are raw bytes and a type: a string seeded without a terminating NUL is read back
//     without one (Windows does the same; Wine adds a NUL);
//   - QueryInfo needs no access right and reports maxValueLen in bytes as stored (Wine reports
//     UTF-16 bytes for strings);
//   - a path or value name holding a NUL is refused with kErrorInvalidParameter, as the
//     adapter refuses it (the C calls would act on the shorter name);
//   - handles carry their access mask: a handle opened with kKeyQueryValue refuses writes with
//     kErrorAccessDenied;
//   - one view, as 32-bit Windows has, until SetOwnView names the process's bitness on 64-bit
//     Windows: then a path below HKLM\Software reached in the 32-bit view (the view bit, or the
//     own view without one) is HKLM\Software\Wow6432Node\..., as Windows and Wine keep it.
//     Seeding and inspection take paths as stored, Wow6432Node spelled out.
// For tests it can fail chosen calls with a chosen status, run an action just before a chosen
// call (to change the store between two calls of a caller), and count calls and open handles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace vorlane::fakes {

class FakeRegistry final : public platform::Registry {
public:
    enum class Op : std::size_t {
        OpenKey,
        OpenKeyEx,
        CreateKey,
        QueryValue,
        EnumKey,
        EnumValue,
        QueryInfo,
        SetValue,
        DeleteValue,
        DeleteKey,
        CloseKey,
    };
    static constexpr std::size_t kOpCount = 11;
    // The longest key name Wine takes, in UTF-16 units (Windows takes 255); a path may be of
    // any length.
    static constexpr std::size_t kMaxKeyNameLength = 256;

    FakeRegistry();
    ~FakeRegistry() override;
    FakeRegistry(const FakeRegistry&) = delete;
    FakeRegistry& operator=(const FakeRegistry&) = delete;

    platform::Status OpenKey(platform::RegHandle parent, std::string_view path,
                             platform::RegHandle& out) noexcept override;
    platform::Status OpenKeyEx(platform::RegHandle parent, std::string_view path,
                               std::uint32_t access, platform::RegHandle& out) noexcept override;
    platform::Status CreateKey(platform::RegHandle parent, std::string_view path,
                               platform::RegHandle& out) noexcept override;
    // Counted and failed as CreateKey.
    platform::Status CreateKeyEx(platform::RegHandle parent, std::string_view path,
                                 std::uint32_t access, platform::RegHandle& out) noexcept override;
    platform::Status QueryValue(platform::RegHandle key, std::string_view name, std::uint32_t* type,
                                std::uint8_t* data, std::uint32_t* length) noexcept override;
    platform::Status EnumKey(platform::RegHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameLength) noexcept override;
    platform::Status EnumValue(platform::RegHandle key, std::uint32_t index, char* name,
                               std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                               std::uint32_t* dataLength) noexcept override;
    platform::Status QueryInfo(platform::RegHandle key,
                               platform::RegKeyInfo& info) noexcept override;
    platform::Status SetValue(platform::RegHandle key, std::string_view name, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t length) noexcept override;
    platform::Status DeleteValue(platform::RegHandle key, std::string_view name) noexcept override;
    platform::Status DeleteKey(platform::RegHandle parent, std::string_view path) noexcept override;
    // Counted and failed as DeleteKey.
    platform::Status DeleteKeyEx(platform::RegHandle parent, std::string_view path,
                                 std::uint32_t view) noexcept override;
    platform::RegView OwnView() const noexcept override { return ownView_; }

    // kOnly (the default): 32-bit Windows. k64 or k32: a process of that bitness on 64-bit
    // Windows, with both views.
    void SetOwnView(platform::RegView view) noexcept { ownView_ = view; }
    // Values enumerate sorted by their lower-cased names, as under Wine 8, instead of in the
    // order written.
    void SetValuesSortedAsWine(bool sorted) noexcept { valuesSortedAsWine_ = sorted; }
    // The stored path that `path` below `root` names in `view` (kOnly: the own view).
    std::string StoredPath(platform::RegHandle root, std::string_view path,
                           platform::RegView view) const;
    platform::Status CloseKey(platform::RegHandle key) noexcept override;

    // Seeding and inspection below a root, without handles, calls or injected faults. Seeding
    // creates missing keys on the way.
    void SeedKey(platform::RegHandle root, std::string_view path);
    void SeedValue(platform::RegHandle root, std::string_view path, std::string_view name,
                   std::uint32_t type, std::string_view bytes);
    // A REG_SZ value with its terminating NUL.
    void SeedString(platform::RegHandle root, std::string_view path, std::string_view name,
                    std::string_view text);
    void RemoveValue(platform::RegHandle root, std::string_view path, std::string_view name);
    bool HasKey(platform::RegHandle root, std::string_view path) const;
    // The stored bytes, or nothing when the key or value is missing.
    std::optional<std::string> ValueBytes(platform::RegHandle root, std::string_view path,
                                          std::string_view name) const;

    // Fault injection: skip `skip` calls of `op`, then fail the next `times` with `status`
    // (before any other check, touching no output).
    void FailCall(Op op, platform::Status status, int skip = 0, int times = 1);
    // Runs `action` just before the call of `op` after `skip` further ones, once.
    void BeforeCall(Op op, std::function<void()> action, int skip = 0);

    std::size_t Calls(Op op) const { return calls_[static_cast<std::size_t>(op)]; }
    std::size_t OpenHandles() const { return handles_.size(); }

private:
    struct Node;
    struct Value;
    struct Handle;
    struct Failure {
        Op op;
        platform::Status status;
        int skip;
        int times;
    };
    struct Action {
        Op op;
        std::function<void()> action;
        int skip;
    };

    platform::Status Intercept(Op op) noexcept;
    platform::Status Resolve(platform::RegHandle handle, Node*& node,
                             std::uint32_t& access) const noexcept;
    platform::Status Walk(Node* from, std::string_view path, bool create, Node*& out);
    platform::Status Locate(platform::RegHandle parent, std::string_view path, bool create,
                            std::uint32_t access, Node*& node);
    platform::Status DeleteIn(platform::RegHandle parent, std::string_view path,
                              std::uint32_t view);
    platform::RegHandle NewHandle(Node* node, std::uint32_t access);
    Node* Root(platform::RegHandle root) const;
    Node* Find(platform::RegHandle root, std::string_view path) const;
    Node* Seed(platform::RegHandle root, std::string_view path);

    std::shared_ptr<Node> currentUser_;
    std::shared_ptr<Node> localMachine_;
    std::unordered_map<platform::RegHandle, std::unique_ptr<Handle>> handles_;
    platform::RegHandle nextHandle_ = 0x1000;
    std::vector<Failure> failures_;
    std::vector<Action> actions_;
    std::array<std::size_t, kOpCount> calls_{};
    platform::RegView ownView_ = platform::RegView::kOnly;
    bool valuesSortedAsWine_ = false;
};

}  // namespace vorlane::fakes
