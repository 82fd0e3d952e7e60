// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/UpgradeNotice.h"

#include "store/FileUpgrade.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace app {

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
                                   label->repaint();
                                   QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                   shown = label;
                               },
                               [] {
                                   if (shown) shown->close();
                               }});
}

} // namespace app
