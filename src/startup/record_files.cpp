/*
 * Stores startup records on disk, together with a companion that carries as hex what the record
 * text cannot. RecordStore loads its labels and paths at construction; reading then decodes the
 * bytes, normalises each label and drops repeated identities. Writing takes the lock, loads the
 * files afresh, merges the caller's records into them, encodes everything in memory and only then
 * changes the disk. A record and its kept entry find each other through one string, so both sides
 * must build it with EntryKey.
 */
#include "startup/record_files.h"

#include <algorithm>
#include <new>
#include <set>

#include "startup/apply_engine.h"
#include "startup/startup_routines.h"

namespace vorlane::startup {

using platform::kOk;
using platform::Status;

namespace {

// ParseCompanion compares the whole first line with this, so changing the text makes companions
// already on disk unreadable, and Write then returns kErrorInvalidData.
constexpr std::string_view kCompanionHeader = "Vorlane kept entries 1";
constexpr Status kErrorInvalidData = 13;
constexpr Status kErrorNotEnoughMemory = 8;

// Writes two upper-case digits per byte, high half first: "A" followed by a tab becomes "4109".
// The output holds no tab or line break, which is what lets ParseCompanion split on them.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index before kDigits
        // without this cast.
        const auto b = static_cast<unsigned char>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Builds the result aside, so `bytes` keeps its old contents when the text is odd in length or
// holds a non-digit. Empty text is valid and gives empty bytes.
bool Unhex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) {
        return false;
    }
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "4F" gives 4 * 16 + 15 = 79, the letter O.
        out += static_cast<char>(high * 16 + low);
    }
    bytes = std::move(out);
    return true;
}

// Yields one part more than there are tabs, empty parts included: "a", two tabs and "b" give "a",
// "" and "b". The parts are views, so the text behind `line` must outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t tab = line.find('\t');
        parts.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return parts;
        }
        line.remove_prefix(tab + 1);
    }
}

// The line feed keeps the halves apart: place "ab" with name "c" and place "a" with name "bc" give
// different keys.
std::string EntryKey(std::string_view place, std::string_view name) {
    std::string key(place);
    key += '\n';
    key += name;
    return key;
}

// A missing file reads as empty.
Status ReadIfThere(platform::Files& files, const std::string& path, std::string& bytes) {
    bytes.clear();
    if (path.empty()) {
        return kOk;
    }
    const Status status = files.ReadFile(path, bytes);
    if (status == platform::kErrorFileNotFound || status == platform::kErrorPathNotFound) {
        bytes.clear();
        return kOk;
    }
    return status;
}

// The file holds `bytes` afterwards; empty contents delete it (a read-only one too). Unchanged
// contents are not written again.
Status Replace(platform::Files& files, const std::string& path, const std::string& present,
               const std::string& bytes) {
    // No records or no kept entries format to an empty string, so empty contents mean that nothing
    // is left to store.
    if (bytes.empty()) {
        if (!files.FileExists(path)) {
            return kOk;
        }
        // Windows refuses to delete a file that has the read-only attribute.
        files.SetAttributes(path, platform::kFileAttributeNormal);
        const Status status = files.RemoveFile(path);
        // The file may vanish between the check and the removal; it is gone as wanted, so that
        // counts as success.
        return status == platform::kErrorFileNotFound || status == platform::kErrorPathNotFound
                   ? kOk
                   : status;
    }
    // Compares with what the caller read, not with the disk, so `present` has to come from a read
    // under the same lock.
    if (bytes == present) {
        return kOk;
    }
    return files.WriteFileAtomic(path, bytes);
}

}  // namespace

// No entries give no bytes at all, not even the header, which makes Replace delete the companion.
std::string FormatCompanion(std::span<const KeptEntry> entries) {
    if (entries.empty()) {
        return {};
    }
    std::string text(kCompanionHeader);
    text += "\r\n";
    for (const KeptEntry& e : entries) {
        text += e.link ? "link" : "value";
        // Five parts with only the type in decimal: a value of type 1 at place "P", named "N",
        // with the data "a" gives value, 50, 4E, 1 and 61.
        text += '\t' + Hex(e.place) + '\t' + Hex(e.name) + '\t' + std::to_string(e.type) + '\t' +
                Hex(e.bytes) + "\r\n";
    }
    return text;
}

