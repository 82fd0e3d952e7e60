// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Document.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace ports {
class Dialogs;
class Printer;
} // namespace ports

namespace reports {

class PageView;

// The modal preview of a laid-out report: pages through it, zooms, prints it and saves it as
// a PDF file.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(Document document, ports::Printer& printer, ports::Dialogs& dialogs,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return page_; } // from 0
    double zoom() const;
    void showPage(int index);
    void setZoom(double zoom);
    void fitWidth();
    // Writes the document to `path`; a failure is told through the dialogs. Returns whether it
    // was written.
    bool saveAs(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Sized to the screen's free area and opened at page width.
    void showEvent(QShowEvent* event) override;

private:
    void zoomBy(int steps);
    void askAndSave();
    void refresh();

    Document document_;
    ports::Printer& printer_;
    ports::Dialogs& dialogs_;
    int page_ = 0;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* last_ = nullptr;
};

} // namespace reports
