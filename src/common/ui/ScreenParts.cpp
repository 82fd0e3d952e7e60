// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/ScreenParts.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

QWidget* messageLines(const QString& objectName, std::initializer_list<const char*> lines,
                      QWidget* parent) {
    // Each line is read as UTF-8 and the lines are joined with newlines; an empty string still
    // counts as a line.
    QStringList text;
    for (const char* line : lines)
        text << QString::fromUtf8(line);
    auto* memo = new QPlainTextEdit(text.join(QLatin1Char('\n')), parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    // No focus, so Tab passes over it; with no frame, no scroll bars and no painted background it
    // reads as plain text on the dialog.
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without wrapping each given line stays one row, which the height below counts on.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->viewport()->setAutoFillBackground(false);
    const QFontMetrics fm(memo->font());
    int widest = 0;
    for (const QString& line : text)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Example: three lines with a line spacing of 17 and a widest line of 200 pixels give a size
    // of 224 by 63.
    memo->setFixedSize(widest + 24, fm.lineSpacing() * static_cast<int>(lines.size()) + 12);
    return memo;
}

namespace {

QLabel* warningPicture(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Image1"));
    // The icon comes from the parent's style, so the parent must not be null.
    label->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

} // namespace

void fixedDialog(QDialog& dialog, const QString& objectName, const QString& caption) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    // With CustomizeWindowHint only the title and the close button are asked for, leaving out the
    // minimise and maximise buttons.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
}

QPushButton* closingButton(QDialog& dialog, const QString& objectName, const QString& caption,
                           const QString& hint, int result) {
    auto* button = new QPushButton(caption, &dialog);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    // The lambda holds the dialog by reference; the button is the dialog's child, so the
    // connection goes with it, and done() makes exec() return result.
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, result] { dialog.done(result); });
    return button;
}

void warningLayout(QDialog& dialog, QLayout* messages,
                   std::initializer_list<QPushButton*> buttons) {
    auto* body = new QHBoxLayout;
    body->addWidget(warningPicture(&dialog));
    body->addLayout(messages);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(body);
    layout->addLayout(row);
    // A fixed size constraint makes the dialog take its layout's size hint, so it shrinks or grows
    // as panels are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

HideAfter::~HideAfter() {
    // Runs however the owning scope ends, an exception included.
    for (QWidget* w : widgets_)
        w->hide();
}

namespace {

QRect availableArea(const QWidget& w) {
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    // An invalid empty rectangle when no screen is known, in which case callers skip clamping.
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void centreOnOwner(QWidget& dialog) {
    // The size must be current first, or the centring works from a stale frame.
    dialog.adjustSize();
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const QRect area = availableArea(dialog);
    const QPoint centre =
        owner && owner->isVisible() ? owner->frameGeometry().center() : area.center();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(centre);
    if (area.isValid()) {
        // Right and bottom are pulled in before left and top, so a dialog larger than the area
        // keeps its top-left corner inside it.
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveTop(std::max(frame.top(), area.top()));
    }
    dialog.move(frame.topLeft());
}

int captionWidth(const QString& caption) {
    // Window managers draw titles in a bold face of about the program's size; a tenth more
    // covers the larger ones, and the rest the icon and the three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    // Example: a caption 300 pixels wide in bold gives 300 * 11 / 10 + 120 = 450.
    return QFontMetrics(font).horizontalAdvance(caption) * 11 / 10 + 120;
}

void sizeToHold(QWidget& window, std::initializer_list<QWidget*> dialogs) {
    // Starting from the current size, the window only grows, unless the screen's area bounds it.
    QSize size = window.size();
    // Room for the dialogs' own title bars and borders.
    const QSize frame(16, 48);
    for (QWidget* d : dialogs)
        size = size.expandedTo(d->sizeHint() + frame);
    const QRect area = availableArea(window);
    if (area.isValid()) size = size.boundedTo(area.size() - QSize(0, 32));
    window.resize(size);
    if (area.isValid()) {
        QRect frameRect = window.frameGeometry();
        // Centred on the screen's available area, not on any owner.
        frameRect.moveCenter(area.center());
        window.move(frameRect.topLeft());
    }
}

} // namespace common
