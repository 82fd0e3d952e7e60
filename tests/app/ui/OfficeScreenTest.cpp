// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program on the common office monitor, 1024×768 (ctest runs this test on
// an offscreen screen of that size): each fits the screen, and each label, button, group
// title, grid title, grid value and shown line holds its whole text, measured with the
// widget's own font.
#include "app/ui/TFPrincipal.h"
#include "ui_fixtures/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include <map>

namespace {

QString withoutMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text;
}

// The widest line of a text in that font.
int widest(const QFontMetrics& fm, const QString& text) {
    int most = 0;
    for (const QString& line : text.split(u'\n'))
        most = std::max(most, fm.horizontalAdvance(line));
    return most;
}

QString nameOf(const QWidget& w) {
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className())
                                    : w.objectName();
}

// What of `window` does not show whole: a text wider than the room its widget gives it.
QStringList cutTexts(QWidget& window) {
    QStringList cut;
    const auto check = [&cut](const QWidget& w, const QString& text, int need, int room) {
        if (need > room)
            cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                       .arg(nameOf(w), text)
                       .arg(need)
                       .arg(room);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // A message panel shown only at times has its size already: it is measured hidden.
        auto* memo = qobject_cast<QPlainTextEdit*>(w);
        const bool fixedMemo = memo && memo->minimumSize() == memo->maximumSize();
        if (!w->isVisibleTo(&window) && !fixedMemo) continue;
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText ||
                Qt::mightBeRichText(l->text()))
                continue;
            const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
            check(*l, l->text(), widest(fm, withoutMnemonic(l->text())), room);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty()) continue;
            // The style's own measure: text, icon, indicator and margins.
            check(*b, b->text(), b->sizeHint().width(), b->width());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            check(*g, g->title(), fm.horizontalAdvance(withoutMnemonic(g->title())) + 16,
                  g->width());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
            const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
            const QMargins m = e->textMargins();
            check(*e, e->text(), fm.horizontalAdvance(e->text()),
                  e->width() - 2 * frame - 4 - m.left() - m.right());
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (p->lineWrapMode() != QPlainTextEdit::NoWrap) continue;
            const int margin = static_cast<int>(p->document()->documentMargin());
            check(*p, p->toPlainText(), widest(fm, p->toPlainText()),
                  p->width() - 2 * p->frameWidth() - 2 * margin);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(*tabs, tabs->tabText(i),
                      fm.horizontalAdvance(withoutMnemonic(tabs->tabText(i))) + 8,
                      tabs->tabRect(i).width());
        } else if (auto* grid = qobject_cast<QTableView*>(w)) {
            const QHeaderView& header = *grid->horizontalHeader();
            const QAbstractItemModel& model = *grid->model();
            const QFontMetrics cell(grid->font());
            // The item's text margins, and the grid line that the cell gives up.
            const int padding =
                2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) +
                1;
            for (int c = 0; c < model.columnCount(); ++c) {
                if (header.isSectionHidden(c)) continue;
                const QString title = model.headerData(c, Qt::Horizontal).toString();
                if (header.isVisible())
                    check(header, title, header.sectionSizeHint(c), header.sectionSize(c));
                for (int r = 0; r < std::min(model.rowCount(), 50); ++r) {
                    const QString value = model.index(r, c).data().toString();
                    check(*grid, title + ": " + value, cell.horizontalAdvance(value) + padding,
                          grid->columnWidth(c));
                }
            }
        }
    }
    return cut;
}

// Message boxes that a screen's activation may show are answered at once: this test looks
// at the screens, not at what they say.
class MessageBoxCloser : public QObject {
public:
    MessageBoxCloser() {
        connect(&timer_, &QTimer::timeout, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    box->done(QMessageBox::Cancel);
        });
        timer_.start(50);
    }

private:
    QTimer timer_;
};

} // namespace

TEST(OfficeScreen, EveryWindowFitsAndShowsItsTextsWhole) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1024, 768)) << "the test runs on a 1024x768 screen";
    // The worked example of the declarations: eleven-digit CUITs, dates, receipt numbers.
    fixtures::ProgramOnWorkedExample p;
    MessageBoxCloser closer;
    app::TFPrincipal& main = p.app->principal();
    std::vector<QWidget*> windows{&main};
    for (QDialog* d : main.findChildren<QDialog*>())
        if (!qobject_cast<QMessageBox*>(d) && !qobject_cast<QFileDialog*>(d) &&
            !qobject_cast<QProgressDialog*>(d))
            windows.push_back(d);
    ASSERT_GT(windows.size(), 20u);
    // Room for a title bar and borders around each window.
    const QMargins decoration(4, 30, 4, 4);
    // The update screen as the menu shows it for its longest kind.
    const std::map<QString, QString> suffixes = {
        {"TFActualizacion_Sistema", QString::fromUtf8(" - Instrumentos, Actos y/o Operación")}};
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    for (QWidget* w : windows) {
        const QString caption = w->windowTitle();
        if (const auto it = suffixes.find(w->objectName()); it != suffixes.end())
            w->setWindowTitle(caption + it->second);
        SCOPED_TRACE(nameOf(*w).toStdString() + " \"" + w->windowTitle().toStdString() + "\"");
        const bool wasVisible = w->isVisible();
        w->show();
        fixtures::waitUntil([] { return false; }, 50);
        // Its size with a frame fits the screen, and it is placed on the screen.
        const QRect frame = w->geometry().marginsAdded(decoration);
        EXPECT_TRUE(frame.width() <= area.width() && frame.height() <= area.height() &&
                    area.contains(w->geometry()))
            << "the window takes " << frame.width() << "x" << frame.height() << " at " << w->x()
            << "," << w->y();
        EXPECT_EQ(cutTexts(*w), QStringList());
        // The title bar shows the whole caption, which names what is updated, beside the
        // window's icon and buttons.
        if (suffixes.count(w->objectName()))
            EXPECT_GE(w->width(),
                      QFontMetrics(titleFont).horizontalAdvance(w->windowTitle()) + 100);
        if (!wasVisible) w->hide();
        w->setWindowTitle(caption);
    }
}
