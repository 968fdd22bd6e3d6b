/*
 * Keeps a tree of files, folders and links in memory and answers file calls with Windows status
 * codes. Parse turns a path into a lower-case key, ParseThrough also swaps links for their
 * targets, and entries_ maps each key to its Entry; drive roots have no entry yet count as
 * folders. Many calls first pass Injected, which counts them and may return a failure the test has
 * set. Each new entry takes a number from nextOrder_, which sorts listings and lets a walk tell
 * its own folder from a later one at the same path.
 */
#include "fakes/fake_files.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace vorlane::fakes {

using platform::kErrorAccessDenied;
using platform::kErrorAlreadyExists;
using platform::kErrorDirectory;
using platform::kErrorDirNotEmpty;
using platform::kErrorFileNotFound;
using platform::kErrorInvalidParameter;
using platform::kErrorPathNotFound;
using platform::kErrorSharingViolation;
using platform::kFileAttributeArchive;
using platform::kFileAttributeDirectory;
using platform::kFileAttributeHidden;
using platform::kFileAttributeNormal;
using platform::kFileAttributeReadOnly;
using platform::kFileAttributeSystem;
using platform::kInvalidFileAttributes;
using platform::kOk;
using platform::Status;

namespace {

constexpr Status kErrorInvalidName = 123;
constexpr Status kErrorNotEnoughMemory = 8;

// The attributes that SetFileAttributesA can change.
constexpr std::uint32_t kSettable = kFileAttributeReadOnly | kFileAttributeHidden |
                                    kFileAttributeSystem | kFileAttributeArchive |
                                    kFileAttributeNormal;

// Folds A to Z alone, whatever the locale, so two names that differ in the case of some other
// letter are two entries.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDrive(std::string_view part) {
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'));
}

}  // namespace

FakeFiles::FakeFiles() : FakeFiles(Places{}) {}

FakeFiles::FakeFiles(Places places) : places_(std::move(places)) {
    AddFolder(places_.programFolder);
    AddFolder(places_.windowsFolder);
    AddFolder(places_.tempPath);
}

// Splits the text into parts, kept as the caller spelt them, and joins them in lower case into the
// key. "C:\A\.\B\..\D/" gives the parts C:, A, D and the key "c:\a\d". Either slash separates, and
// doubled or trailing ones add no part. Links play no role here: ".." is settled on the text
// alone.
FakeFiles::Path FakeFiles::Parse(std::string_view text) {
    Path path;
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        path.status = text.empty() ? kErrorPathNotFound : kErrorInvalidParameter;
        return path;
    }
    std::string part;
    auto flush = [&path, &part]() {
        if (part == "..") {
            // The first part stays however many ".." follow, so a path cannot climb above its
            // drive: "C:\..\..\x" is "c:\x".
            if (path.parts.size() > 1) {
                path.parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            path.parts.push_back(part);
        }
        part.clear();
    };
    for (char c : text) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        const std::string& p = path.parts[i];
        const bool drive = i == 0 && IsDrive(p);
        if (!drive && p.find_first_of("<>:\"|?*") != std::string::npos) {
            path.status = kErrorInvalidName;
            return path;
        }
        if (i > 0) {
            path.key += '\\';
        }
        for (char c : p) {
            path.key += Fold(c);
        }
    }
    if (path.parts.empty()) {
        path.status = kErrorPathNotFound;
    }
    return path;
}

// Rebuilds the key part by part and, when the key so far names a link, goes on from its target.
// With a link c:\l to c:\t, "C:\L\x" becomes "c:\t\x". followLast says whether a link in the last
// place is swapped as well; callers that act on the link itself pass false. path.parts stays as
// given, so only the key fits the place reached.
FakeFiles::Path FakeFiles::ParseThrough(std::string_view text, bool followLast) const {
    Path path = Parse(text);
    if (path.status != kOk) {
        return path;
    }
    std::string key;
    std::size_t start = 0;
    int hops = 0;
    const std::string& whole = path.key;
    while (start <= whole.size()) {
        std::size_t end = whole.find('\\', start);
        if (end == std::string::npos) {
            end = whole.size();
        }
        if (!key.empty()) {
            key += '\\';
        }
        key.append(whole, start, end - start);
        const bool last = end == whole.size();
        if (!last || followLast) {
            const Entry* entry = Find(key);
            // One link at most is followed per part, and after 32 in one path the rest stay as
            // they are.
            if (entry != nullptr && !entry->target.empty() && hops++ < 32) {
                key = entry->target;
            }
        }
        start = end + 1;
    }
    path.key = key;
    return path;
}

