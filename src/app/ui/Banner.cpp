// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/Banner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

// Returns a new panel owned by parent. Each line is decoded as UTF-8 and becomes a bold, centred
// label named after the panel and its position, counting from 1: the second line of "Panel1" is
// "Panel1_linea2". The panel fills its own background, so its text does not sit directly on what
// lies beneath it.
QFrame* bannerPanel(const QString& objectName, std::initializer_list<const char*> lines,
                    QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(objectName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(2);
    int n = 0;
    for (const char* line : lines) {
        auto* label = new QLabel(QString::fromUtf8(line), panel);
        label->setObjectName(QStringLiteral("%1_linea%2").arg(objectName).arg(++n));
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        layout->addWidget(label);
    }
    return panel;
}

} // namespace app
