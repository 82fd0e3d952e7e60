// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct zip;
struct zip_file;

namespace maintenance {

// One entry of an archive as its central directory declares it.
struct ZipEntry {
    QString name;
    std::uint64_t size = 0;           // uncompressed
    std::uint64_t compressedSize = 0; // as stored
    std::uint32_t crc = 0;
    bool isLink = false; // a Unix symbolic link
};

// A zip archive opened for reading; every failure is an ArchiveError.
class ZipReader {
public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::uint64_t count() const;
    ZipEntry entry(std::uint64_t index) const;
    // Streams the entry's data to `sink` in chunks; the archive's CRC is checked at the end.
    // At most `limit` bytes are accepted: an entry that yields more is refused.
    void read(std::uint64_t index, std::uint64_t limit,
              const std::function<void(const char*, std::size_t)>& sink) const;

private:
    QString path_;
    zip* archive_ = nullptr;
};

// A new archive whose entries are stored without compression (table files are encrypted and
// would not shrink). Nothing is written until close(); until then the file does not exist.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter(); // discards an archive that was not closed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addFile(const QString& entryName, const QString& sourcePath);
    // Writes the archive; `progress` gets the fraction written, from 0 to 1.
    void close(const std::function<void(double)>& progress = {});

private:
    QString path_;
    zip* archive_ = nullptr;
};

// CRC-32 of a file's bytes, as zip archives record it.
std::uint32_t fileCrc32(const QString& path);

} // namespace maintenance