std::string FakeFiles::ParentKey(const std::string& key) {
    const std::size_t separator = key.rfind('\\');
    return separator == std::string::npos ? std::string() : key.substr(0, separator);
}

bool FakeFiles::IsDriveRoot(const std::string& key) {
    return IsDrive(key);
}

FakeFiles::Entry* FakeFiles::Find(const std::string& key) {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

const FakeFiles::Entry* FakeFiles::Find(const std::string& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

// Drive roots are folders without an entry, so every drive letter exists. A link made as a folder
// counts by its own attribute bit, whether or not its target is there.
bool FakeFiles::IsFolder(const std::string& key) const {
    if (IsDriveRoot(key)) {
        return true;
    }
    const Entry* entry = Find(key);
    return entry != nullptr && (entry->attributes & kFileAttributeDirectory);
}

// Tells a missing name from a missing folder on the way: without c:\a, "c:\a" gives
// kErrorFileNotFound and "c:\a\b" gives kErrorPathNotFound.
Status FakeFiles::MissingStatus(const std::string& key) const {
    return IsFolder(ParentKey(key)) ? kErrorFileNotFound : kErrorPathNotFound;
}

// Counts the call before looking for a failure, so Calls includes those that were made to fail.
// Callers that take a path run it before parsing, so a bad path is counted too.
Status FakeFiles::Injected(Op op) const {
    ++calls_[op];
    const auto it = failures_.find(op);
    return it == failures_.end() ? kOk : it->second;
}

// Works the key out again from the parts, because AddFile and AddLink take the last part off and
// leave path.key whole. Something already at a key is kept, be it folder, file or link.
void FakeFiles::MakeFolders(const Path& path) {
    std::string key;
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        if (i > 0) {
            key += '\\';
        }
        for (char c : path.parts[i]) {
            key += Fold(c);
        }
        if (IsDriveRoot(key) || Find(key) != nullptr) {
            continue;
        }
        entries_[key] = Entry{path.parts[i], kFileAttributeDirectory, {}, nextOrder_++, false, {}, {}};
    }
}

void FakeFiles::AddFolder(std::string_view path) {
    const Path parsed = Parse(path);
    if (parsed.status == kOk) {
        MakeFolders(parsed);
    }
}

// Makes the parents too. A file already there gets the new name, attributes and bytes but keeps
// its order and the rest, such as being held open. A path that cannot be used is passed over, as
// the method has no status to give.
void FakeFiles::AddFile(std::string_view path, std::string_view bytes, std::uint32_t attributes) {
    Path parsed = Parse(path);
    if (parsed.status != kOk || IsDriveRoot(parsed.key)) {
        return;
    }
    const std::string name = parsed.parts.back();
    parsed.parts.pop_back();
    MakeFolders(parsed);
    if (IsFolder(parsed.key)) {
        return;  // a folder of that name is there already
    }
    Entry& entry = entries_[parsed.key];
    // operator[] has just made the entry if there was none, and its name is then empty. Parse
    // yields no empty part, so an empty name means a new entry.
    const bool fresh = entry.name.empty();
    entry.name = name;
    entry.attributes = attributes & ~kFileAttributeDirectory;
    entry.bytes.assign(bytes);
    if (fresh) {
        entry.order = nextOrder_++;
    }
}

// Replaces whatever has that key. The target is stored as a folded key and need not exist, so a
// test can set up a dangling link.
void FakeFiles::AddLink(std::string_view path, std::string_view target, bool folder) {
    Path parsed = Parse(path);
    const Path to = Parse(target);
    if (parsed.status != kOk || to.status != kOk || IsDriveRoot(parsed.key)) {
        return;
    }
    const std::string name = parsed.parts.back();
    const std::string key = parsed.key;
    parsed.parts.pop_back();
    MakeFolders(parsed);
    entries_[key] = Entry{name,
                          platform::kFileAttributeReparsePoint |
                              (folder ? kFileAttributeDirectory : kFileAttributeArchive),
                          {}, nextOrder_++, false, to.key, {}};
}

// While held, the file cannot be read, written or removed through the platform calls until
// Release; its attributes and its place in listings can still be read.
void FakeFiles::HoldOpen(std::string_view path) {
    if (Entry* entry = Find(Parse(path).key)) {
        entry->heldOpen = true;
    }
}

void FakeFiles::Release(std::string_view path) {
    if (Entry* entry = Find(Parse(path).key)) {
        entry->heldOpen = false;
    }
}

// The failure stays until it is set to kOk, so each later call of that kind gets it, not just the
// next.
void FakeFiles::FailOperation(Op op, Status status) {
    if (status == kOk) {
        failures_.erase(op);
    } else {
        failures_[op] = status;
    }
}

// Lets a test look at a file's bytes without being counted or refused, even when the file is held
// open. The path is taken literally, so a link gives its own bytes, not its target's.
std::optional<std::string> FakeFiles::Contents(std::string_view path) const {
    const Path parsed = Parse(path);
    const Entry* entry = parsed.status == kOk ? Find(parsed.key) : nullptr;
    if (entry == nullptr || (entry->attributes & kFileAttributeDirectory)) {
        return std::nullopt;
    }
    return entry->bytes;
}

// A link in the last place reports its own attributes, so FileExists or FolderExists, which build
// on this, can be true for a link whose target is gone.
std::uint32_t FakeFiles::Attributes(std::string_view path) noexcept {
    const Path parsed = ParseThrough(path, false);
    if (parsed.status != kOk) {
        return kInvalidFileAttributes;
    }
    if (IsDriveRoot(parsed.key)) {
        return kFileAttributeDirectory;
    }
    const Entry* entry = Find(parsed.key);
    return entry == nullptr ? kInvalidFileAttributes : entry->attributes;
}

Status FakeFiles::SetAttributes(std::string_view path, std::uint32_t attributes) noexcept {
    if (const Status injected = Injected(Op::kSetAttributes); injected != kOk) {
        return injected;
    }
    const Path parsed = ParseThrough(path, true);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsDriveRoot(parsed.key)) {
        return kOk;
    }
    Entry* entry = Find(parsed.key);
    if (entry == nullptr) {
        return MissingStatus(parsed.key);
    }
    const std::uint32_t folder = entry->attributes & kFileAttributeDirectory;
    std::uint32_t set = attributes & kSettable;
    // NORMAL means "nothing else": it only stands alone, and only on a file.
    if (folder != 0 || (set & ~kFileAttributeNormal) != 0) {
        set &= ~kFileAttributeNormal;
    } else if (set == 0) {
        set = kFileAttributeNormal;
    }
    // The folder and link bits come from the entry, not from the caller. On a file, ReadOnly |
    // Normal stores ReadOnly and 0 stores Normal; on a plain folder, Normal leaves just the folder
    // bit.
    entry->attributes = folder | (entry->attributes & platform::kFileAttributeReparsePoint) | set;
    return kOk;
}

