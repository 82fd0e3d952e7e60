// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Zip.h"

#include "maintenance/ArchiveError.h"
#include "store/EngineError.h"
#include "store/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <array>
#include <vector>

namespace maintenance {

namespace {

// Warnings in this category carry libzip's own English text, which the user's messages never show.
Q_LOGGING_CATEGORY(archiveLog, "tramvel.archive")

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// libzip's own words go to the log; the user gets what it means in Spanish.
QString zipMessage(zip_error_t* error) {
    // The raw libzip text is logged before mapping. Only the libzip code chooses the Spanish
    // phrase, so related codes share one: a truncated archive (ZIP_ER_EOF) reads the same as a
    // file that is not a zip at all.
    qCWarning(archiveLog).noquote() << QString::fromLocal8Bit(zip_error_strerror(error));
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("no es un archivo zip completo");
    case ZIP_ER_EXISTS:
        return QStringLiteral("nombra dos veces un mismo archivo");
    case ZIP_ER_CRC:
        return QStringLiteral("sus datos no coinciden con su control");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("sus datos comprimidos están dañados");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("está protegido con contraseña");
    case ZIP_ER_NOENT:
        return QStringLiteral("no existe");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("no se puede leer");
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
        return QStringLiteral("no se puede escribir: verifique el destino y su espacio libre");
    case ZIP_ER_MEMORY:
        return QStringLiteral("no hay memoria suficiente");
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("usa un formato que el programa no admite");
    // A code not listed is shown by its number, so any libzip code still yields a message.
    default:
        return QStringLiteral("error %1 del archivo zip").arg(zip_error_code_zip(error));
    }
}

QString archiveMessage(zip* archive) {
    return zipMessage(zip_get_error(archive));
}

// Read size for both entry streaming and fileCrc32: 65536 bytes per chunk.
constexpr std::size_t kChunk = 1 << 16;

} // namespace

ZipReader::ZipReader(const QString& path) : path_(path) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks when it opens the archive, so a
    // damaged archive is refused here rather than during a later read. ZIP_RDONLY keeps the
    // archive unmodified.
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        zip_error_t error;
        // zip_open reports only a code, so a zip_error_t is built from it to reuse zipMessage,
        // then released.
        zip_error_init_with_code(&error, code);
        const QString why = zipMessage(&error);
        zip_error_fini(&error);
        throw ArchiveError(QStringLiteral("El archivo %1 no es una copia de respaldo legible (%2).")
                               .arg(native(path), why));
    }
}

ZipReader::~ZipReader() {
    // zip_discard closes without writing anything, which is all a reader needs.
    if (archive_) zip_discard(archive_);
}

std::uint64_t ZipReader::count() const {
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    // A negative count, which is libzip's failure, is shown as zero entries, so callers see an
    // empty archive rather than an error.
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

ZipEntry ZipReader::entry(std::uint64_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_GUESS, &st) != 0)
        throw ArchiveError(QStringLiteral("El archivo %1 está dañado (%2).")
                               .arg(native(path_), archiveMessage(archive_)));
    ZipEntry e;
    // ZIP_FL_ENC_GUESS lets libzip convert names that lack the UTF-8 flag before they are taken as
    // UTF-8. A missing name becomes empty.
    e.name = QString::fromUtf8(st.name ? st.name : "");
    e.size = st.size;
    e.compressedSize = st.comp_size;
    e.crc = st.crc;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Only Unix external attributes reveal a link: their upper 16 bits hold the file mode, whose
    // type bits are compared with S_IFLNK. Entries from other systems keep isLink false.
    if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX)
        e.isLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    return e;
}

void ZipReader::read(std::uint64_t index, std::uint64_t limit,
                     const std::function<void(const char*, std::size_t)>& sink) const {
    // The unique_ptr calls zip_fclose on every exit, including each throw below.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive_, index, 0), zip_fclose);
    const auto damaged = [&](const QString& why) {
        return ArchiveError(
            QStringLiteral("El archivo %1 está dañado (%2).").arg(native(path_), why));
    };
    if (!file) throw damaged(archiveMessage(archive_));
    std::vector<char> buffer(kChunk);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        // A failed read, such as a CRC mismatch found at the end of the stream, comes back as n <
        // 0 and is described by the entry's own error.
        if (n < 0) throw damaged(zipMessage(zip_file_get_error(file.get())));
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // The total is checked after each chunk. With limit 100000, the first chunk (65536 bytes)
        // reaches the sink. The second brings the total to 131072 and throws before it is passed
        // on, and data already passed stays passed.
        if (total > limit)
            throw damaged(QStringLiteral("una entrada contiene más datos de los que declara"));
        sink(buffer.data(), static_cast<std::size_t>(n));
    }
}

ZipWriter::ZipWriter(const QString& path) : path_(path) {
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = zipMessage(&error);
        zip_error_fini(&error);
        throw ArchiveError(
            QStringLiteral("No se puede crear el archivo %1 (%2).").arg(native(path), why));
    }
}

ZipWriter::~ZipWriter() {
    if (archive_) zip_discard(archive_);
}

void ZipWriter::addFile(const QString& entryName, const QString& sourcePath) {
    zip_source_t* source =
        zip_source_file(archive_, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source)
        throw ArchiveError(QStringLiteral("No se puede leer %1 (%2).")
                               .arg(native(sourcePath), archiveMessage(archive_)));
    const zip_int64_t index =
        zip_file_add(archive_, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // When zip_file_add fails, the source still belongs to the caller and is freed here. On
        // success the archive owns it.
        zip_source_free(source);
        throw ArchiveError(QStringLiteral("No se puede agregar %1 a la copia (%2).")
                               .arg(entryName, archiveMessage(archive_)));
    }
    // The entry is stored without compression; the result of this call is not checked.
    zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

namespace {
// Bridges libzip's C callback to the std::function passed in as the state pointer.
void reportProgress(zip*, double fraction, void* state) {
    (*static_cast<const std::function<void(double)>*>(state))(fraction);
}
} // namespace

void ZipWriter::close(const std::function<void(double)>& progress) {
    // The callback is asked for about every 1% of progress. The pointer to `progress` is used only
    // during zip_close below, while the reference is still valid.
    if (progress)
        zip_register_progress_callback_with_state(
            archive_, 0.01, reportProgress, nullptr,
            const_cast<std::function<void(double)>*>(&progress));
    // On failure archive_ stays set, so the destructor discards it. On success zip_close has
    // already freed the archive, and the pointer is cleared.
    if (zip_close(archive_) != 0)
        throw ArchiveError(QStringLiteral("No se pudo escribir la copia %1 (%2).")
                               .arg(native(path_), archiveMessage(archive_)));
    archive_ = nullptr;
}

std::uint32_t fileCrc32(const QString& path) {
    QFile f;
    try {
        // openRegularFile refuses files that are not regular, and its message is reused as the
        // reason.
        store::openRegularFile(f, path);
    } catch (const store::EngineError& e) {
        throw ArchiveError(QStringLiteral("No se puede leer %1").arg(e.message()));
    }
    // zlib's crc32 with a null buffer returns the initial value, and each chunk extends it. The
    // result is the CRC-32 that zip entries record, comparable with ZipEntry::crc.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::array<char, kChunk> buffer{};
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0) throw ArchiveError(QStringLiteral("No se puede leer %1.").arg(native(path)));
        if (n == 0) break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace maintenance
