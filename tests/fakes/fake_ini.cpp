/*
 * Works on INI text held in a FakeFiles: each call parses the whole file into sections of keys,
 * and a write serialises all of it back. ReadString looks up a section, then a key, and copies out
 * the value or else the fallback; WriteString changes or appends one key. No parsed text is kept
 * between calls, so an edit made straight in the FakeFiles shows in the next read. Failures set
 * for reads or writes are answered before any argument is checked.
 */
#include "fakes/fake_ini.h"

#include <new>
#include <utility>

#include "fakes/utf8_text.h"

namespace vorlane::fakes {

using platform::kErrorFileNotFound;
using platform::kErrorInvalidParameter;
using platform::kOk;
using platform::Status;

namespace {

struct IniKey {
    std::string name;
    std::optional<std::string> value;  // none for a line without "="
};

struct IniSection {
    std::string name;
    std::vector<IniKey> keys;
};

// The file as the profile functions see it; the first section holds the lines before any
// header and has an empty name.
using IniFile = std::vector<IniSection>;

// CR and LF are missing here because Parse splits on them before it trims. Counting 0x1A, the old
// DOS end-of-file mark, as blank makes a closing one vanish.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Only ASCII letters are folded; other UTF-8 bytes must match exactly. Both sides are trimmed, so
// " Key " finds "key".
bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The list starts with the nameless section, so file.back() is valid even for a key line before
// any header.
IniFile Parse(std::string_view text) {
    IniFile file(1);
    while (!text.empty()) {
        // CR and LF each end a line, so "a=1\r\nb=2" gives "a=1", an empty line that is skipped,
        // and "b=2".
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            // A header runs to its last "]"; one without is ignored, and the lines after it
            // stay in the section before.
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                // For "[Main]" the bracket is at 5 and four characters from 1 are taken. Text
                // after the last bracket is dropped.
                file.push_back(IniSection{std::string(Trim(line.substr(1, close - 1))), {}});
            }
            continue;
        }
        // The first "=" splits, so "a=b=c" is key "a" with value "b=c". Without one, the whole
        // line becomes a key with no value, which is how a line like ";note" outlives a rewrite.
        const std::size_t equals = line.find('=');
        IniKey key;
        key.name = std::string(Trim(line.substr(0, equals)));
        if (equals != std::string_view::npos) {
            key.value = std::string(Trim(line.substr(equals + 1)));
        }
        file.back().keys.push_back(std::move(key));
    }
    return file;
}

// The first section gets no header, since its lines stood before any. "a" and "a=" stay distinct,
// but blank lines and unclosed headers were lost in Parse and do not come back.
std::string Serialise(const IniFile& file) {
    std::string text;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (i > 0) {
            text += '[' + file[i].name + "]\r\n";
        }
        for (const IniKey& key : file[i].keys) {
            text += key.name;
            if (key.value) {
                text += '=' + *key.value;
            }
            text += "\r\n";
        }
    }
    return text;
}

// The first match wins, so keys under a repeated header further down are not seen. The pointer
// leads into `file` and is void once a section is added.
IniSection* FindSection(IniFile& file, std::string_view name) {
    // The lines before any header answer only to the empty name.
    for (std::size_t i = 0; i < file.size(); ++i) {
        if ((i > 0 || file[i].keys.size() > 0) && SameName(file[i].name, name)) {
            return &file[i];
        }
    }
    return nullptr;
}

IniKey* FindKey(IniSection& section, std::string_view name) {
    for (IniKey& key : section.keys) {
        if (SameName(key.name, name)) {
            return &key;
        }
    }
    return nullptr;
}

// What the platform copies into the caller's buffer: one pair of enclosing quotes goes, then
// the text is cut to leave room for the NUL.
std::string CopyEntry(std::string_view text, std::uint32_t bufferSize) {
    // The length check keeps a lone quote from counting as a pair. `bufferSize` must be at least
    // 1, or the subtraction below wraps round; ReadString refuses 0 first.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return std::string(WholeCharacters(text, bufferSize - 1));
}

bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

// own_ is declared before files_ and so is built first, which lets files_ take its pointer here.
FakeIni::FakeIni() : own_(std::make_unique<FakeFiles>()), files_(own_.get()) {}

// own_ stays null; the caller's file system must outlive this object.
FakeIni::FakeIni(FakeFiles& files) : files_(&files) {}

void FakeIni::SetText(std::string_view path, std::string_view text) {
    files_->AddFile(path, text);
}

// Neither counted in reads() nor stopped by FailReads. Lines without "=" are listed too, and
// repeated names appear each time.
std::vector<std::string> FakeIni::Keys(std::string_view path, std::string_view section) const {
    std::vector<std::string> names;
    const std::optional<std::string> text = files_->Contents(path);
    if (!text) {
        return names;
    }
    IniFile file = Parse(*text);
    if (IniSection* found = FindSection(file, section)) {
        for (const IniKey& key : found->keys) {
            names.push_back(key.name);
        }
    }
    return names;
}

Status FakeIni::ReadString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view fallback, std::uint32_t bufferSize,
                           std::string& value) noexcept {
    ++reads_;
    if (readFailure_ != kOk) {
        return readFailure_;
    }
    if (bufferSize == 0 || HasNul(file) || HasNul(section) || HasNul(key) || HasNul(fallback)) {
        return kErrorInvalidParameter;
    }
    if (!IsUtf8(file) || !IsUtf8(section) || !IsUtf8(key) || !IsUtf8(fallback)) {
        return platform::kErrorNoUnicodeTranslation;
    }
    try {
        std::string text;
        // Any failure to read the file ends in the fallback with kOk, just like a missing section
        // or key.
        if (files_->ReadFile(file, text) == kOk) {
            IniFile parsed = Parse(text);
            if (IniSection* foundSection = FindSection(parsed, section)) {
                IniKey* foundKey = FindKey(*foundSection, key);
                // A key line without "=" counts as missing, while "key=" gives an empty value.
                if (foundKey != nullptr && foundKey->value) {
                    value = CopyEntry(*foundKey->value, bufferSize);
                    return kOk;
                }
            }
        }
        // The fallback loses its trailing spaces, though never its first character.
        std::string_view cut = fallback;
        // "ab  " becomes "ab" and three spaces become one. This comes before CopyEntry so that a
        // closing quote followed by spaces is still seen as the last character.
        while (cut.size() > 1 && cut.back() == ' ') {
            cut.remove_suffix(1);
        }
        value = CopyEntry(cut, bufferSize);
        return kOk;
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

Status FakeIni::WriteString(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view value) noexcept {
    if (writeFailure_ != kOk) {
        return writeFailure_;
    }
    if (HasNul(file) || HasNul(section) || HasNul(key) || HasNul(value)) {
        return kErrorInvalidParameter;
    }
    if (!IsUtf8(file) || !IsUtf8(section) || !IsUtf8(key) || !IsUtf8(value)) {
        return platform::kErrorNoUnicodeTranslation;
    }
    try {
        std::string text;
        const Status read = files_->ReadFile(file, text);
        // Only a missing file counts as empty. Going on after another failure would replace the
        // file's contents with this one key.
        if (read != kOk && read != kErrorFileNotFound) {
            return read;
        }
        IniFile parsed = Parse(text);
        IniSection* target = FindSection(parsed, section);
        if (target == nullptr) {
            parsed.push_back(IniSection{std::string(Trim(section)), {}});
            // Taken after push_back, which may move the sections.
            target = &parsed.back();
        }
        // An existing key keeps its place and spelling; only its value changes. Quotes are stored
        // as given and come off when read.
        if (IniKey* existing = FindKey(*target, key)) {
            existing->value = std::string(Trim(value));
        } else {
            target->keys.push_back(IniKey{std::string(Trim(key)), std::string(Trim(value))});
        }
        return files_->WriteFile(file, Serialise(parsed));
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

}  // namespace vorlane::fakes
