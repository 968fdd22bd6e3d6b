#include "menu/menu_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace vorlane::menu {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A hover highlight fades in and out over this time.
constexpr double kHoverFadeMs = 120.0;
// The buttons rise into place one after another, this far apart.
constexpr int kIntroStaggerMs = 50;
// One sweep of the sheen over a card; the tool cards follow one another this far apart.
constexpr int kSheenSweepMs = 900;
constexpr int kSheenStaggerMs = 160;
// One run of the light along the header line.
constexpr int kGlintPeriodMs = 4000;
// Longer gaps (a busy machine, a modal loop) are not played back.
constexpr int kMaxTickMs = 250;

double EaseOutCubic(double x) {
    const double inv = 1.0 - std::clamp(x, 0.0, 1.0);
    return 1.0 - inv * inv * inv;
}

}  // namespace

MenuController::MenuController(MenuLayout layout, MenuActions& actions, MenuView& view)
    : layout_(std::move(layout)),
      actions_(actions),
      view_(view),
      hoverLevels_(layout_.buttons.size(), 0.0),
      light_(layout_.animation.enabled ? 1.0 : 0.0) {}

bool MenuController::SetTexts(const MenuLayout& texts) {
    if (texts.buttons.size() != layout_.buttons.size())
        return false;
    for (std::size_t i = 0; i < texts.buttons.size(); ++i) {
        if (texts.buttons[i].command != layout_.buttons[i].command)
            return false;
    }
    layout_.tagline = texts.tagline;
    layout_.footer = texts.footer;
    for (std::size_t i = 0; i < texts.buttons.size(); ++i) {
        layout_.buttons[i].caption = texts.buttons[i].caption;
        layout_.buttons[i].hint = texts.buttons[i].hint;
    }
    view_.Redraw();
    return true;
}

void MenuController::SetDpi(int dpi) {
    dpi_ = dpi > 0 ? dpi : kBaseDpi;
}

bool MenuController::Valid(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < layout_.buttons.size();
}

Rect MenuController::ButtonRect(int index) const {
    if (!Valid(index))
        return Rect{};
    return ScaleToDpi(layout_.buttons[static_cast<std::size_t>(index)].place, dpi_);
}

int MenuController::HitTest(int x, int y) const {
    for (int i = static_cast<int>(layout_.buttons.size()) - 1; i >= 0; --i) {
        if (ButtonRect(i).Contains(x, y))
            return i;
    }
    return kNone;
}

void MenuController::SetHovered(int index) {
    if (index == hovered_)
        return;
    hovered_ = index;
    awakeMs_ = kAwakeMs;
    UpdateTimer();
    view_.Redraw();
}

void MenuController::OnMouseMove(int x, int y) {
    pointerInside_ = true;
    SetHovered(HitTest(x, y));
    UpdateTimer();
}

void MenuController::OnMouseLeave() {
    pointerInside_ = false;
    SetHovered(kNone);
    UpdateTimer();
}

void MenuController::OnLeftDown(int x, int y) {
    const int hit = HitTest(x, y);
    SetHovered(hit);
    if (hit == kNone) {
        SendCommand("Drag", "");
        return;
    }
    pressed_ = hit;
    focused_ = hit;
    view_.CaptureMouse(true);
    view_.Redraw();
}

void MenuController::OnLeftUp(int x, int y) {
    if (pressed_ == kNone)
        return;
    const int held = pressed_;
    pressed_ = kNone;
    view_.CaptureMouse(false);
    view_.Redraw();
    if (HitTest(x, y) == held)
        Run(layout_.buttons[static_cast<std::size_t>(held)]);
}

void MenuController::OnCaptureLost() {
    if (pressed_ == kNone)
        return;
    pressed_ = kNone;
    view_.CaptureMouse(false);
    view_.Redraw();
}

void MenuController::OnKey(MenuKey key) {
    const int count = static_cast<int>(layout_.buttons.size());
    switch (key) {
        case MenuKey::Next:
        case MenuKey::Previous:
            if (count == 0)
                return;
            if (focused_ == kNone) {
                focused_ = key == MenuKey::Next ? 0 : count - 1;
            } else {
                focused_ = (focused_ + (key == MenuKey::Next ? 1 : count - 1)) % count;
            }
            focusVisible_ = true;
            Wake();
            view_.Redraw();
            break;
        case MenuKey::Activate:
            if (Valid(focused_))
                Run(layout_.buttons[static_cast<std::size_t>(focused_)]);
            break;
        case MenuKey::Escape:
            SendCommand("ID_FS_Minimize", "");
            break;
    }
}

void MenuController::Run(const MenuButton& button) {
    // Copies: the action may run a modal loop in which this menu handles further events.
    const std::string command = button.command;
    const std::string argument = button.argument;
    SendCommand(command, argument);
}

MenuCommand MenuController::SendCommand(std::string_view command, std::string_view argument) {
    const MenuCommand found = FindMenuCommand(command);
    // Recorded before the action runs: Quit does not come back, and a modal action (the about
    // box) should already be seen as the last command while it is open.
    if (found != MenuCommand::None)
        lastCommand_ = found;
    DispatchCommand(command, argument, actions_);
    return found;
}

bool MenuController::LightWanted() const {
    return shown_ && !covered_ && playing_ && layout_.animation.enabled &&
           (pointerInside_ || awakeMs_ > 0);
}

