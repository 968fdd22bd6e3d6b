// Applying elements to windows, SkinForm (every control of a window through the uninstall list
// window's skin object), and the skinning steps of a window's load.
#include <optional>
#include <vector>

#include "platform/win32/files_win32.h"
#include "platform/win32/text_codec_win32.h"
#include "skin/skin_window.h"
#include "skin/skin_window_internal.h"

namespace vorlane::skin {

namespace {

// The message is shown from its literal, with no copy to make.
static_assert(kCantLoadSkinMessage.data()[kCantLoadSkinMessage.size()] == '\0');

void CollectControls(HWND parent, std::vector<HWND>& controls) {
    for (HWND child = GetWindow(parent, GW_CHILD); child && controls.size() < 4096;
         child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
        CollectControls(child, controls);
    }
}

// Why a skin file was refused, and what in it did not read, for whoever writes skins: the
// debugger output (WINEDEBUG=+debugstr under Wine).
void ReportLoad(const Skin& skin) {
    const std::string where = "Vorlane skin " + skin.path() + ": ";
    if (!skin.error().empty())
        OutputDebugStringW(platform::Widen(where + skin.error() + "\n").c_str());
    for (const std::string& warning : skin.warnings())
        OutputDebugStringW(platform::Widen(where + warning + "\n").c_str());
}

SkinFormProvider& Provider() noexcept {
    static SkinFormProvider provider;
    return provider;
}

}  // namespace

void ApplyElement(const Skin& skin, std::string_view element, HWND window) noexcept {
    try {
        if (!IsWindow(window))
            return;
        const SkinElement* e = skin.Find(element);
        if (!e)
            return;
        if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
            detail::ApplyChrome(window, *e, skin.events());
            return;
        }
        if (const std::optional<ControlKind> kind = SkinnedKind(detail::KindsOf(window)))
            detail::ApplyControl(window, *kind, *e);
    } catch (...) {
        // Out of memory: the window keeps the look it had.
    }
}

std::string AppliedElement(HWND window) {
    if (const SkinElement* chrome = detail::ChromeElementOf(window))
        return chrome->name;
    if (const detail::ControlState* control = detail::ControlOf(window))
        return control->element.name;
    return {};
}

void SetSkinFormProvider(SkinFormProvider provider) noexcept {
    Provider() = std::move(provider);
}

const Skin* DefaultSkinFormSkin() noexcept {
    static const Skin* const skin = []() -> const Skin* {
        try {
            static Skin loaded;
            platform::FilesWin32 files;
            platform::TextCodecWin32 codec;
            loaded.Load(files, codec, SkinFilePath(files.ProgramFolder()));
            ReportLoad(loaded);
            return &loaded;
        } catch (...) {
            return nullptr;
        }
    }();
    return skin;
}

const Skin* SkinFormSkin() noexcept {
    try {
        if (const SkinFormProvider& provider = Provider())
            return provider();
    } catch (...) {
        return nullptr;
    }
    return DefaultSkinFormSkin();
}

void SkinForm(HWND window) noexcept {
    try {
        // First the skin object: asking for it may bring the list window into being.
        const Skin* skin = SkinFormSkin();
        if (!skin || !IsWindow(window))
            return;
        std::vector<HWND> controls;
        CollectControls(window, controls);
        for (HWND control : controls) {
            const std::string_view element = ControlElementFor(detail::KindsOf(control));
            if (!element.empty())
                ApplyElement(*skin, element, control);
        }
    } catch (...) {
        // Out of memory: the controls left keep their plain look.
    }
}

bool SkinWindowAtLoad(HWND window, Skin& skin, SkinnedWindow which, platform::Files& files,
                      std::string_view programFolder) noexcept {
    if (StopsForMissingSkin(which, files, programFolder)) {
        ShowCantLoadSkinMessage(GetWindow(window, GW_OWNER));
        return false;
    }
    try {
        platform::TextCodecWin32 codec;
        skin.Load(files, codec, SkinFilePath(programFolder));
        ReportLoad(skin);
    } catch (...) {
        // Out of memory: the plain look.
    }
    ApplyElement(skin, WindowElementFor(which), window);
    SkinForm(window);
    return true;
}

void ShowCantLoadSkinMessage(HWND owner) noexcept {
    MessageBoxW(owner, platform::Widen(kCantLoadSkinMessage).c_str(), L"Vorlane", MB_OK);
}

}  // namespace vorlane::skin