bool FakeFiles::FileExists(std::string_view path) noexcept {
    const std::uint32_t attributes = Attributes(path);
    return attributes != kInvalidFileAttributes && !(attributes & kFileAttributeDirectory);
}

bool FakeFiles::FolderExists(std::string_view path) noexcept {
    const std::uint32_t attributes = Attributes(path);
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory);
}

// Makes the checks for RemoveFile without erasing, and sets key only on kOk. The order decides the
// answer when several apply: a read-only file that is also held open gives kErrorAccessDenied. A
// link is judged, and later erased, as itself; one made as a folder is refused like a folder.
Status FakeFiles::RemovalStatus(std::string_view path, std::string& key) const {
    const Path parsed = ParseThrough(path, false);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsFolder(parsed.key)) {
        return kErrorAccessDenied;
    }
    const Entry* entry = Find(parsed.key);
    if (entry == nullptr) {
        return MissingStatus(parsed.key);
    }
    if (entry->attributes & kFileAttributeReadOnly) {
        return kErrorAccessDenied;
    }
    if (entry->heldOpen) {
        return kErrorSharingViolation;
    }
    key = parsed.key;
    return kOk;
}

Status FakeFiles::RemoveFile(std::string_view path) noexcept {
    if (const Status injected = Injected(Op::kRemoveFile); injected != kOk) {
        return injected;
    }
    std::string key;
    const Status status = RemovalStatus(path, key);
    if (status == kOk) {
        entries_.erase(key);
    }
    return status;
}

