#include "platform/files.h"

#include <new>
#include <utility>

namespace vorlane::platform {

Status Files::ListEntries(std::string_view folder, std::vector<FolderEntry>& entries) noexcept {
    try {
        std::vector<std::string> folders;
        std::vector<std::string> files;
        Status status = ListFolders(folder, folders);
        if (status == kOk) {
            status = ListFiles(folder, files);
        }
        if (status != kOk) {
            return status;
        }
        std::string base(folder);
        if (base.empty() || base.back() != '\\') {
            base += '\\';
        }
        std::vector<FolderEntry> found;
        for (std::vector<std::string>* names : {&folders, &files}) {
            for (std::string& name : *names) {
                const std::uint32_t attributes = Attributes(base + name);
                if (attributes != kInvalidFileAttributes) {
                    found.push_back({std::move(name), {}, attributes, 0});
                }
            }
        }
        entries = std::move(found);
        return kOk;
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

Status Files::LongPath(std::string_view path, std::string& longPath) noexcept {
    try {
        longPath.assign(path);
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
    return kOk;
}

Status Files::FinalPath(std::string_view path, std::string& finalPath) noexcept {
    return LongPath(path, finalPath);
}

}  // namespace vorlane::platform
