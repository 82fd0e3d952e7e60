#include "declarations/ExportWriters.h"

#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "store/FileSync.h"

#include <QDir>
#include <QSaveFile>

#include <sys/statvfs.h>

namespace declarations {

namespace {

// A file written through QSaveFile: a temporary file beside the final name, renamed over it
// on commit and removed when abandoned.
class SavedFile : public ports::DriveFile {
public:
    explicit SavedFile(const QString& path, std::int64_t* counter = nullptr, bool flushEach = false)
        : file_(path), counter_(counter), flushEach_(flushEach) {
        if (!file_.open(QIODevice::WriteOnly))
            throw ports::DriveError(QStringLiteral("No se puede crear el archivo %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file_.errorString()));
    }
    void write(const QByteArray& bytes) override {
        store::writePoint();
        if (file_.write(bytes) != bytes.size()) fail();
        if (flushEach_ && !file_.flush()) fail();
        if (counter_) *counter_ += bytes.size();
    }
    void commit() override {
        store::writePoint();
        if (!file_.commit()) fail();
    }

private:
    [[noreturn]] void fail() {
        const QString why = file_.errorString();
        file_.cancelWriting();
        throw ports::DriveError(QStringLiteral("No se puede grabar el archivo %1: %2")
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

void writeLine(ports::DriveFile& out, const ExportLine& line, ExportView& view) {
    if (!line.statusBefore.isEmpty()) view.setStatus(line.statusBefore);
    onDrive([&] { out.write(line.bytes); });
    view.step();
    if (line.endsOperation) view.step();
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
    for (const ExportLine& line : file.lines)
        writeLine(*out, line, view);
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
