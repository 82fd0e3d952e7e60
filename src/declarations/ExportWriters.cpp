// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportWriters.h"
#include "store/FileSync.h"

#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "store/EngineError.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/statvfs.h>

#include <vector>

namespace declarations {

namespace {

// A file written through QSaveFile: a temporary file beside the final name, renamed over it
// on commit and removed when abandoned.
class SavedFile : public ports::DriveFile {
public:
    explicit SavedFile(const QString& path, std::int64_t* counter = nullptr, bool flushEach = false)
        : file_(path), counter_(counter), flushEach_(flushEach) {
        if (!file_.open(QIODevice::WriteOnly)) {
            const int error = errno;
            throw ports::DriveError(
                QStringLiteral("No se puede crear el archivo %1: %2.")
                    .arg(QDir::toNativeSeparators(path), store::fileErrorText(file_, error)));
        }
    }
    void write(const QByteArray& bytes) override {
        store::writePoint();
        if (file_.write(bytes) != bytes.size()) fail();
        if (flushEach_ && !file_.flush()) fail();
        if (counter_) *counter_ += bytes.size();
    }
    // The bytes still in the buffer are written here; a disk that fills up now must stop the
    // commit, which would otherwise rename the short file into place.
    // QSaveFile syncs before its rename but goes on when the sync fails: a diskette or stick
    // that did not take the bytes must not be told written, so the sync is done and checked
    // here, and so is the directory's after the rename.
    void commit() override {
        store::writePoint();
        if (!file_.flush()) fail();
        const QString path = file_.fileName();
        onDisk([&] { store::syncDescriptor(file_.handle(), path); });
        if (!file_.commit()) fail();
        onDisk([&] { store::syncDirectory(QFileInfo(path).absolutePath()); });
    }

private:
    template <class F> void onDisk(F&& f) {
        try {
            f();
        } catch (const store::EngineError& e) {
            file_.cancelWriting();
            throw ports::DriveError(e.message());
        }
    }
    [[noreturn]] void fail() {
        const QString why = store::fileErrorText(file_, errno);
        file_.cancelWriting();
        throw ports::DriveError(QStringLiteral("No se puede grabar el archivo %1: %2.")
                                    .arg(QDir::toNativeSeparators(file_.fileName()), why));
    }

    QSaveFile file_;
    std::int64_t* counter_;
    bool flushEach_;
};

// Runs a writer step, turning a drive failure into the export's own error.
template <class F> auto onDrive(F&& f) {
    try {
        return f();
    } catch (const ports::DriveError& e) {
        throw ExportError(e.message());
    }
}

// The progress of one line written.
void showLine(const ExportLine& line, ExportView& view) {
    if (!line.statusBefore.isEmpty()) view.setStatus(line.statusBefore);
    view.step();
    if (line.endsOperation) view.step();
}

void writeLine(ports::DriveFile& out, const ExportLine& line, ExportView& view) {
    onDrive([&] { out.write(line.bytes); });
    showLine(line, view);
}

QByteArray continuation(int nextDisk) {
    return record::line({QStringLiteral("D00"), QString::number(nextDisk)}).toLatin1() +
           QByteArrayLiteral("\r\n");
}

// The progress bar is hidden and reset however the writer ends.
struct FinishView {
    ExportView& view;
    ~FinishView() { view.finish(); }
};

} // namespace

QString writeToDirectory(const DeclarationFile& file, const QString& directory, ExportView& view) {
    FinishView finish{view};
    const QString name = exportFileName(1, file.passCode);
    DirectoryDrive drive(directory);
    auto out = onDrive([&] { return drive.create(name); });
    // A folder has no diskette to fill: the lines go down in large pieces, and the progress
    // follows each piece's lines once it is written.
    constexpr std::size_t kPiece = 1 << 16;
    std::vector<char> piece;
    piece.reserve(2 * kPiece);
    std::size_t shown = 0;
    const auto writePiece = [&](std::size_t upTo) {
        const auto bytes =
            QByteArray::fromRawData(piece.data(), static_cast<qsizetype>(piece.size()));
        onDrive([&] { out->write(bytes); });
        piece.clear(); // keeps its room
        for (; shown < upTo; ++shown)
            showLine(file.lines[shown], view);
    };
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const QByteArray& bytes = file.lines[i].bytes;
        piece.insert(piece.end(), bytes.cbegin(), bytes.cend());
        if (piece.size() >= kPiece) writePiece(i + 1);
    }
    writePiece(file.lines.size());
    onDrive([&] { out->commit(); });
    return QDir(directory).filePath(name);
}

DisketteResult writeToDiskettes(const DeclarationFile& file, ports::Drives& drive,
                                ports::Dialogs& dialogs, ExportView& view) {
    FinishView finish{view};
    if (drive.freeSpace() <= kFirstDisketteFree) return DisketteResult::NoRoom;
    int disk = 1;
    auto out = onDrive([&] { return drive.create(exportFileName(disk, file.passCode)); });
    for (const ExportLine& line : file.lines) {
        while (drive.freeSpace() <= kDisketteFullBelow) {
            onDrive([&] {
                out->write(continuation(disk + 1));
                out->commit();
            });
            out.reset();
            const QString caption = QString::fromUtf8(kDisketteCaption) + QString::number(disk + 1);
            // The full diskette is still in the drive, so the request shows at least once.
            while (drive.freeSpace() < kEmptyDisketteFree)
                if (dialogs.message(caption, QString::fromUtf8(kDisketteText),
                                    ports::Dialogs::Buttons::OkCancel) ==
                    ports::Dialogs::Answer::Cancel)
                    return DisketteResult::Cancelled;
            ++disk;
            out = onDrive([&] { return drive.create(exportFileName(disk, file.passCode)); });
        }
        writeLine(*out, line, view);
    }
    onDrive([&] { out->commit(); });
    return DisketteResult::Complete;
}

std::unique_ptr<ports::DriveFile> createFlushedFile(const QString& path) {
    return std::make_unique<SavedFile>(path, nullptr, true);
}

DirectoryDrive::DirectoryDrive(QString root) : root_(std::move(root)) {}

std::int64_t DirectoryDrive::freeSpace() {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(root_).constData(), &s) != 0) return 0;
    return static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
}

std::unique_ptr<ports::DriveFile> DirectoryDrive::create(const QString& fileName) {
    return std::make_unique<SavedFile>(QDir(root_).filePath(fileName));
}

SimulatedDiskettes::SimulatedDiskettes(QString destination, std::int64_t capacity)
    : destination_(std::move(destination)), capacity_(capacity) {}

QString SimulatedDiskettes::directoryOf(int disk) const {
    return QDir(destination_).filePath(QStringLiteral("disco-%1").arg(disk));
}

void SimulatedDiskettes::insertBlank() {
    ++disk_;
    used_ = 0;
    if (!QDir().mkpath(directoryOf(disk_)))
        throw ports::DriveError(QStringLiteral("No se puede crear el directorio %1.")
                                    .arg(QDir::toNativeSeparators(directoryOf(disk_))));
}

std::int64_t SimulatedDiskettes::freeSpace() {
    return disk_ == 0 ? 0 : std::max<std::int64_t>(0, capacity_ - used_);
}

std::unique_ptr<ports::DriveFile> SimulatedDiskettes::create(const QString& fileName) {
    if (disk_ == 0) throw ports::DriveError(QStringLiteral("No hay disquete en la unidad A:."));
    return std::make_unique<SavedFile>(QDir(directoryOf(disk_)).filePath(fileName), &used_);
}

} // namespace declarations
