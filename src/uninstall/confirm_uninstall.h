// The uninstall confirmation `frmUninstall` apart from its window: "Uninstall" disables itself,
// runs the uninstaller and closes the dialog; "Cancel" and the close box close it at once, even
// while the uninstaller is still being waited for; every closing rebuilds the list. (The hover
// effect of its buttons is the skin engine's.)
#pragma once

#include <functional>
#include <string_view>

namespace vorlane::uninstall {

inline constexpr std::string_view kConfirmQuestion = "Are you sure to uninstall this program ?";
inline constexpr std::string_view kConfirmUninstallCaption = "Uninstall";
inline constexpr std::string_view kCancelCaption = "Cancel";

class ConfirmUninstallView {
public:
    virtual ~ConfirmUninstallView() = default;
    virtual void EnableUninstall(bool enable) = 0;
    // Hides and unloads the dialog, giving input back to its owner.
    virtual void Close() = 0;
};

class ConfirmUninstall {
public:
    // `runUninstaller` is Get_Uninstall for the dialog's entry; `onClosed` rebuilds the list
    // (the list's OnConfirmationClosed), which every closing runs.
    ConfirmUninstall(ConfirmUninstallView& view, std::function<void()> runUninstaller,
                     std::function<void()> onClosed);

    // Disables "Uninstall" so the command cannot be given twice, runs the uninstaller and
    // closes the dialog (unless "Cancel" or the close box closed it during the wait).
    void OnUninstallClick();
    void OnCancelClick() { Close(); }
    void OnCloseBox() { Close(); }

    bool closed() const noexcept { return closed_; }
    bool uninstallEnabled() const noexcept { return uninstallEnabled_; }

private:
    void Close();

    ConfirmUninstallView& view_;
    std::function<void()> runUninstaller_;
    std::function<void()> onClosed_;
    bool uninstallEnabled_ = true;
    bool closed_ = false;
};

}  // namespace vorlane::uninstall
