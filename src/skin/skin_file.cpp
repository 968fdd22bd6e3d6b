/*
 * Turns the text of a skin file into a list of elements with optional properties. Loading runs in
 * one direction: the read status and raw bytes come in, the bytes are decoded to UTF-8, and a
 * parser object receives sections and key/value pairs as callbacks from the shared sectioned-text
 * reader. The parser writes straight into the caller's result and remembers which element is open,
 * so a key belongs to the section met last. Two kinds of trouble are kept apart: damage to the
 * file drops everything and sets an error, while a bad value costs that one property or button and
 * adds a warning.
 */
#include "skin/skin_file.h"

#include <algorithm>

namespace vorlane::skin {

namespace {

using textfile::Lower;
using textfile::LowerChar;
using textfile::ReadColor;
using textfile::ReadInt;
using textfile::ReadSwitch;
using textfile::Trim;

// ASCII letters only: element names are ASCII, and folding bytes of a double-byte code page
// here could join two different names.
bool SameName(std::string_view a, std::string_view b) {
    // The size test has to come first: std::equal is given no end for b, so it would read past a
    // shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerChar(x) == LowerChar(y);
           });
}

// An unknown word gives nullopt rather than a default, so that Set can warn and leave the property
// as it was.
std::optional<BorderStyle> ReadBorder(std::string_view s) {
    const std::string v = Lower(s);
    if (v == "none")
        return BorderStyle::None;
    if (v == "flat")
        return BorderStyle::Flat;
    if (v == "raised")
        return BorderStyle::Raised;
    if (v == "sunken")
        return BorderStyle::Sunken;
    return std::nullopt;
}

std::optional<Glyph> ReadGlyph(std::string_view s) {
    const std::string v = Lower(s);
    if (v == "close")
        return Glyph::Close;
    if (v == "minimize")
        return Glyph::Minimize;
    if (v == "help")
        return Glyph::Help;
    if (v == "info")
        return Glyph::Info;
    return std::nullopt;
}

// "anchor, x, y, width, height, label": the label is a caption in quotes or a glyph name, and
// takes the rest of the line, so a caption may hold commas.
std::optional<SkinButton> ReadButton(std::string_view name, std::string_view value) {
    // Five fields are cut off at their commas and whatever is left is the label. From `right, 4,
    // 3, 60, 20, "Save, all"` the loop takes right, 4, 3, 60 and 20, and the label is `"Save,
    // all"` with its comma.
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        const std::size_t comma = value.find(',');
        // Each of the five fields must end in a comma, so a line with fewer than five commas is
        // refused even if its numbers are good.
        if (comma == std::string_view::npos)
            return std::nullopt;
        field = Trim(value.substr(0, comma));
        value.remove_prefix(comma + 1);
    }
    const std::string_view label = Trim(value);
    SkinButton button;
    button.name = std::string(name);
    const std::string anchor = Lower(fields[0]);
    if (anchor == "left") {
        button.anchor = Anchor::Left;
    } else if (anchor == "right") {
        button.anchor = Anchor::Right;
    } else {
        return std::nullopt;
    }
    // One number that does not read or is out of range refuses the whole button; nothing is
    // clamped. A width of 7 therefore loses the button instead of drawing it 8 wide.
    const auto x = ReadInt(fields[1], 0, 2000);
    const auto y = ReadInt(fields[2], 0, kMaxTitleHeight);
    const auto width = ReadInt(fields[3], 8, 400);
    const auto height = ReadInt(fields[4], 8, kMaxTitleHeight);
    if (!x || !y || !width || !height)
        return std::nullopt;
    button.x = *x;
    button.y = *y;
    button.width = *width;
    button.height = *height;
    if (textfile::IsQuoted(label)) {
        // Drops the two quote marks. A label of just `""` leaves an empty caption, which is
        // refused because the button would show nothing.
        const std::string_view caption = label.substr(1, label.size() - 2);
        // The limit counts UTF-16 units, not bytes of the UTF-8 text: 40 accented letters take 80
        // bytes and still fit.
        if (caption.empty() || textfile::Utf16Length(caption) > kMaxCaptionLength)
            return std::nullopt;
        button.caption = std::string(caption);
    } else {
        // Without quotes the label has to be a glyph name, so a caption whose quotes were
        // forgotten refuses the button.
        const auto glyph = ReadGlyph(label);
        if (!glyph)
            return std::nullopt;
        button.glyph = *glyph;
    }
    return button;
}

// Receives the callbacks of ReadSectionedText and fills the result in file order. A callback
// returns an empty string to accept what it was given, or the reason why the file is damaged;
// problems with single values go through Warn instead and still return an empty string.
class Parser final : public textfile::SectionedTextParser {
public:
    // Keeps a reference, so the result must outlive the parser.
    explicit Parser(SkinFileResult& result) : result_(result) {}

