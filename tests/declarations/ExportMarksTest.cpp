// SPDX-License-Identifier: GPL-3.0-or-later
// The mark the export run leaves on a declaration: recorded once its file is written, by the
// screen's run and by tramvel-admin exportar alike, replaced by a later run, never left by a
// failed one.
#include "declarations/ExportMarks.h"
#include "declarations/ExportRun.h"
#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Marks = std::map<int, QDate>;

// Progress sink that ignores every call, so runExport can be driven with no screen attached.
struct QuietProgress : declarations::ExportProgress {
    void setStatus(const QString&) override {}
    void step() override {}
    void finish() override {}
    void setMaximum(int) override {}
};

// No diskette is asked for: every run here writes into a folder.
struct NoDrive : ports::Drives {
    // freeSpace reports nothing free, and create records a gtest failure before returning null, so
    // a run that tries the diskette shows up as a failed test instead of passing quietly.
    std::int64_t freeSpace() override { return 0; }
    std::unique_ptr<ports::DriveFile> create(const QString&) override {
        ADD_FAILURE() << "a diskette was written";
        return nullptr;
    }
};

TEST(ExportMarks, TheRunMarksTheMonthOnceItsFileIsWrittenAndALaterRunReplacesTheDay) {
    fixtures::DeclarationModule m(fixtures::workedExampleRows());
    store::Database& db = m.dm->database();
    QTemporaryDir dest;
    NoDrive drive;
    QuietProgress progress;

    // A destination that cannot be made fails the run, which leaves no mark.
    const QString blocked = QDir(dest.path()).filePath("archivo");
    // A plain file named "archivo" is made first, so the destination "archivo/sub" cannot be
    // created as a folder beneath a regular file; that run must throw and leave exportedMonths
    // empty for agent 1 and 2007.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_ANY_THROW(
        declarations::runExport(*m.dm, QDir(blocked).filePath("sub"), drive, progress));
    EXPECT_EQ(declarations::exportedMonths(db, 1, 2007), Marks());

    // A successful run into the temporary folder must report written, and its first file must
    // exist on disk. Only then is month 12 of 2007 marked, with the day the module's clock reads,
    // 2008-01-15.
    const auto result = declarations::runExport(*m.dm, dest.path(), drive, progress);
    ASSERT_TRUE(result.written);
    EXPECT_TRUE(QFile::exists(result.files.front()));
    EXPECT_EQ(declarations::exportedMonths(db, 1, 2007), (Marks{{12, QDate(2008, 1, 15)}}));

    // With the clock moved to 2008-02-01, a second run replaces December's day instead of adding
    // an entry: the map still holds the single key 12.
    m.clock.set(QDate(2008, 2, 1));
    declarations::runExport(*m.dm, dest.path(), drive, progress);
    EXPECT_EQ(declarations::exportedMonths(db, 1, 2007), (Marks{{12, QDate(2008, 2, 1)}}));
    // Another year, another agent: nothing.
    EXPECT_EQ(declarations::exportedMonths(db, 1, 2008), Marks());
    EXPECT_EQ(declarations::exportedMonths(db, 2, 2007), Marks());
}

TEST(ExportMarks, OnlyRealMonthsAndDaysAreRecorded) {
    fixtures::DeclarationModule m(fixtures::workedExampleRows());
    store::Database& db = m.dm->database();
    // recordExport rejects month 13, month 0 and a null date with store::EngineError and stores
    // nothing for them. Months 5 and 6 are then recorded and each keeps its own day.
    EXPECT_THROW(declarations::recordExport(db, 1, 2007, 13, QDate(2008, 1, 2)),
                 store::EngineError);
    EXPECT_THROW(declarations::recordExport(db, 1, 2007, 0, QDate(2008, 1, 2)), store::EngineError);
    EXPECT_THROW(declarations::recordExport(db, 1, 2007, 5, QDate()), store::EngineError);
    declarations::recordExport(db, 1, 2007, 5, QDate(2008, 1, 2));
    declarations::recordExport(db, 1, 2007, 6, QDate(2008, 1, 3));
    EXPECT_EQ(declarations::exportedMonths(db, 1, 2007),
              (Marks{{5, QDate(2008, 1, 2)}, {6, QDate(2008, 1, 3)}}));
}

TEST(ExportMarks, TheCommandMarksWhatItWroteAndNothingWhenItFails) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::workedExampleRows());
    QTemporaryDir dest;
    // runAdmin drives tramvel-admin exportar against the fixture's database folder. Asking for
    // month 10 of 2007 ends with status 1, and that failure must leave no mark at all.
    auto r = fixtures::runAdmin(
        {"exportar", "--dir", db.dir(), "--anio", "2007", "--mes", "10", "--destino", dest.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(declarations::exportedMonths(*db.open(), 1, 2007), Marks());

    r = fixtures::runAdmin(
        {"exportar", "--dir", db.dir(), "--anio", "2007", "--mes", "12", "--destino", dest.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The database is opened afresh, so the mark is read back from what the command stored. The
    // command runs without the fixture clock, so its day is compared with today's date.
    const Marks marks = declarations::exportedMonths(*db.open(), 1, 2007);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.begin()->first, 12);
    EXPECT_EQ(marks.begin()->second, QDate::currentDate());
}

} // namespace
