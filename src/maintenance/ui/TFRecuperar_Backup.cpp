// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/TFRecuperar_Backup.h"

#include "common/ui/ScreenControls.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/ui/BackupFileDialogs.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace maintenance::ui {

namespace {

// "1 234 KB": blanks between thousands, as every amount of the program.
QString sizeText(qint64 bytes) {
    // Rounds up to whole kilobytes: 0 gives "0 KB", 1 gives "1 KB", 1024 gives "1 KB" and 1025
    // gives "2 KB". Blanks go in from the right every three digits: "1234567" becomes "1234 567",
    // then "1 234 567". The test i > 0 stops a leading blank, so "123456" becomes "123 456".
    QString digits = QString::number((bytes + 1023) / 1024);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return digits + QStringLiteral(" KB");
}

} // namespace

// rules_ is built on the module and its dialogs and is used by restore and by done(). chooseFile_
// starts as chooseBackupArchive.
TFRecuperar_Backup::TFRecuperar_Backup(store::TDModulo& dm, shell::MenuView& menu, QWidget* parent)
    : QDialog(parent), dm_(dm), menu_(menu), rules_(dm, dm.dialogs()),
      Edit1(common::makeEdit(this, "Edit1", 255)), progress_(new QProgressBar(this)),
      chooseFile_(chooseBackupArchive) {
    setObjectName(QStringLiteral("TFRecuperar_Backup"));
    setWindowTitle(QStringLiteral("Recuperación de la Copia de Respaldo"));
    auto* group = new QGroupBox(QStringLiteral("  Selección del Archivo a Recuperar  "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Edit1 is created on the dialog and moved into the group that lays it out.
    Edit1->setParent(group);
    // The archives of every backup place, newest first; "&Abrir" stays for one from elsewhere.
    archives_ = new QTreeWidget(group);
    archives_->setObjectName(QStringLiteral("ListaCopias"));
    archives_->setHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Tamaño"),
                                QStringLiteral("Lugar"), QStringLiteral("Estado")});
    archives_->setRootIsDecorated(false);
    // Places of the same network share differ at their end: keep both ends in sight.
    archives_->setTextElideMode(Qt::ElideMiddle);
    archives_->setSelectionMode(QAbstractItemView::SingleSelection);
    archives_->header()->setStretchLastSection(false);
    // Only the "Lugar" column stretches. The other three are sized to their contents in
    // listArchives.
    archives_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    BitBtn2 = common::makeButton(group, "BitBtn2", QStringLiteral("&Abrir"),
                                 QStringLiteral("Selección del Archivo a Importar"));
    auto* byDefault = common::makeButton(group, "BitBtn4", QStringLiteral("Directorio por Defecto"),
                                         QStringLiteral("Se Posiciona en Directorio por Defecto"));
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(BitBtn2);
    groupButtons->addWidget(byDefault);
    groupButtons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(archives_);
    groupLayout->addWidget(Edit1);
    groupLayout->addLayout(groupButtons);
    BitBtn1 = common::makeButton(this, "BitBtn1", QStringLiteral("&Recuperar Base de Datos"),
                                 QStringLiteral("Recuparar Base de Datos de Archivo de Respaldo"));
    auto* back = common::makeButton(this, "BitBtn3", QStringLiteral("&Volver"),
                                    QStringLiteral("Pantalla Anterior"));
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    resize(760, 460);
    // Choosing a row fills Edit1 and enables "&Recuperar Base de Datos".
    connect(archives_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { archiveChosen(item); });
    connect(BitBtn2, &QPushButton::clicked, this, &TFRecuperar_Backup::BitBtn2Click);
    connect(byDefault, &QPushButton::clicked, this, &TFRecuperar_Backup::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRecuperar_Backup::BitBtn1Click);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRecuperar_Backup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Reset on every show: "&Recuperar Base de Datos" stays disabled until an archive is chosen from
// the list or through "&Abrir".
void TFRecuperar_Backup::FormActivate() {
    databaseDir_ = dm_.databaseDirectory();
    QDir().mkpath(defaultBackupDirectory(databaseDir_));
    BitBtn1->setEnabled(false);
    Edit1->clear();
    listArchives();
    BitBtn2->setFocus();
    // An empty bar: a range of 0 to 0 would show Qt's busy animation.
    progress_->setRange(0, 1);
    progress_->setValue(0);
}

void TFRecuperar_Backup::listArchives() {
    // Blocking signals stops the rebuild and the final setCurrentItem from calling archiveChosen.
    const QSignalBlocker quiet(archives_);
    archives_->clear();
    for (const ArchiveInfo& a :
         maintenance::listArchives(backupPlaces(databaseDir_, dm_.config()))) {
        auto* item = new QTreeWidgetItem(
            archives_,
            {a.day.toString(QStringLiteral("dd/MM/yyyy")), sizeText(a.size), a.place,
             a.verified ? QStringLiteral("verificado") : QStringLiteral("sin verificar")});
        // The full path is kept in column 0's UserRole, because the visible columns hold only the
        // date, size, place and state.
        item->setData(0, Qt::UserRole, a.path);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(2, QDir::toNativeSeparators(a.path));
    }
    // Column 2 is skipped because it already stretches to the remaining width.
    for (int c = 0; c < 4; ++c)
        if (c != 2) archives_->resizeColumnToContents(c);
    // No row is chosen at first, so the clerk must pick an archive.
    archives_->setCurrentItem(nullptr);
}

void TFRecuperar_Backup::archiveChosen(QTreeWidgetItem* item) {
    // A null item means the choice was cleared. Edit1 and the button are left to whoever cleared
    // it.
    if (!item) return;
    Edit1->setText(QDir::toNativeSeparators(item->data(0, Qt::UserRole).toString()));
    BitBtn1->setEnabled(true);
}

void TFRecuperar_Backup::BitBtn2Click() {
    // The chooser opens in the default backup folder and returns a path with native separators, or
    // empty on cancel.
    const QString chosen = chooseFile_(this, defaultBackupDirectory(databaseDir_));
    if (chosen.isEmpty()) return;
    Edit1->setText(chosen);
    BitBtn1->setEnabled(true);
}

void TFRecuperar_Backup::BitBtn4Click() {
    // Clears the choice. Clearing the tree's current item then calls archiveChosen with null,
    // which does nothing.
    BitBtn1->setEnabled(false);
    Edit1->clear();
    archives_->setCurrentItem(nullptr);
}

void TFRecuperar_Backup::BitBtn1Click() {
    // The path in Edit1, possibly typed by the clerk, goes back to forward slashes. The progress
    // hook resets the range on each call because only restore knows the total. The busy hook
    // pushes or pops the wait cursor.
    const RestoreRules::Outcome outcome = rules_.restore(
        QDir::fromNativeSeparators(Edit1->text()), QDateTime::currentDateTime(),
        [this](int done, int total) {
            progress_->setRange(0, total);
            progress_->setValue(done);
            // The window keeps painting while the archive is checked and extracted.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        [](bool busy) {
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        });
    // With no file to restore, focus goes to "&Abrir". After a successful restore the button is
    // disabled until a new archive is chosen.
    if (outcome == RestoreRules::Outcome::NoFile) BitBtn2->setFocus();
    if (outcome == RestoreRules::Outcome::Restored) BitBtn1->setEnabled(false);
}

void TFRecuperar_Backup::done(int result) {
    // Accept, reject and closing all end in done(), so afterClose runs with the menu however the
    // dialog closes, before QDialog hides it.
    rules_.afterClose(menu_);
    QDialog::done(result);
}

} // namespace maintenance::ui
