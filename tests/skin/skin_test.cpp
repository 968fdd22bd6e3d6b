/*
 * Checks the steps from a window or control to its skinned look. A window kind or a control's
 * class and style gives an element name, a Skin object loads the file and finds that element, and
 * LayoutChrome turns it and a window size into rectangles that HitTestChrome searches for a point.
 * Separate tests cover the bold button under the mouse, the event link that must not outlive its
 * Skin, and translated button texts. File access goes through fakes, and the layout works on plain
 * numbers, so no test opens a real window.
 */
#include "skin/skin.h"

#include <gtest/gtest.h>

#include "fakes/fake_files.h"
#include "fakes/fake_text_codec.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlane::skin {
namespace {

fakes::FakeTextCodec theCodec;

// BUTTON styles as Windows numbers them.
constexpr std::uint32_t kPush = 0x0, kDefPush = 0x1, kCheck = 0x2, kAutoCheck = 0x3, kRadio = 0x4,
                        k3State = 0x5, kAuto3State = 0x6, kGroup = 0x7, kAutoRadio = 0x9,
                        kOwnerDraw = 0xB;
// Bits outside the low four that number the button type. A real control's style carries such bits,
// so the type has to be masked out: 0x50010003 is still an auto check box.
constexpr std::uint32_t kChildVisibleTabstop = 0x50010000;

// Class names are compared whole and without regard to case. An empty element name means the
// control gets no skin, as with option buttons and owner-drawn ones.
TEST(SkinForm, ControlsGetTheirElementByClassAndStyle) {
    const struct {
        const char* name;
        const char* windowClass;
        std::uint32_t style;
        std::string_view element;
    } kCases[] = {
        {"push button", "Button", kPush, "Button"},
        {"default push button", "BUTTON", kDefPush | kChildVisibleTabstop, "Button"},
        {"group box", "button", kGroup, "Frame"},
        {"check box", "Button", kCheck, "CheckBox"},
        {"auto check box", "Button", kAutoCheck | kChildVisibleTabstop, "CheckBox"},
        {"three-state", "Button", k3State, "CheckBox"},
        {"auto three-state", "Button", kAuto3State, "CheckBox"},
        {"option button", "Button", kRadio, ""},
        {"auto option button", "Button", kAutoRadio | kChildVisibleTabstop, ""},
        {"owner-drawn button", "Button", kOwnerDraw, ""},
        {"skinned label", "VorlaneSkinLabel", 0, "Label"},
        {"skinned label, other case", "vorlaneskinlabel", 0x1, "Label"},
        {"status bar", "msctls_statusbar32", 0x100, "Statusbar"},
        {"plain label", "Static", 0, ""},
        {"text box", "Edit", 0, ""},
        {"list view", "SysListView32", 0, ""},
        {"a class that only starts like a button", "ButtonX", kPush, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Two steps: class and style give the set of kinds that fit, and that set gives the
        // element name.
        EXPECT_EQ(ControlElementFor(ClassifyControl(c.windowClass, c.style)), c.element);
    }
}

// A set may hold several kinds, and the order they are written in here does not count: CheckBox
// stands before CommandButton in the first case, yet "Button" wins.
TEST(SkinForm, TheFirstKindInTableOrderWins) {
    // The pairs fix these ranks: command button before check box, label before frame, and both
    // frame and check box before status bar. An option button has no element, so it does not stop
    // the status bar beside it from being chosen.
    const struct {
        ControlKinds fits;
        std::string_view element;
    } kCases[] = {
        {{ControlKind::CheckBox, ControlKind::CommandButton}, "Button"},
        {{ControlKind::Frame, ControlKind::SkinnedLabel}, "Label"},
        {{ControlKind::StatusBar, ControlKind::Frame}, "Frame"},
        {{ControlKind::StatusBar, ControlKind::CheckBox}, "CheckBox"},
        {{ControlKind::StatusBar}, "Statusbar"},
        {{ControlKind::OptionButton, ControlKind::StatusBar}, "Statusbar"},
        {{ControlKind::OptionButton}, ""},
        {{}, ""},
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ControlElementFor(kCases[i].fits), kCases[i].element);
    }
}

TEST(SkinForm, EachWindowHasItsElementAndOnlyTwoCheckForTheFile) {
    // Confirmation and Details share the element "win" but differ in the check, so the check has
    // to follow the window and cannot be worked out from the element.
    const struct {
        SkinnedWindow window;
        std::string_view element;
        bool checks;
    } kCases[] = {
        {SkinnedWindow::UninstallList, "Form", false},
        {SkinnedWindow::Confirmation, "win", false},
        {SkinnedWindow::Details, "win", true},
        {SkinnedWindow::About, "about", true},
        {SkinnedWindow::Cleaner, "Form", false},
        {SkinnedWindow::StartupManager, "start", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.element));
        EXPECT_EQ(WindowElementFor(c.window), c.element);
        EXPECT_EQ(ChecksSkinFile(c.window), c.checks);
    }
    // The folder comes without a trailing backslash; the join adds it.
    EXPECT_EQ(SkinFilePath("C:\\Program Files\\Vorlane"), "C:\\Program Files\\Vorlane\\unin.skn");
}

