// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ui/TFProgresoDisco.h"
#include "maintenance/ui/BackupReminder.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ScreenControls.h"
#include "declarations/ExportRun.h"
#include "reports/TQRDeclaracionJurada.h"
#include "reports/ui/QtReportPrinter.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace declarations::ui {

namespace {

// Index 0 of the drive combo, "C:", browses from the file system root. Index 1, "A:", browses
// removableDir_, and driveChosen and destination test for that index.
constexpr const char* kDriveC = "C:";
constexpr const char* kDriveA = "A:";
constexpr const char* kDdjj = "ddjj";
// The first entry of the result text in Memo1. Its embedded newline makes it two lines tall.
constexpr const char* kCompleted = "La Generación del Disquette se ha Completado \ncon Exito.";

using common::BusyCursor;

} // namespace

// The status label and the progress bar as the writers drive them. Between lines the event
// loop repaints the window; what the user types or clicks waits for the run to end.
class TFProgresoDisco::Progress : public declarations::ExportProgress {
public:
    explicit Progress(TFProgresoDisco& s) : s_(s) {}
    void setStatus(const QString& text) override {
        s_.Label4->setText(text);
        // Events are served after each update because runExport runs on the GUI thread, and
        // without this the label would not repaint until the run ended.
        serve();
    }
    void step() override {
        // The step is capped at the maximum. For example, with a maximum of 10, a twelfth step
        // leaves the bar at 10.
        if (s_.ProgressBar1->value() < s_.ProgressBar1->maximum())
            s_.ProgressBar1->setValue(s_.ProgressBar1->value() + 1);
        serve();
    }
    void finish() override {
        s_.ProgressBar1->hide();
        // Hiding the bar and resetting it to 0 leaves it ready for the next run.
        s_.ProgressBar1->setValue(0);
    }
    void setMaximum(int maximum) override { s_.ProgressBar1->setMaximum(maximum); }

private:
    // Excluded input is not lost: clicks and keys stay queued until the event loop runs normally
    // again.
    static void serve() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    TFProgresoDisco& s_;
};

// The dialog owns a default drive built on removableDir_, which comes from the configuration, and
// a Qt report printer. driveA_ and printer_ point at these owned objects, and the rest of the code
// reaches them only through those pointers.
TFProgresoDisco::TFProgresoDisco(store::TDModulo& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), removableDir_(dm.config().removableMediaDir()),
      ownDrive_(std::make_unique<declarations::RemovableDrive>(removableDir_)),
      ownPrinter_(std::make_unique<reports::QtReportPrinter>(dm, this)), driveA_(ownDrive_.get()),
      printer_(ownPrinter_.get()) {
    setObjectName(QStringLiteral("TFProgresoDisco"));
    setWindowTitle(QStringLiteral("Aguarde un Momento"));
    setModal(true);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    auto* period = new QGroupBox(QString::fromUtf8("Se Procederá a Generar el Informe del"), this);
    period->setObjectName(QStringLiteral("GroupBox1"));
    DBEAnio = common::makeEdit(period, "DBEAnio", 4);
    DBEAnticipo = common::makeEdit(period, "DBEAnticipo", 2);
    for (QLineEdit* e : {DBEAnio, DBEAnticipo})
        e->setReadOnly(true);
    auto* periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(new QLabel(QString::fromUtf8("Año:"), period));
    periodLayout->addWidget(DBEAnio);
    periodLayout->addWidget(new QLabel(QStringLiteral("Anticipo :"), period));
    periodLayout->addWidget(DBEAnticipo);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QString::fromUtf8(kCompleted));
    // Memo1 stays hidden until a run completes, and FormActivate enables "&Comenzar a Generar"
    // only while it is hidden.
    Memo1->hide();

    auto* destino = new QGroupBox(QString::fromUtf8("Destino de la Declaración"), this);
    destino->setObjectName(QStringLiteral("GroupBox2"));
    DriveComboBox1 = new QComboBox(destino);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // The index order is relied on elsewhere: index 1 means the removable drive in driveChosen and
    // in destination.
    DriveComboBox1->addItems({QString::fromLatin1(kDriveC), QString::fromLatin1(kDriveA)});
    model_ = new QFileSystemModel(this);
    // The tree lists folders only, without files and without the "." and ".." entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    DirectoryListBox1 = new QTreeView(destino);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(model_);
    // Only the name column is kept, because the size, type and date columns mean nothing for a
    // destination folder.
    for (int c = 1; c < model_->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setMinimumHeight(180);
    BitBtn3 = common::makeButton(destino, "BitBtn3", QStringLiteral("Directorio por Defecto"),
                                 QStringLiteral("Directorio por Defecto"));
    auto* destinoLayout = new QVBoxLayout(destino);
    destinoLayout->addWidget(DriveComboBox1);
    destinoLayout->addWidget(DirectoryListBox1);
    destinoLayout->addWidget(BitBtn3);

    BComenzar = common::makeButton(this, "BComenzar", QStringLiteral("&Comenzar a Generar"),
                                   QString::fromUtf8("Comenzar con la Generación"));
    BVolver = common::makeButton(this, "BVolver", QStringLiteral("&Volver"),
                                 QStringLiteral("Pantalla Anterior"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BComenzar);
    buttons->addStretch();
    buttons->addWidget(BVolver);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Memo1);
    layout->addWidget(period);
    layout->addWidget(destino);
    layout->addLayout(buttons);
    resize(460, 480);

    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, &TFProgresoDisco::driveChosen);
    // Rows arrive and are sorted after a folder reports it is loaded, each move able to push the
    // chosen folder out of view; every one of them shows it again, once the view has laid out.
    connect(model_, &QFileSystemModel::directoryLoaded, this, &TFProgresoDisco::showPending);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TFProgresoDisco::showPending,
            Qt::QueuedConnection);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &TFProgresoDisco::showPending,
            Qt::QueuedConnection);
    // A click means the user has chosen, so the pending folder is dropped and later loads no
    // longer pull the selection back.
    connect(DirectoryListBox1, &QTreeView::clicked, this, [this] { pending_.clear(); });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // currentChanged also fires when showPending selects the pending folder itself, so
                // the folder is dropped only when the selection moves somewhere else, for example
                // by the keyboard.
                if (!pending_.isEmpty() && model_->filePath(current) != pending_) pending_.clear();
            });
    connect(BitBtn3, &QPushButton::clicked, this, &TFProgresoDisco::BitBtn3Click);
    connect(BComenzar, &QPushButton::clicked, this, &TFProgresoDisco::BComenzarClick);
    connect(BVolver, &QPushButton::clicked, this, &TFProgresoDisco::BVolverClick);
}

