#include "language/language.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace vorlane::language {
namespace {

constexpr std::uint32_t kLookupBuffer = 500;
constexpr platform::Status kNotEnoughMemory = 8;

std::string_view DescribeFailure(platform::Status status) noexcept {
    switch (status) {
        case platform::kErrorFileNotFound:
            return "File not found";
        case platform::kErrorPathNotFound:
            return "Path not found";
        case platform::kErrorAccessDenied:
            return "Permission denied";
        case kNotEnoughMemory:
            return "Out of memory";
        case 32:
            return "File in use";
        case platform::kErrorInvalidParameter:
            return "Invalid procedure call or argument";
        default:
            return "Could not read the language pack";
    }
}

bool IsAscii(std::string_view text) noexcept {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The length in bytes of the first `characters` characters of a UTF-8 text: a cut there never
// splits a character.
std::size_t CharactersPrefix(std::string_view utf8, std::size_t characters) noexcept {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && seen++ == characters) {
            return i;
        }
    }
    return utf8.size();
}

}  // namespace

Language::Language(platform::Files& files, platform::Ini& ini, platform::Clock& clock,
                   platform::Settings& settings, platform::TextCodec* codec) noexcept
    : files_(files), ini_(ini), clock_(clock), settings_(settings), codec_(codec) {}

std::string Language::LangFolder() {
    return files_.ProgramFolder() + "\\Lang\\";
}

std::string Language::PackPath() {
    return LangFolder() + languageFile_;
}

std::string Language::SetCaptionfromINI(std::string_view key, std::string_view fallback) {
    std::string value;
    const platform::Status status =
        ini_.ReadString(PackPath(), kPackSection, key, fallback, kLookupBuffer, value);
    if (status == platform::kOk) {
        // The value sits in a buffer of spaces behind its NUL: trimming the buffer takes the
        // spaces in front of the value and those after the NUL, never those at the end of the
        // value, and the NUL then goes. So only leading spaces are lost.
        value.resize(CharactersPrefix(value, kLookupBuffer - 1));
        const std::size_t first = value.find_first_not_of(' ');
        value.erase(0, first == std::string::npos ? value.size() : first);
        return value;
    }
    std::string message = "Error Description: ";
    message.append(DescribeFailure(status));
    message += ", Error Number: ";
    message += std::to_string(status);
    message += ", Method: SetCaptionfromINI";
    WriteErrorLog(message);
    return {};
}

void Language::WriteErrorLog(std::string_view message) {
    // One moment for both fields, so that a record written at midnight cannot pair one day's
    // date with the next day's time.
    const platform::LocalTime now = clock_.Now();
    std::string record = "\"\r\nDate: ";
    record += clock_.ShortDate(now);
    record += "\",\"Time: ";
    record += clock_.LongTime(now);
    record += "\",\"";
    record.append(message);
    record += "\"\r\n";
    // A record that cannot be written is dropped: the log must never stop the program.
    const std::string path = files_.ProgramFolder() + "\\errorlog.txt";
    std::string existing;
    const platform::Status read = files_.ReadFile(path, existing);
    if (read != platform::kOk) {
        existing.clear();
    }
    const bool isUtf8 = existing.starts_with(platform::kUtf8ByteOrderMark);
    if (isUtf8) {
        files_.AppendFile(path, record);
        return;
    }
    std::optional<std::string> ansi;
    if (codec_ != nullptr) {
        ansi = codec_->Utf8ToAnsi(record);
    } else if (IsAscii(record)) {
        ansi = record;
    }
    if (ansi) {
        files_.AppendFile(path, *ansi);
        return;
    }
    // The record needs UTF-8 and the file is in the code page (or missing): the whole file
    // becomes UTF-8 with a byte-order mark, its older records decoded, and replaces the old one
    // in one step, so that one file never mixes two encodings and nothing is lost on failure.
    std::string whole(platform::kUtf8ByteOrderMark);
    if (!existing.empty()) {
        if (codec_ == nullptr) {
            return;
        }
        whole += codec_->AnsiToUtf8(existing);
    }
    whole += record;
    files_.WriteFileAtomic(path, whole);
}

std::string Language::StoredLanguageFile() {
    return settings_.Get(kSettingsApplication, kSettingsSection, kSettingsKey, "");
}

void Language::LoadLanguageFile() {
    std::string stored = StoredLanguageFile();
    languageFile_ = stored.empty() ? std::string(kDefaultLanguageFile) : std::move(stored);
}

platform::Status Language::StoreLanguageFile() noexcept {
    if (languageFile_.empty()) {
        return platform::kOk;
    }
    return settings_.Save(kSettingsApplication, kSettingsSection, kSettingsKey, languageFile_);
}

std::size_t Language::ListenForCaptions(CaptionListener listener) {
    listeners_.emplace_back(++lastListener_, std::move(listener));
    return lastListener_;
}

void Language::StopListening(std::size_t listener) noexcept {
    std::erase_if(listeners_, [listener](const auto& entry) { return entry.first == listener; });
}

void Language::AnnounceCaptions() {
    // A listener may stop listening while it is told (a window that closes): tell a copy.
    const auto listeners = listeners_;
    for (const auto& entry : listeners) {
        if (entry.second)
            entry.second(*this);
    }
}

void LoadStartLanguage(Language& language, platform::Files& files) {
    language.LoadLanguageFile();
    const std::string& name = language.LanguageFile();
    const bool plainName = !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
                           name != "." && name != "..";
    if (!plainName || !files.FileExists(language.PackPath()))
        language.SetLanguageFile(kDefaultLanguageFile);
}

}  // namespace vorlane::language