// All or nothing: one bad line rejects the whole text. Empty input succeeds with no entries; any
// other input must begin with the header, so a blank first line fails too.
bool ParseCompanion(std::string_view bytes, std::vector<KeptEntry>& entries) {
    std::vector<KeptEntry> read;
    bool header = true;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // The last line may lack its line feed; nothing remains then and the loop ends.
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (header) {
            if (line != kCompanionHeader) {
                return false;
            }
            header = false;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string_view> parts = SplitTabs(line);
        if (parts.size() != 5 || (parts[0] != "link" && parts[0] != "value")) {
            return false;
        }
        KeptEntry e;
        e.link = parts[0] == "link";
        const std::string type(parts[3]);
        // Ten digits at most keep stoull from throwing, since 9999999999 fits 64 bits. 4294967296
        // passes here but is one too large for 32 bits and is refused below.
        if (type.empty() || type.size() > 10 ||
            type.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        const unsigned long long number = std::stoull(type);
        if (number > 0xFFFFFFFFull) {
            return false;
        }
        e.type = static_cast<std::uint32_t>(number);
        if (!Unhex(parts[1], e.place) || !Unhex(parts[2], e.name) || !Unhex(parts[4], e.bytes)) {
            return false;
        }
        read.push_back(std::move(e));
    }
    entries = std::move(read);
    return true;
}

// Converts each field before the records are joined. One field that fails ends the whole encoding,
// which is how Write stops before it has changed a file.
Status EncodeRecords(platform::TextCodec* codec, std::span<const StartupItem> items,
                     std::string& bytes) {
    if (!codec) {
        bytes = FormatRecords(items);
        return kOk;
    }
    std::vector<StartupItem> encoded;
    encoded.reserve(items.size());
    for (const StartupItem& item : items) {
        StartupItem ansi;
        for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
            auto field = codec->Utf8ToAnsi(item.Field(f));
            if (!field) {
                return platform::kErrorNoUnicodeTranslation;
            }
            ansi.Field(f) = std::move(*field);
        }
        encoded.push_back(std::move(ansi));
    }
    bytes = FormatRecords(encoded);
    return kOk;
}

// The reverse order of EncodeRecords: the raw bytes are split into records first, then each field
// is converted.
std::vector<StartupItem> DecodeRecords(platform::TextCodec* codec, std::string_view bytes) {
    std::vector<StartupItem> items = ParseRecords(bytes);
    if (codec) {
        for (StartupItem& item : items) {
            for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
                item.Field(f) = codec->AnsiToUtf8(item.Field(f));
            }
        }
    }
    return items;
}

// Runs the same conversion as EncodeRecords and drops the results, so both agree on which items
// pass.
bool FitsCodePage(platform::TextCodec* codec, const StartupItem& item) {
    if (!codec) {
        return true;
    }
    for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
        if (!codec->Utf8ToAnsi(item.Field(f))) {
            return false;
        }
    }
    return true;
}

// Fields other than LoadFrom and TaskName play no part: two records that differ only in Status or
// Location count as one.
std::string RecordIdentity(const StartupItem& item, const SourceLabels& labels,
                           platform::RegView ownView) {
    std::string place = PlaceOf(item.LoadFrom, labels, ownView);
    if (place.empty()) {
        // A place no label of this language names: the label itself tells records apart.
        place = "?" + item.LoadFrom;
    }
    return EntryKey(place, item.TaskName);
}

RecordPaths FindRecordPaths(platform::Files& files, platform::Shell& shell) {
    RecordPaths paths;
    paths.machine = RecordFilePath(files);
    std::string appData;
    if (shell.SpecialFolderPath(kCsidlAppData, appData) == kOk) {
        // Drops everything from the first NUL on; without one, find gives npos and the whole
        // string stays.
        appData = appData.substr(0, appData.find('\0'));
        // Keeps the join below from doubling the backslash. A path of just one backslash becomes
        // empty and counts as unknown.
        if (!appData.empty() && appData.back() == '\\') {
            appData.pop_back();
        }
        if (!appData.empty()) {
            paths.user = appData + "\\" + std::string(kUserRecordFolder) + "\\" +
                         std::string(kRecordFileName);
        }
    }
    return paths;
}

// Keeps the folder and swaps the file name; a path without a backslash gives the bare companion
// name.
std::string CompanionPathOf(std::string_view recordPath) {
    const std::size_t slash = recordPath.rfind('\\');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : recordPath.substr(0, slash + 1);
    return std::string(folder) + std::string(kCompanionFileName);
}

