// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace reports {
struct Document;
}

namespace ports {

// What the program asks of the printing side: a laid-out report to the default printer, or
// shown in the preview window. The program implements it with Qt's printing and a preview
// window; tests with a fake that keeps the documents.
class Printer {
public:
    virtual ~Printer() = default;
    // One copy to the default printer while a progress window shows. With no printer
    // installed the document is written as a PDF into the "impresiones" folder of the
    // database directory and the user is told where. Returns false when nothing came out;
    // the user has then been told why. Never a silent no-op.
    virtual bool print(const reports::Document& document) = 0;
    // The copies of one printout, in order, each as `print` prints one; what the user is told
    // about them comes once for the whole printout. False when a copy did not come out.
    // By default each copy in turn (defined with the report engine, which knows a document).
    virtual bool printCopies(std::span<const reports::Document> copies);
    // The modal preview, from which the user may page, zoom, print and save as PDF; returns
    // when the user closes it.
    virtual void preview(const reports::Document& document) = 0;

    // While held, what a printout has to tell the user (where its PDF went, why a copy did
    // not come out) waits until the hold ends. A receipt is printed while the database is
    // locked for its number, and an unread message must not keep that lock. Holds nest; a
    // printer that tells nothing has nothing to hold.
    virtual void holdMessages() {}
    virtual void releaseMessages() {}
};

// Holds the printer's messages for a scope; they are told when it ends, however it ends.
class HeldPrinterMessages {
public:
    explicit HeldPrinterMessages(Printer& printer) : printer_(printer) { printer_.holdMessages(); }
    ~HeldPrinterMessages() { printer_.releaseMessages(); }
    HeldPrinterMessages(const HeldPrinterMessages&) = delete;
    HeldPrinterMessages& operator=(const HeldPrinterMessages&) = delete;

private:
    Printer& printer_;
};

} // namespace ports