TFProgresoDisco::~TFProgresoDisco() = default;

void TFProgresoDisco::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

void TFProgresoDisco::FormActivate() {
    // After a completed run Memo1 stays visible, so showing the dialog again without "&Volver"
    // keeps the button disabled.
    BComenzar->setEnabled(Memo1->isHidden());
    try {
        // databaseDir_ must be read before showDefaultDirectory, which builds the default
        // destination from it.
        databaseDir_ = dm_.databaseDirectory();
        const store::Table& decl = *dm_.TDecl_juradas;
        DBEAnio->setText(decl.field(QStringLiteral("Anio")).displayText());
        DBEAnticipo->setText(decl.field(QStringLiteral("Anticipo")).displayText());
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    showDefaultDirectory();
    BVolver->setFocus();
    // A range of 0 to 0 puts the bar in its busy state. setMaximum gives it a real range once a
    // run reports its length.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    // An empty range would animate the bar as busy; it shows only while a run goes.
    ProgressBar1->hide();
    Label4->clear();
}

void TFProgresoDisco::BitBtn3Click() {
    showDefaultDirectory();
}

void TFProgresoDisco::showDefaultDirectory() {
    // The signal is blocked and driveChosen is called directly, so driveChosen runs exactly once
    // even when index 0 was already current.
    const QSignalBlocker quiet(DriveComboBox1);
    DriveComboBox1->setCurrentIndex(0);
    driveChosen(0);
    // The default destination is made when it is missing, so the tree can open on it.
    const QString ddjj = QDir(databaseDir_).filePath(QString::fromLatin1(kDdjj));
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(ddjj);
    chooseDirectory(ddjj);
}

void TFProgresoDisco::driveChosen(int index) {
    pending_.clear();
    // Choosing the removable drive roots the tree at removableDir_. Any other choice roots it at
    // the file system root.
    const QString root = index == 1 ? removableDir_ : QDir::rootPath();
    DirectoryListBox1->setRootIndex(model_->setRootPath(root));
    // On "C:" the database folder is preselected, and on "A:" the drive's root is.
    DirectoryListBox1->setCurrentIndex(index == 1 ? DirectoryListBox1->rootIndex()
                                                  : model_->index(databaseDir_));
}

void TFProgresoDisco::chooseDirectory(const QString& path) {
    // The path is kept so that the handlers wired in the constructor can show it again as the
    // model loads it.
    pending_ = path;
    showPending();
}

// The model reads folders in the background, so the chosen one is selected at once and shown
// again as the folders above it arrive, until the user picks another.
void TFProgresoDisco::showPending() {
    // model_->index returns an invalid index until the folders on the path have been loaded. In
    // that case nothing happens, and directoryLoaded or a later row insert calls this method
    // again.
    if (pending_.isEmpty()) return;
    const QModelIndex index = model_->index(pending_);
    if (!index.isValid()) return;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString TFProgresoDisco::destination() const {
    // The path is empty when no folder is current.
    QString path = model_->filePath(DirectoryListBox1->currentIndex());
    // On the removable drive, the path is rewritten relative to removableDir_ behind the drive
    // letter "A:". For example, with removableDir_ "/media/floppy", the folder
    // "/media/floppy/ddjj" gives "A:\ddjj", and the root itself (relative ".") or an empty
    // selection gives "A:\".
    if (DriveComboBox1->currentIndex() == 1) {
        const QString relative =
            path.isEmpty() ? QString() : QDir(removableDir_).relativeFilePath(path);
        return QString::fromLatin1(kDriveA) + QLatin1Char('\\') +
               (relative == QLatin1String(".") ? QString() : relative);
    }
    // On "C:" the folder's absolute path is returned unchanged.
    return path;
}

bool TFProgresoDisco::disketteReady() {
    ports::Dialogs& dialogs = dm_.dialogs();
    // The user first confirms the diskette run. Then the request for disk 1 repeats while the
    // drive's free space is below kEmptyDisketteFree, until the space is enough or the user
    // cancels.
    if (dialogs.message(QStringLiteral("Advertencia"),
                        QString::fromUtf8("Ud. ha seleccionado una Unidad de Disco, donde el "
                                          "Aplicativo Generará más de un Disco.\r\r¿Está Seguro "
                                          "de Continuar?"),
                        ports::Dialogs::Buttons::YesNo) != ports::Dialogs::Answer::Yes)
        return false;
    const QString caption = QString::fromUtf8(declarations::kDisketteCaption) + QLatin1Char('1');
    do {
        if (dialogs.message(caption, QString::fromUtf8(declarations::kDisketteText),
                            ports::Dialogs::Buttons::OkCancel) == ports::Dialogs::Answer::Cancel)
            return false;
    } while (driveA_->freeSpace() < declarations::kEmptyDisketteFree);
    return true;
}

void TFProgresoDisco::BComenzarClick() {
    const QString target = destination();
    // The diskette checks run only when the destination is a diskette. A refusal or a cancel
    // returns before anything is written.
    if (declarations::isDisketteDestination(target) && !disketteReady()) return;

    declarations::ExportRunResult result;
    {
        // The block limits the busy cursor and the Progress object to the run itself, so both are
        // gone before the outcome below is shown.
        const BusyCursor busy;
        Label4->show();
        ProgressBar1->show();
        Progress progress(*this);
        try {
            result = declarations::runExport(dm_, target, *driveA_, progress);
        } catch (const declarations::Failure& e) {
            Label4->setText(QString(46, QLatin1Char(' ')));
            dm_.dialogs().error(e.message());
            return;
        } catch (const store::EngineError& e) {
            Label4->setText(QString(46, QLatin1Char(' ')));
            dm_.dialogs().error(e.message());
            return;
        }
    }
    // A run that wrote nothing is reported with the disk-full notice.
    if (!result.written) {
        Label4->setText(QString(46, QLatin1Char(' ')));
        dm_.dialogs().notice(ports::Notice::MDiscoFull);
        return;
    }
    // The completion text, then where the file went, so the clerk knows what to send.
    QStringList lines{QString::fromUtf8(kCompleted)};
    for (const QString& file : result.files)
        lines << QStringLiteral("Archivo: ") + QDir::toNativeSeparators(file);
    Memo1->setPlainText(lines.join(u'\n'));
    // The memo gets two line heights per entry plus one. For the completion entry and one file,
    // lines.size() is 2, which gives 5 line heights.
    Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * (2 * lines.size() + 1));
    Memo1->show();
    // The button stays disabled until "&Volver" hides the memo and a later showing enables it
    // again.
    BComenzar->setEnabled(false);
    Label4->hide();
    try {
        // The form is printed with the pass code that the run returned. A printing error is
        // reported, but the written files stay and the backup reminder below still runs.
        reports::printDeclarationForm(dm_, result.passCode, *printer_);
    } catch (const store::EngineError& e) {
        dm_.dialogs().error(e.message());
    }
    // The declaration just sent is data the office must not lose: a backup is asked for
    // when one is due.
    maintenance::ui::remindBackup(dm_);
}

void TFProgresoDisco::BVolverClick() {
    // Hiding the memo lets FormActivate enable "&Comenzar a Generar" the next time the dialog is
    // shown.
    Memo1->hide();
    accept();
}

} // namespace declarations::ui
