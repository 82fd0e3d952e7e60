// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/DrivePicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace common {

DrivePicker::DrivePicker(QString removableDir, QWidget* parent)
    : QWidget(parent), removableDir_(std::move(removableDir)), drives_(new QComboBox(this)),
      tree_(new QTreeView(this)), model_(new QFileSystemModel(this)) {
    drives_->setObjectName(QStringLiteral("DriveComboBox1"));
    // Only these two entries exist; rootOf maps "A:" to the removable directory and any other text
    // to the file system root.
    drives_->addItems({QStringLiteral("C:"), QStringLiteral("A:")});
    tree_->setObjectName(QStringLiteral("DirectoryListBox1"));
    // Folders only, without "." and "..".
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    tree_->setModel(model_);
    // Column 0 is the name; the other columns (size, type, date) are hidden, as is the header.
    for (int c = 1; c < model_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->header()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drives_);
    layout->addWidget(tree_);
    connect(drives_, &QComboBox::currentTextChanged, this, [this](const QString& d) {
        // A drive chosen by hand drops any folder still waiting to be shown, so a late load does
        // not pull the tree back to it.
        pending_.clear();
        selectDrive(d);
    });
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { showPending(); });
    // The model sorts a folder a moment after it arrives, which moves the rows under the view.
    connect(model_, &QFileSystemModel::layoutChanged, this, [this] { showPending(); });
    // A click by the clerk also drops the waiting folder.
    connect(tree_, &QTreeView::clicked, this, [this] { pending_.clear(); });
    selectDrive(QStringLiteral("C:"));
}

QString DrivePicker::rootOf(const QString& drive) const {
    return drive == QLatin1String("A:") ? removableDir_ : QDir::rootPath();
}

void DrivePicker::selectDrive(const QString& drive) {
    if (drives_->currentText() != drive) {
        // Blocked so that setting the text here does not run the connection above and clear a
        // waiting folder.
        const QSignalBlocker block(drives_);
        drives_->setCurrentText(drive);
    }
    const QString root = rootOf(drive);
    // An absent removable directory: nothing shown, the tree disabled, and directory() returns an
    // empty string.
    if (!QFileInfo(root).isDir()) {
        tree_->setRootIndex(QModelIndex());
        tree_->setEnabled(false);
        return;
    }
    tree_->setEnabled(true);
    const QModelIndex index = model_->index(root);
    // "A:" roots the view at its directory; "C:" keeps the whole file system visible and only
    // makes the root current.
    tree_->setRootIndex(drive == QLatin1String("A:") ? index : QModelIndex());
    tree_->setCurrentIndex(index);
}

QString DrivePicker::drive() const {
    return drives_->currentText();
}

void DrivePicker::selectDirectory(const QString& directory) {
    selectDrive(QStringLiteral("C:"));
    // Set after the drive, since selecting the drive makes its root the current folder.
    pending_ = directory;
    showPending();
}

// The model reads folders in the background: the folder to select is shown once the folders
// above it are loaded, and again as each one arrives.
void DrivePicker::showPending() {
    if (pending_.isEmpty()) return;
    const QModelIndex index = model_->index(pending_);
    // While the model does not know the path the folder stays waiting, and the next load or
    // re-sort tries again.
    if (!index.isValid()) return;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString DrivePicker::directory() const {
    const QString root = rootOf(drive());
    if (!QFileInfo(root).isDir()) return {};
    const QModelIndex current = tree_->currentIndex();
    // With no current row, the drive's root stands for the choice.
    return current.isValid() ? model_->filePath(current) : root;
}

} // namespace common
