// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace store {

// tramvel-admin beside the running program, else the one of the build, else on the PATH.
QString checkerProgram();

// A table file from outside the database directory, with the table it must hold.
struct OutsideFile {
    QString path;
    const TableDef* def = nullptr;
    qint64 size = -1; // known before the file is written; else read from the file
};

// Checks table files that come from outside the database directory (a restored archive, a
// reference update, a file to repair) before anything uses them: the key opens each, its
// pages are sound and its schema is exactly the catalogue's. The checks run in child
// processes (`tramvel-admin verificar-archivo`), so a file that makes the engine fail costs
// only its child; such a file is refused like any other. A small set goes to one child; a
// large one is shared by size among a child per core. Throws EngineError with the reason of
// the first file refused.
void verifyOutsideFiles(const std::vector<OutsideFile>& files);

// The same with an explicit checker program, which is called as
// `<program> verificar-archivo TABLA ARCHIVO [TABLA ARCHIVO ...]`, names on its output each
// file as it starts on it, and answers with its exit status. `timeoutMs` is the time allowed
// for each file.
void verifyOutsideFiles(const std::vector<OutsideFile>& files, const QString& program,
                        int timeoutMs = 120000);

// The same check started in the background: the children run while the caller does other
// work (a restore writes its copy of the current set meanwhile). finish() waits for them and
// throws as verifyOutsideFiles does; a check never finished is stopped with its owner.
class OutsideFilesCheck {
public:
    // Below `shareFrom` bytes in all, the files go to one child: another costs its start.
    static constexpr qint64 kShareFrom = 8 * 1024 * 1024;
    // Called with each share's files just before its child starts on them, the share of the
    // largest file first: a caller that writes the files (a restore extracting an archive)
    // writes the rest while the first child works.
    using BeforeShare = std::function<void(const std::vector<OutsideFile>&)>;

    explicit OutsideFilesCheck(const std::vector<OutsideFile>& files,
                               const QString& program = checkerProgram(), int timeoutMs = 120000,
                               qint64 shareFrom = kShareFrom, const BeforeShare& before = {});
    OutsideFilesCheck(const std::vector<OutsideFile>& files, const BeforeShare& before)
        : OutsideFilesCheck(files, checkerProgram(), 120000, kShareFrom, before) {}
    ~OutsideFilesCheck();
    OutsideFilesCheck(const OutsideFilesCheck&) = delete;
    OutsideFilesCheck& operator=(const OutsideFilesCheck&) = delete;
    void finish();

private:
    void stop();
    struct Child;
    std::vector<std::unique_ptr<Child>> children_;
    QStringList order_; // every file, as given
    QString program_;
    int timeoutMs_;
};

// One file alone.
void verifyOutsideFile(const QString& path, const TableDef& def);
void verifyOutsideFile(const QString& path, const TableDef& def, const QString& program,
                       int timeoutMs = 120000);

// What the checker writes before it starts on a file, followed by the file's path.
inline constexpr const char* kCheckingPrefix = "verificando ";

} // namespace store
