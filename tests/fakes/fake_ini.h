// INI files kept in a FakeFiles, read and written with the rules of GetPrivateProfileStringA and
// WritePrivateProfileStringA as Wine shows them (see platform/ini.h). Every read parses the file
// anew, as the platform does; writing rewrites the file normalised ("[Section]", "key=value",
// CR LF), as Wine does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_files.h"
#include "platform/ini.h"

namespace vorlane::fakes {

class FakeIni : public platform::Ini {
public:
    // Over a file system of its own.
    FakeIni();
    // Over a shared one, so that files seeded there can be read and written here.
    explicit FakeIni(FakeFiles& files);

    FakeFiles& files() { return *files_; }
    // Puts a file with this text in place, making its folders.
    void SetText(std::string_view path, std::string_view text);
    std::optional<std::string> Text(std::string_view path) const { return files_->Contents(path); }
    // The key names of a section in file order, as the reads see it; empty when the file or
    // section is missing.
    std::vector<std::string> Keys(std::string_view path, std::string_view section) const;

    // Every later read (or write) fails with `status`; kOk ends that.
    void FailReads(platform::Status status) { readFailure_ = status; }
    void FailWrites(platform::Status status) { writeFailure_ = status; }
    // How many reads were asked for, failed ones included.
    int reads() const { return reads_; }

    platform::Status ReadString(std::string_view file, std::string_view section,
                                std::string_view key, std::string_view fallback,
                                std::uint32_t bufferSize, std::string& value) noexcept override;
    platform::Status WriteString(std::string_view file, std::string_view section,
                                 std::string_view key, std::string_view value) noexcept override;

private:
    std::unique_ptr<FakeFiles> own_;
    FakeFiles* files_;
    platform::Status readFailure_ = platform::kOk;
    platform::Status writeFailure_ = platform::kOk;
    int reads_ = 0;
};

}  // namespace vorlane::fakes
