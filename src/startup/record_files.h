// Where disabled entries are kept and how: SaveProf.pro in the record text form (in the ANSI code
// page, converted at this reader and writer), the companion beside it that keeps what that form
// cannot hold (a value's type and raw data, a shortcut file's bytes), the machine's file in the
// Windows folder and each user's own in the user's application-data folder. Every write reads
// the files again under a lock shared by every session and merges: what another window
// recorded meanwhile stays.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"
#include "startup/startup_item.h"

namespace vorlane::startup {

inline constexpr std::string_view kCompanionFileName = "SaveProf.kept";
inline constexpr std::string_view kUserRecordFolder = "Vorlane";
inline constexpr std::string_view kRecordLockName = "Vorlane.StartupRecords";
inline constexpr std::uint32_t kRecordLockWaitMs = 10000;
// CSIDL_APPDATA: the user's roaming application-data folder, which a standard user can write.
inline constexpr int kCsidlAppData = 0x001A;

// What SaveProf.pro cannot hold of an entry that was taken out.
struct KeptEntry {
    std::string place;  // PlaceOf the record
    std::string name;   // the record's TaskName
    bool link = false;  // a shortcut file's bytes; else a registry value's type and data
    std::uint32_t type = 0;
    std::string bytes;

    bool operator==(const KeptEntry&) const = default;
};

std::string FormatCompanion(std::span<const KeptEntry> entries);
// False for bytes that are not a companion file; `entries` is then untouched.
bool ParseCompanion(std::string_view bytes, std::vector<KeptEntry>& entries);

// Records as the file's bytes: every field through the code page (no codec: bytes as they are).
// kErrorNoUnicodeTranslation when a field holds a character the code page cannot write; `bytes`
// is then untouched.
platform::Status EncodeRecords(platform::TextCodec* codec, std::span<const StartupItem> items,
                               std::string& bytes);
std::vector<StartupItem> DecodeRecords(platform::TextCodec* codec, std::string_view bytes);
// True when every field can be written in the code page.
bool FitsCodePage(platform::TextCodec* codec, const StartupItem& item);

// The one identity of a record: its place (the source, a machine key with its view named on
// 64-bit Windows) and its TaskName. Two records of one identity stand for one entry.
std::string RecordIdentity(const StartupItem& item, const SourceLabels& labels,
                           platform::RegView ownView);

struct RecordPaths {
    std::string machine;  // <Windows folder>\SaveProf.pro; empty when that folder is unknown
    std::string user;     // <application data>\Vorlane\SaveProf.pro; empty when unknown
};
RecordPaths FindRecordPaths(platform::Files& files, platform::Shell& shell);
std::string CompanionPathOf(std::string_view recordPath);

class RecordStore {
public:
    explicit RecordStore(const StartupPorts& ports);

    // The records of the user's file, then those of the machine's file that the user's does
    // not hold (records of per-user entries written there before still count). kOk when they
    // were read or there are none; otherwise why a file could not be read, and `records` holds
    // what could.
    platform::Status Read(std::vector<StartupItem>& records);
    // The kept entries of both companions; a damaged or missing companion gives none.
    std::vector<KeptEntry> ReadKept();

    // Under the lock: both files read again; a record that `known` holds and `ours` does not was
    // put back or removed by this window and goes; every other record on disk that `ours` does
    // not name stays; `ours` is written, each record to its owner's file (per-user entries to
    // the user's file). `kept` adds to the companions; a companion holds only entries whose
    // record its file holds. Nothing is written when a file cannot be read or a record cannot
    // be written in the code page.
    platform::Status Write(std::span<const StartupItem> ours, std::span<const StartupItem> known,
                           std::span<const KeptEntry> kept);

    const RecordPaths& paths() const noexcept { return paths_; }

private:
    // A file's records, each label as it stands for its entry (StoredRecordLoadFrom).
    std::vector<StartupItem> Decode(std::string_view bytes) const;
    bool IsPerUser(const StartupItem& item) const;
    std::string Identity(const StartupItem& item) const;

    StartupPorts ports_;
    SourceLabels labels_;
    RecordPaths paths_;
};

}  // namespace vorlane::startup
