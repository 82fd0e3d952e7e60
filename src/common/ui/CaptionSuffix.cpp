// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/CaptionSuffix.h"

#include <QDialog>

namespace common {

namespace {

// Remembers the dialog's caption when made and writes it back when destroyed, on every way out of
// the scope.
class CaptionRestorer {
public:
    explicit CaptionRestorer(QDialog& screen) : screen_(screen), caption_(screen.windowTitle()) {}
    ~CaptionRestorer() { screen_.setWindowTitle(caption_); }
    CaptionRestorer(const CaptionRestorer&) = delete;
    CaptionRestorer& operator=(const CaptionRestorer&) = delete;
    const QString& caption() const { return caption_; }

private:
    QDialog& screen_;
    const QString caption_;
};

} // namespace

int execWithCaptionSuffix(QDialog& screen, const QString& suffix) {
    // Made before the caption changes, so the suffix goes on the caption read here and repeated
    // calls never stack suffixes.
    const CaptionRestorer restorer(screen);
    screen.setWindowTitle(restorer.caption() + suffix);
    return screen.exec();
}

} // namespace common
