// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFPrincipal.h"

#include "app/ui/Banner.h"
#include "app/ui/Picture.h"
#include "common/ui/CaptionSuffix.h"
#include "common/ui/ReportedAction.h"
#include "shell/StartupSequence.h"
#include "store/TDModulo.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <clocale>

namespace app {

namespace {

// What the user reads is Spanish (Argentina) whatever the machine's regional settings: the
// names of months and days in calendars and Qt's own dialogs. Numbers and dates are shown and
// read by the program's own fixed formats ("." as decimal mark), never through the locale, and
// the C library's number conversions stay those of "C" so no library call reads "1,5".
void fixFormatSettings() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

class DialogAgentScreen : public shell::AgentScreen {
public:
    explicit DialogAgentScreen(QDialog& screen) : screen_(screen) {}
    bool exec() override { return screen_.exec() == QDialog::Accepted; }

private:
    QDialog& screen_;
};

} // namespace

const std::vector<std::pair<QString, QString>>& TFPrincipal::updateSuffixes() {
    static const std::vector<std::pair<QString, QString>> suffixes = {
        {"Actualizar1", " - Instrumentos, Actos y/o Operación"},
        {"Detalle1", " - Actividades de Agentes"},
        {"ActualizarModelosyAvaluosAut1", " - Avaluos Automotores"},
        {"ActualizarIndicesdeActualizacin1", " - Indices de Actualización"},
        {"ActualizarMonedas1", " - Monedas"},
        {"ActualizarMarcasyModelosAut1", " - Marcas y Modelos de Aut."},
        {"rtrt1", " - Parametros Generales"},
        {"ActulizarTiposdeAutomotores1", " - Tipos Automotores"}};
    return suffixes;
}

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent) {
    fixFormatSettings();
    setObjectName(QStringLiteral("TFPrincipal"));
    setWindowTitle(QStringLiteral("sellos"));

    auto* background = new PictureView(picture(), this);
    background->setObjectName(QStringLiteral("Image1"));
    Panel1 = bannerPanel(QStringLiteral("Panel1"),
                         {"Agente de Recaudación e Información Sellos",
                          "Encargados de Registros Seccionales de la Propiedad ", "Automotor"},
                         background);
    // The start-up gives it the focus, so that no menu entry or control holds it.
    Panel1->setFocusPolicy(Qt::ClickFocus);
    QFrame* panel2 =
        bannerPanel(QStringLiteral("Panel2"),
                    {reports::kGovernment, reports::kMinistry, reports::kTaxAuthority}, background);
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->addWidget(Panel1, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(panel2, 0, Qt::AlignHCenter);
    for (QFrame* p : {Panel1, panel2})
        p->setMinimumWidth(460);
    setCentralWidget(background);

    buildMenu();
    backupStatus_ = new QLabel(this);
    backupStatus_->setObjectName(QStringLiteral("LabelRespaldo"));
    statusBar()->addPermanentWidget(backupStatus_);
    resize(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFPrincipal::~TFPrincipal() = default;

void TFPrincipal::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    addEntry(bar, "&Datos del Agente", "DatosdelAgente1");

    QMenu* declarations = addSubmenu(bar, "Declaraciones &Juradas", "DeclaracionesJuradas1");
    addEntry(declarations, "&Generación de DDJJ", "Administracin2");
    addEntry(declarations, "&Operaciones", "Operaciones2");
    addEntry(declarations, "&Consultar Operaciones", "ConsultarOperaciones1");
    addEntry(declarations, "&Padron de Retenidos", "PadrondeRetenidos2");

    QMenu* admin = addSubmenu(bar, "&Administración", "Administracin1");
    QMenu* updates = addSubmenu(admin, "&Actualizaciones e Informes", "ActualizarTiposdeAgentes1");
    QMenu* acts = addSubmenu(updates, "&Instrumentos, Actos y/o Operación", "Actualizacin1");
    addEntry(acts, "&Actualizar", "Actualizar1");
    addEntry(acts, "&Informe", "Informe1");
    addEntry(updates, "&Actualizar Actividades Agentes", "Detalle1");
    addEntry(updates, "Actualizar A&valuos Automotores", "ActualizarModelosyAvaluosAut1");
    addEntry(updates, "Actualizar I&ndices de Actualización", "ActualizarIndicesdeActualizacin1");
    addEntry(updates, "Actualizar &Monedas", "ActualizarMonedas1");
    addEntry(updates, "Actualizar M&arcas y Modelos Aut.", "ActualizarMarcasyModelosAut1");
    addEntry(updates, "Actualizar &Parametros Generales", "rtrt1");
    addEntry(updates, "Actulizar &Tipos de Automotores", "ActulizarTiposdeAutomotores1");
    addEntry(admin, "&Reparar Base de Datos", "RepararBasedeDatos1");
    addEntry(admin, "&Generar Copia de Respaldo", "GenerarCopiadeRespaldo1");
    addEntry(admin, "Recuperar &Desde Copia de Respaldo", "RecuperarDesdeCopiadeRespaldo1");
    addEntry(admin, "&Software Auxiliar", "SoftwareAuxiliar1");

    addEntry(bar, "A&cerca de", "Acercade1");
    addEntry(bar, "&Salir", "Salir1");
    setEntryAction(QStringLiteral("Salir1"), [this] { close(); });
}

QAction* TFPrincipal::addEntry(QWidget* menu, const char* caption, const char* component) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(component));
    entries_[a->objectName()] = a;
    connect(a, &QAction::triggered, this, [this, name = a->objectName()] { run(name); });
    return a;
}

