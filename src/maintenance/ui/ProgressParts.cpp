// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/ui/ProgressParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance::ui {

// The group takes the parent and the bar lives inside the group. TFActualizacion_Sistema relies on
// this when it widens bar->parentWidget(), which is the group returned here.
QProgressBar* addProgressGroup(QBoxLayout& layout, QWidget* parent, const QString& caption) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* bar = new QProgressBar(group);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setTextVisible(false);
    bar->setMinimumWidth(360);
    (new QVBoxLayout(group))->addWidget(bar);
    layout.addWidget(group);
    return bar;
}

// Stretches on both sides centre the buttons, which keep the order given.
void addCentredButtons(QBoxLayout& layout, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    layout.addLayout(row);
}

} // namespace maintenance::ui
