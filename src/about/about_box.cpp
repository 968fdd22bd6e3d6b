#include "about/about_box.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/reg_key.h"

namespace vorlane::about {

namespace {

// What a started program's WinExec-style result is greater than.
constexpr std::uint32_t kLastStartFailure = 31;
// The buffer the language lookup reads a pack's value into.
constexpr std::uint32_t kPackValueBuffer = 500;

// The registry text as a C program reads it: up to its first NUL. A value written with more
// than one closing NUL would otherwise reach the shell with NULs inside, which it refuses.
std::string_view AsCommandLine(std::string_view text) noexcept {
    return text.substr(0, text.find('\0'));
}

bool Started(std::uint32_t result) noexcept {
    return result > kLastStartFailure;
}

// Key 410 of one pack in the Lang folder, as the language lookup reads it; empty when the pack,
// the key or its text is missing.
std::string SystemInfoTextOf(language::Language& language, platform::Ini& ini,
                             std::string_view pack) {
    std::string value;
    if (ini.ReadString(language.LangFolder() + std::string(pack), language::kPackSection,
                       language::keys::kSystemInfoMessage.key, "", kPackValueBuffer,
                       value) != platform::kOk) {
        return {};
    }
    const std::size_t first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first);
}

}  // namespace

AboutTexts DesignAboutTexts() {
    return AboutTexts{
        std::string(design::kCaption),  std::string(design::kTitle),
        std::string(design::kVersion),  std::string(design::kDescription),
        std::string(design::kContact),  std::string(design::kDisclaimer),
        std::string(design::kOkButton), std::string(design::kSysInfoButton),
    };
}

bool GetKeyValue(platform::Registry& registry, platform::RegHandle keyRoot,
                 std::string_view keyName, std::string_view subKeyRef, std::string& keyVal) {
    platform::RegKey key;
    if (platform::RegKey::OpenEx(registry, keyRoot, keyName, platform::kKeyReadWriteLink, key) ==
        platform::kOk) {
        std::array<std::uint8_t, design::kValueBuffer> buffer{};
        std::uint32_t type = platform::kRegNone;
        std::uint32_t length = design::kValueBuffer;
        const platform::Status status =
            registry.QueryValue(key.Get(), subKeyRef, &type, buffer.data(), &length);
        // A value without a single byte has no last character to look at: it reads as missing.
        if (status == platform::kOk && length > 0 && length <= design::kValueBuffer) {
            std::size_t n = length;
            if (buffer[n - 1] == 0) {
                --n;
            }
            if (type == platform::kRegSz) {
                keyVal.assign(reinterpret_cast<const char*>(buffer.data()), n);
            } else if (type == platform::kRegDword && length == 4) {
                const std::uint32_t number = static_cast<std::uint32_t>(buffer[0]) |
                                             static_cast<std::uint32_t>(buffer[1]) << 8 |
                                             static_cast<std::uint32_t>(buffer[2]) << 16 |
                                             static_cast<std::uint32_t>(buffer[3]) << 24;
                keyVal = std::to_string(number);
            }
            return true;
        }
    }
    keyVal.clear();
    return false;
}

bool StartSysInfo(platform::Registry& registry, platform::Shell& shell, platform::Files& files) {
    std::string commandLine;
    if (GetKeyValue(registry, platform::kHkeyLocalMachine, design::kSysInfoKey,
                    design::kSysInfoValue, commandLine)) {
        return Started(shell.RunCommandLine(AsCommandLine(commandLine), platform::kShowNormal));
    }
    std::string folder;
    if (GetKeyValue(registry, platform::kHkeyLocalMachine, design::kSysInfoLocationKey,
                    design::kSysInfoLocationValue, folder)) {
        const std::string program =
            std::string(AsCommandLine(folder)) + std::string(design::kSysInfoProgram);
        if (files.FileExists(program)) {
            // Quoted: the folder is usually below "Program Files".
            return Started(shell.RunCommandLine("\"" + program + "\"", platform::kShowNormal));
        }
    }
    return false;
}

std::string SystemInfoMessage(language::Language& language, platform::Ini& ini) {
    if (!language.messageTexts().systemInfo.empty()) {
        return language.messageTexts().systemInfo;
    }
    // Before the startup manager has opened, LanguageFile is still empty: the pack it will use
    // is the stored one.
    std::string pack = language.LanguageFile();
    if (pack.empty()) {
        pack = language.StoredLanguageFile();
    }
    if (pack.empty()) {
        pack = std::string(language::kDefaultLanguageFile);
    }
    std::string text = SystemInfoTextOf(language, ini, pack);
    if (text.empty()) {
        text = SystemInfoTextOf(language, ini, language::kDefaultLanguageFile);
    }
    if (!text.empty()) {
        return text;
    }
    return std::string(design::kSystemInfoMissing);
}

AboutBoxController::AboutBoxController(AboutBoxView& view, AboutBoxPorts ports,
                                       language::Language& language)
    : view_(view), ports_(ports), language_(language), texts_(DesignAboutTexts()) {}

void AboutBoxController::SetText(AboutText which, std::string_view text) {
    std::string& target = texts_[static_cast<std::size_t>(which)];
    target = text;
    view_.ShowText(which, target);
}

namespace {
struct PackText {
    AboutText target;
    language::TextKey key;
};
constexpr PackText kPackTexts[] = {
    {AboutText::Caption, language::keys::kAboutCaption},
    {AboutText::Title, language::keys::kAboutTitle},
    {AboutText::Version, language::keys::kAboutVersion},
    {AboutText::Disclaimer, language::keys::kAboutDisclaimer},
    {AboutText::OkButton, language::keys::kAboutOkButton},
    {AboutText::SysInfoButton, language::keys::kAboutSysInfoButton},
};
}  // namespace

void AboutBoxController::ApplyLanguageCaptions() {
    for (const PackText& text : kPackTexts)
        SetText(text.target, language_.SetCaptionfromINI(text.key));
}

void AboutBoxController::ShowPackTexts() {
    if (language_.LanguageFile().empty())
        return;
    for (const PackText& text : kPackTexts) {
        const std::string value = language_.SetCaptionfromINI(text.key);
        if (!value.empty())
            SetText(text.target, value);
    }
}

void AboutBoxController::OnSysInfo() {
    if (!StartSysInfo(ports_.registry, ports_.shell, ports_.files)) {
        view_.ShowMessage(SystemInfoMessage(language_, ports_.ini));
    }
}

void ApplyPackCaptions(language::Language& language, AboutBoxController* box) {
    if (box != nullptr) {
        box->ApplyLanguageCaptions();
        return;
    }
    for (const PackText& text : kPackTexts)
        language.SetCaptionfromINI(text.key);
}

}  // namespace vorlane::about