// Three file systems are tried: one without the file, one with it, and one where a folder has
// taken its name.
TEST(SkinForm, OnlyTheTwoCheckingWindowsStopWhenTheFileIsMissing) {
    const std::string folder = "C:\\Program Files\\Vorlane";
    fakes::FakeFiles without;
    fakes::FakeFiles with;
    // The signature alone will do, since what counts here is that the file exists.
    with.AddFile(folder + "\\unin.skn", "vorlane-skin 1\n");
    // A folder of that name is no skin file.
    fakes::FakeFiles folderOnly;
    folderOnly.AddFolder(folder + "\\UNIN.SKN");
    for (SkinnedWindow w :
         {SkinnedWindow::UninstallList, SkinnedWindow::Confirmation, SkinnedWindow::Details,
          SkinnedWindow::About, SkinnedWindow::Cleaner, SkinnedWindow::StartupManager}) {
        SCOPED_TRACE(std::string(WindowElementFor(w)));
        // Compared with ChecksSkinFile instead of a second list; the test above pins which windows
        // those are.
        EXPECT_EQ(StopsForMissingSkin(w, without, folder), ChecksSkinFile(w));
        EXPECT_EQ(StopsForMissingSkin(w, folderOnly, folder), ChecksSkinFile(w));
        EXPECT_FALSE(StopsForMissingSkin(w, with, folder));
    }
}

// One Skin is loaded three times, and each load replaces the result of the one before, error text
// included.
TEST(SkinObject, LoadsThroughTheFilesPort) {
    fakes::FakeFiles files;
    const std::string path = "C:\\Program Files\\Vorlane\\unin.skn";
    Skin skin;
    skin.Load(files, theCodec, path);
    EXPECT_EQ(skin.error(), "the skin file is missing");
    // The path is kept even when the load fails.
    EXPECT_EQ(skin.path(), path);

    files.AddFile(path, "vorlane-skin 1\r\n[win]\r\nBackground = #C0C0C0\r\n");
    skin.Load(files, theCodec, path);
    ASSERT_NE(skin.Find("win"), nullptr);
    EXPECT_EQ(skin.Find("win")->background, (Color{0xC0, 0xC0, 0xC0}));

    // A file another program holds open reads as the plain look, with the reason.
    files.HoldOpen(path);
    // The colours read a moment ago are gone: a failed load does not fall back on the earlier
    // skin. Error 32 is the Windows sharing violation.
    skin.Load(files, theCodec, path);
    EXPECT_EQ(skin.Find("win"), nullptr);
    EXPECT_EQ(skin.error(), "the skin file cannot be read (error 32)");
}

