// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/PreviewWindow.h"

#include "ports/Dialogs.h"
#include "ports/Printer.h"
#include "reports/engine/Paint.h"
#include "store/EngineError.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace reports {

namespace {

// The steps must stay in ascending order, since zoomBy searches them with upper_bound and
// lower_bound. The first and last steps also bound setZoom.
constexpr std::array<double, 9> kZooms = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};

} // namespace

// One page of the document, painted by the same code that prints it.
class PageView : public QWidget {
public:
    // Holds a reference to the window's document rather than a copy, so it paints whatever the
    // window owns.
    PageView(const Document& document, QWidget* parent) : QWidget(parent), document_(document) {
        setObjectName(QStringLiteral("PageView"));
    }
    // The widget takes the paper's exact pixel size. For example, A4's 210 mm at 96 dpi and zoom 1
    // is 210 × 96 / 25.4 ≈ 794 px wide.
    void show(int page, double zoom) {
        page_ = page;
        zoom_ = zoom;
        const QSizeF paper = document_.paperSize() * pxPerMm();
        setFixedSize(paper.toSize());
        update();
    }
    double zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        paintPage(p, document_.pages[static_cast<std::size_t>(page_)], pxPerMm());
    }

private:
    // Logical dpi over 25.4 mm per inch, times the zoom; at 96 dpi and zoom 1.5 this is about 5.67
    // px/mm.
    double pxPerMm() const { return zoom_ * logicalDpiX() / 25.4; }

    const Document& document_;
    int page_ = 0;
    double zoom_ = 1;
};

