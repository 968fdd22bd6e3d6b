// The registry as the tools change it: the same port, standing in front of the real one, so that
// while a journal run is open every change of every tool is backed up before it is made.
// It follows each open key to the path it names, and before a value is set or deleted, or a key
// created or deleted, it reads what is there now (through the real registry, in the key's
// view) and has the journal record it. When the record cannot be written the change is not
// made and the caller gets kErrorNoBackup. Reads pass straight through; with no run open, so do
// changes (the program's own settings).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/reg_file.h"
#include "platform/registry.h"

namespace vorlane::journal {

// The full path a registry file gives a key: its root spelt out, and a machine software key of
// the 32-bit view on 64-bit Windows ("SOFTWARE\...") through "SOFTWARE\WOW6432Node\...".
std::string RegFilePath(platform::RegHandle root, std::string_view path, platform::RegView view,
                        platform::RegView ownView);

// The state of `path` (opened in `access`'s view) and everything below it, as the blocks that
// put it back: each key with all its values, parents before children. Empty when the key does
// not exist.
platform::Status SnapshotTree(platform::Registry& registry, platform::RegHandle root,
                              const std::string& path, std::uint32_t access,
                              const std::string& filePath, std::vector<RegFileKey>& blocks);

class JournaledRegistry : public platform::Registry {
public:
    JournaledRegistry(platform::Registry& inner, Journal& journal)
        : inner_(inner), journal_(journal) {}

    platform::Status OpenKey(platform::RegHandle parent, std::string_view path,
                             platform::RegHandle& out) noexcept override;
    platform::Status OpenKeyEx(platform::RegHandle parent, std::string_view path,
                               std::uint32_t access, platform::RegHandle& out) noexcept override;
    platform::Status CreateKey(platform::RegHandle parent, std::string_view path,
                               platform::RegHandle& out) noexcept override;
    platform::Status CreateKeyEx(platform::RegHandle parent, std::string_view path,
                                 std::uint32_t access, platform::RegHandle& out) noexcept override;
    platform::Status QueryValue(platform::RegHandle key, std::string_view name,
                                std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* length) noexcept override {
        return inner_.QueryValue(key, name, type, data, length);
    }
    platform::Status EnumKey(platform::RegHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameLength) noexcept override {
        return inner_.EnumKey(key, index, name, nameLength);
    }
    platform::Status EnumValue(platform::RegHandle key, std::uint32_t index, char* name,
                               std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                               std::uint32_t* dataLength) noexcept override {
        return inner_.EnumValue(key, index, name, nameLength, type, data, dataLength);
    }
    platform::Status QueryInfo(platform::RegHandle key,
                               platform::RegKeyInfo& info) noexcept override {
        return inner_.QueryInfo(key, info);
    }
    platform::Status SetValue(platform::RegHandle key, std::string_view name, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t length) noexcept override;
    platform::Status DeleteValue(platform::RegHandle key, std::string_view name) noexcept override;
    platform::Status DeleteKey(platform::RegHandle parent, std::string_view path) noexcept override;
    platform::Status DeleteKeyEx(platform::RegHandle parent, std::string_view path,
                                 std::uint32_t view) noexcept override;
    platform::RegView OwnView() const noexcept override { return inner_.OwnView(); }
    platform::Status CloseKey(platform::RegHandle key) noexcept override;

    Journal& journal() noexcept { return journal_; }
    // The registry under the journal: what a restore writes through when it is not itself to
    // be journaled, and what reads may use.
    platform::Registry& inner() noexcept { return inner_; }

private:
    // Where an open key is: its root, its path below it, the view bits it was opened with.
    struct Place {
        platform::RegHandle root = 0;
        std::string path;
        std::uint32_t view = 0;
    };

    bool Find(platform::RegHandle key, Place& place) const;
    Place Below(const Place& parent, std::string_view path, std::uint32_t access) const;
    void Remember(platform::RegHandle parent, std::string_view path, std::uint32_t access,
                  platform::RegHandle out);
    std::string FilePathOf(const Place& place) const;
    platform::Status BackUpValue(platform::RegHandle key, std::string_view name, bool deleting,
                                 bool& exists);
    platform::Status BackUpKeyDelete(platform::RegHandle parent, std::string_view path,
                                     std::uint32_t view);

    platform::Registry& inner_;
    Journal& journal_;
    std::map<platform::RegHandle, Place> places_;
};

}  // namespace vorlane::journal

namespace vorlane::journal {

// The journal behind `registry`, when it is a journaled one (the program's); none for a plain
// port (a test's fake), whose changes nobody journals.
Journal* JournalOf(platform::Registry& registry) noexcept;

// One run of a tool, from its start to its end: changes made through `registry` in between are
// journaled under `tool`. Nothing happens for a registry that has no journal.
class RunScope {
public:
    RunScope(platform::Registry& registry, std::string_view tool);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    // True when a change of this run was not made because its backup could not be written.
    bool Refused() const noexcept { return journal_ != nullptr && journal_->Refused(); }
    // Where the runs go, for a message.
    std::string Folder() const {
        return journal_ != nullptr ? std::string(journal_->Folder()) : std::string();
    }

private:
    Journal* journal_ = nullptr;
};

}  // namespace vorlane::journal
