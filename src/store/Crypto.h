// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace store {

// The raw key shared by every table file, as 64 hexadecimal digits: the table password
// derived with PBKDF2-HMAC-SHA1 (salt "Korvane", 64000 iterations, 32 bytes), so that opening
// a file costs no key derivation and outside tools can open the files with
// `PRAGMA key = "x'<hex>'"`.
const QByteArray& tableKeyHex();

QByteArray deriveKeyHex(const QByteArray& password, const QByteArray& salt, int iterations);

} // namespace store
