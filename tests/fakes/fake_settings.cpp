/*
 * Keeps settings in one map, where Get, Save, Stored and SetNonText meet under the folded key that
 * Key builds. Key answers unusable names with an empty string, and no entry is ever stored under
 * that, so lookups with such names simply miss while Save refuses them.
 */
#include "fakes/fake_settings.h"

#include <new>

#include "fakes/utf8_text.h"

namespace vorlane::fakes {

using platform::kErrorInvalidParameter;
using platform::kOk;
using platform::Status;

namespace {

// The backslash is barred from application and section because Key joins those two with one.
bool Usable(std::string_view name, bool keyName) {
    return !name.empty() && name.find('\0') == std::string_view::npos &&
           (!keyName || name.find('\\') == std::string_view::npos);
}

// Only ASCII letters are folded, so "RUN" and "run" are one name, but accented capitals stay
// distinct from their small letters.
void AppendFolded(std::string& out, std::string_view name) {
    for (char c : name) {
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

}  // namespace

std::string FakeSettings::Key(std::string_view application, std::string_view section,
                              std::string_view key) {
    if (!Usable(application, true) || !Usable(section, true) || !Usable(key, false)) {
        return {};
    }
    // For example "App", "Main" and "Left" become app\main, a NUL, then left.
    std::string folded;
    AppendFolded(folded, application);
    folded += '\\';
    AppendFolded(folded, section);
    folded += '\0';  // a value name may hold a backslash; the NUL keeps it apart
    AppendFolded(folded, key);
    return folded;
}

void FakeSettings::SetNonText(std::string_view application, std::string_view section,
                              std::string_view key) {
    const std::string k = Key(application, section, key);
    if (!k.empty()) {
        values_[k] = Value{false, {}};
    }
}

std::optional<std::string> FakeSettings::Stored(std::string_view application,
                                                std::string_view section,
                                                std::string_view key) const {
    const auto it = values_.find(Key(application, section, key));
    if (it == values_.end() || !it->second.text) {
        return std::nullopt;
    }
    return it->second.data;
}

std::string FakeSettings::Get(std::string_view application, std::string_view section,
                              std::string_view key, std::string_view fallback) noexcept {
    try {
        const auto it = values_.find(Key(application, section, key));
        if (it == values_.end() || !it->second.text) {
            return std::string(fallback);
        }
        return it->second.data;
    } catch (const std::bad_alloc&) {
        // The fallback is not an option here, since copying it may be what ran out of memory.
        return {};
    }
}

Status FakeSettings::Save(std::string_view application, std::string_view section,
                          std::string_view key, std::string_view value) noexcept {
    // A scripted failure comes before the checks, so even bad names get that status.
    if (saveFailure_ != kOk) {
        return saveFailure_;
    }
    try {
        const std::string k = Key(application, section, key);
        if (k.empty() || value.find('\0') != std::string_view::npos) {
            return kErrorInvalidParameter;
        }
        if (!IsUtf8(application) || !IsUtf8(section) || !IsUtf8(key) || !IsUtf8(value)) {
            return platform::kErrorNoUnicodeTranslation;
        }
        // The text flag is set again, so a save turns a value placed by SetNonText into readable
        // text.
        values_[k] = Value{true, std::string(value)};
        return kOk;
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

}  // namespace vorlane::fakes