// Labels are normalised here, before an identity is taken from them, so Read and Write see records
// from disk in the same form.
std::vector<StartupItem> RecordStore::Decode(std::string_view bytes) const {
    std::vector<StartupItem> items = DecodeRecords(ports_.codec, bytes);
    for (StartupItem& item : items) {
        item.LoadFrom = StoredRecordLoadFrom(item.LoadFrom, ports_.registry.OwnView());
    }
    return items;
}

RecordStore::RecordStore(const StartupPorts& ports) : ports_(ports) {
    LoadSourceLabels(ports_.language, labels_);
    paths_ = FindRecordPaths(ports_.files, ports_.shell);
}

// Goes by the LoadFrom label alone; every source but these two counts as the machine's. Write
// picks the target file by this.
bool RecordStore::IsPerUser(const StartupItem& item) const {
    const Source source = FindSource(item.LoadFrom, labels_);
    return source == Source::kUserRun || source == Source::kStartupCurrentUser;
}

std::string RecordStore::Identity(const StartupItem& item) const {
    return RecordIdentity(item, labels_, ports_.registry.OwnView());
}

// The user's file comes first and `seen` admits only the first record of an identity, so the
// user's copy wins over the machine's. Repeats within one file are dropped as well. Records are
// appended to what the caller already holds.
Status RecordStore::Read(std::vector<StartupItem>& records) {
    Status result = kOk;
    std::set<std::string> seen;
    for (const std::string* path : {&paths_.user, &paths_.machine}) {
        if (path->empty() || !ports_.files.FileExists(*path)) {
            continue;
        }
        std::string bytes;
        if (const Status status = ports_.files.ReadFile(*path, bytes); status != kOk) {
            // Reading goes on with the other file; when both fail, the machine's status is
            // returned, as it comes last.
            result = status;
            continue;
        }
        for (StartupItem& item : Decode(bytes)) {
            if (seen.insert(Identity(item)).second) {
                records.push_back(std::move(item));
            }
        }
    }
    return result;
}

// Nothing is filtered here: an entry held by both companions appears twice, the user's first.
std::vector<KeptEntry> RecordStore::ReadKept() {
    std::vector<KeptEntry> all;
    for (const std::string* path : {&paths_.user, &paths_.machine}) {
        std::string bytes;
        std::vector<KeptEntry> entries;
        if (!path->empty() && ReadIfThere(ports_.files, CompanionPathOf(*path), bytes) == kOk &&
            ParseCompanion(bytes, entries)) {
            all.insert(all.end(), entries.begin(), entries.end());
        }
    }
    return all;
}