// Whether anything on the picture would change with the next tick.
bool MenuController::Moving() const {
    for (std::size_t i = 0; i < hoverLevels_.size(); ++i) {
        if (hoverLevels_[i] != (static_cast<int>(i) == hovered_ ? 1.0 : 0.0))
            return true;
    }
    return light_ != (LightWanted() ? 1.0 : 0.0) || (light_ > 0 && playing_);
}

void MenuController::UpdateTimer() {
    const bool run = shown_ && !covered_ && Moving();
    if (run == ticking_)
        return;
    ticking_ = run;
    view_.RunTimer(run);
}

void MenuController::SetShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    if (shown) {
        awakeMs_ = kAwakeMs;
    } else {
        // No leave message comes for a window that went away under the pointer.
        pointerInside_ = false;
    }
    UpdateTimer();
}

void MenuController::SetCovered(bool covered) {
    if (covered == covered_)
        return;
    covered_ = covered;
    UpdateTimer();
}

void MenuController::Wake() {
    awakeMs_ = kAwakeMs;
    UpdateTimer();
}

bool MenuController::Tick(int elapsedMs) {
    const int step = std::clamp(elapsedMs, 0, kMaxTickMs);
    bool changed = false;
    for (std::size_t i = 0; i < hoverLevels_.size(); ++i) {
        const double target = static_cast<int>(i) == hovered_ ? 1.0 : 0.0;
        double& level = hoverLevels_[i];
        if (level == target)
            continue;
        const double delta = step / kHoverFadeMs;
        level = target > level ? std::min(target, level + delta) : std::max(target, level - delta);
        changed = true;
    }
    // The pointer over the menu keeps the light awake, and leaving gives it the usual while.
    awakeMs_ = pointerInside_ ? kAwakeMs : std::max(0, awakeMs_ - step);
    const double target = LightWanted() ? 1.0 : 0.0;
    if (light_ != target) {
        const double delta = static_cast<double>(step) / kLightFadeMs;
        light_ =
            target > light_ ? std::min(target, light_ + delta) : std::max(target, light_ - delta);
        changed = true;
    }
    // The light's clock runs only while the light shows, so it goes on from where it stood
    // when the menu wakes again.
    if (playing_ && layout_.animation.enabled && light_ > 0) {
        clockMs_ += step;
        changed = changed || step > 0;
    }
    UpdateTimer();
    return changed;
}

void MenuController::SetPlaying(bool playing) {
    if (playing == playing_)
        return;
    playing_ = playing;
    // A paused menu must not stay caught half-way through its intro.
    if (!playing_) {
        const std::int64_t introEnd =
            layout_.animation.introMs +
            static_cast<std::int64_t>(layout_.buttons.size()) * kIntroStaggerMs;
        clockMs_ = std::max(clockMs_, introEnd);
    } else {
        awakeMs_ = kAwakeMs;
    }
    UpdateTimer();
    view_.Redraw();
}

void MenuController::Restart() {
    clockMs_ = 0;
    playing_ = true;
    awakeMs_ = kAwakeMs;
    UpdateTimer();
    view_.Redraw();
}

double MenuController::HoverLevel(int index) const {
    return Valid(index) ? hoverLevels_[static_cast<std::size_t>(index)] : 0.0;
}

double MenuController::IntroLevel(int index) const {
    const MenuAnimation& a = layout_.animation;
    if (!a.enabled || a.introMs <= 0 || !Valid(index))
        return 1.0;
    const double local = static_cast<double>(clockMs_ - index * kIntroStaggerMs) / a.introMs;
    return EaseOutCubic(local);
}

double MenuController::PulseLevel() const {
    const MenuAnimation& a = layout_.animation;
    if (!a.enabled || a.pulsePeriodMs <= 0)
        return 0.5;
    const double phase = static_cast<double>(clockMs_ % a.pulsePeriodMs) / a.pulsePeriodMs;
    return 0.5 - 0.5 * std::cos(2.0 * kPi * phase);
}

double MenuController::SheenPosition(int index) const {
    const MenuAnimation& a = layout_.animation;
    if (!a.enabled || a.sheenPeriodMs <= 0 || !Valid(index))
        return -1.0;
    if (layout_.buttons[static_cast<std::size_t>(index)].kind != ButtonKind::Tool)
        return -1.0;
    int order = 0;  // the card's place among the tool cards
    for (int i = 0; i < index; ++i) {
        if (layout_.buttons[static_cast<std::size_t>(i)].kind == ButtonKind::Tool)
            ++order;
    }
    const std::int64_t start = a.introMs + static_cast<std::int64_t>(order) * kSheenStaggerMs;
    if (clockMs_ < start)
        return -1.0;
    const std::int64_t local = (clockMs_ - start) % a.sheenPeriodMs;
    const int sweep = std::min(kSheenSweepMs, a.sheenPeriodMs / 2);
    if (local >= sweep)
        return -1.0;
    return static_cast<double>(local) / sweep;
}

double MenuController::GlintPosition() const {
    if (!layout_.animation.enabled)
        return -1.0;
    return static_cast<double>(clockMs_ % kGlintPeriodMs) / kGlintPeriodMs;
}

}  // namespace vorlane::menu
