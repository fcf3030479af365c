#include "charset.h"

#include <QVariant>
#include <QWidget>
#include <array>

namespace {

constexpr char16_t undefined = 0;

// Windows-1252 at 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> western80{
    0x20AC,    undefined, 0x201A, 0x0192, 0x201E, 0x2026,    0x2020, 0x2021,
    0x02C6,    0x2030,    0x0160, 0x2039, 0x0152, undefined, 0x017D, undefined,
    undefined, 0x2018,    0x2019, 0x201C, 0x201D, 0x2022,    0x2013, 0x2014,
    0x02DC,    0x2122,    0x0161, 0x203A, 0x0153, undefined, 0x017E, 0x0178,
};

struct Override {
    unsigned char byte;
    char16_t code;
};

// Where Windows-1254 differs from Windows-1252: the Turkish letters, and no Z with caron.
constexpr std::array<Override, 8> turkishOverrides{{
    {0x8E, undefined},
    {0x9E, undefined},
    {0xD0, 0x011E},
    {0xDD, 0x0130},
    {0xDE, 0x015E},
    {0xF0, 0x011F},
    {0xFD, 0x0131},
    {0xFE, 0x015F},
}};

char16_t westernChar(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    char16_t c = western80[b - 0x80];
    return c == undefined ? b : c;  // unassigned bytes pass through as their control code
}

char16_t decodeByte(unsigned char b, Charset charset) {
    if (charset == Charset::turkish) {
        for (const Override& o : turkishOverrides)
            if (o.byte == b) return o.code == undefined ? b : o.code;
    }
    return westernChar(b);
}

constexpr const char* charsetProperty = "fontCharset";

}  // namespace

QString decodeText(const std::string& bytes, Charset charset) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) text.append(QChar(decodeByte(static_cast<unsigned char>(c), charset)));
    return text;
}

void setCharset(QWidget& control, Charset charset) {
    control.setProperty(charsetProperty, static_cast<int>(charset));
}

Charset charsetOf(const QWidget& control) {
    QVariant v = control.property(charsetProperty);
    return v.isValid() ? static_cast<Charset>(v.toInt()) : Charset::western;
}
