// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/engine/Paint.h"

#include "store/EngineError.h"
#include "store/FileSync.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>
#include <mutex>

namespace reports {

namespace {

const QString kFamily = QStringLiteral("DejaVu Sans");

// The fonts come from the system's font configuration; where that is missing (a bare
// platform plugin) the package's files are registered directly.
void ensureFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QFontDatabase::hasFamily(kFamily)) return;
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                 "DejaVuSans-BoldOblique.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") +
                                              QLatin1String(file));
    });
}

// The layout measures at a fixed high resolution, independent of any screen.
constexpr double kMeasureDpi = 1200;
constexpr double kMeasurePxPerMm = kMeasureDpi / 25.4;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dpm = static_cast<int>(kMeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

QFontMetricsF metrics(const TextStyle& style) {
    // The image is only a resolution for the metrics; QFontMetricsF wants a paint device.
    return QFontMetricsF(reportFont(style), const_cast<QImage*>(&measureDevice()));
}

// The point size that gives the style's size on a device of that resolution when the page
// is painted at pxPerMm pixels per millimetre.
} // namespace

QFont deviceFont(const TextStyle& style, const QPaintDevice& device, double pxPerMm) {
    QFont f = reportFont(style);
    f.setPointSizeF(style.pointSize * pxPerMm * 25.4 / device.logicalDpiY());
    return f;
}

QFont reportFont(const TextStyle& style) {
    ensureFonts();
    QFont f(kFamily);
    f.setPointSizeF(style.pointSize);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // Unhinted glyphs keep their advances proportional at every resolution, so the lines the
    // layout measured are the lines painted.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double textWidth(const QString& text, const TextStyle& style) {
    return metrics(style).horizontalAdvance(text) / kMeasurePxPerMm;
}

double lineHeight(const TextStyle& style) {
    return metrics(style).lineSpacing() / kMeasurePxPerMm;
}

QString elideText(const QString& text, const TextStyle& style, double width) {
    return metrics(style).elidedText(text, Qt::ElideRight, width * kMeasurePxPerMm);
}

QStringList wrapText(const QString& text, const TextStyle& style, double width) {
    const QFontMetricsF fm = metrics(style);
    const double limit = width * kMeasurePxPerMm;
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ')) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (fm.horizontalAdvance(candidate) <= limit || line.isEmpty()) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
            // A single word wider than the column is cut into pieces that fit.
            while (fm.horizontalAdvance(line) > limit && line.size() > 1) {
                qsizetype cut = line.size() - 1;
                while (cut > 1 && fm.horizontalAdvance(line.left(cut)) > limit)
                    --cut;
                lines << line.left(cut);
                line = line.mid(cut);
            }
        }
        lines << line;
    }
    return lines;
}

void paintPage(QPainter& painter, const Page& page, double pxPerMm) {
    const auto px = [pxPerMm](const QRectF& r) {
        return QRectF(r.x() * pxPerMm, r.y() * pxPerMm, r.width() * pxPerMm, r.height() * pxPerMm);
    };
    const auto pen = [pxPerMm](double mm) {
        QPen p(Qt::black);
        p.setWidthF(mm * pxPerMm);
        return p;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PageOp& op : page.ops) {
        if (const auto* t = std::get_if<TextOp>(&op)) {
            painter.setPen(Qt::black);
            painter.setFont(deviceFont(t->style, *painter.device(), pxPerMm));
            painter.drawText(px(t->rect),
                             static_cast<int>(t->style.align | Qt::AlignVCenter) |
                                 Qt::TextDontClip | Qt::TextSingleLine,
                             t->text);
        } else if (const auto* r = std::get_if<RectOp>(&op)) {
            painter.setPen(r->pen > 0 ? pen(r->pen) : QPen(Qt::NoPen));
            painter.setBrush(r->fill.isValid() ? QBrush(r->fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(r->rect));
        } else if (const auto* l = std::get_if<LineOp>(&op)) {
            painter.setPen(pen(l->pen));
            painter.drawLine(QLineF(l->line.p1() * pxPerMm, l->line.p2() * pxPerMm));
        } else if (const auto* i = std::get_if<ImageOp>(&op)) {
            painter.drawImage(px(i->rect), i->image);
        } else if (const auto* d = std::get_if<DrawOp>(&op)) {
            painter.save();
            d->drawing->paint(painter, px(d->rect), pxPerMm);
            painter.restore();
        }
    }
    painter.restore();
}

void writePdf(const Document& document, const QString& path) {
    const auto failed = [&](const QString& why) {
        return store::EngineError(QStringLiteral("No se pudo escribir el archivo %1: %2.")
                                      .arg(QFileInfo(path).filePath(), why));
    };
    // The PDF engine does not report a failed write, so the document is laid out in memory and
    // then written to a temporary file beside its name, renamed into place only when every
    // byte reached the disk.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setCreator(QStringLiteral("Tramvel"));
        writer.setTitle(document.title);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), document.orientation,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) throw failed(QStringLiteral("no se pudo componer"));
        const double pxPerMm = writer.resolution() / 25.4;
        for (std::size_t i = 0; i < document.pages.size(); ++i) {
            if (i > 0) writer.newPage();
            paintPage(painter, document.pages[i], pxPerMm);
        }
        if (!painter.end()) throw failed(QStringLiteral("no se pudo componer"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw failed(store::fileErrorText(file, errno));
    if (file.write(pdf.data()) != pdf.data().size() || !file.flush() || !file.commit()) {
        const QString why = store::fileErrorText(file, errno);
        file.cancelWriting();
        throw failed(why);
    }
}

} // namespace reports
