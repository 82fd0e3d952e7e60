// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <initializer_list>

class QBoxLayout;
class QProgressBar;
class QPushButton;
class QWidget;

namespace maintenance::ui {

// Adds to `layout` the group "GroupBox1" with this caption and its progress bar
// "ProgressBar1", without a percentage text; returns the bar.
QProgressBar* addProgressGroup(QBoxLayout& layout, QWidget* parent, const QString& caption);
// Adds the screen's buttons in one centred row.
void addCentredButtons(QBoxLayout& layout, std::initializer_list<QPushButton*> buttons);

} // namespace maintenance::ui