    // False (with result_.error set) when the file is damaged.
    bool Run(std::string_view text) {
        static constexpr textfile::SectionedTextRules kRules{kSkinFileSignature, kMaxSkinFileSize,
                                                             "skin file"};
        if (std::string why = textfile::ReadSectionedText(text, kRules, *this); !why.empty())
            return Fail(std::move(why));
        return true;
    }

private:
    // Sections read before the damage was found may already be in the result, with their warnings.
    // Both are cleared, so a refused file gives the error alone and not half a skin.
    bool Fail(std::string why) {
        result_.error = std::move(why);
        result_.skin = SkinDefinition{};
        result_.warnings.clear();
        return false;
    }

    void Warn(int line, std::string what) {
        result_.warnings.push_back(textfile::AtLine(line) + what);
    }

    // A section met again adds to the element it opened before; later keys win.
    std::string OnSection(std::string_view name, int) override {
        if (name.empty())
            return "a section has no name";
        std::vector<SkinElement>& elements = result_.skin.elements;
        // A linear search that ignores letter case: [Button] followed later by [BUTTON] gives one
        // element, which keeps the first spelling as its name.
        const auto found = std::find_if(elements.begin(), elements.end(),
                                        [&](const auto& e) { return SameName(e.name, name); });
        if (found != elements.end()) {
            // An index is kept and not a pointer, because a later push_back can move the elements
            // to new storage.
            current_ = static_cast<std::size_t>(found - elements.begin());
        } else {
            elements.push_back(SkinElement{});
            elements.back().name = std::string(name);
            current_ = elements.size() - 1;
        }
        return std::string();
    }

    std::string OnValue(std::string_view rawKey, std::string_view value, int line) override {
        // Still unset until the first section header, so there is no element to hold the key. This
        // is damage to the file, not a warning.
        if (!current_)
            return "a key comes before the first section";
        SkinElement& element = result_.skin.elements[*current_];
        const std::string key = Lower(rawKey);
        // The prefix is tested on the lowered key, but the name is cut from the raw key so that
        // its spelling survives: `Button.Help` gives the name `Help`. The 7 is the length of
        // "button.".
        if (key.rfind("button.", 0) == 0) {
            ButtonKey(element, Trim(rawKey.substr(7)), value, line);
        } else {
            ElementKey(element, key, value, line);
        }
        return std::string();
    }

    template <typename T, typename Reader>
    void Set(std::optional<T>& target, std::string_view key, std::string_view value, Reader read,
             int line) {
        // The target is written only on success. After `border = flat`, a later `border = wavy`
        // adds a warning and the border stays flat.
        if (auto v = read(value)) {
            target = std::move(*v);
        } else {
            Warn(line, "\"" + std::string(key) + "\" has a value that does not read: \"" +
                           std::string(value) + "\"");
        }
    }

    void ElementKey(SkinElement& e, const std::string& key, std::string_view value, int line) {
        const auto color = [](std::string_view v) { return ReadColor(v); };
        const auto fontSize = [](std::string_view v) {
            return ReadInt(v, kMinFontSize, kMaxFontSize);
        };
        const auto face = [](std::string_view v) -> std::optional<std::string> {
            // The quotes round a face name are optional. An empty or overlong name counts as a
            // value that does not read.
            v = textfile::Unquote(v);
            if (v.empty() || textfile::Utf16Length(v) > kMaxFaceLength)
                return std::nullopt;
            return std::string(v);
        };
        struct ColorKey {
            std::string_view key;
            std::optional<Color> SkinElement::*member;
        };
        // Maps keys to members, so a new colour property needs one row here. The keys must be in
        // lower case, since they are compared with a key that OnValue has already lowered.
        static constexpr ColorKey kColors[] = {
            {"background", &SkinElement::background},
            {"text", &SkinElement::text},
            {"disabledtext", &SkinElement::disabledText},
            {"hoverbackground", &SkinElement::hoverBackground},
            {"hovertext", &SkinElement::hoverText},
            {"pressedbackground", &SkinElement::pressedBackground},
            {"accent", &SkinElement::accent},
            {"bordercolor", &SkinElement::borderColor},
            {"titlebackground", &SkinElement::titleBackground},
            {"titlebackground2", &SkinElement::titleBackground2},
            {"titletext", &SkinElement::titleText},
            {"titleinactivetext", &SkinElement::titleInactiveText},
            {"titlebuttonhover", &SkinElement::titleButtonHover},
            {"titlebuttonpressed", &SkinElement::titleButtonPressed},
            {"closehover", &SkinElement::closeHover},
        };
        for (const ColorKey& c : kColors) {
            if (key == c.key)
                return Set(e.*c.member, key, value, color, line);
        }
        if (key == "border")
            return Set(e.border, key, value, ReadBorder, line);
        if (key == "font")
            return Set(e.font.face, key, value, face, line);
        if (key == "fontsize")
            return Set(e.font.size, key, value, fontSize, line);
        if (key == "bold")
            return Set(e.font.bold, key, value, ReadSwitch, line);
        if (key == "titlefont")
            return Set(e.titleFont.face, key, value, face, line);
        if (key == "titlefontsize")
            return Set(e.titleFont.size, key, value, fontSize, line);
        if (key == "titlebold")
            return Set(e.titleFont.bold, key, value, ReadSwitch, line);
        if (key == "titleheight") {
            return Set(
                e.titleHeight, key, value,
                [](std::string_view v) { return ReadInt(v, kMinTitleHeight, kMaxTitleHeight); },
                line);
        }
        // Unknown keys are left for newer versions of the format.
    }

