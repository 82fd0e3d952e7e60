// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/UpgradeNotice.h"

#include "store/FileUpgrade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QWindow>

namespace app {

namespace {

// A window shown is not on the screen until the window manager has mapped it: without waiting
// for that, the whole upgrade would run in front of an empty screen.
void showAtOnce(QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    window.repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::sync();
}

} // namespace

void installUpgradeNotice() {
    // The upgrade runs on the screen's thread: the window is painted before it starts, since
    // no event is handled until it ends.
    static QPointer<QLabel> shown;
    store::setUpgradeObserver({[] {
                                   auto* label = new QLabel(QString::fromUtf8(kUpgradeNoticeText));
                                   label->setObjectName(QStringLiteral("AvisoActualizacion"));
                                   label->setWindowTitle(QStringLiteral("Tramvel"));
                                   label->setWindowFlag(Qt::WindowStaysOnTopHint);
                                   label->setAttribute(Qt::WA_DeleteOnClose);
                                   label->setMargin(24);
                                   label->show();
                                   showAtOnce(*label);
                                   shown = label;
                               },
                               [] {
                                   if (shown) shown->close();
                               }});
}

} // namespace app
