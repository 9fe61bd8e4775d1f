// The workstation and user preferences the start-up reads through the settings store: most
// serve the ERP's screens (fonts, colours, e-mail and SMS parameters) and are only held here;
// reading them writes every missing key back with its default.
#pragma once

#include <QString>
#include <cstdint>

namespace velka::erp {

struct ScreenFont {
    QString name;
    int size = 0;
    int charset = 0;
    std::int32_t color = 0;
};

// Each field is named after its key ("dropdownheight" -> dropdownHeight); the keys stay as the
// ERP writes them.
struct Preferences {
    int dropdownHeight = 0, dropdownLines = 0;
    bool hideWindowBorder = false;
    struct {
        QString host, user, password, type, charset, encoding, sender, reply, cc;
        int port = 0;
    } email;
    struct {
        QString to, text, prefix;
        bool sevenBit = false, post = false;
        int digits = 0;
    } sms;
    bool recordHistory = false;
    bool autoGridLength = false;
    ScreenFont screenFont;             // "eikoniko_*"
    bool openClearWindow = false;      // [pvlhseis] "open_clear_window"
    ScreenFont printFont;              // "ektypvsh_*"
    std::int32_t backgroundColor = 0;  // "bgcolor"
    std::int32_t highlightColor = 0;
    QString backgroundImage;  // empty: none
    QString logo;
    bool searchOnEnter = false;  // "search_enter"
    bool autoFill = false;
    bool autoKeyboard = false;
    std::int32_t colors[9] = {};          // color_0, 2, 3, 5, 8, 9, r, l, y
    std::int32_t keyboardColors[4] = {};  // kbd_color_0 to kbd_color_3
};

// The platform's conversions of stored text. Raise velka::ConvertError naming the text.
// Whole numbers: optional sign, decimal digits or "$" / "0x" and hexadecimal digits, 32 bits.
std::int32_t strToInt(const QString& text);
// "0" false, any other whole number true, "true"/"false" in any letter case.
bool strToBool(const QString& text);

}  // namespace velka::erp
