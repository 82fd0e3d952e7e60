// SPDX-License-Identifier: GPL-3.0-or-later
// Strict Windows-1252 encoding of the text that the declaration export file carries.
#include "store/Windows1252.h"

#include "store/EngineError.h"

#include <gtest/gtest.h>

namespace w = store::windows1252;

TEST(Windows1252, EncodesTheCodePageOneBytePerCharacter) {
    // Every character in this text is in the code page and takes one UTF-16 unit, so the encoded
    // size must equal the QString size, the bytes must decode back to the same text, and CR LF
    // must pass through unchanged.
    const QString text = QStringLiteral("ÑANDÚ Ü ç € Š œ Ÿ ‚ „ … † ‰ ™ ¿¡ ª º °");
    EXPECT_TRUE(w::canEncode(text));
    const QByteArray bytes = w::encode(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD1);                  // Ñ
    // indexOf gives a usable byte index here only because the encoding is one byte per character.
    EXPECT_EQ(static_cast<unsigned char>(bytes[text.indexOf(u'€')]), 0x80); // euro
    EXPECT_EQ(static_cast<unsigned char>(bytes[text.indexOf(u'Ÿ')]), 0x9F); // Y diaeresis
    EXPECT_EQ(w::decode(bytes), text);
    EXPECT_EQ(w::encode(QStringLiteral("a\r\nb")), QByteArray("a\r\nb"));
}

// In each case, firstUnencodable must name the first character outside the code page, and encode
// must throw an EngineError whose message contains that same character.
TEST(Windows1252, RefusesWhatTheCodePageCannotHoldAndNamesIt) {
    struct Case {
        QString text;
        char32_t first;
    };
    const Case cases[] = {
        {QStringLiteral("ŁÓDŹ"), U'Ł'},
        {QStringLiteral("PEREZ \u2212 HNOS"), U'\u2212'}, // minus sign; the en dash is 0x96
        {QStringLiteral("CASA \U0001F3E0 GRANDE"), U'\U0001F3E0'},
        {QStringLiteral("control \u0081"), U'\u0081'}, // a byte the code page leaves undefined
        {QStringLiteral("Ωmega"), U'Ω'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto bad = w::firstUnencodable(c.text);
        ASSERT_TRUE(bad.has_value());
        EXPECT_EQ(*bad, c.first);
        try {
            w::encode(c.text);
            // Reached only when encode returns without throwing.
            ADD_FAILURE() << "encoded";
        } catch (const store::EngineError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUcs4(&c.first, 1)));
        }
    }
    // An empty text has nothing to refuse.
    EXPECT_FALSE(w::firstUnencodable(QString()).has_value());
}

// Each of these five bytes follows a valid 'A', so decode must refuse it wherever it appears, not
// only in the first position.
TEST(Windows1252, DecodeRefusesTheUndefinedBytes) {
    for (const char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        EXPECT_THROW(w::decode(QByteArray("A") + b), store::EngineError);
}

// The message gives the character, its code as U+ with four hex digits, and a \r line break.
TEST(Windows1252, RefusalMessageShowsTheCharacterAndItsCode) {
    EXPECT_EQ(
        w::refusalMessage(U'Ł'),
        QStringLiteral("El carácter \"Ł\" (U+0141) no puede grabarse: la declaración jurada "
                       "admite solo los caracteres de Windows-1252.\rReemplácelo, por favor."));
}