QMenu* TFPrincipal::addSubmenu(QWidget* parent, const char* caption, const char* component) {
    auto* m = new QMenu(QString::fromUtf8(caption), parent);
    parent->addAction(m->menuAction());
    m->setObjectName(QString::fromLatin1(component));
    m->menuAction()->setObjectName(m->objectName());
    entries_[m->objectName()] = m->menuAction();
    return m;
}

void TFPrincipal::run(const QString& component) {
    const auto it = actions_.find(component);
    if (it == actions_.end() || !it->second) return;
    // A menu entry is a slot of the event loop: what its screen's code lets escape is told
    // here, never left to end the program.
    if (dm_)
        common::runReported(dm_->dialogs(), it->second);
    else
        it->second();
    // A backup, a restore or a change of the places may have changed it.
    refreshBackupStatus();
}

void TFPrincipal::setCloseCheck(std::function<void()> check) {
    closeCheck_ = std::move(check);
}

void TFPrincipal::setBackupStatus(std::function<StatusLine()> status) {
    statusOf_ = std::move(status);
}

void TFPrincipal::refreshBackupStatus() {
    if (!statusOf_) return;
    StatusLine line;
    if (dm_)
        common::runReported(dm_->dialogs(), [&] { line = statusOf_(); });
    else
        line = statusOf_();
    backupStatus_->setText(line.text);
    backupStatus_->setStyleSheet(line.due ? QStringLiteral("color: red; font-weight: bold;")
                                          : QString());
}

// The reminder runs once per close, before the window goes; the program ends whatever the
// answer.
void TFPrincipal::closeEvent(QCloseEvent* event) {
    if (closeCheck_ && startupDone_ && !closing_) {
        closing_ = true;
        if (dm_)
            common::runReported(dm_->dialogs(), closeCheck_);
        else
            closeCheck_();
        refreshBackupStatus();
    }
    QMainWindow::closeEvent(event);
}

void TFPrincipal::bind(store::TDModulo& dm, const ports::ArchiveTools& tools) {
    dm_ = &dm;
    tools_ = &tools;
}

void TFPrincipal::setAgentScreen(shell::AgentScreen& screen) {
    setEntryAction(QStringLiteral("DatosdelAgente1"), [this, &screen] {
        if (dm_) shell::editAgentRecord(*dm_, screen, *this);
    });
}

void TFPrincipal::setAgentScreen(QDialog& screen) {
    agentAdapter_ = std::make_unique<DialogAgentScreen>(screen);
    setAgentScreen(*agentAdapter_);
}

void TFPrincipal::setScreen(const QString& component, QDialog& screen) {
    setEntryAction(component, [&screen] { screen.exec(); });
}

void TFPrincipal::setDatabaseScreen(const QString& component, QDialog& screen) {
    setEntryAction(component, [this, &screen] {
        if (!dm_) return;
        try {
            dm_->closeAll();
        } catch (const store::EngineError& e) {
            reportError(e.message());
            // The tables closed before the failure open again, so the program goes on as it
            // was instead of with part of its tables closed.
            reopen();
            return;
        }
        screen.exec();
        reopen();
    });
}

void TFPrincipal::reopen() {
    try {
        dm_->openAll();
    } catch (const store::EngineError& e) {
        reportError(e.message());
    }
}

void TFPrincipal::setUpdateScreen(QDialog& screen) {
    for (const auto& [component, suffix] : updateSuffixes())
        setEntryAction(component, [&screen, suffix = suffix] {
            common::execWithCaptionSuffix(screen, suffix);
        });
}

void TFPrincipal::setEntryAction(const QString& component, std::function<void()> action) {
    actions_[component] = std::move(action);
}

void TFPrincipal::setDateCheck(std::function<void()> check) {
    dateCheck_ = std::move(check);
}

QAction* TFPrincipal::entry(const QString& component) const {
    const auto it = entries_.find(component);
    return it == entries_.end() ? nullptr : it->second;
}

void TFPrincipal::setEntryEnabled(shell::MenuEntry e, bool enabled) {
    entry(QString::fromLatin1(shell::componentName(e)))->setEnabled(enabled);
}

bool TFPrincipal::entryEnabled(shell::MenuEntry e) const {
    return entry(QString::fromLatin1(shell::componentName(e)))->isEnabled();
}

void TFPrincipal::closeProgram() {
    close();
}

void TFPrincipal::reportError(const QString& text) {
    if (dm_) dm_->dialogs().error(text);
}

bool TFPrincipal::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        // After the activation has been handled: the sequence opens modal windows of its own.
        QTimer::singleShot(0, this, &TFPrincipal::FormActivate);
    }
    return QMainWindow::event(e);
}

void TFPrincipal::FormActivate() {
    if (startupDone_ || !dm_ || !tools_) return;
    startupDone_ = true;
    // The date check comes first, before anything else is offered. Its failure is told and the
    // start-up goes on: the menu must still follow from the database.
    if (dateCheck_) common::runReported(dm_->dialogs(), dateCheck_);
    Panel1->setFocus();
    common::runReported(dm_->dialogs(),
                        [this] { shell::StartupSequence(*dm_, *tools_, *this).run(); });
    refreshBackupStatus();
}

} // namespace app