// The short name belongs to the entry and is no second key: SpellOut searches for it, while the
// other calls look up keys and do not find a file by it.
void FakeFiles::AddShortName(std::string_view path, std::string_view shortName) {
    if (Entry* entry = Find(Parse(path).key)) {
        entry->shortName.assign(shortName);
    }
}

// Walks the path with two strings side by side: key, the folded place reached, and spelt, the text
// to give back. With a folder "Program Files" whose short name is "PROGRA~1", LongPath turns
// "C:\progra~1" into "C:\Program Files". With follow set, links are replaced by their targets on
// the way. out is written only when the whole path was found.
Status FakeFiles::SpellOut(std::string_view path, bool follow, std::string& out) const {
    const Path parsed = Parse(path);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    try {
        std::string key;
        std::string spelt;
        int hops = 0;
        for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
            std::string part;
            for (char c : parsed.parts[i]) {
                part += Fold(c);
            }
            const std::string candidate = key.empty() ? part : key + '\\' + part;
            const Entry* entry = Find(candidate);
            std::string found = candidate;
            if (entry == nullptr && !IsDriveRoot(candidate)) {
                // A short name: the child of `key` that carries it.
                for (const auto& [childKey, child] : entries_) {
                    if (ParentKey(childKey) == key && !child.shortName.empty()) {
                        std::string folded;
                        for (char c : child.shortName) {
                            folded += Fold(c);
                        }
                        if (folded == part) {
                            entry = &child;
                            found = childKey;
                            break;
                        }
                    }
                }
                if (entry == nullptr) {
                    return MissingStatus(candidate);
                }
            }
            if (follow && entry != nullptr && !entry->target.empty() && hops++ < 32) {
                found = entry->target;
                const Entry* target = Find(found);
                if (target == nullptr && !IsDriveRoot(found)) {
                    return MissingStatus(found);
                }
                // The target's whole path, spelt by its names as made.
                spelt.clear();
                std::string walked;
                std::size_t start = 0;
                while (start <= found.size()) {
                    std::size_t end = found.find('\\', start);
                    if (end == std::string::npos) {
                        end = found.size();
                    }
                    walked = found.substr(0, end);
                    const Entry* step = Find(walked);
                    if (!spelt.empty()) {
                        spelt += '\\';
                    }
                    if (step != nullptr) {
                        spelt += step->name;
                    } else {
                        spelt += walked;  // the drive, "c:"
                        // Stored keys are lower case, so the drive letter is raised to give "C:".
                        // The drive comes first in the path, so index 0 of spelt is its letter.
                        spelt[0] = static_cast<char>(spelt[0] - 'a' + 'A');
                    }
                    start = end + 1;
                }
                key = found;
                // spelt already holds the target's whole path, so the link's own name must not be
                // added to it below.
                continue;
            }
            if (!spelt.empty()) {
                spelt += '\\';
            }
            // As GetLongPathNameA: a part found under its own name stays as given, a short name
            // becomes the name it stands for; following links, every part is as made.
            spelt += entry != nullptr && (follow || found != candidate) ? entry->name
                                                                        : parsed.parts[i];
            key = found;
        }
        out = std::move(spelt);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
}

Status FakeFiles::LongPath(std::string_view path, std::string& longPath) noexcept {
    return SpellOut(path, false, longPath);
}

Status FakeFiles::FinalPath(std::string_view path, std::string& finalPath) noexcept {
    return SpellOut(path, true, finalPath);
}