// Works in four steps: load the files and companions, sort the records into one result per file,
// encode all results, then write. An error in the first three returns with the disk as it was.
Status RecordStore::Write(std::span<const StartupItem> ours, std::span<const StartupItem> known,
                          std::span<const KeptEntry> kept) {
    try {
        // With neither folder known there is nowhere to store, which is an error only if there is
        // something to store.
        if (paths_.machine.empty() && paths_.user.empty()) {
            return ours.empty() ? kOk : platform::kErrorPathNotFound;
        }
        // Spans the reading and the writing, so no other holder of this lock can change the files
        // in between.
        const platform::ScopedLock lock(ports_.lock, kRecordLockName, kRecordLockWaitMs);
        if (lock.status() != kOk) {
            return lock.status();
        }
        // `present` and `presentKept` are the bytes as read, for Replace to compare with;
        // `records` and `entries` are the same contents parsed.
        struct File {
            const std::string* path;
            std::string present;
            std::string presentKept;
            std::vector<StartupItem> records;
            std::vector<KeptEntry> entries;
        };
        std::vector<File> files;
        // The order matters: with both paths known, files.front() is the machine's file and
        // files.back() the user's, which fileOf and the legacy check rely on.
        for (const std::string* path : {&paths_.machine, &paths_.user}) {
            if (path->empty()) {
                continue;
            }
            File file{path, {}, {}, {}, {}};
            if (const Status status = ReadIfThere(ports_.files, *path, file.present)) {
                return status;
            }
            if (const Status status =
                    ReadIfThere(ports_.files, CompanionPathOf(*path), file.presentKept)) {
                return status;
            }
            // ReadKept passes over a damaged companion, but here going on would rewrite it without
            // its entries, so the write stops.
            if (!file.presentKept.empty() && !ParseCompanion(file.presentKept, file.entries)) {
                return kErrorInvalidData;
            }
            file.records = Decode(file.present);
            files.push_back(std::move(file));
        }
        // Per-user records go to the user's file; without one, to the machine's as before.
        const auto fileOf = [&](const StartupItem& item) -> File& {
            // With only one path known, front and back are the same file and take records of both
            // kinds.
            return IsPerUser(item) && !paths_.user.empty() ? files.back() : files.front();
        };

        std::set<std::string> ourIds;
        for (const StartupItem& item : ours) {
            ourIds.insert(Identity(item));
        }
        std::set<std::string> done;  // put back or removed by this window
        for (const StartupItem& item : known) {
            // With A, B and C in `known` and A and C in `ours`, B ends up in `done`.
            if (!ourIds.count(Identity(item))) {
                done.insert(Identity(item));
            }
        }
        // A per-user record that an earlier version wrote into the machine's file stays there
        // until it is put back or removed: it may be another user's.
        const bool split = !paths_.user.empty() && files.size() == 2;
        std::set<std::string> legacy;
        if (split) {
            for (const StartupItem& item : files.front().records) {
                if (IsPerUser(item)) {
                    legacy.insert(Identity(item));
                }
            }
        }
        std::vector<std::vector<StartupItem>> results(files.size());
        for (const StartupItem& item : ours) {
            // The copy in the machine's file is kept below, so adding this one would store the
            // entry twice. The version on disk is the one that survives.
            if (IsPerUser(item) && legacy.count(Identity(item))) {
                continue;
            }
            // The distance from the start of `files` is the file's index, so `results` must stay
            // parallel to `files`.
            results[static_cast<std::size_t>(&fileOf(item) - files.data())].push_back(item);
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            for (StartupItem& item : files[f].records) {
                const std::string id = Identity(item);
                const bool keptAsLegacy = split && f == 0 && legacy.count(id);
                // A record in `done` goes. One that `ours` names goes too, as its new copy is
                // already in `results`, except a legacy one, whose new copy was skipped above. The
                // rest are not this caller's and stay.
                if (!done.count(id) && (keptAsLegacy || !ourIds.count(id))) {
                    results[f].push_back(std::move(item));
                }
            }
        }

        // Both files are encoded before the first write, so a field that fails in the second
        // cannot leave the first one changed.
        std::vector<std::string> bytes(files.size());
        std::vector<std::string> keptBytes(files.size());
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (const Status status = EncodeRecords(ports_.codec, results[f], bytes[f])) {
                return status;
            }
            std::set<std::string> ids;
            for (const StartupItem& item : results[f]) {
                const std::string id = Identity(item);
                ids.insert(id);
            }
            // What this window took out wins over what a file held under the same identity.
            std::vector<KeptEntry> entries;
            std::set<std::string> placed;
            // Takes an entry only if its record is in this file and its key was not taken before,
            // so the order of the calls sets the priority: `kept`, then the machine's companion,
            // then the user's.
            const auto add = [&](const KeptEntry& e) {
                const std::string key = EntryKey(e.place, e.name);
                if (ids.count(key) && placed.insert(key).second) {
                    entries.push_back(e);
                }
            };
            for (const KeptEntry& e : kept) {
                add(e);
            }
            // Both companions are searched for each file, so an entry follows its record even when
            // that lands in the other file.
            for (const File& file : files) {
                for (const KeptEntry& e : file.entries) {
                    add(e);
                }
            }
            keptBytes[f] = FormatCompanion(entries);
        }

        // The companion first, so that no record is ever on disk without what it cannot hold.
        for (std::size_t f = 0; f < files.size(); ++f) {
            const std::string& path = *files[f].path;
            if (!bytes[f].empty() || !files[f].present.empty()) {
                const std::size_t slash = path.rfind('\\');
                const std::string folder = path.substr(0, slash);
                // Created only when there are records to store, and before the companion is
                // written, which goes into the same folder.
                if (!bytes[f].empty() && !ports_.files.FolderExists(folder)) {
                    ports_.files.CreateFolder(folder);
                }
            }
            // A companion that is to be deleted waits until the records are written; if that
            // fails, the old records still have their entries.
            if (!keptBytes[f].empty()) {
                if (const Status status = Replace(ports_.files, CompanionPathOf(path),
                                                  files[f].presentKept, keptBytes[f])) {
                    return status;
                }
            }
            if (const Status status = Replace(ports_.files, path, files[f].present, bytes[f])) {
                return status;
            }
            if (keptBytes[f].empty()) {
                // The records are stored by now, so a failure here does not fail the write. An
                // entry left without its record is sorted out by `add` next time.
                Replace(ports_.files, CompanionPathOf(path), files[f].presentKept, {});
            }
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
}

}  // namespace vorlane::startup
