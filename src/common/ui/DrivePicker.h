// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace common {

// A drive selector with the folder tree of the chosen drive. "C:" is the file system; "A:"
// is the removable-media directory of the engine configuration (an absent one shows an
// empty tree: a drive without a diskette).
class DrivePicker : public QWidget {
    Q_OBJECT
public:
    DrivePicker(QString removableDir, QWidget* parent = nullptr);

    // Selects drive "C:" and `directory` in its tree.
    void selectDirectory(const QString& directory);
    void selectDrive(const QString& drive); // "C:" or "A:"
    QString drive() const;
    // The folder chosen in the tree, or the drive's root when none is.
    QString directory() const;
    QComboBox* driveBox() const { return drives_; }
    QTreeView* tree() const { return tree_; }

private:
    QString rootOf(const QString& drive) const;
    void showPending();
    QString removableDir_;
    QString pending_; // the folder to select once the model has read it
    QComboBox* drives_;
    QTreeView* tree_;
    QFileSystemModel* model_;
};

} // namespace common
