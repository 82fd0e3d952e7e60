// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDialog;

namespace common {

// Shows `screen` modally with `suffix` added to its caption, and puts the caption back as it
// was when the screen closes, even when showing it throws. The screen may read its caption
// while it is shown to learn what it was opened for; the suffix never accumulates over
// repeated showings. Returns the dialog's result (QDialog::Accepted or Rejected).
//
// Use: common::execWithCaptionSuffix(updateScreen, QStringLiteral(" - Monedas"));
int execWithCaptionSuffix(QDialog& screen, const QString& suffix);

} // namespace common
