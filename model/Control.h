#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ControlIds.h"

namespace dovani::model {

// One control of a window as data: what it is, where it sits and what it shows.
enum class ControlKind {
    Image,
    Label,
    Button,
    Panel,
    CheckBox,
    ComboBox,
    Bevel,
    Edit,
    Shape,
    ProgressBar
};

// An RGB colour, or one of the system's colours (GetSysColor index).
struct Colour {
    bool system = false;
    int systemIndex = 0;
    std::uint8_t r = 0, g = 0, b = 0;

    static constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {false, 0, r, g, b};
    }
    static constexpr Colour System(int index) { return {true, index, 0, 0, 0}; }
    bool operator==(const Colour&) const = default;
};

inline constexpr int ColorInfoBk = 24;  // COLOR_INFOBK

struct Control {
    ControlId id{};
    std::wstring name;
    ControlKind kind = ControlKind::Label;
    int parent = 0;  // 0: the form itself
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool autoSize = true;  // labels size themselves to their text
    std::wstring caption;  // label, button and check box text, edit text
    std::optional<Colour> textColour;
    std::optional<Colour> background;      // empty: transparent, or the parent's colour
    std::optional<int> fontHeight;         // empty: the form's font
    std::optional<std::wstring> fontFace;  // empty: the form's font
    // The input method starts in half-width alphanumeric input when the control gets the focus.
    bool halfWidthInput = false;
    bool checked = false;
    std::vector<std::wstring> items;
    int itemIndex = -1;
    int dropDownCount = 8;
    int position = 0, minimum = 0, maximum = 100;
    Colour fill{}, border{};  // shapes
    int borderWidth = 0;
};

// A control of the given kind, name and place inside `parent` (0: the form), as a window model's
// table starts it out.
Control MakeControl(ControlId id, const wchar_t* name, ControlKind kind, int parent, int left,
                    int top, int width, int height);

}  // namespace dovani::model
