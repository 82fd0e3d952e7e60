#include "store/Crypto.h"

#include "store/EngineError.h"

#include <openssl/evp.h>

#include <array>

namespace store {

namespace {
constexpr const char* kTablePassword = "tolv_marquenas";
constexpr const char* kTableSalt = "Korvane";
constexpr int kIterations = 64000;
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
    static const QByteArray key = deriveKeyHex(kTablePassword, kTableSalt, kIterations);
    return key;
}

} // namespace store
