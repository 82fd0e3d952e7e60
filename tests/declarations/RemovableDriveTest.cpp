// SPDX-License-Identifier: GPL-3.0-or-later
// Drive A: over a mount point: a directory with nothing mounted on it holds no diskette.
#include "declarations/ExportRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(RemovableDrive, AMissingOrUnmountedDirectoryHoldsNoDiskette) {
    QTemporaryDir tmp;
    const QString plain = QDir(tmp.path()).filePath("floppy0");
    ASSERT_TRUE(QDir().mkpath(plain));
    for (const QString& dir : {QDir(tmp.path()).filePath("ausente"), plain}) {
        SCOPED_TRACE(dir.toStdString());
        declarations::RemovableDrive drive(dir);
        EXPECT_FALSE(drive.hasMedium());
        EXPECT_EQ(drive.freeSpace(), 0);
        EXPECT_THROW(drive.create("1123.dra"), ports::DriveError);
    }
    EXPECT_TRUE(QDir(plain).entryList(QDir::Files).isEmpty());
    // The root of a file system is where one is mounted.
    EXPECT_TRUE(declarations::RemovableDrive(QDir::rootPath()).hasMedium());
}

TEST(ExportDestination, OnlyAPathOnDriveANamesTheDiskettes) {
    EXPECT_TRUE(declarations::isDisketteDestination("A:\\"));
    EXPECT_TRUE(declarations::isDisketteDestination("a:\\sub"));
    EXPECT_FALSE(declarations::isDisketteDestination("/home/a:/ddjj"));
    EXPECT_FALSE(declarations::isDisketteDestination("C:\\Base\\ddjj"));
}
