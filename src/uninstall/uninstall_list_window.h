// The uninstall list window `FrmMain` on screen, and its two dialogs. The main menu opens it;
// SkinForm reaches its skin object through the provider plugged in at program start.
#pragma once

#include <functional>
#include <string>

#include "platform/shell.h"
#include "ui/services.h"
#include "uninstall/catalogue.h"

namespace vorlane::uninstall {

inline constexpr wchar_t kListWindowClass[] = L"VorlaneUninstallList";
inline constexpr wchar_t kConfirmWindowClass[] = L"VorlaneConfirmUninstall";
inline constexpr wchar_t kDetailsWindowClass[] = L"VorlaneProgramDetails";

// Control ids, for the views and for drivers that work the windows from outside.
enum ControlId : int {
    kIdList = 100,
    kIdUninstall = 101,
    kIdDetails = 102,
    kIdFoundLabel = 103,
    kIdStatus = 104,
    kIdClock = 105,
    kIdQuestion = 200,
    kIdDisplayName = 201,
    kIdConfirm = 202,
    kIdCancel = 203,
    kIdDetailCaption = 300,  // + row
    kIdDetailText = 320,     // + row
    kIdOk = 340,
    kIdOpenHelpLink = 341,
    kIdOpenUrlInfo = 342,
};

// The menu's uninstall command: shows FrmMain modeless and without an owner, creating and
// loading it first when it is not loaded (if it is, it only shows, without a new scan).
// `showMenu` makes the menu visible again when FrmMain closes. True when the window is shown,
// so the menu then hides; false when it could not be created.
bool OpenUninstallManager(const ui::Services& services, std::function<void()> showMenu);

// Makes SkinForm apply through FrmMain's skin object, creating FrmMain hidden (and scanned) the
// first time a skinned window needs it. Call once as the program starts.
void InstallSkinFormProvider(const ui::Services& services);

// Shows the about box (modeless, without an owner) for the skin's "about" button; until one is
// set, that button does nothing.
void SetAboutBoxOpener(std::function<void()> open);

// FrmMain's handle, 0 while it is not loaded.
platform::WindowRef UninstallListWindow();

// ---- between the window files ------------------------------------------------------------

class UninstallListController;

// The confirmation dialog, modal and owned by `owner`; returns once it has closed, or once its
// window is gone with its owner.
void RunConfirmUninstall(const ui::Services& services, platform::WindowRef owner,
                         UninstallListController& list, const std::string& displayName,
                         const ProgramRef& program);
// The details dialog, modal and owned by `owner`.
void RunProgramDetails(const ui::Services& services, platform::WindowRef owner,
                       UninstallListController& list, const ProgramRef& program);

}  // namespace vorlane::uninstall