std::size_t FakeFiles::Calls(Op op) const {
    const auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

// Entries come in key order, so the same tree gives the same text and a test can compare before
// with after. The spelling of names, the order and any holds are left out.
std::string FakeFiles::Describe() const {
    std::string text;
    for (const auto& [key, entry] : entries_) {
        text += key + " " + std::to_string(entry.attributes) + " " + entry.bytes + " " +
                entry.target + "\n";
    }
    return text;
}

// Gives files or folders, not both, in the order they were made. Hidden and system files are left
// out, yet hidden folders are listed. A link at the end of the path is followed. names is replaced
// only on success.
Status FakeFiles::List(std::string_view folder, bool folders,
                       std::vector<std::string>& names) noexcept {
    if (const Status injected = Injected(Op::kList); injected != kOk) {
        return injected;
    }
    const Path parsed = ParseThrough(folder, true);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (!IsFolder(parsed.key)) {
        if (Find(parsed.key) != nullptr) {
            return kErrorDirectory;
        }
        return kErrorPathNotFound;  // FindFirstFileA on "<missing>\*.*"
    }
    try {
        std::vector<const Entry*> found;
        // Keys below a folder stand together in the sorted map, so the scan starts at the prefix
        // and stops at the first key without it. The closing backslash keeps siblings out: "c:\a\"
        // matches "c:\a\x" but not "c:\ab".
        const std::string prefix = parsed.key + '\\';
        for (auto it = entries_.lower_bound(prefix);
             it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
            if (it->first.find('\\', prefix.size()) != std::string::npos) {
                continue;  // deeper down
            }
            const Entry& entry = it->second;
            const bool isFolder = (entry.attributes & kFileAttributeDirectory) != 0;
            if (folders ? isFolder
                        : !isFolder &&
                              !(entry.attributes & (kFileAttributeHidden | kFileAttributeSystem))) {
                found.push_back(&entry);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Entry* a, const Entry* b) { return a->order < b->order; });
        std::vector<std::string> result;
        result.reserve(found.size());
        for (const Entry* entry : found) {
            result.push_back(entry->name);
        }
        names = std::move(result);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
}

Status FakeFiles::ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept {
    return List(folder, false, names);
}

Status FakeFiles::ListFolders(std::string_view folder, std::vector<std::string>& names) noexcept {
    return List(folder, true, names);
}

// Serves the walk's List. It filters nothing: files, folders, links and hidden entries all come
// back with their attributes, for the caller to sort out. It shares Op::kList with the listing by
// path, for both counting and failures.
Status FakeFiles::ListKey(const std::string& key,
                          std::vector<platform::FolderEntry>& entries) noexcept {
    if (const Status injected = Injected(Op::kList); injected != kOk) {
        return injected;
    }
    try {
        std::vector<const Entry*> found;
        const std::string prefix = key + '\\';
        for (auto it = entries_.lower_bound(prefix);
             it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
            if (it->first.find('\\', prefix.size()) == std::string::npos) {
                found.push_back(&it->second);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Entry* a, const Entry* b) { return a->order < b->order; });
        std::vector<platform::FolderEntry> result;
        result.reserve(found.size());
        for (const Entry* entry : found) {
            result.push_back({entry->name, entry->attributes, entry->bytes.size(), true});
        }
        entries = std::move(result);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
}

// A folder held by a walk: known by its key and by the order it was made in, so that a folder
// made anew at the same path is not taken for it.
class FakeFiles::Walked final : public platform::WalkedFolder {
public:
    // Counts itself in the entry's walkers, which makes RemoveFolder refuse the folder. A drive
    // root has no entry, so order_ stays empty and nothing is counted.
    Walked(FakeFiles& files, std::string key) : files_(&files), key_(std::move(key)) {
        if (Entry* entry = files_->Find(key_)) {
            order_ = entry->order;
            ++entry->walkers;
        }
    }
    // Gives the hold back through files_, so the FakeFiles must outlive each walk.
    ~Walked() override { Let(); }
    // A copy would give back the same hold a second time and take walkers below the true count.
    Walked(const Walked&) = delete;
    Walked& operator=(const Walked&) = delete;

    Status List(std::vector<platform::FolderEntry>& entries) noexcept override {
        return Held() ? files_->ListKey(key_, entries) : platform::kErrorInvalidHandle;
    }

    // Opens one level down with a hold of its own; this walk keeps its hold too. A link is refused
    // before its kind is looked at, so the walk does not go on into another tree. sub is set only
    // on success.
    Status OpenSubfolder(std::string_view name,
                         std::unique_ptr<platform::WalkedFolder>& sub) noexcept override {
        if (!Held()) {
            return platform::kErrorInvalidHandle;
        }
        if (!platform::IsPlainName(name)) {
            return kErrorInvalidName;
        }
        const std::string key = ChildKey(name);
        const Entry* entry = files_->Find(key);
        if (entry == nullptr) {
            return kErrorFileNotFound;
        }
        if (!entry->target.empty() || (entry->attributes & platform::kFileAttributeReparsePoint)) {
            return platform::kErrorReachedThroughLink;
        }
        if (!(entry->attributes & kFileAttributeDirectory)) {
            return kErrorDirectory;
        }
        try {
            sub = std::make_unique<Walked>(*files_, key);
        } catch (const std::bad_alloc&) {
            return kErrorNotEnoughMemory;
        }
        return kOk;
    }

    // With preview set, makes the same checks and erases nothing, and is counted as Op::kCheckFile
    // instead of Op::kRemoveFile, so a test can fail one and let the other pass. Read-only is not
    // among the checks here, though RemovalStatus has it. SetLinkCount and DenyDelete set up the
    // refusals for further links and for denied deletion.
    Status RemoveFile(std::string_view name, bool preview) noexcept override {
        if (const Status injected = files_->Injected(preview ? Op::kCheckFile : Op::kRemoveFile);
            injected != kOk) {
            return injected;
        }
        if (!Held()) {
            return platform::kErrorInvalidHandle;
        }
        if (!platform::IsPlainName(name)) {
            return kErrorInvalidName;
        }
        const std::string key = ChildKey(name);
        Entry* entry = files_->Find(key);
        if (entry == nullptr) {
            return kErrorFileNotFound;
        }
        if (entry->attributes & kFileAttributeDirectory) {
            return kErrorAccessDenied;
        }
        if (entry->heldOpen) {
            return kErrorSharingViolation;
        }
        if (entry->links > 1) {
            return platform::kErrorMoreThanOneLink;
        }
        if (entry->deniesDelete) {
            return kErrorAccessDenied;
        }
        if (!preview) {
            files_->entries_.erase(key);
        }
        return kOk;
    }

    // Ends the hold on a folder whatever the outcome: after kErrorDirNotEmpty or an injected
    // failure too, the walk is over and its List gives kErrorInvalidHandle.
    Status RemoveSelf() noexcept override {
        if (const Status injected = files_->Injected(Op::kRemoveFolder); injected != kOk) {
            Let();
            return injected;
        }
        if (!Held()) {
            return platform::kErrorInvalidHandle;
        }
        const std::string prefix = key_ + '\\';
        const auto child = files_->entries_.lower_bound(prefix);
        const bool empty = child == files_->entries_.end() ||
                           child->first.compare(0, prefix.size(), prefix) != 0;
        Let();
        if (!empty) {
            return kErrorDirNotEmpty;
        }
        files_->entries_.erase(key_);
        return kOk;
    }

private:
    // A folder made with order 7, erased and made again with order 12 fails the test, since order_
    // is still 7. After Let, order_ is empty and the walk is lost for good.
    bool Held() const {
        if (IsDriveRoot(key_)) {
            return true;
        }
        const Entry* entry = files_->Find(key_);
        return order_.has_value() && entry != nullptr && entry->order == *order_;
    }
    // May run twice, from RemoveSelf and then the destructor: the first run empties order_, so the
    // second finds nothing held and walkers goes down once. If the folder was replaced, the new
    // entry's count is left alone.
    void Let() {
        if (Entry* entry = Held() ? files_->Find(key_) : nullptr) {
            --entry->walkers;
        }
        order_.reset();
    }
    // Joins the name without checking it, so callers test IsPlainName first; a backslash in the
    // name would reach deeper than one level.
    std::string ChildKey(std::string_view name) const {
        std::string key = key_ + '\\';
        for (const char c : name) {
            key += Fold(c);
        }
        return key;
    }

    FakeFiles* files_;
    std::string key_;
    std::optional<std::uint64_t> order_;
};

// Links on the way to the folder are followed, but a link in the last place is refused, so a walk
// begins at a real folder. The call does not pass through Injected, so it is neither counted nor
// made to fail that way.
Status FakeFiles::OpenWalk(std::string_view folder,
                           std::unique_ptr<platform::WalkedFolder>& walked) noexcept {
    const Path parsed = ParseThrough(folder, false);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    const Entry* entry = Find(parsed.key);
    if (!IsDriveRoot(parsed.key)) {
        if (entry == nullptr) {
            return MissingStatus(parsed.key);
        }
        if (!entry->target.empty()) {
            return platform::kErrorReachedThroughLink;
        }
        if (!(entry->attributes & kFileAttributeDirectory)) {
            return kErrorDirectory;
        }
    }
    try {
        walked = std::make_unique<Walked>(*this, parsed.key);
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
    return kOk;
}

void FakeFiles::SetLinkCount(std::string_view path, int count) {
    if (Entry* entry = Find(Parse(path).key)) {
        entry->links = count;
    }
}

void FakeFiles::DenyDelete(std::string_view path) {
    if (Entry* entry = Find(Parse(path).key)) {
        entry->deniesDelete = true;
    }
}

// A walk on a drive root is not in the sum, nor one whose folder has been erased, as the count
// lives in the entry.
std::size_t FakeFiles::WalksOpen() const {
    std::size_t open = 0;
    for (const auto& [key, entry] : entries_) {
        open += static_cast<std::size_t>(entry.walkers);
    }
    return open;
}

// Makes one level and needs the parent, unlike AddFolder, which makes the whole chain. The path
// goes through Parse alone, so a link in it is not followed.
Status FakeFiles::CreateFolder(std::string_view path) noexcept {
    if (const Status injected = Injected(Op::kCreateFolder); injected != kOk) {
        return injected;
    }
    const Path parsed = Parse(path);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsDriveRoot(parsed.key) || Find(parsed.key) != nullptr) {
        return kErrorAlreadyExists;
    }
    if (!IsFolder(ParentKey(parsed.key))) {
        return kErrorPathNotFound;
    }
    try {
        entries_[parsed.key] =
            Entry{parsed.parts.back(), kFileAttributeDirectory, {}, nextOrder_++, false, {}, {}};
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
    return kOk;
}

// The order of checks decides the answer: a read-only folder with children gives
// kErrorDirNotEmpty, while a link is erased before either of those tests, whatever its target
// holds.
Status FakeFiles::RemoveFolder(std::string_view path) noexcept {
    if (const Status injected = Injected(Op::kRemoveFolder); injected != kOk) {
        return injected;
    }
    const Path parsed = ParseThrough(path, false);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsDriveRoot(parsed.key)) {
        return kErrorAccessDenied;
    }
    const Entry* entry = Find(parsed.key);
    if (entry == nullptr) {
        return MissingStatus(parsed.key);
    }
    if (!(entry->attributes & kFileAttributeDirectory)) {
        return kErrorDirectory;
    }
    if (entry->walkers > 0) {
        return kErrorSharingViolation;  // held by a walk without delete sharing
    }
    if (!entry->target.empty()) {
        entries_.erase(parsed.key);  // the link goes, its target stays
        return kOk;
    }
    const std::string prefix = parsed.key + '\\';
    const auto child = entries_.lower_bound(prefix);
    if (child != entries_.end() && child->first.compare(0, prefix.size(), prefix) == 0) {
        return kErrorDirNotEmpty;
    }
    if (entry->attributes & kFileAttributeReadOnly) {
        return kErrorAccessDenied;
    }
    entries_.erase(parsed.key);
    return kOk;
}

Status FakeFiles::FileInUse(std::string_view path) noexcept {
    const Path parsed = Parse(path);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsFolder(parsed.key)) {
        return kErrorAccessDenied;
    }
    const Entry* entry = Find(parsed.key);
    if (entry == nullptr) {
        return MissingStatus(parsed.key);
    }
    return entry->heldOpen ? kErrorSharingViolation : kOk;
}

Status FakeFiles::ReadFile(std::string_view path, std::string& bytes) noexcept {
    if (const Status injected = Injected(Op::kRead); injected != kOk) {
        return injected;
    }
    const Path parsed = Parse(path);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsFolder(parsed.key)) {
        return kErrorAccessDenied;
    }
    const Entry* entry = Find(parsed.key);
    if (entry == nullptr) {
        return MissingStatus(parsed.key);
    }
    if (entry->heldOpen) {
        return kErrorSharingViolation;
    }
    try {
        bytes = entry->bytes;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
    return kOk;
}

// Serves WriteFile and AppendFile, each with its own Op. Either makes a missing file, provided the
// parent folder exists. On an existing file only the bytes change: writing to "A.TXT" where
// "a.txt" stands keeps that name, the order and the attributes.
Status FakeFiles::Write(std::string_view path, std::string_view bytes, bool append) noexcept {
    if (const Status injected = Injected(append ? Op::kAppend : Op::kWrite); injected != kOk) {
        return injected;
    }
    const Path parsed = Parse(path);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsFolder(parsed.key)) {
        return kErrorAccessDenied;
    }
    Entry* entry = Find(parsed.key);
    if (entry == nullptr) {
        if (!IsFolder(ParentKey(parsed.key))) {
            return kErrorPathNotFound;
        }
        try {
            entries_[parsed.key] = Entry{parsed.parts.back(), kFileAttributeArchive,
                                         std::string(bytes), nextOrder_++, false, {}, {}};
        } catch (const std::bad_alloc&) {
            return kErrorNotEnoughMemory;
        }
        return kOk;
    }
    if (entry->heldOpen) {
        return kErrorSharingViolation;
    }
    // Windows refuses to write a read-only file, and to replace (CREATE_ALWAYS) a hidden or
    // system one. Wine running as root writes read-only files all the same.
    if ((entry->attributes & kFileAttributeReadOnly) ||
        (!append && (entry->attributes & (kFileAttributeHidden | kFileAttributeSystem)))) {
        return kErrorAccessDenied;
    }
    try {
        if (append) {
            entry->bytes.append(bytes);
        } else {
            entry->bytes.assign(bytes);
        }
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
    return kOk;
}

Status FakeFiles::WriteFile(std::string_view path, std::string_view bytes) noexcept {
    return Write(path, bytes, false);
}

Status FakeFiles::AppendFile(std::string_view path, std::string_view bytes) noexcept {
    return Write(path, bytes, true);
}

// ---- atomic replace (the startup manager's record file) ------------------------------------

Status FakeFiles::WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept {
    if (const Status injected = Injected(Op::kWriteAtomic); injected != kOk) {
        return injected;
    }
    const Path parsed = Parse(path);
    if (parsed.status != kOk) {
        return parsed.status;
    }
    if (IsFolder(parsed.key)) {
        return kErrorAccessDenied;
    }
    if (!IsFolder(ParentKey(parsed.key))) {
        return kErrorPathNotFound;
    }
    Entry* entry = Find(parsed.key);
    if (entry != nullptr) {
        if (entry->heldOpen) {
            return kErrorSharingViolation;
        }
        if (entry->attributes & kFileAttributeReadOnly) {
            return kErrorAccessDenied;
        }
    }
    try {
        // The new entry is complete before it takes the key, so running out of memory while it is
        // built leaves the old file whole. Of the old entry only the order is carried over: a
        // hidden "log.txt" with order 4, written as "LOG.txt", becomes "LOG.txt" with the archive
        // attribute and still order 4. Hidden and system files can be replaced here, unlike in
        // Write.
        Entry fresh{parsed.parts.back(), kFileAttributeArchive, std::string(bytes),
                    entry != nullptr ? entry->order : nextOrder_++, false, {}, {}};
        entries_[parsed.key] = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
    return kOk;
}

}  // namespace vorlane::fakes