    void ButtonKey(SkinElement& e, std::string_view name, std::string_view value, int line) {
        // Checked before the value is looked at, so a bad name gives this warning and not a second
        // one about the value.
        if (name.empty() || textfile::Utf16Length(name) > kMaxCaptionLength) {
            return Warn(line, "a skin button needs a name of 1 to " +
                                  std::to_string(kMaxCaptionLength) + " characters");
        }
        // The value is read before the list is searched. A line that does not read therefore
        // leaves an earlier button of the same name in place.
        std::optional<SkinButton> button = ReadButton(name, value);
        if (!button) {
            return Warn(line, "skin button \"" + std::string(name) +
                                  "\" left out: expected \"left|right, x, y, width, height, "
                                  "\\\"caption\\\" or glyph\"");
        }
        // The same name again replaces the button (names are compared as the file spells them,
        // since the element event passes them on unchanged).
        const auto same = std::find_if(e.buttons.begin(), e.buttons.end(),
                                       [&](const SkinButton& b) { return b.name == name; });
        // Replacing keeps the button's position in the list and is allowed when the list is full.
        // With 8 buttons present, an existing name can still be redefined, while a ninth name is
        // left out with a warning.
        if (same != e.buttons.end()) {
            *same = std::move(*button);
        } else if (e.buttons.size() >= kMaxSkinButtons) {
            Warn(line, "skin button \"" + std::string(name) + "\" left out: more than " +
                           std::to_string(kMaxSkinButtons) + " in one element");
        } else {
            e.buttons.push_back(std::move(*button));
        }
    }

    SkinFileResult& result_;
    // Index of the open section's element in result_.skin.elements; empty before the first
    // section.
    std::optional<std::size_t> current_;
};

}  // namespace

const SkinElement* SkinDefinition::Find(std::string_view name) const noexcept {
    // The first match wins. The parser merges names that differ only in case, so a definition it
    // built has at most one match.
    for (const SkinElement& e : elements) {
        if (SameName(e.name, name))
            return &e;
    }
    return nullptr;
}

SkinFileResult ParseSkinFile(std::string_view text) {
    SkinFileResult result;
    // The return value is not needed here: a failed run has already put its reason in the result's
    // error.
    Parser(result).Run(text);
    return result;
}

SkinFileResult LoadSkinFile(platform::Status readStatus, std::string_view bytes,
                            platform::TextCodec& codec) {
    // When the read failed, `bytes` is not looked at. The two "not found" codes get a plain
    // sentence, and other codes show their number for diagnosis.
    if (readStatus != platform::kOk) {
        SkinFileResult result;
        result.error =
            readStatus == platform::kErrorFileNotFound || readStatus == platform::kErrorPathNotFound
                ? "the skin file is missing"
                : "the skin file cannot be read (error " + std::to_string(readStatus) + ")";
        return result;
    }
    // Too large to be a skin file: refused on the bytes read, before any decoding.
    if (bytes.size() > kMaxSkinFileSize) {
        // The raw bytes go in undecoded only to be refused by the parser's own size rule, so the
        // error text is the same as for any text that is too large.
        return ParseSkinFile(bytes);
    }
    // The decoded text meets the size rule once more inside ParseSkinFile, and it is the decoded
    // length that counts there.
    return ParseSkinFile(platform::DecodeStoredText(codec, bytes));
}

SkinFileResult ReadSkinFile(platform::Files& files, platform::TextCodec& codec,
                            std::string_view path) {
    std::string bytes;
    // The status is passed on unexamined; LoadSkinFile turns a failed read into the error text.
    const platform::Status status = files.ReadFile(path, bytes);
    return LoadSkinFile(status, bytes, codec);
}

}  // namespace vorlane::skin
