// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Crypto.h"

#include "store/EngineError.h"

#include <openssl/evp.h>

#include <array>

namespace store {

namespace {
// PBKDF2-HMAC-SHA1 of the password "tolv_marquenas" with the salt "Korvane", 64000 iterations,
// 32 bytes. Password and salt never change, so the derivation (some 20 ms) is not repeated at
// every start; a test derives it again and compares.
constexpr const char* kTableKeyHex =
    "56ed3d641639dcdc764fae42804c328887ae6ec48ec7627d4fce68be162010b5";
} // namespace

QByteArray deriveKeyHex(const QByteArray& password, const QByteArray& salt, int iterations) {
    std::array<unsigned char, 32> key{};
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha1(),
                                     static_cast<int>(key.size()), key.data());
    if (ok != 1) throw EngineError(QStringLiteral("No se pudo derivar la clave de las tablas."));
    return QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex();
}

const QByteArray& tableKeyHex() {
    static const QByteArray key(kTableKeyHex);
    return key;
}

} // namespace store