// MouseOver returns the indices of the buttons whose look changed, which are the ones to repaint.
// At most one button is bold at a time.
TEST(HoverBold, TheButtonUnderTheMouseIsBoldAndNothingRevertsOnLeaving) {
    HoverBold hover(2);  // "Uninstall", "Cancel"
    EXPECT_FALSE(hover.IsBold(0));
    EXPECT_FALSE(hover.IsBold(1));

    // No button was bold before, so there is no old one to repaint and the list holds the new one
    // alone.
    EXPECT_EQ(hover.MouseOver(0), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(hover.IsBold(0));
    EXPECT_FALSE(hover.IsBold(1));
    // Moving within the same button changes nothing, so nothing repaints.
    EXPECT_TRUE(hover.MouseOver(0).empty());

    // Both buttons need painting, the one that loses the bold face and the one that gains it.
    EXPECT_EQ(hover.MouseOver(1), (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(hover.IsBold(0));
    EXPECT_TRUE(hover.IsBold(1));

    // The mouse leaving for the background is no event: "Cancel" stays bold. A stray index
    // (a control that is not one of the buttons) changes nothing either.
    EXPECT_TRUE(hover.MouseOver(2).empty());
    EXPECT_TRUE(hover.IsBold(1));
    // Asking about an index outside the two buttons is allowed and answers false.
    EXPECT_FALSE(hover.IsBold(7));
}

// Bold moves away only when another button is entered, so with a single button it stays for good
// after the first visit.
TEST(HoverBold, ALoneButtonStaysBold) {
    HoverBold hover(1);  // the details dialog's "OK"
    EXPECT_EQ(hover.MouseOver(0), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(hover.MouseOver(0).empty());
    EXPECT_TRUE(hover.IsBold(0));
}

// Find may be called before the first load and answers null.
TEST(SkinObject, LoadsOnceAndADamagedFileLeavesThePlainLook) {
    Skin skin;
    EXPECT_EQ(skin.Find("Form"), nullptr);

    // This form of Load takes the outcome and bytes of a read already made, so it needs no files
    // port and no path.
    skin.Load(platform::kOk, "vorlane-skin 1\n[Form]\nText = #123456\n", theCodec);
    ASSERT_NE(skin.Find("form"), nullptr);
    EXPECT_EQ(skin.error(), "");

    // There is no signature line, so the file is refused and the "Form" element of the load before
    // is dropped with it.
    skin.Load(platform::kOk, "garbage\x01\x02", theCodec);
    EXPECT_EQ(skin.Find("Form"), nullptr);
    EXPECT_NE(skin.error(), "");
    EXPECT_TRUE(skin.definition().empty());
}

// The Skin owns the event link and the test keeps a weak pointer, as a window would. The inner
// block ends the life of the Skin while the list of raised names lives on, because the handlers
// write to it by reference.
TEST(SkinObject, RaisesTheElementEventWhileItLives) {
    std::vector<std::string> raised;
    std::weak_ptr<const ElementEvents> events;
    {
        Skin skin;
        events = skin.events();
        // lock() gives a temporary owner that lasts for this statement only, so the test never
        // keeps the link alive itself.
        EXPECT_FALSE(events.lock()->listening());
        skin.RaiseElementEvent("about");  // no handler: nothing happens

        skin.SetElementHandler([&](const std::string& name) { raised.push_back(name); });
        EXPECT_TRUE(events.lock()->listening());
        // Raising through the link and raising through the Skin reach the same handler.
        events.lock()->Raise("about");
        skin.RaiseElementEvent("help");

        // A handler that throws is stopped before the window procedure that raised it, and
        // stays the handler: the next click reaches it again.
        skin.SetElementHandler([&](const std::string& name) {
            raised.push_back(name);
            if (name == "about")
                throw std::runtime_error("boom");
        });
        // The name is recorded before the throw, so "about" still counts. An exception that got
        // out of this call would fail the test.
        skin.RaiseElementEvent("about");
        skin.RaiseElementEvent("help");
        EXPECT_TRUE(events.lock()->listening());
    }
    // The first "about", raised before a handler was set, is missing here: it was dropped and not
    // kept for later.
    EXPECT_EQ(raised, (std::vector<std::string>{"about", "help", "about", "help"}));
    // A window that outlives its skin object holds an expired link and raises nothing.
    EXPECT_TRUE(events.expired());
}

// ---- title band --------------------------------------------------------------------------

SkinElement BandWithButtons() {
    SkinElement e;
    e.name = "Form";
    e.border = BorderStyle::Flat;
    e.titleHeight = 30;
    e.buttons = {
        SkinButton{"help", Anchor::Right, 6, 6, 24, 18, "", Glyph::Help},
        SkinButton{"about", Anchor::Right, 36, 6, 54, 18, "About", Glyph::None},
    };
    return e;
}

// Turning skinButtons off stands for a window where nobody answers the buttons of the skin.
ChromeOptions Options(int dpi, bool minimizeBox, bool skinButtons = true) {
    ChromeOptions o;
    o.dpi = dpi;
    o.minimizeBox = minimizeBox;
    o.skinButtons = skinButtons;
    return o;
}

// Finds a skin button by exact name and passes over the window's own buttons. Null means the
// layout left it out. The pointer leads into the layout given, so that layout must outlive it; do
// not pass a temporary.
const ChromeButton* Named(const ChromeLayout& layout, std::string_view name) {
    for (const ChromeButton& b : layout.buttons) {
        if (b.part == ChromePart::SkinButton && b.name == name)
            return &b;
    }
    return nullptr;
}

TEST(Chrome, SkinButtonsStandLeftOfTheWindowButtonsAndScaleWithDpi) {
    const SkinElement e = BandWithButtons();

    // A border of 1 on both sides leaves a band 598 wide. The client area starts at 1 + 30 = 31
    // and is 400 - 31 - 1 = 368 high.
    const ChromeLayout at96 = LayoutChrome(e, 600, 400, Options(96, true));
    EXPECT_EQ(at96.border, 1);
    EXPECT_EQ(at96.band, (Rect{1, 1, 598, 30}));
    EXPECT_EQ(at96.client, (Rect{1, 31, 598, 368}));
    ASSERT_EQ(at96.buttons.size(), 4u);
    EXPECT_EQ(at96.buttons[0].part, ChromePart::Close);
    // The inside of the border ends at 599, so a close button 42 wide starts at 557 and the
    // minimize button before it at 515.
    EXPECT_EQ(at96.buttons[0].place, (Rect{557, 1, 42, 30}));
    EXPECT_EQ(at96.buttons[1].part, ChromePart::Minimize);
    EXPECT_EQ(at96.buttons[1].place, (Rect{515, 1, 42, 30}));
    // "right, 6": its right edge 6 pixels left of the minimize button.
    EXPECT_EQ(Named(at96, "help")->place, (Rect{485, 7, 24, 18}));
    // 515 - 36 = 479 is the right edge, and 54 less gives 425. Its distance counts from the
    // minimize button, not from "help".
    EXPECT_EQ(Named(at96, "about")->place, (Rect{425, 7, 54, 18}));
    EXPECT_EQ(at96.title.right(), 425 - 8);

    // At 144 dpi the skin's lengths grow by half, with the border rounded from 1.5 to 2. The
    // window size is already in real pixels and is not scaled, so the close button starts at 900 -
    // 2 - 63 = 835.
    const ChromeLayout at144 = LayoutChrome(e, 900, 600, Options(144, true));
    EXPECT_EQ(at144.border, 2);
    EXPECT_EQ(at144.band.height, 45);
    EXPECT_EQ(at144.buttons[0].place, (Rect{835, 2, 63, 45}));
    EXPECT_EQ(Named(at144, "help")->place, (Rect{772 - 9 - 36, 2 + 9, 36, 27}));

    // Without a minimize box the skin buttons move up to the close button.
    const ChromeLayout dialog = LayoutChrome(e, 600, 400, Options(96, false));
    EXPECT_EQ(Named(dialog, "help")->place.right(), 557 - 6);
}

TEST(Chrome, SkinButtonsThatDoNotFitOrThatNobodyAnswersAreLeftOut) {
    // Buttons are placed in list order and an earlier one keeps its room. "over" covers 10 to 34
    // from the right and meets "help" at 6 to 30; "low" would end at 20 + 18 = 38 in a band 30
    // high.
    SkinElement e = BandWithButtons();
    e.buttons.push_back(SkinButton{"over", Anchor::Right, 10, 6, 24, 18, "", Glyph::Info});
    e.buttons.push_back(SkinButton{"low", Anchor::Left, 100, 20, 24, 18, "", Glyph::Info});
    e.buttons.push_back(SkinButton{"left", Anchor::Left, 40, 6, 40, 18, "Menu", Glyph::None});

    const ChromeLayout wide = LayoutChrome(e, 600, 400, Options(96, false));
    EXPECT_NE(Named(wide, "help"), nullptr);
    EXPECT_NE(Named(wide, "about"), nullptr);
    EXPECT_EQ(Named(wide, "over"), nullptr);  // would cover "help"
    EXPECT_EQ(Named(wide, "low"), nullptr);   // reaches below the band
    ASSERT_NE(Named(wide, "left"), nullptr);
    // A left-anchored button pushes the start of the title to 8 pixels past its right edge.
    EXPECT_EQ(wide.title.left, Named(wide, "left")->place.right() + 8);

    // A window too narrow for "about" keeps the buttons that fit.
    const ChromeLayout narrow = LayoutChrome(e, 150, 100, Options(96, false));
    EXPECT_NE(Named(narrow, "help"), nullptr);
    EXPECT_EQ(Named(narrow, "about"), nullptr);
    // However little room the buttons leave, the title may shrink to nothing but must not get a
    // negative width.
    EXPECT_GE(narrow.title.width, 0);

    const ChromeLayout silent = LayoutChrome(e, 600, 400, Options(96, false, false));
    ASSERT_EQ(silent.buttons.size(), 1u);
    EXPECT_EQ(silent.buttons[0].part, ChromePart::Close);
}

// Right and bottom edges lie outside a rectangle. "about" starts at 7 and is 18 high, so y = 24
// still hits it and y = 25 is caption; y = 30 is the last row of the band.
TEST(Chrome, HitTestFindsEachPart) {
    const ChromeLayout layout = LayoutChrome(BandWithButtons(), 600, 400, Options(96, true));
    const struct {
        int x, y;
        ChromePart part;
        std::string_view name;
    } kCases[] = {
        {300, 200, ChromePart::Client, ""},        {0, 200, ChromePart::Border, ""},
        {300, 399, ChromePart::Border, ""},        {300, 10, ChromePart::Caption, ""},
        {590, 5, ChromePart::Close, ""},           {520, 30, ChromePart::Minimize, ""},
        {490, 10, ChromePart::SkinButton, "help"}, {430, 24, ChromePart::SkinButton, "about"},
        {430, 25, ChromePart::Caption, ""},  // just below "about"
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const ChromeHit hit = HitTestChrome(layout, c.x, c.y);
        EXPECT_EQ(hit.part, c.part);
        if (c.part == ChromePart::SkinButton) {
            // hit.button is an index into layout.buttons, used here for skin buttons alone.
            EXPECT_EQ(layout.buttons[hit.button].name, c.name);
        }
    }
}

// The bar takes its 22 pixels from the client area, which now starts at 31 + 22 = 53 and keeps 400
// - 53 - 1 = 346. The band stays as it was, and y = 53 is the first client row.
TEST(Chrome, AMenuBarSitsBetweenTheBandAndTheClientArea) {
    ChromeOptions options = Options(96, false);
    options.menuBarHeight = 22;
    const ChromeLayout layout = LayoutChrome(BandWithButtons(), 600, 400, options);
    EXPECT_EQ(layout.menuBar, (Rect{1, 31, 598, 22}));
    EXPECT_EQ(layout.client, (Rect{1, 53, 598, 346}));
    EXPECT_EQ(HitTestChrome(layout, 10, 40).part, ChromePart::MenuBar);
    EXPECT_EQ(HitTestChrome(layout, 10, 53).part, ChromePart::Client);
}

TEST(Chrome, BorderFollowsTheStyleAndDpi) {
    SkinElement e;
    EXPECT_EQ(BorderWidthAt(e, 96), 1);  // flat when the skin says nothing
    e.border = BorderStyle::None;
    EXPECT_EQ(BorderWidthAt(e, 144), 0);
    e.border = BorderStyle::Raised;
    EXPECT_EQ(BorderWidthAt(e, 96), 2);
    EXPECT_EQ(BorderWidthAt(e, 192), 4);
    // The element sets no title height, so this is the default.
    EXPECT_EQ(TitleHeightAt(e, 96), 28);
    EXPECT_EQ(ScaleToDpi(30, 120), 38);  // 37.5 rounds up
    // A dpi of zero means no scaling; the length comes back unchanged.
    EXPECT_EQ(ScaleToDpi(30, 0), 30);
}

// The title band's "about" and "help" buttons speak the pack: by name, letter case ignored, with
// what the button shows as the default.
TEST(Chrome, SkinButtonsTakeThePackTextsByName) {
    const auto button = [](std::string name, std::string caption, Glyph glyph) {
        SkinButton b;
        b.name = std::move(name);
        b.caption = std::move(caption);
        b.glyph = glyph;
        return b;
    };
    const SkinButton about = button("about", "About", Glyph::None);
    const SkinButton help = button("help", "", Glyph::Help);
    // The default offered to the pack is the button's caption, or "?" for the help glyph. If "?"
    // comes back the glyph stays; other text becomes the caption and clears the glyph. An empty
    // text changes nothing, and a long one is cut after 40 characters.
    const struct {
        const char* name;
        SkinButton button;
        const char* packText;  // nullptr: the pack lacks the key
        const char* asked;     // the lookup made, "key|default"; empty for none
        const char* caption;
        Glyph glyph;
    } kCases[] = {
        {"about translated", about, "Info", "672|About", "Info", Glyph::None},
        {"name in any case", button("ABOUT", "About", Glyph::None), "Tentang", "672|About",
         "Tentang", Glyph::None},
        {"key missing", about, nullptr, "672|About", "About", Glyph::None},
        {"empty text keeps the caption", about, "", "672|About", "About", Glyph::None},
        {"too long is cut", about, "Ueber dieses Programm und seine Hersteller und Rechte",
         "672|About", "Ueber dieses Programm und seine Herstell", Glyph::None},
        {"help glyph kept for ?", help, "?", "673|?", "", Glyph::Help},
        {"help glyph replaced", help, "Hilfe", "673|?", "Hilfe", Glyph::None},
        {"help with a caption", button("Help", "Help", Glyph::None), "Hilfe", "673|Help", "Hilfe",
         Glyph::None},
        {"other names keep their text", button("update", "Update", Glyph::None), "Info", "",
         "Update", Glyph::None},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string asked;
        // Lookups are appended to one string, so a second or unwanted one would show in the
        // comparison with the expected text.
        const TextLookup pack = [&](std::string_view key, std::string_view fallback) {
            asked += std::string(key) + "|" + std::string(fallback);
            return c.packText ? std::string(c.packText) : std::string(fallback);
        };
        // A copy, because the translation works in place and the case must stay unchanged for the
        // comparison of names below.
        std::vector<SkinButton> buttons{c.button};
        TranslateSkinButtons(buttons, pack);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(buttons[0].caption, c.caption);
        EXPECT_EQ(buttons[0].glyph, c.glyph);
        // Only the shown text is translated; the name keeps its spelling, as with "ABOUT".
        EXPECT_EQ(buttons[0].name, c.button.name);
    }
}

}  // namespace
}  // namespace vorlane::skin
