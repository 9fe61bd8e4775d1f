// Start-up steps 20 and 28 to 30: the preferences read through the settings store, in the
// order of the key list, with the regional formats and the colour scheme they set.
#include "erp/preferences.h"

#include "erp/preferences_reader.h"
#include "util/errors.h"
#include "util/format_settings.h"
#include "util/ini_file.h"
#include "util/text.h"

#include <QFile>
#include <QFileInfo>

namespace velka::erp {

// Strips the sign, then the base prefix, and parses the rest as a 64-bit magnitude, so range
// checks happen before narrowing. "-$10" gives -16 and "0x1F" gives 31.
std::int32_t strToInt(const QString& text) {
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    // toLongLong would accept a sign of its own, so a second one, as in "--5" or "$-5", is refused
    // here, as is text with no digits left.
    bool ok = !digits.isEmpty() && !digits.startsWith(QLatin1Char('-')) && !digits.startsWith(QLatin1Char('+'));
    const qint64 magnitude = ok ? digits.toLongLong(&ok, base) : 0;
    // Hexadecimal colours use all 32 bits ("$FFFFFFFF" is -1), decimal numbers the signed range.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : 0x7FFFFFFFLL + (negative ? 1 : 0);
    // The limit applies to the magnitude without its sign: "-2147483648" passes, while
    // "2147483648" raises.
    if (!ok || magnitude > limit) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    const qint64 value = negative ? -magnitude : magnitude;
    // The unsigned step keeps the low 32 bits, so "$FFFFFFFF", parsed as 4294967295, comes out as
    // -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Tries the two words first and then a number, so "-1" is true and "$0" is false. Any other text
// raises.
bool strToBool(const QString& text) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    try {
        return strToInt(text) != 0;
    } catch (const ConvertError&) {
        // Replaces the integer error so that the message speaks of a boolean.
        throw ConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    }
}

namespace {

// A number of decimal places: a whole number that fits a byte.
std::uint8_t decimalPlaces(const QString& text) {
    const std::int32_t n = strToInt(text);
    // Checked before the cast, which would otherwise turn 256 into 0 without notice.
    if (n < 0 || n > 255) throw ConvertError(QStringLiteral("'%1' is not a valid number of decimal places").arg(text));
    return static_cast<std::uint8_t>(n);
}

const QString kGeneral = QStringLiteral("General");

// The colours the on-screen keyboard and the first screen colour take without a theme.
constexpr std::int32_t kKeyboardColours[4] = {0x00AEFFFD, 0x00CCEDC9, 0x00E8CAF4, 0x00DFF2D0};
// The same value as the color_0 default in readRemainingPreferences. The keyboard colours above
// likewise repeat keyboardDefaults there, so a change to one set usually calls for a change to the
// other.
constexpr std::int32_t kFirstScreenColour = 0x00DFF2D0;
// The system highlight colour of the ERP's screens (BGR, as the stored colours).
constexpr std::int32_t kSystemHighlight = 0x00D77800;

}  // namespace

// Has to run before the other three steps: readColours depends on the styleActive set here and
// completeColourScheme on theme_. A stored text that does not convert raises ConvertError and ends
// the reading at that key, with the values read so far already in the settings.
void PreferencesReader::readStorePreferences() {
    const QString workstation = state_.workstationIni();
    const QString personal = state_.personalIni();
    auto read = [this](const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
        return setting(file, section, key, defaultValue);
    };
    // A reference to the shared settings: their current values serve as defaults below, and
    // assignments take effect at once.
    FormatSettings& fs = formatSettings();

    // 1: currency, decimals, VAT prefix, drop-down sizes.
    fs.currencySymbol = read(workstation, kGeneral, QStringLiteral("currencysymbol"), fs.currencySymbol);
    const QString separator =
        read(workstation, kGeneral, QStringLiteral("currencyseparator"), QString(fs.decimalSeparator));
    // Only the first character counts. An empty text keeps the current separator, because at(0)
    // needs at least one character.
    if (!separator.isEmpty()) fs.decimalSeparator = separator.at(0);
    SessionSettings& s = state_.settings;
    s.vatPrefix = read(workstation, kGeneral, QStringLiteral("vat_prefix"), QStringLiteral("EL"));
    // The source for the zero strings that go with each number of decimals: 2 places give "00" and
    // 0 places an empty string. left() stops at the ten zeros here, even for a larger number.
    const QString zeros = QStringLiteral("0000000000");
    s.decimalPlacesM = decimalPlaces(read(workstation, kGeneral, QStringLiteral("Dekadika_m"), QStringLiteral("2")));
    s.decimalZerosM = zeros.left(s.decimalPlacesM);
    s.decimalPlacesS = decimalPlaces(read(workstation, kGeneral, QStringLiteral("Dekadika_s"), QStringLiteral("2")));
    s.decimalZerosS = zeros.left(s.decimalPlacesS);
    s.decimalPlacesF = decimalPlaces(read(workstation, kGeneral, QStringLiteral("Dekadika_f"), QStringLiteral("0")));
    s.decimalZerosF = zeros.left(s.decimalPlacesF);
    s.decimalPlacesP = decimalPlaces(read(workstation, kGeneral, QStringLiteral("Dekadika_p"), QStringLiteral("0")));
    s.decimalZerosP = zeros.left(s.decimalPlacesP);
    Preferences& p = state_.settings.preferences;
    p.dropdownHeight = strToInt(read(workstation, kGeneral, QStringLiteral("dropdownheight"), QStringLiteral("100")));
    p.dropdownLines = strToInt(read(workstation, kGeneral, QStringLiteral("dropdownlines"), QStringLiteral("10")));

    // 2, 3, 4, 5: window border, e-mail, SMS, record history.
    p.hideWindowBorder = strToBool(read(personal, kGeneral, QStringLiteral("hidewinborder"), QStringLiteral("0")));
    const QString email = QStringLiteral("email");
    p.email.host = read(workstation, email, QStringLiteral("Host"), QString());
    p.email.port = strToInt(read(workstation, email, QStringLiteral("Port"), QStringLiteral("25")));
    p.email.user = read(workstation, email, QStringLiteral("User"), QString());
    p.email.password = read(workstation, email, QStringLiteral("Password"), QString());
    p.email.type = read(workstation, email, QStringLiteral("Type"), QStringLiteral("TEXT"));
    p.email.charset = read(workstation, email, QStringLiteral("Charset"), QStringLiteral("utf-8"));
    p.email.encoding = read(workstation, email, QStringLiteral("Encoding"), QStringLiteral("Base64"));
    p.email.sender = read(workstation, email, QStringLiteral("Sender"), QString());
    p.email.reply = read(workstation, email, QStringLiteral("Reply"), QString());
    p.email.cc = read(workstation, email, QStringLiteral("CC"), QString());
    const QString sms = QStringLiteral("sms");
    p.sms.to = read(workstation, sms, QStringLiteral("to"), QString());
    p.sms.text = read(workstation, sms, QStringLiteral("text"), QString());
    // Compared as text, without strToBool: anything other than exactly "0" switches it on, and no
    // ConvertError can arise. The "post" key below works the same way.
    p.sms.sevenBit = read(workstation, sms, QStringLiteral("7bit"), QStringLiteral("0")) != QLatin1String("0");
    p.sms.prefix = read(workstation, sms, QStringLiteral("prefix"), QString());
    p.sms.digits = strToInt(read(workstation, sms, QStringLiteral("digits"), QStringLiteral("10")));
    p.sms.post = read(workstation, sms, QStringLiteral("post"), QStringLiteral("0")) != QLatin1String("0");
    p.recordHistory = strToBool(read(workstation, kGeneral, QStringLiteral("record_history"), QStringLiteral("1")));

    // 6: the theme, a Qt style sheet the window applies.
    theme_ = IniReadWrite(personal, kGeneral, QStringLiteral("theme"), QString(), SettingMode::restore);
    const QString styleFile = s.dataFolder + QStringLiteral("images/") + theme_ + QStringLiteral(".qss");
    // Reset first, so a blank theme, an absent file or a failed read leaves no earlier style sheet
    // active.
    s.styleSheet.clear();
    s.styleActive = false;
    // A theme whose file is absent is no error: styleActive stays false while theme_ keeps the
    // name. readColours then still reads the stored colours, but completeColourScheme treats the
    // theme as chosen.
    if (!isBlank(theme_) && QFileInfo(styleFile).isFile()) {
        QFile file(styleFile);
        if (!file.open(QIODevice::ReadOnly))
            throw FileOpenError(
                QStringLiteral("Cannot read the style sheet %1: %2").arg(styleFile, file.errorString()));
        s.styleSheet = QString::fromUtf8(file.readAll());
        // Set only after the content has been read, as readColours skips its work on the strength
        // of this flag.
        s.styleActive = true;
    }

    // 7, 8, 9: screen font, document window, print font.
    p.autoGridLength = strToBool(read(personal, kGeneral, QStringLiteral("autogridlength"), QStringLiteral("0")));
    p.screenFont.size = strToInt(read(personal, kGeneral, QStringLiteral("eikoniko_fontsize"), QStringLiteral("10")));
    p.screenFont.name = read(personal, kGeneral, QStringLiteral("eikoniko_fontname"), QStringLiteral("Arial"));
    p.screenFont.charset =
        strToInt(read(personal, kGeneral, QStringLiteral("eikoniko_fontcharset"), QStringLiteral("1")));
    p.screenFont.color =
        strToInt(read(personal, kGeneral, QStringLiteral("eikoniko_color"), QStringLiteral("$000000")));
    p.openClearWindow =
        strToBool(read(personal, QStringLiteral("pvlhseis"), QStringLiteral("open_clear_window"), QStringLiteral("1")));
    p.printFont.name = read(personal, kGeneral, QStringLiteral("ektypvsh_fontname"), QStringLiteral("Arial Narrow"));
    p.printFont.charset =
        strToInt(read(personal, kGeneral, QStringLiteral("ektypvsh_fontcharset"), QStringLiteral("1")));
    p.printFont.size = strToInt(read(personal, kGeneral, QStringLiteral("ektypvsh_fontsize"), QStringLiteral("9")));
}

// With an active style sheet nothing is read or changed here, including the highlight colour and
// the background image.
void PreferencesReader::readColours() {
    Preferences& p = state_.settings.preferences;
    if (state_.settings.styleActive) {
        // The window takes the colours from the style sheet; the stored ones stay as they are.
        return;
    }
    p.backgroundColor =
        strToInt(setting(state_.workstationIni(), kGeneral, QStringLiteral("bgcolor"), QStringLiteral("$FFFFFF")));
    p.highlightColor = kSystemHighlight;
    const QString image = setting(state_.personalIni(), kGeneral, QStringLiteral("Backgroundimage"),
                                  state_.settings.dataFolder + QStringLiteral("images/default.jpg"));
    // Cleared first, so the field stays empty when the version test or the file test below fails.
    p.backgroundImage.clear();
    if (state_.context.windowsVersionCode() > 7 && QFileInfo(image).isFile()) {
        const QFileInfo info(image);
        // Keeps the folder and swaps only the last extension: "images/default.jpg" becomes
        // "images/default.bmp", and "a.b.jpg" would become "a.b.bmp".
        p.backgroundImage = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bmp");
    }
}

// Reads the logo, the search words, the input switches and the colours. It must run before
// completeColourScheme, which overwrites some of these colours and saves them.
void PreferencesReader::readRemainingPreferences() {
    const QString workstation = state_.workstationIni();
    const QString personal = state_.personalIni();
    auto read = [this](const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
        return setting(file, section, key, defaultValue);
    };
    Preferences& p = state_.settings.preferences;
    p.logo = read(workstation, kGeneral, QStringLiteral("Logo"),
                  state_.settings.dataFolder + QStringLiteral("images/qwt.jpg"));

    // The word groups of the ERP screens' searches; the file is part of the installation.
    const QString searchFile = state_.settings.dataFolder + QStringLiteral("language/search.txt");
    QFile words(searchFile);
    // Unlike the style sheet, this file is required: without it the step raises, and the switches
    // and colours below are not read.
    if (!words.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(searchFile, words.errorString()));
    QStringList& groups = state_.settings.searchWordGroups;
    groups = QString::fromUtf8(words.readAll()).split(QLatin1Char('\n'));
    // A final line break leaves an empty last part: "a\nb\n" splits into "a", "b" and "". Only
    // that one is dropped; empty lines further up stay as empty groups, so the index of a group
    // still matches its line.
    if (!groups.isEmpty() && groups.last().isEmpty()) groups.removeLast();

    p.searchOnEnter = strToBool(read(personal, kGeneral, QStringLiteral("search_enter"), QStringLiteral("0")));
    // The default "-1" means on, since strToBool takes any non-zero number as true.
    p.autoFill = strToBool(read(personal, kGeneral, QStringLiteral("autofill"), QStringLiteral("-1")));
    p.autoKeyboard = strToBool(read(personal, kGeneral, QStringLiteral("auto_keyboard"), QStringLiteral("0")));

    const QString colours = QStringLiteral("general_colors");
    // Keys and defaults are matched by index, and the index is also the place in p.colors, not the
    // digit in the key: colors[1] holds "color_2", with default "$007DC8FF". Reordering one array
    // without the other would mix up the colours.
    static const char* const colourKeys[9] = {"color_0", "color_2", "color_3", "color_5", "color_8",
                                              "color_9", "color_r", "color_l", "color_y"};
    static const char* const colourDefaults[9] = {"$00DFF2D0", "$007DC8FF", "$00BEE6A2", "$00E7E4CF", "$008080FF",
                                                  "$0000E800", "$005155FF", "$0055FF55", "$0035FFFF"};
    for (int i = 0; i < 9; ++i)
        p.colors[i] = strToInt(
            read(personal, colours, QString::fromLatin1(colourKeys[i]), QString::fromLatin1(colourDefaults[i])));
    static const char* const keyboardDefaults[4] = {"$00AEFFFD", "$00CCEDC9", "$00E8CAF4", "$00DFF2D0"};
    for (int i = 0; i < 4; ++i)
        p.keyboardColors[i] = strToInt(
            read(personal, colours, QStringLiteral("kbd_color_%1").arg(i), QString::fromLatin1(keyboardDefaults[i])));
}

// Settles the keyboard colours and the first screen colour, then writes them to the personal file.
// Without a theme the fixed colours replace whatever the user had stored, both in memory and in
// the file.
void PreferencesReader::completeColourScheme() {
    Preferences& p = state_.settings.preferences;
    // Asks for the theme name, not styleActive, so a named theme without a file also keeps the
    // colours read before.
    if (isBlank(theme_)) {
        for (int i = 0; i < 4; ++i) p.keyboardColors[i] = kKeyboardColours[i];
        p.colors[0] = kFirstScreenColour;
    }
    // With a theme the style sheet colours the screens; the values read above stay.
    const QString personal = state_.personalIni();
    const QString colours = QStringLiteral("general_colors");
    // Saved as decimal text, whatever form was read: "$00DFF2D0" goes back as "14676688". strToInt
    // accepts both, so the next start gets the same colour.
    for (int i = 0; i < 4; ++i)
        store_.saveSetting(personal, colours, QStringLiteral("kbd_color_%1").arg(i),
                           QString::number(p.keyboardColors[i]));
    // Of the nine screen colours only this one can change in this step, so the others need no
    // saving.
    store_.saveSetting(personal, colours, QStringLiteral("color_0"), QString::number(p.colors[0]));
}

}  // namespace velka::erp
