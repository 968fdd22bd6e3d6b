/*
 * Two flags that change once and never back let the uninstaller run at most once and the closing
 * steps run once, whichever of the button handlers gets there first.
 */
#include "uninstall/confirm_uninstall.h"

#include <utility>

namespace vorlane::uninstall {

ConfirmUninstall::ConfirmUninstall(ConfirmUninstallView& view, std::function<void()> runUninstaller,
                                   std::function<void()> onClosed)
    : view_(view), runUninstaller_(std::move(runUninstaller)), onClosed_(std::move(onClosed)) {}

void ConfirmUninstall::OnUninstallClick() {
    if (!uninstallEnabled_ || closed_)
        return;
    uninstallEnabled_ = false;
    view_.EnableUninstall(false);
    if (runUninstaller_)
        runUninstaller_();
    Close();
}

void ConfirmUninstall::Close() {
    if (closed_)
        return;
    // Set before the calls below, so a Close re-entered from the view or the callback returns at
    // once instead of running onClosed_ twice.
    closed_ = true;
    view_.Close();
    if (onClosed_)
        onClosed_();
}

}  // namespace vorlane::uninstall
