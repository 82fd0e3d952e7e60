// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Windows1252.h"

#include "store/EngineError.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace store::windows1252 {

namespace {

// Owns one iconv descriptor for the length of one conversion. iconv_open signals failure with
// (iconv_t)-1, and that case becomes an EngineError naming both encodings. Because the constructor
// throws first, the destructor never closes a descriptor that failed to open. Copying is deleted
// so that only one object ever closes the descriptor.
struct IconvHandle {
    iconv_t cd;
    IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw EngineError(QStringLiteral("No se puede usar la conversión de %1 a %2.")
                                  .arg(QString::fromLatin1(from), QString::fromLatin1(to)));
    }
    ~IconvHandle() { iconv_close(cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

// The outcome of one strict conversion: the bytes written, and where the input stopped when
// a sequence could not be converted (-1 when all of it was).
struct Conversion {
    QByteArray out;
    qsizetype failedAt = -1;
};

// Opens a fresh descriptor on each call, so no conversion state carries over from an earlier text.
// A single iconv call converts everything it can. EILSEQ (a sequence that cannot be converted) and
// EINVAL (a sequence cut off at the end) leave inPtr on the offending input byte. Any other error
// throws.
Conversion convert(const char* to, const char* from, const QByteArray& in) {
    IconvHandle h(to, from);
    Conversion result;
    // Windows-1252 is one byte per character and UTF-8 at most four, so this always suffices.
    result.out.resize(in.size() * 4 + 4);
    char* inPtr = const_cast<char*>(in.constData());
    std::size_t inLeft = static_cast<std::size_t>(in.size());
    char* outPtr = result.out.data();
    std::size_t outLeft = static_cast<std::size_t>(result.out.size());
    if (iconv(h.cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL)
            throw EngineError(QStringLiteral("Falló la conversión de caracteres a Windows-1252."));
        // The offset of the first byte that did not convert. For example, "ab" followed by a
        // character outside the code page stops with inPtr two bytes in, so failedAt is 2.
        result.failedAt = inPtr - in.constData();
    }
    // outLeft counts the unused room, so this keeps only the bytes iconv wrote.
    result.out.resize(result.out.size() - static_cast<qsizetype>(outLeft));
    return result;
}

// Upper-case hexadecimal, zero-padded to at least `width` digits: hex(0x81, 2) gives "81" and
// hex(0x3A9, 4) gives "03A9".
QString hex(uint value, int width) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Finds the character by decoding the UTF-8 tail that starts at failedAt and taking its first code
// point. If that tail decodes to nothing, U+FFFD is returned instead.
std::optional<char32_t> firstUnencodable(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const Conversion c = convert("WINDOWS-1252", "UTF-8", utf8);
    if (c.failedAt < 0) return std::nullopt;
    const QList<uint> rest = QString::fromUtf8(utf8.mid(c.failedAt)).toUcs4();
    return rest.isEmpty() ? char32_t{0xFFFD} : char32_t{rest.first()};
}

QByteArray encode(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Conversion c = convert("WINDOWS-1252", "UTF-8", utf8);
    if (c.failedAt >= 0) {
        const QList<uint> rest = QString::fromUtf8(utf8.mid(c.failedAt)).toUcs4();
        throw EngineError(refusalMessage(rest.isEmpty() ? 0xFFFD : rest.first()));
    }
    return c.out;
}

// Here failedAt indexes the Windows-1252 input itself, so bytes[failedAt] is the byte that has no
// character, shown as two hex digits.
QString decode(const QByteArray& bytes) {
    const Conversion c = convert("UTF-8", "WINDOWS-1252", bytes);
    if (c.failedAt >= 0)
        throw EngineError(QStringLiteral("El byte 0x%1 no es un carácter de Windows-1252.")
                              .arg(hex(static_cast<unsigned char>(bytes[c.failedAt]), 2)));
    return QString::fromUtf8(c.out);
}

// The "\r" breaks the message into two lines. The code is padded to at least four hex digits, so
// characters above U+FFFF show more digits.
QString refusalMessage(char32_t character) {
    const QString shown = QString::fromUcs4(&character, 1);
    return QStringLiteral("El carácter \"%1\" (U+%2) no puede grabarse: la declaración jurada "
                          "admite solo los caracteres de Windows-1252.\rReemplácelo, por favor.")
        .arg(shown, hex(static_cast<uint>(character), 4));
}

} // namespace store::windows1252