PreviewWindow::PreviewWindow(Document document, ports::Printer& printer, ports::Dialogs& dialogs,
                             QWidget* parent)
    : QDialog(parent), document_(std::move(document)), printer_(printer), dialogs_(dialogs) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Vista previa - %1").arg(document_.title));
    setModal(true);
    // One blank page keeps index 0 valid for painting. It also keeps the upper bound of the clamp
    // in showPage from falling below its lower bound.
    if (document_.pages.empty()) document_.pages.emplace_back();

    const auto button = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        // Not an auto-default button, so Return does not press whichever button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    first_ = button("BtnPrimera", QStringLiteral("|<"), QStringLiteral("Primera página"));
    previous_ = button("BtnAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    next_ = button("BtnSiguiente", QStringLiteral(">"), QStringLiteral("Página siguiente"));
    last_ = button("BtnUltima", QStringLiteral(">|"), QStringLiteral("Última página"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("LblPagina"));
    QPushButton* zoomOut = button("BtnAlejar", QStringLiteral("-"), QStringLiteral("Alejar"));
    QPushButton* zoomIn = button("BtnAcercar", QStringLiteral("+"), QStringLiteral("Acercar"));
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("LblZoom"));
    QPushButton* width =
        button("BtnAncho", QStringLiteral("Ancho de página"), QStringLiteral("Ajustar al ancho"));
    QPushButton* print =
        button("BtnImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir el informe"));
    QPushButton* save = button("BtnGuardarPdf", QStringLiteral("&Guardar PDF..."),
                               QStringLiteral("Guardar el informe como archivo PDF"));
    QPushButton* close =
        button("BtnCerrar", QStringLiteral("&Cerrar"), QStringLiteral("Cerrar la vista previa"));

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{first_, previous_, pageLabel_, next_, last_})
        tools->addWidget(w);
    tools->addSpacing(16);
    for (QWidget* w : std::initializer_list<QWidget*>{zoomOut, zoomLabel_, zoomIn, width})
        tools->addWidget(w);
    tools->addStretch();
    // The commands go on a row of their own, so that the window fits a narrow screen.
    auto* commands = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{print, save, close})
        commands->addWidget(w);
    commands->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollPagina"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // setWidget gives the scroll area ownership of the view.
    view_ = new PageView(document_, scroll_);
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addLayout(tools);
    // The stretch factor 1 gives all extra height to the page area rather than to the button rows.
    layout->addWidget(scroll_, 1);

    connect(first_, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this,
            [this] { showPage(static_cast<int>(document_.pages.size()) - 1); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { zoomBy(-1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { zoomBy(1); });
    connect(width, &QPushButton::clicked, this, &PreviewWindow::fitWidth);
    connect(print, &QPushButton::clicked, this, [this] { printer_.print(document_); });
    connect(save, &QPushButton::clicked, this, &PreviewWindow::askAndSave);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Zoom 1 is only the starting size; showEvent fits the page to the width once the window has
    // its real size.
    view_->show(0, 1.0);
    refresh();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from a minimised state, keep the user's size and zoom;
    // only the program's show resizes.
    if (event->spontaneous()) return;
    // The whole height of the screen's free area, as wide as a page needs at its width, and
    // the page fitted to that width.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Before the window is mapped the frame may not be known, and frameGeometry then equals
        // geometry; in that case a typical title bar and border are assumed.
        const QMargins frame = frameGeometry().isValid() && frameGeometry() != geometry()
                                   ? QMargins(geometry().left() - frameGeometry().left(),
                                              geometry().top() - frameGeometry().top(),
                                              frameGeometry().right() - geometry().right(),
                                              frameGeometry().bottom() - geometry().bottom())
                                   : QMargins(4, 32, 4, 4);
        const QSize room = area.size().shrunkBy(frame);
        // The width is capped at 900 px, and the window is centred horizontally in the free area.
        resize(std::min(room.width(), 900), room.height());
        // move() places the frame.
        move(area.topLeft() + QPoint((room.width() - width()) / 2, 0));
    }
    // The layout is activated first so that the viewport width read by fitWidth is current.
    layout()->activate();
    fitWidth();
}

double PreviewWindow::zoom() const {
    return view_->zoom();
}

void PreviewWindow::showPage(int index) {
    const int count = static_cast<int>(document_.pages.size());
    // Out-of-range indexes stop at the ends: with 3 pages, 5 gives 2 and −1 gives 0.
    page_ = std::clamp(index, 0, count - 1);
    view_->show(page_, view_->zoom());
    scroll_->verticalScrollBar()->setValue(0);
    refresh();
}

void PreviewWindow::setZoom(double zoom) {
    // Any requested zoom, including a fitted one, is kept between the first and last steps, 0.5
    // and 4.
    view_->show(page_, std::clamp(zoom, kZooms.front(), kZooms.back()));
    refresh();
}

void PreviewWindow::zoomBy(int steps) {
    const double current = view_->zoom();
    double target = current;
    if (steps > 0) {
        // The epsilon makes a zoom sitting exactly on a step move to the next step. From 1.0, +1
        // gives 1.25 and −1 gives 0.75. From a fitted 1.1, +1 gives 1.25 and −1 gives 1.0.
        const auto it = std::upper_bound(kZooms.begin(), kZooms.end(), current + 1e-6);
        target = it == kZooms.end() ? kZooms.back() : *it;
    } else {
        const auto it = std::lower_bound(kZooms.begin(), kZooms.end(), current - 1e-6);
        target = it == kZooms.begin() ? kZooms.front() : *(it - 1);
    }
    setZoom(target);
}

void PreviewWindow::fitWidth() {
    // A page taller than the window brings a vertical scroll bar, which takes its width.
    const QScrollBar* bar = scroll_->verticalScrollBar();
    const double available =
        scroll_->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width()) - 8;
    const double paper = document_.paperSize().width() * logicalDpiX() / 25.4;
    // A viewport still without width leaves the zoom as it is.
    if (available > 0 && paper > 0) setZoom(available / paper);
}

void PreviewWindow::refresh() {
    const int count = static_cast<int>(document_.pages.size());
    pageLabel_->setText(QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(count));
    zoomLabel_->setText(QStringLiteral("%1 %").arg(qRound(view_->zoom() * 100)));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    // The navigation buttons are disabled at the ends. showPage clamps in any case, so the keys
    // stay harmless there.
    next_->setEnabled(page_ + 1 < count);
    last_->setEnabled(page_ + 1 < count);
}

bool PreviewWindow::saveAs(const QString& path) {
    try {
        writePdf(document_, path);
        return true;
    } catch (const store::EngineError& e) {
        dialogs_.error(e.message());
        return false;
    }
}

void PreviewWindow::askAndSave() {
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Guardar como PDF"),
        QDir::home().filePath(document_.title + QStringLiteral(".pdf")),
        QStringLiteral("Documentos PDF (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // The extension test ignores case, so "informe.PDF" is kept as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    saveAs(path);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        showPage(page_ - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(static_cast<int>(document_.pages.size()) - 1);
        return;
    default:
        // Other keys go to QDialog, so Escape still closes the window.
        QDialog::keyPressEvent(event);
    }
}

} // namespace reports
