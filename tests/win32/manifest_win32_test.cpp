// vorlane.exe's application manifest, in both builds, as Windows reads it: the resource
// (RT_MANIFEST 1) is there, and the activation context that the loader makes from it asks for
// Common Controls 6, names the supported systems, declares per-monitor DPI awareness (version 2,
// with its fallbacks) and the execution level "highestAvailable".
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace vorlane {
namespace {

// vorlane.exe in a Unix folder, as Wine sees it.
std::string ProgramIn(std::string folder) {
    std::string path = "Z:" + folder + "/vorlane.exe";
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// The text of the program's RT_MANIFEST resource 1; empty when it has none.
std::string ManifestText(const std::string& exe) {
    const win32::UniqueModule module(LoadLibraryExA(
        exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module)
        return {};
    HRSRC found = FindResourceA(module.get(), MAKEINTRESOURCEA(1), RT_MANIFEST);
    HGLOBAL loaded = found ? LoadResource(module.get(), found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(module.get(), found));
}

// An activation context made from the program's manifest, released at the end.
class ActivationContext {
public:
    explicit ActivationContext(const std::string& exe) {
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = exe.c_str();
        request.lpResourceName = MAKEINTRESOURCEA(1);
        handle_ = CreateActCtxA(&request);
    }
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;
    ~ActivationContext() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ReleaseActCtx(handle_);
    }

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

    // A setting of <windowsSettings> in that namespace; empty when it is not declared.
    std::wstring Setting(const wchar_t* nameSpace, const wchar_t* name) const {
        wchar_t value[256] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, handle_, nameSpace, name, value, 256, &written))
            return {};
        return value;
    }

    // What QueryActCtxW gives for that class (and sub-instance); empty on failure.
    std::vector<BYTE> Query(ULONG infoClass, void* subInstance = nullptr) const {
        SIZE_T needed = 0;
        QueryActCtxW(0, handle_, subInstance, infoClass, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (needed == 0 ||
            !QueryActCtxW(0, handle_, subInstance, infoClass, buffer.data(), needed, &needed)) {
            return {};
        }
        return buffer;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool Holds(const std::vector<BYTE>& buffer, const GUID& id) {
    for (std::size_t at = 0; at + sizeof id <= buffer.size(); ++at) {
        if (std::memcmp(buffer.data() + at, &id, sizeof id) == 0)
            return true;
    }
    return false;
}

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; text != nullptr && *text != L'\0'; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

constexpr wchar_t kSettings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t kSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

struct Build {
    const char* name;
    const char* folder;  // the program folder of that build (a Unix path)
};
void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}
class ManifestWin32 : public ::testing::TestWithParam<Build> {};

TEST_P(ManifestWin32, IsEmbeddedAndReadAsTheProgramNeedsIt) {
    const std::string exe = ProgramIn(GetParam().folder);
    ASSERT_NE(GetFileAttributesA(exe.c_str()), INVALID_FILE_ATTRIBUTES)
        << exe << " is missing (scripts/build.sh " << GetParam().name << ")";

    const std::string text = ManifestText(exe);
    ASSERT_FALSE(text.empty()) << "no RT_MANIFEST 1 in " << exe;
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);

    const ActivationContext context(exe);
    ASSERT_TRUE(context.valid()) << "the manifest does not parse: " << GetLastError();

    EXPECT_EQ(context.Setting(kSettings2005, L"dpiAware"), L"true/pm");
    EXPECT_EQ(context.Setting(kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");

    const std::vector<BYTE> runLevel = context.Query(RunlevelInformationInActivationContext);
    ASSERT_GE(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    std::memcpy(&level, runLevel.data(), sizeof level);
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_HIGHEST_AVAILABLE);
    EXPECT_EQ(level.UiAccess, 0u);

    // Windows 7, 8, 8.1, and 10 and 11.
    const std::vector<BYTE> compatibility =
        context.Query(CompatibilityInformationInActivationContext);
    ASSERT_GE(compatibility.size(), sizeof(DWORD));
    DWORD elements = 0;
    std::memcpy(&elements, compatibility.data(), sizeof elements);
    EXPECT_EQ(elements, 4u);
    const GUID kSystems[] = {
        {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},
        {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},
        {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},
        {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},
    };
    for (const GUID& system : kSystems) {
        EXPECT_TRUE(Holds(compatibility, system)) << "a supportedOS entry is missing";
    }

    // The second assembly of the context (the first is the program itself): Common Controls,
    // found in the system's side-by-side store at version 6.
    DWORD index = 2;
    const std::vector<BYTE> assembly =
        context.Query(AssemblyDetailedInformationInActivationContext, &index);
    ASSERT_GE(assembly.size(), sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION));
    ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION detail{};
    std::memcpy(&detail, assembly.data(), sizeof detail);
    const std::string identity = Narrow(detail.lpAssemblyEncodedAssemblyIdentity);
    EXPECT_NE(identity.find("Microsoft.Windows.Common-Controls"), std::string::npos) << identity;
    EXPECT_NE(identity.find("version=\"6."), std::string::npos) << identity;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ManifestWin32,
                         ::testing::Values(Build{"x86_64", VORLANE_X86_64_DIST},
                                           Build{"i686", VORLANE_I686_DIST}),
                         [](const ::testing::TestParamInfo<Build>& build) {
                             return std::string(build.param.name);
                         });

}  // namespace
}  // namespace vorlane
