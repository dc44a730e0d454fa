// The window's design: every control with its container, text, place, look and order.
// Both the model (MainForm) and the Qt view are built from this one table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace normodoc {

enum class ControlKind {
    Frame,
    Label,
    TextBox,
    ListBox,
    ComboBox,
    OptionButton,
    CommandButton,
    PictureBox,
    DataControl,
};

enum class Align { Left, Center, Right };

// Background of a control: the panel grey, or the desktop's window or button colours.
enum class Back { Grey, Window, Button };

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace colours {
inline constexpr Rgb grey{192, 192, 192};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb darkRed{192, 0, 0};
inline constexpr Rgb maroon{128, 0, 0};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 128, 0};
inline constexpr Rgb navy{0, 0, 128};
inline constexpr Rgb darkBlue{0, 0, 192};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb magenta{192, 0, 192};
inline constexpr Rgb purple{128, 0, 128};
}  // namespace colours

// One control as designed. Geometry is in twips relative to the container's client
// area (15 twips to the pixel at the design scale).
struct ControlLayout {
    std::string_view name;
    ControlKind kind;
    std::string_view container;  // empty: the window itself
    std::string_view text;       // caption, or the text of a text or combo box
    int left, top, width, height;
    std::optional<Rgb> textColour;  // none: the desktop's standard text colour
    bool bold;
    Align align;
    bool border;   // single-line border (the record labels)
    int tabIndex;  // -1: not in the tab order
    bool visible;  // at creation
    bool multi;    // multi-line text box, multiple-selection list box
    Back back;
    std::string_view dataField;  // field of Data1 that a record label shows
    // The data control's database file (a bare name, looked for in the program's
    // data directory) and its table.
    std::string_view database = {};
    std::string_view recordSource = {};
};

// Rows in containment order: a container comes before its children, and among
// siblings an earlier row lies above a later one where they overlap.
std::span<const ControlLayout> layoutTable();

inline constexpr int kTwipsPerPixel = 15;

// The window itself.
inline constexpr std::string_view kWindowCaption = "Нормодок";
inline constexpr int kWindowWidth = 9480;   // 632 px
inline constexpr int kWindowHeight = 6795;  // 453 px
inline constexpr int kWindowLeft = 405;     // before start-up centres it
inline constexpr int kWindowTop = 1515;

}  // namespace normodoc
