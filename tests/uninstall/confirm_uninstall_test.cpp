/*
 * Plays button clicks on the uninstall confirmation and compares the order of what happens with an
 * expected log. The recording view and the two callbacks, one running the uninstaller and one
 * rebuilding the list, write to the same log, so their order is visible across all three. Clicks
 * can also arrive from inside the run callback, which checks that a dialog closed during the run
 * does not close or rebuild again afterwards.
 */
#include "uninstall/confirm_uninstall.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlane::uninstall {
namespace {

class RecordingDialog final : public ConfirmUninstallView {
public:
    void EnableUninstall(bool enable) override { log.push_back(enable ? "enable" : "disable"); }
    void Close() override { log.push_back("close"); }
    std::vector<std::string> log;
};

// Each case plays clicks on a fresh dialog; `duringRun` plays what the user does while the
// uninstaller is waited for.
TEST(ConfirmUninstall, EveryWayOutClosesOnceAndRebuildsOnce) {
    enum Click { Uninstall, Cancel, CloseBox };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<Click> duringRun;
        std::vector<std::string> log;
    } const kCases[] = {
        {"uninstall: disabled, run, closed, rebuilt",
         {Uninstall},
         {},
         {"disable", "run", "ran", "close", "rebuild"}},
        {"uninstall twice: the second click is ignored",
         {Uninstall, Uninstall},
         {},
         {"disable", "run", "ran", "close", "rebuild"}},
        {"cancel", {Cancel}, {}, {"close", "rebuild"}},
        {"close box", {CloseBox}, {}, {"close", "rebuild"}},
        {"uninstall after cancel does nothing", {Cancel, Uninstall}, {}, {"close", "rebuild"}},
        {"cancel while the uninstaller runs closes at once, and only once",
         {Uninstall},
         {Cancel, CloseBox, Uninstall},
         {"disable", "run", "close", "rebuild", "ran"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingDialog view;
        // The click helper is needed by the run callback, and so before the dialog exists; the
        // pointer breaks that circle. It must be set before the first click is played.
        ConfirmUninstall* self = nullptr;
        auto click = [&](Click k) {
            switch (k) {
                case Uninstall:
                    self->OnUninstallClick();
                    break;
                case Cancel:
                    self->OnCancelClick();
                    break;
                case CloseBox:
                    self->OnCloseBox();
                    break;
            }
        };
        ConfirmUninstall dialog(
            view,
            [&] {
                view.log.push_back("run");
                // These clicks are handled while OnUninstallClick is still on the stack, as when
                // messages are processed during the wait.
                for (Click k : c.duringRun)
                    click(k);
                view.log.push_back("ran");
            },
            [&] { view.log.push_back("rebuild"); });
        self = &dialog;
        for (Click k : c.clicks)
            click(k);
        EXPECT_EQ(view.log, c.log);
        EXPECT_TRUE(dialog.closed());
    }
}

}  // namespace
}  // namespace vorlane::uninstall
