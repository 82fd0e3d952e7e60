// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Printer.h"

#include <QPointer>
#include <QPrinterInfo>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace store {
class TDModulo;
}

namespace reports {

// Printing and preview with Qt: the default printer with a progress window, or, with no
// printer installed or a printer that refuses the job, a PDF in the "impresiones" folder of
// the database directory, with a message that says where.
class QtReportPrinter : public ports::Printer {
public:
    enum class Devices {
        System,    // the machine's default printer, when there is one
        NoPrinter, // as if none were installed: every print becomes a PDF file
    };

    QtReportPrinter(store::TDModulo& dm, QWidget* parent, Devices devices = Devices::System);

    bool print(const reports::Document& document) override;
    // Without a printer, one message names the PDF file of every copy.
    bool printCopies(std::span<const reports::Document> copies) override;
    void preview(const reports::Document& document) override;
    void holdMessages() override;
    // Tells what waited, in order; never throws, as it runs while a failure unwinds.
    void releaseMessages() override;

private:
    // Tells the user now, or once the hold ends.
    void tell(std::function<void()> message);

    QPrinterInfo device() const;
    bool printOn(const QPrinterInfo& info, const reports::Document& document);
    bool saveInstead(const std::vector<const reports::Document*>& copies, const QString& reason);

    store::TDModulo& dm_;
    QPointer<QWidget> parent_;
    Devices devices_;
    int holds_ = 0;
    std::vector<std::function<void()>> held_;
};

} // namespace reports
